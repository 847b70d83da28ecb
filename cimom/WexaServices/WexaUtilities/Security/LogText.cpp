#include "LogText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

namespace {

bool invisible(UChar32 c)
{
    const int8_t type = u_charType(c);
    return type == U_FORMAT_CHAR || type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

namespace LogText {

WXNString withInvisibleEscaped(const WXNString& text)
{
    const char* p = text.isNull() ? "" : text.data();
    const int32_t length = static_cast<int32_t>(text.length());
    // Nearly every line is ASCII: handed back as it is.
    int32_t i = 0;
    while (i < length && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == length)
        return text;
    static const char digits[] = "0123456789abcdef";
    std::string out(p, static_cast<size_t>(i));
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(p, i, length, c);
        // Only characters read whole; an ASCII control was escaped before.
        if (c < 0x80 || !invisible(c)) {
            out.append(p + start, static_cast<size_t>(i - start));
            continue;
        }
        for (int32_t b = start; b < i; ++b) {
            const unsigned char u = static_cast<unsigned char>(p[b]);
            const char escaped[4] = {'\\', 'x', digits[u >> 4], digits[u & 0xf]};
            out.append(escaped, 4);
        }
    }
    return WXNString(out.data(), out.size());
}

}  // namespace LogText
