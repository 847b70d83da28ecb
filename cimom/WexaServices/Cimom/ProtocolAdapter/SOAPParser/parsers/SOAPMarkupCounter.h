// SOAPMarkupCounter: counts the start tags of a request body and the
// attributes (namespace declarations included) written in them, without
// parsing, in UTF-8 or any ASCII-compatible encoding, UTF-16 and UTF-32. The
// XML reader holds every attribute of a start tag before the handler sees
// the tag, so a body's count is checked before it is read: for a well-formed
// document it equals what the handler counts.
#ifndef SOAPMARKUPCOUNTER_H
#define SOAPMARKUPCOUNTER_H

#include <cstddef>

class SOAPMarkupCounter {
public:
    // The count, or a number past limit once the count passes it; 0 for an
    // encoding it cannot read (EBCDIC), left to the handler's own count.
    static size_t count(const char* buffer, size_t length, size_t limit);

private:
    SOAPMarkupCounter(const unsigned char* bytes, size_t length);

    unsigned at(size_t i) const;
    // The index just past the next occurrence of pattern from i, or the end.
    size_t skipPast(size_t i, const char* pattern) const;
    bool startsWith(size_t i, const char* pattern) const;
    size_t countUpTo(size_t limit) const;

    const unsigned char* m_bytes;
    size_t m_units;
    unsigned m_width;
    bool m_bigEndian;
};

#endif
