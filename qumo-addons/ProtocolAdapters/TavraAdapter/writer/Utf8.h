// tavra::writer::utf8Length: where the escapers of the REST documents tell
// well-formed UTF-8 (kept) from bytes that are not (replaced).
#ifndef TAVRA_WRITER_UTF8_H
#define TAVRA_WRITER_UTF8_H

#include <cstddef>

namespace tavra {
namespace writer {

// Length of the well-formed UTF-8 sequence at p (at most n bytes, n > 0),
// 0 when the bytes there are not one.
inline std::size_t utf8Length(const unsigned char* p, std::size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t length;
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
    for (std::size_t i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace writer
}  // namespace tavra

#endif
