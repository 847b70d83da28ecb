#include "Utf8Text.h"

namespace tavra {
namespace parsers {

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
