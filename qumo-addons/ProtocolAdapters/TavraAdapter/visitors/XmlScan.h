// Sixteen bytes at a time: which of them an XML text cannot hold as they
// stand. For the visitors' scans of values and hrefs.
#ifndef TAVRA_VISITORS_XMLSCAN_H
#define TAVRA_VISITORS_XMLSCAN_H

#if defined(__SSE2__)
#include <emmintrin.h>

namespace tavra {
namespace visitors {

// The bytes of x that xmlEncode changes: controls (unsigned x <= 0x1f),
// DEL, and, as (x | 2) == '>' and (x | 4) == '&', the markup characters.
inline int xmlSpecialMask(__m128i x)
{
    const __m128i controls = _mm_set1_epi8(0x1f);
    __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(x, controls), controls);
    special = _mm_or_si128(special, _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7f)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x02)), _mm_set1_epi8('>')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x04)), _mm_set1_epi8('&')));
    return _mm_movemask_epi8(special);
}

// Those and, for an escape that also spells out the apostrophe and checks
// UTF-8, the apostrophe and every byte past ASCII; a few bytes near the
// apostrophe ('#') are named too, for the caller to look at one by one.
inline int xmlEscapeMask(__m128i x)
{
    const __m128i apostrophe = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x05)), _mm_set1_epi8('\''));
    return xmlSpecialMask(x) | _mm_movemask_epi8(apostrophe) | _mm_movemask_epi8(x);
}

}  // namespace visitors
}  // namespace tavra

#endif

#if defined(__x86_64__)
#include <immintrin.h>

namespace tavra {
namespace visitors {

// xmlSpecialMask of thirty-two bytes, where the processor has AVX2
// (hasWideScan): a value of a kilobyte is scanned in half the steps.
__attribute__((target("avx2"))) inline unsigned xmlSpecialMask32(__m256i x)
{
    const __m256i controls = _mm256_set1_epi8(0x1f);
    __m256i special = _mm256_cmpeq_epi8(_mm256_max_epu8(x, controls), controls);
    special = _mm256_or_si256(special, _mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x7f)));
    special = _mm256_or_si256(
        special, _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x02)), _mm256_set1_epi8('>')));
    special = _mm256_or_si256(
        special, _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x04)), _mm256_set1_epi8('&')));
    return static_cast<unsigned>(_mm256_movemask_epi8(special));
}

inline bool hasWideScan()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace visitors
}  // namespace tavra

#endif
#endif
