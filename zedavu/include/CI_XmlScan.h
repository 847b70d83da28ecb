// CI_XmlScan: the next byte of a text that an XML writer or reader does
// not take as it stands, looked for sixteen bytes at a time, thirty-two
// where the processor has AVX2. Every class holds the controls below 0x20
// (NUL among them) and '<', '&' and '>'; the flags of Set add '"', '\'',
// DEL (0x7F) and every byte from 0x80 on. One processor check (hasWide)
// and one byte-at-a-time reading (isSpecial) serve every caller; the masks
// are inline so that a caller may copy the clean bytes while it scans.
//
// Header only: the object layer, which links no library above this one,
// uses it as the adapters do. Stateless but for the processor check, which
// is made once; safe from any thread.
#ifndef CI_XMLSCAN_H
#define CI_XMLSCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CI_XMLSCAN_WIDE 1
#endif

namespace CI_XmlScan {

enum : unsigned { QUOTE = 1, APOSTROPHE = 2, DEL = 4, HIGH = 8 };

template <unsigned Set>
constexpr bool isSpecial(unsigned char c)
{
    return c < 0x20 || c == '<' || c == '&' || c == '>' || ((Set & QUOTE) != 0 && c == '"') ||
           ((Set & APOSTROPHE) != 0 && c == '\'') || ((Set & DEL) != 0 && c == 0x7f) ||
           ((Set & HIGH) != 0 && c >= 0x80);
}

// Whether the processor has AVX2. Asked once; the answer is read in first,
// as a caller may run before any library's own initialisers.
inline bool hasWide()
{
#if defined(CI_XMLSCAN_WIDE)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

#if defined(__SSE2__)
// The special bytes of x, one bit each.
template <unsigned Set>
inline unsigned mask16(__m128i x)
{
    // Unsigned x <= 0x1f.
    const __m128i controls = _mm_set1_epi8(0x1f);
    __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(x, controls), controls);
    // '<' and '>' differ in one bit only, as do '"' and '&'.
    special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x02)), _mm_set1_epi8('>')));
    if ((Set & QUOTE) != 0)
        special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x04)), _mm_set1_epi8('&')));
    else
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8('&')));
    if ((Set & APOSTROPHE) != 0)
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8('\'')));
    if ((Set & DEL) != 0)
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7f)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if ((Set & HIGH) != 0)
        mask |= static_cast<unsigned>(_mm_movemask_epi8(x));
    return mask;
}

// The n (below 16) bytes at p, the rest zero, read in words without a read
// past the text and without a store the load would wait for. The zeros
// are controls: a caller masks them off.
inline __m128i loadShort(const unsigned char* p, size_t n)
{
    uint64_t low = 0;
    uint64_t high = 0;
    if (n >= 8) {
        std::memcpy(&low, p, 8);
        if (n > 8) {
            std::memcpy(&high, p + n - 8, 8);
            high >>= (16 - n) * 8;
        }
    } else if (n >= 4) {
        uint32_t first;
        uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        low = first | (static_cast<uint64_t>(last) << ((n - 4) * 8));
    } else {
        for (size_t i = 0; i < n; ++i)
            low |= static_cast<uint64_t>(p[i]) << (i * 8);
    }
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

#if defined(CI_XMLSCAN_WIDE)
// mask16 of thirty-two bytes; only where hasWide().
template <unsigned Set>
__attribute__((target("avx2"))) inline unsigned mask32(__m256i x)
{
    const __m256i controls = _mm256_set1_epi8(0x1f);
    __m256i special = _mm256_cmpeq_epi8(_mm256_max_epu8(x, controls), controls);
    special = _mm256_or_si256(
        special, _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x02)), _mm256_set1_epi8('>')));
    if ((Set & QUOTE) != 0)
        special = _mm256_or_si256(
            special, _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x04)), _mm256_set1_epi8('&')));
    else
        special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8('&')));
    if ((Set & APOSTROPHE) != 0)
        special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\'')));
    if ((Set & DEL) != 0)
        special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x7f)));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(special));
    if ((Set & HIGH) != 0)
        mask |= static_cast<unsigned>(_mm256_movemask_epi8(x));
    return mask;
}
#endif

// The byte at a time reading, the fallback of every other.
template <unsigned Set>
inline const unsigned char* nextByBytes(const unsigned char* p, const unsigned char* end)
{
    while (p < end && !isSpecial<Set>(*p))
        ++p;
    return p;
}

// Sixteen bytes at a time where the processor has SSE2 (every x86-64),
// the last few in one short load.
template <unsigned Set>
inline const unsigned char* next16(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const unsigned mask = mask16<Set>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    if (p == end)
        return p;
    const size_t rest = static_cast<size_t>(end - p);
    const unsigned mask = mask16<Set>(loadShort(p, rest)) & ((1u << rest) - 1);
    return mask != 0 ? p + __builtin_ctz(mask) : end;
#else
    return nextByBytes<Set>(p, end);
#endif
}

#if defined(CI_XMLSCAN_WIDE)
// Sixty-four, then thirty-two bytes at a time; only where hasWide().
template <unsigned Set>
__attribute__((target("avx2"))) inline const unsigned char* next32(const unsigned char* p,
                                                                  const unsigned char* end)
{
    while (end - p >= 64) {
        const uint64_t mask =
            mask32<Set>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))) |
            (static_cast<uint64_t>(mask32<Set>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))))
             << 32);
        if (mask != 0)
            return p + __builtin_ctzll(mask);
        p += 64;
    }
    if (end - p >= 32) {
        const unsigned mask = mask32<Set>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 32;
    }
    return next16<Set>(p, end);
}
#endif

// The first special byte from p on, or end.
template <unsigned Set>
inline const unsigned char* next(const unsigned char* p, const unsigned char* end)
{
#if defined(CI_XMLSCAN_WIDE)
    if (end - p >= 64 && hasWide())
        return next32<Set>(p, end);
#endif
    return next16<Set>(p, end);
}

template <unsigned Set>
inline const char* next(const char* p, const char* end)
{
    return reinterpret_cast<const char*>(
        next<Set>(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end)));
}

}  // namespace CI_XmlScan

#endif
