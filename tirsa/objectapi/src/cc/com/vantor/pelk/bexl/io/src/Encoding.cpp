#include "com/vantor/pelk/bexl/io/Encoding.h"

#include <errno.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace com::vantor::pelk::bexl::io {

const char* const Base64::ENCODING_SCHEME = "Base64";
const char* const Base64::B64_XLAT =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* const HexDump::ENCODING_SCHEME = "HexDump";
const char* const HexDump::HEX_CHARS = "0123456789ABCDEF";

namespace {

[[noreturn]] void illegal()
{
    throw std::invalid_argument("Illegal Base64 format");
}

void checkOutput(const std::ostream& os)
{
    if (os.fail())
        throw sys::system_error(errno);
}

// 6-bit values of the alphabet; -1 elsewhere.
struct DecodeTable {
    signed char value[256];
    DecodeTable()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(Base64::B64_XLAT[i])] = static_cast<signed char>(i);
    }
};

const DecodeTable& decodeTable()
{
    static const DecodeTable table;
    return table;
}

}  // namespace

EncodingBase::~EncodingBase() {}

unsigned int Base64::features() const
{
    return 7;
}

const std::string& Base64::scheme() const
{
    static const std::string name(ENCODING_SCHEME);
    return name;
}

Decoder* Base64::createDecoder() const
{
    return new Base64;
}

Encoder* Base64::createEncoder() const
{
    return new Base64;
}

// One coder for both forms. The string forms read and write the text
// itself: they carry every instance of the out-of-process protocol, where
// a stream per call and a stream call per character cost more than the
// coding.
namespace {

struct StreamSource {
    std::istream& is;
    std::streamsize read3(char* in)
    {
        is.read(in, 3);
        return is.gcount();
    }
    int peek()
    {
        const int next = is.peek();
        if (next == std::char_traits<char>::eof() && is.bad())
            throw sys::system_error(errno);
        return next;
    }
    void get() { is.get(); }
};

struct StringSource {
    const std::string& text;
    std::size_t at = 0;
    std::streamsize read3(char* in)
    {
        const std::size_t got = text.copy(in, 3, std::min(at, text.size()));
        at += got;
        return static_cast<std::streamsize>(got);
    }
    int peek() { return at < text.size() ? std::char_traits<char>::to_int_type(text[at]) : std::char_traits<char>::eof(); }
    void get() { ++at; }
};

struct StreamSink {
    std::ostream& os;
    void write(const char* bytes, std::streamsize n)
    {
        os.write(bytes, n);
        checkOutput(os);
    }
};

struct StringSink {
    std::string& text;
    void write(const char* bytes, std::streamsize n) { text.append(bytes, static_cast<std::size_t>(n)); }
};

template <class Source, class Sink>
void encodeAll(Source& in, Sink& out, unsigned int flags)
{
    unsigned int groupsPerLine = 0;
    if ((flags & Base64::LINE_BREAKS) != 0) {
        unsigned int length = flags & 0xFF;
        if (length == 0)
            length = 76;
        length -= length % 4;
        if (length < 4)
            length = 4;
        groupsPerLine = length / 4;
    }
    const char* const xlat = Base64::B64_XLAT;
    unsigned int groups = 0;
    char bytes[3];
    for (;;) {
        const std::streamsize got = in.read3(bytes);
        if (got <= 0)
            break;
        const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
        const unsigned char b1 = got > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
        const unsigned char b2 = got > 2 ? static_cast<unsigned char>(bytes[2]) : 0;
        char text[5];
        text[0] = xlat[b0 >> 2];
        text[1] = xlat[((b0 & 0x03) << 4) | (b1 >> 4)];
        text[2] = got > 1 ? xlat[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        text[3] = got > 2 ? xlat[b2 & 0x3F] : '=';
        std::streamsize n = 4;
        if (groupsPerLine != 0 && ++groups == groupsPerLine) {
            text[n++] = '\n';
            groups = 0;
        }
        out.write(text, n);
        if (got < 3)
            break;
    }
}

template <class Source, class Sink>
void decodeAll(Source& in, Sink& out, unsigned int flags)
{
    const DecodeTable& table = decodeTable();
    bool finished = false;
    while (!finished) {
        unsigned int group = 0;
        int symbols = 0;
        int pads = 0;
        while (symbols < 4) {
            const int next = in.peek();
            if (next == std::char_traits<char>::eof()) {
                if (symbols != 0)
                    illegal();
                finished = true;
                break;
            }
            const char c = static_cast<char>(next);
            if (pads == 0 && c != '=') {
                const int v = table.value[static_cast<unsigned char>(c)];
                if (v < 0) {
                    if (std::isspace(static_cast<unsigned char>(c)) || (flags & Base64::SKIP_FOREIGN) != 0) {
                        in.get();
                        continue;
                    }
                    illegal();
                }
                group = (group << 6) | static_cast<unsigned int>(v);
            } else {
                if (c != '=')
                    illegal();
                if (symbols == 0) {
                    finished = true;
                    break;
                }
                group <<= 6;
                ++pads;
                finished = true;
            }
            in.get();
            ++symbols;
        }
        if (symbols != 4)
            break;
        if (pads > 2)
            illegal();
        const char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
        out.write(bytes, 3 - pads);
    }
}

}  // namespace

std::ostream& Base64::encode(std::ostream& os, std::istream& is, unsigned int flags) const
{
    StreamSource in{is};
    StreamSink out{os};
    encodeAll(in, out, flags);
    if (is.bad())
        throw sys::system_error(errno);
    os.flush();
    return os;
}

std::string Base64::encode(const std::string& istr, unsigned int flags) const
{
    std::string text;
    if ((flags & LINE_BREAKS) != 0) {
        text.reserve((istr.size() + 2) / 3 * 4);
        StringSource in{istr};
        StringSink out{text};
        encodeAll(in, out, flags);
        return text;
    }
    // Without line breaks the text's length is known: written in place.
    text.resize((istr.size() + 2) / 3 * 4);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(istr.data());
    const unsigned char* const whole = p + istr.size() / 3 * 3;
    char* o = &text[0];
    const char* const xlat = B64_XLAT;
    for (; p < whole; p += 3, o += 4) {
        const unsigned int group = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
        o[0] = xlat[group >> 18];
        o[1] = xlat[(group >> 12) & 0x3F];
        o[2] = xlat[(group >> 6) & 0x3F];
        o[3] = xlat[group & 0x3F];
    }
    const std::size_t rest = istr.size() % 3;
    if (rest != 0) {
        const unsigned int b0 = p[0];
        const unsigned int b1 = rest > 1 ? p[1] : 0;
        o[0] = xlat[b0 >> 2];
        o[1] = xlat[((b0 & 0x03) << 4) | (b1 >> 4)];
        o[2] = rest > 1 ? xlat[(b1 & 0x0F) << 2] : '=';
        o[3] = '=';
    }
    return text;
}

std::ostream& Base64::decode(std::ostream& os, std::istream& is, unsigned int flags) const
{
    StreamSource in{is};
    StreamSink out{os};
    decodeAll(in, out, flags);
    os.flush();
    return os;
}

std::string Base64::decode(const std::string& istr, unsigned int flags) const
{
    // Whole groups of four alphabet characters are decoded in place; the
    // general reader takes over at the first group holding anything else
    // (padding, blanks, foreign characters), where it starts afresh.
    const DecodeTable& table = decodeTable();
    std::string bytes;
    bytes.resize(istr.size() / 4 * 3);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(istr.data());
    const unsigned char* const whole = p + istr.size() / 4 * 4;
    char* o = &bytes[0];
    for (; p < whole; p += 4, o += 3) {
        const int v0 = table.value[p[0]], v1 = table.value[p[1]], v2 = table.value[p[2]],
                  v3 = table.value[p[3]];
        if ((v0 | v1 | v2 | v3) < 0)
            break;
        const unsigned int group = unsigned(v0) << 18 | unsigned(v1) << 12 | unsigned(v2) << 6 | unsigned(v3);
        o[0] = static_cast<char>(group >> 16);
        o[1] = static_cast<char>(group >> 8);
        o[2] = static_cast<char>(group);
    }
    bytes.resize(static_cast<std::size_t>(o - bytes.data()));
    StringSource in{istr, static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(istr.data()))};
    StringSink out{bytes};
    decodeAll(in, out, flags);
    return bytes;
}

