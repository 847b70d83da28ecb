#include "SOAPMarkupCounter.h"

#include <cstring>

SOAPMarkupCounter::SOAPMarkupCounter(const unsigned char* bytes, size_t length)
    : m_bytes(bytes), m_units(length), m_width(1), m_bigEndian(false)
{
    // The reader's own detection: a byte-order mark, else the bytes of "<".
    const unsigned char* b = bytes;
    if (length >= 4 && ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
                        (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == '<'))) {
        m_width = 4;
        m_bigEndian = true;
    } else if (length >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                               (b[0] == '<' && b[1] == 0 && b[2] == 0 && b[3] == 0))) {
        m_width = 4;
    } else if (length >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'))) {
        m_width = 2;
        m_bigEndian = true;
    } else if (length >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0))) {
        m_width = 2;
    } else if (length >= 4 && b[0] == 0x4C && b[1] == 0x6F && b[2] == 0xA7 && b[3] == 0x94) {
        m_width = 0;
    }
    m_units = m_width ? length / m_width : 0;
}

unsigned SOAPMarkupCounter::at(size_t i) const
{
    const unsigned char* unit = m_bytes + i * m_width;
    unsigned value = 0;
    for (unsigned k = 0; k < m_width; ++k)
        value = (value << 8) | unit[m_bigEndian ? k : m_width - 1 - k];
    return value;
}

bool SOAPMarkupCounter::startsWith(size_t i, const char* pattern) const
{
    for (; *pattern; ++pattern, ++i) {
        if (i >= m_units || at(i) != static_cast<unsigned char>(*pattern))
            return false;
    }
    return true;
}

size_t SOAPMarkupCounter::skipPast(size_t i, const char* pattern) const
{
    const size_t length = std::strlen(pattern);
    for (; i < m_units; ++i) {
        if (startsWith(i, pattern))
            return i + length;
    }
    return m_units;
}

size_t SOAPMarkupCounter::countUpTo(size_t limit) const
{
    size_t nodes = 0;
    size_t i = 0;
    while (i < m_units && nodes <= limit) {
        if (m_width == 1) {
            const void* open = std::memchr(m_bytes + i, '<', m_units - i);
            if (!open)
                break;
            i = static_cast<size_t>(static_cast<const unsigned char*>(open) - m_bytes);
        } else if (at(i) != '<') {
            ++i;
            continue;
        }
        ++i;
        if (startsWith(i, "!--")) {
            i = skipPast(i + 3, "-->");
        } else if (startsWith(i, "![CDATA[")) {
            i = skipPast(i + 8, "]]>");
        } else if (startsWith(i, "!") || startsWith(i, "/")) {
            i = skipPast(i, ">");
        } else if (startsWith(i, "?")) {
            i = skipPast(i, "?>");
        } else {
            ++nodes;
            // Inside a start tag an '=' outside the quoted values is an
            // attribute's; a '>' in a value does not end the tag.
            unsigned quote = 0;
            for (; i < m_units && nodes <= limit; ++i) {
                const unsigned c = at(i);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++nodes;
                } else if (c == '>') {
                    break;
                }
            }
        }
    }
    return nodes;
}

size_t SOAPMarkupCounter::count(const char* buffer, size_t length, size_t limit)
{
    const SOAPMarkupCounter counter(reinterpret_cast<const unsigned char*>(buffer), length);
    return counter.countUpTo(limit);
}
