#include "Utf8Text.h"

namespace tavra {
namespace parsers {

size_t utf8SequenceLength(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    size_t length = 0;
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
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

const char* firstInvalidUtf8(const char* begin, const char* end)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* const last = reinterpret_cast<const unsigned char*>(end);
    while (p < last) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const size_t length = utf8SequenceLength(p, static_cast<size_t>(last - p));
        if (length == 0)
            return reinterpret_cast<const char*>(p);
        p += length;
    }
    return end;
}

std::string withValidUtf8(const std::string& text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* bad = firstInvalidUtf8(begin, end);
    if (bad == end)
        return text;
    std::string out(begin, bad);
    while (bad != end) {
        out += "\xEF\xBF\xBD";
        const char* next = firstInvalidUtf8(bad + 1, end);
        out.append(bad + 1, next);
        bad = next;
    }
    return out;
}

}  // namespace parsers
}  // namespace tavra
