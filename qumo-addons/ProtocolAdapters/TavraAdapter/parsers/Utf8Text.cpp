#include "Utf8Text.h"

namespace tavra {
namespace parsers {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

const char* firstInvalidUtf8(const char* begin, const char* end)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* const last = reinterpret_cast<const unsigned char*>(end);
    while (p < last) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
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
            return reinterpret_cast<const char*>(p);
        }
        if (static_cast<size_t>(last - p) < length || p[1] < low || p[1] > high)
            return reinterpret_cast<const char*>(p);
        for (size_t i = 2; i < length; ++i) {
            if (!continuation(p[i]))
                return reinterpret_cast<const char*>(p);
        }
        p += length;
    }
    return end;
}

}  // namespace parsers
}  // namespace tavra
