#include "Utf8Text.h"

namespace tavra {
namespace parsers {

namespace {

// The well-formed sequences of RFC 3629 by their first byte: the length
// and the range of the second byte, which rules out overlong forms,
// surrogates and code points past U+10FFFF; further bytes are 80 to BF.
struct Lead {
    unsigned char first;
    unsigned char last;
    size_t length;
    unsigned char low;
    unsigned char high;
};

const Lead Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

size_t utf8SequenceLength(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    for (const Lead& lead : Leads) {
        if (c < lead.first || c > lead.last)
            continue;
        if (n < lead.length || p[1] < lead.low || p[1] > lead.high)
            return 0;
        for (size_t i = 2; i < lead.length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return 0;
        }
        return lead.length;
    }
    return 0;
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
