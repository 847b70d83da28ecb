// The UTF-8 checks of the adapter: a request body that is not well-formed
// UTF-8 (a stray continuation byte, an overlong form, an encoded surrogate,
// a code point past U+10FFFF or a sequence cut short) is refused before
// any of it is read as a value, so that nothing stored is other than
// UTF-8; and texts the adapter writes have such bytes replaced.
#ifndef TAVRA_PARSERS_UTF8_TEXT_H
#define TAVRA_PARSERS_UTF8_TEXT_H

#include <cstddef>
#include <string>

namespace tavra {
namespace parsers {

// The length of the well-formed UTF-8 sequence (RFC 3629) at p, of which
// n > 0 bytes are left; 0 when none starts there. Inline: the writers'
// escaping calls it for every byte past ASCII. The second byte's range
// rules out overlong forms, surrogates and code points past U+10FFFF.
inline size_t utf8SequenceLength(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return length;
}


// The first byte of [begin, end) that does not start a well-formed UTF-8
// sequence, or end when the whole text is well-formed.
const char* firstInvalidUtf8(const char* begin, const char* end);

// text with each byte that starts no well-formed sequence replaced by
// U+FFFD.
std::string withValidUtf8(const std::string& text);

}  // namespace parsers
}  // namespace tavra

#endif
