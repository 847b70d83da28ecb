// tavra::writer::JsonEscaping: the one escaping of text inside a JSON
// string: '"' and '\' escaped, the control characters as \b \t \n \f \r or
// \u00XX, well-formed UTF-8 kept and every byte that is not part of it
// replaced by U+FFFD. The text is scanned for the next byte that needs care
// and the clean run before it handed on whole, so text with nothing to
// escape costs a scan and one copy.
//
// No state; safe on any thread.
#ifndef TAVRA_WRITER_JSONESCAPING_H
#define TAVRA_WRITER_JSONESCAPING_H

#include <cstddef>
#include <string>

#include "Utf8Text.h"

namespace tavra {
namespace writer {

class JsonEscaping {
public:
    // Hands put(const char*, size_t) the escaped form of the n bytes at
    // text, in pieces; with untilNul, a NUL ends the text (C text).
    template <class Put>
    static void escape(const char* text, std::size_t n, bool untilNul, Put&& put);
    // Appends the escaped form of the n bytes at text to out.
    static void append(const char* text, std::size_t n, std::string& out);
    // Whether the n bytes hold nothing escape looks at: no control byte
    // (NUL included), '"', '\' or byte that is not ASCII.
    static bool clean(const char* text, std::size_t n);

private:
    JsonEscaping() = delete;

    // The first byte from p on that is a control byte, '"', '\' or not
    // ASCII; end when there is none.
    static const unsigned char* nextSpecial(const unsigned char* p, const unsigned char* end);
    // The escape of the ASCII byte c, in at most 6 bytes at out; its length.
    static std::size_t escapeByte(unsigned char c, char* out);
};

template <class Put>
void JsonEscaping::escape(const char* text, std::size_t n, bool untilNul, Put&& put)
{
    static const char Replacement[] = "\xEF\xBF\xBD";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + n;
    const unsigned char* run = p;
    for (;;) {
        p = nextSpecial(p, end);
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t length = parsers::utf8SequenceLength(p, static_cast<std::size_t>(end - p));
            if (length != 0) {
                p += length;
                continue;
            }
        }
        if (p != run)
            put(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (c == 0 && untilNul)
            return;
        if (c >= 0x80) {
            put(Replacement, sizeof Replacement - 1);
        } else {
            char escaped[8];
            // Never more than the array: said so that the compiler knows it.
            const std::size_t n = escapeByte(c, escaped);
            put(escaped, n < sizeof escaped ? n : sizeof escaped);
        }
        run = ++p;
    }
    if (run != end)
        put(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
}

}  // namespace writer
}  // namespace tavra

#endif
