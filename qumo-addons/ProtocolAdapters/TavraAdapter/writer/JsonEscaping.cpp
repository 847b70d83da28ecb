#include "JsonEscaping.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavra {
namespace writer {

namespace {

#if defined(__SSE2__)
// The bytes of x that need care: controls (unsigned x <= 0x1f), '"', '\'
// and, by their sign bit, the bytes that are not ASCII.
inline __m128i specials(__m128i x)
{
    const __m128i controls = _mm_set1_epi8(0x1f);
    __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(x, controls), controls);
    special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
    return _mm_or_si128(special, x);
}

inline int specialMask(const unsigned char* p)
{
    return _mm_movemask_epi8(specials(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
#endif

#if defined(__x86_64__)
// The same thirty-two bytes at a time where the processor has AVX2: a long
// text (a value of a kilobyte is common) is scanned in half the steps.
__attribute__((target("avx2"))) inline __m256i specials32(__m256i x)
{
    const __m256i controls = _mm256_set1_epi8(0x1f);
    __m256i special = _mm256_cmpeq_epi8(_mm256_max_epu8(x, controls), controls);
    special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8('"')));
    special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\\')));
    return _mm256_or_si256(special, x);
}

__attribute__((target("avx2"))) inline unsigned specialMask32(const unsigned char* p)
{
    return static_cast<unsigned>(
        _mm256_movemask_epi8(specials32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))));
}

// From p, with at least 32 bytes to end.
__attribute__((target("avx2"))) const unsigned char* nextSpecialAvx2(const unsigned char* p,
                                                                      const unsigned char* end)
{
    while (end - p >= 128) {
        const __m256i* v = reinterpret_cast<const __m256i*>(p);
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(specials32(_mm256_loadu_si256(v)), specials32(_mm256_loadu_si256(v + 1))),
            _mm256_or_si256(specials32(_mm256_loadu_si256(v + 2)), specials32(_mm256_loadu_si256(v + 3))));
        if (_mm256_movemask_epi8(any) != 0)
            break;
        p += 128;
    }
    while (end - p >= 32) {
        const unsigned mask = specialMask32(p);
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 32;
    }
    if (p == end)
        return end;
    // The last thirty-two bytes, of which those before p are clean.
    const unsigned char* const last = end - 32;
    const unsigned mask = specialMask32(last) & ~((1u << (p - last)) - 1u);
    return mask != 0 ? last + __builtin_ctz(mask) : end;
}

bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

}  // namespace

const unsigned char* JsonEscaping::nextSpecial(const unsigned char* p, const unsigned char* end)
{
#if defined(__x86_64__)
    if (end - p >= 64 && hasAvx2())
        return nextSpecialAvx2(p, end);
#endif
#if defined(__SSE2__)
    // Sixteen bytes at a time, four such at once over long text: most text
    // has nothing to escape.
    if (end - p >= 16) {
        while (end - p >= 64) {
            const __m128i* v = reinterpret_cast<const __m128i*>(p);
            const __m128i any = _mm_or_si128(
                _mm_or_si128(specials(_mm_loadu_si128(v)), specials(_mm_loadu_si128(v + 1))),
                _mm_or_si128(specials(_mm_loadu_si128(v + 2)), specials(_mm_loadu_si128(v + 3))));
            if (_mm_movemask_epi8(any) != 0)
                break;
            p += 64;
        }
        while (end - p >= 16) {
            const int mask = specialMask(p);
            if (mask != 0)
                return p + __builtin_ctz(static_cast<unsigned>(mask));
            p += 16;
        }
        if (p == end)
            return end;
        // The last sixteen bytes, of which those before p are clean.
        const unsigned char* const last = end - 16;
        const int mask = specialMask(last) & ~((1 << (p - last)) - 1);
        return mask != 0 ? last + __builtin_ctz(static_cast<unsigned>(mask)) : end;
    }
#endif
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
        ++p;
    return p;
}

std::size_t JsonEscaping::escapeByte(unsigned char c, char* out)
{
    out[0] = '\\';
    switch (c) {
    case '"':
    case '\\':
        out[1] = static_cast<char>(c);
        return 2;
    case '\b':
        out[1] = 'b';
        return 2;
    case '\t':
        out[1] = 't';
        return 2;
    case '\n':
        out[1] = 'n';
        return 2;
    case '\f':
        out[1] = 'f';
        return 2;
    case '\r':
        out[1] = 'r';
        return 2;
    default: {
        static const char Digits[] = "0123456789abcdef";
        out[1] = 'u';
        out[2] = '0';
        out[3] = '0';
        out[4] = Digits[c >> 4];
        out[5] = Digits[c & 0x0F];
        return 6;
    }
    }
}

void JsonEscaping::append(const char* text, std::size_t n, std::string& out)
{
    escape(text, n, false, [&out](const char* piece, std::size_t length) { out.append(piece, length); });
}

bool JsonEscaping::clean(const char* text, std::size_t n)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    return nextSpecial(p, p + n) == p + n;
}

}  // namespace writer
}  // namespace tavra