unsigned int HexDump::features() const
{
    return 5;
}

const std::string& HexDump::scheme() const
{
    static const std::string name(ENCODING_SCHEME);
    return name;
}

Decoder* HexDump::createDecoder() const
{
    return nullptr;
}

std::ostream& HexDump::encode(std::ostream& os, std::istream& is, unsigned int flags) const
{
    unsigned int perLine = flags & 0xFF;
    if (perLine == 0)
        perLine = 16;
    uint32_t offset = 0;
    bool first = true;
    std::string bytes(perLine, '\0');
    for (;;) {
        is.read(&bytes[0], perLine);
        const std::size_t got = static_cast<std::size_t>(is.gcount());
        if (got == 0)
            break;
        std::string line;
        if (!first) {
            os << '\n';
            os.flush();
        }
        first = false;
        for (int shift = 28; shift >= 0; shift -= 4)
            line += HEX_CHARS[(offset >> shift) & 0xF];
        line += ':';
        for (std::size_t i = 0; i < perLine; ++i) {
            if (i < got) {
                const unsigned char b = static_cast<unsigned char>(bytes[i]);
                line += ' ';
                line += HEX_CHARS[b >> 4];
                line += HEX_CHARS[b & 0xF];
            } else {
                line += "   ";
            }
        }
        line += " | ";
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            line += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        os << line;
        checkOutput(os);
        offset += static_cast<uint32_t>(got);
        if (got < perLine)
            break;
    }
    if (is.bad())
        throw sys::system_error(errno);
    os.flush();
    return os;
}

std::string HexDump::encode(const std::string& istr, unsigned int flags) const
{
    std::istringstream is(istr);
    std::ostringstream os;
    encode(os, is, flags);
    return os.str();
}

}  // namespace com::vantor::pelk::bexl::io
