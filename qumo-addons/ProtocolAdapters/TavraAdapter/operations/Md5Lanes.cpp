#include "Md5Lanes.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavra {

namespace {

const size_t BlockBytes = 64;

const uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Read by a lane that has no block left; its result is thrown away.
const unsigned char NoBlock[BlockBytes] = {};

inline uint32_t littleEndianWord(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

#define TAVRA_MD5_ROTATE(x, n) (((x) << (n)) | ((x) >> (32 - (n))))
#define TAVRA_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define TAVRA_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define TAVRA_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define TAVRA_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// One of the 64 steps: k the message word, s the rotation, i the step.
#define TAVRA_MD5_STEP(f, a, b, c, d, k, s, i)                  \
    do {                                                        \
        const Lanes sum = (a) + TAVRA_MD5_##f(b, c, d) + m[k] + Sines[i]; \
        (a) = (b) + TAVRA_MD5_ROTATE(sum, s);                   \
    } while (0)

// The 64 steps in order, each given to STEP with its round function
// (one of F, G, H, I), the four words, the message word, the rotation
// and the step.
#define TAVRA_MD5_STEPS(STEP, F, G, H, I) \
    STEP(F, a, b, c, d, 0, 7, 0); \
    STEP(F, d, a, b, c, 1, 12, 1); \
    STEP(F, c, d, a, b, 2, 17, 2); \
    STEP(F, b, c, d, a, 3, 22, 3); \
    STEP(F, a, b, c, d, 4, 7, 4); \
    STEP(F, d, a, b, c, 5, 12, 5); \
    STEP(F, c, d, a, b, 6, 17, 6); \
    STEP(F, b, c, d, a, 7, 22, 7); \
    STEP(F, a, b, c, d, 8, 7, 8); \
    STEP(F, d, a, b, c, 9, 12, 9); \
    STEP(F, c, d, a, b, 10, 17, 10); \
    STEP(F, b, c, d, a, 11, 22, 11); \
    STEP(F, a, b, c, d, 12, 7, 12); \
    STEP(F, d, a, b, c, 13, 12, 13); \
    STEP(F, c, d, a, b, 14, 17, 14); \
    STEP(F, b, c, d, a, 15, 22, 15); \
    STEP(G, a, b, c, d, 1, 5, 16); \
    STEP(G, d, a, b, c, 6, 9, 17); \
    STEP(G, c, d, a, b, 11, 14, 18); \
    STEP(G, b, c, d, a, 0, 20, 19); \
    STEP(G, a, b, c, d, 5, 5, 20); \
    STEP(G, d, a, b, c, 10, 9, 21); \
    STEP(G, c, d, a, b, 15, 14, 22); \
    STEP(G, b, c, d, a, 4, 20, 23); \
    STEP(G, a, b, c, d, 9, 5, 24); \
    STEP(G, d, a, b, c, 14, 9, 25); \
    STEP(G, c, d, a, b, 3, 14, 26); \
    STEP(G, b, c, d, a, 8, 20, 27); \
    STEP(G, a, b, c, d, 13, 5, 28); \
    STEP(G, d, a, b, c, 2, 9, 29); \
    STEP(G, c, d, a, b, 7, 14, 30); \
    STEP(G, b, c, d, a, 12, 20, 31); \
    STEP(H, a, b, c, d, 5, 4, 32); \
    STEP(H, d, a, b, c, 8, 11, 33); \
    STEP(H, c, d, a, b, 11, 16, 34); \
    STEP(H, b, c, d, a, 14, 23, 35); \
    STEP(H, a, b, c, d, 1, 4, 36); \
    STEP(H, d, a, b, c, 4, 11, 37); \
    STEP(H, c, d, a, b, 7, 16, 38); \
    STEP(H, b, c, d, a, 10, 23, 39); \
    STEP(H, a, b, c, d, 13, 4, 40); \
    STEP(H, d, a, b, c, 0, 11, 41); \
    STEP(H, c, d, a, b, 3, 16, 42); \
    STEP(H, b, c, d, a, 6, 23, 43); \
    STEP(H, a, b, c, d, 9, 4, 44); \
    STEP(H, d, a, b, c, 12, 11, 45); \
    STEP(H, c, d, a, b, 15, 16, 46); \
    STEP(H, b, c, d, a, 2, 23, 47); \
    STEP(I, a, b, c, d, 0, 6, 48); \
    STEP(I, d, a, b, c, 7, 10, 49); \
    STEP(I, c, d, a, b, 14, 15, 50); \
    STEP(I, b, c, d, a, 5, 21, 51); \
    STEP(I, a, b, c, d, 12, 6, 52); \
    STEP(I, d, a, b, c, 3, 10, 53); \
    STEP(I, c, d, a, b, 10, 15, 54); \
    STEP(I, b, c, d, a, 1, 21, 55); \
    STEP(I, a, b, c, d, 8, 6, 56); \
    STEP(I, d, a, b, c, 15, 10, 57); \
    STEP(I, c, d, a, b, 6, 15, 58); \
    STEP(I, b, c, d, a, 13, 21, 59); \
    STEP(I, a, b, c, d, 4, 6, 60); \
    STEP(I, d, a, b, c, 11, 10, 61); \
    STEP(I, c, d, a, b, 2, 15, 62); \
    STEP(I, b, c, d, a, 9, 21, 63);

// The compression of the blocks of N lanes: lane l has blocks[l] blocks at
// data[l]; state holds the N digests' four words, lane by lane. The vectors
// live only inside this always-inlined body, never passed to or returned
// from a function, so no calling convention depends on the vector unit.
template <class Lanes, size_t N>
__attribute__((always_inline)) inline void compressLanes(const unsigned char* const data[], const size_t blocks[],
                                                         uint32_t (*state)[Md5Lanes::LANES])
{
    size_t most = 0;
    for (size_t l = 0; l < N; ++l)
        most = blocks[l] > most ? blocks[l] : most;
    Lanes a;
    Lanes b;
    Lanes c;
    Lanes d;
    for (size_t l = 0; l < N; ++l) {
        a[l] = state[0][l];
        b[l] = state[1][l];
        c[l] = state[2][l];
        d[l] = state[3][l];
    }
    for (size_t j = 0; j < most; ++j) {
        const unsigned char* block[N];
        Lanes live;
        for (size_t l = 0; l < N; ++l) {
            const bool has = j < blocks[l];
            block[l] = has ? data[l] + j * BlockBytes : NoBlock;
            live[l] = has ? 0xffffffffu : 0u;
        }
        Lanes m[16];
        for (size_t w = 0; w < 16; ++w) {
            for (size_t l = 0; l < N; ++l)
                m[w][l] = littleEndianWord(block[l] + 4 * w);
        }
        const Lanes a0 = a;
        const Lanes b0 = b;
        const Lanes c0 = c;
        const Lanes d0 = d;
        TAVRA_MD5_STEPS(TAVRA_MD5_STEP, F, G, H, I)
        // A lane without this block keeps its digest.
        a = ((a0 + a) & live) | (a0 & ~live);
        b = ((b0 + b) & live) | (b0 & ~live);
        c = ((c0 + c) & live) | (c0 & ~live);
        d = ((d0 + d) & live) | (d0 & ~live);
    }
    for (size_t l = 0; l < N; ++l) {
        state[0][l] = a[l];
        state[1][l] = b[l];
        state[2][l] = c[l];
        state[3][l] = d[l];
    }
}

#undef TAVRA_MD5_STEP
#undef TAVRA_MD5_I
#undef TAVRA_MD5_H
#undef TAVRA_MD5_G
#undef TAVRA_MD5_F
#undef TAVRA_MD5_ROTATE

// Thirty-two lanes at once: on AVX-512 in two vectors of sixteen whose
// steps interleave, so that each one's chain of dependent steps runs while
// the other's waits; on AVX2 in rounds of sixteen, each in two vectors that
// interleave alike; the baseline instructions in rounds of eight.
typedef uint32_t LaneState[Md5Lanes::LANES];
typedef uint32_t Lanes8 __attribute__((vector_size(32)));
typedef uint32_t Lanes16 __attribute__((vector_size(64)));

// Inlined into each caller, so it is compiled for that caller's vector unit.
template <class Lanes, size_t N>
__attribute__((always_inline)) inline void compressInRounds(const unsigned char* const data[], const size_t blocks[],
                                                            LaneState* state)
{
    uint32_t round[4][Md5Lanes::LANES];
    for (size_t from = 0; from < Md5Lanes::LANES; from += N) {
        for (int w = 0; w < 4; ++w)
            std::memcpy(round[w], state[w] + from, N * sizeof(uint32_t));
        compressLanes<Lanes, N>(data + from, blocks + from, round);
        for (int w = 0; w < 4; ++w)
            std::memcpy(state[w] + from, round[w], N * sizeof(uint32_t));
    }
}

void compressBaseline(const unsigned char* const data[], const size_t blocks[], LaneState* state)
{
    compressInRounds<Lanes8, 8>(data, blocks, state);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void compressAvx2(const unsigned char* const data[], const size_t blocks[],
                                                  LaneState* state)
{
    compressInRounds<Lanes16, 16>(data, blocks, state);
}

// Masks of every lane, for the masked forms of the instructions used: the
// same instructions as the unmasked forms, whose undefined pass-through
// some compilers warn of.
constexpr __mmask16 AllLanes = 0xffff;
constexpr __mmask8 AllPairs = 0xff;

// The 16 x 16 words of one block per lane, turned so that word w of every
// lane is in row w: four rounds of unpacks and 128-bit shuffles, where
// loading a word per lane costs a load and an insert each.
__attribute__((target("avx512f"))) inline void transposeWords(__m512i rows[16])
{
    __m512i t[16];
    for (int i = 0; i < 16; i += 2) {
        t[i] = _mm512_maskz_unpacklo_epi32(AllLanes, rows[i], rows[i + 1]);
        t[i + 1] = _mm512_maskz_unpackhi_epi32(AllLanes, rows[i], rows[i + 1]);
    }
    for (int i = 0; i < 16; i += 4) {
        rows[i] = _mm512_maskz_unpacklo_epi64(AllPairs, t[i], t[i + 2]);
        rows[i + 1] = _mm512_maskz_unpackhi_epi64(AllPairs, t[i], t[i + 2]);
        rows[i + 2] = _mm512_maskz_unpacklo_epi64(AllPairs, t[i + 1], t[i + 3]);
        rows[i + 3] = _mm512_maskz_unpackhi_epi64(AllPairs, t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        t[i] = _mm512_maskz_shuffle_i32x4(AllLanes, rows[i], rows[i + 4], 0x88);
        t[i + 4] = _mm512_maskz_shuffle_i32x4(AllLanes, rows[i], rows[i + 4], 0xdd);
        t[i + 8] = _mm512_maskz_shuffle_i32x4(AllLanes, rows[i + 8], rows[i + 12], 0x88);
        t[i + 12] = _mm512_maskz_shuffle_i32x4(AllLanes, rows[i + 8], rows[i + 12], 0xdd);
    }
    for (int i = 0; i < 4; ++i) {
        rows[i] = _mm512_maskz_shuffle_i32x4(AllLanes, t[i], t[i + 8], 0x88);
        rows[i + 8] = _mm512_maskz_shuffle_i32x4(AllLanes, t[i], t[i + 8], 0xdd);
        rows[i + 4] = _mm512_maskz_shuffle_i32x4(AllLanes, t[i + 4], t[i + 12], 0x88);
        rows[i + 12] = _mm512_maskz_shuffle_i32x4(AllLanes, t[i + 4], t[i + 12], 0xdd);
    }
}

// The round functions as three-input truth tables (x the first input):
// F = x ? y : z, G = z ? x : y, H = x ^ y ^ z, I = y ^ (x | ~z).
#define TAVRA_MD5_F512 0xca
#define TAVRA_MD5_G512 0xe4
#define TAVRA_MD5_H512 0x96
#define TAVRA_MD5_I512 0x39
// a + the sine constant and the word do not wait for b: only the round
// function, the rotation and the last sum are on the chain of steps. Each
// step is taken in both vectors (words a0..d0 and a1..d1, message words m0
// and m1), whose chains do not wait for each other.
#define TAVRA_MD5_STEP512(f, a, b, c, d, k, s, i)                                                      \
    do {                                                                                                \
        const __m512i sine = _mm512_set1_epi32(static_cast<int>(Sines[i]));                             \
        const __m512i early0 = _mm512_add_epi32(_mm512_add_epi32(a##0, m0[k]), sine);                   \
        const __m512i early1 = _mm512_add_epi32(_mm512_add_epi32(a##1, m1[k]), sine);                   \
        const __m512i sum0 = _mm512_add_epi32(early0, _mm512_ternarylogic_epi32(b##0, c##0, d##0, (f))); \
        const __m512i sum1 = _mm512_add_epi32(early1, _mm512_ternarylogic_epi32(b##1, c##1, d##1, (f))); \
        a##0 = _mm512_add_epi32(b##0, _mm512_maskz_rol_epi32(AllLanes, sum0, (s)));                     \
        a##1 = _mm512_add_epi32(b##1, _mm512_maskz_rol_epi32(AllLanes, sum1, (s)));                     \
    } while (0)

// The block j of the sixteen lanes from data[0] into words (transposed),
// and which of the lanes have it.
__attribute__((target("avx512f"))) inline __mmask16 loadBlocks(const unsigned char* const data[],
                                                                const size_t blocks[], size_t j, __m512i m[16])
{
    __mmask16 live = 0;
    for (size_t l = 0; l < 16; ++l) {
        const bool has = j < blocks[l];
        m[l] = _mm512_loadu_si512(has ? data[l] + j * BlockBytes : NoBlock);
        live = static_cast<__mmask16>(live | static_cast<unsigned>(has) << l);
    }
    transposeWords(m);
    return live;
}

// compressLanes in AVX-512 instructions written out: about half the
// instructions the generic vectors compile to (the round functions in one
// instruction, rotations in one, the words turned in registers).
__attribute__((target("avx512f"))) void compressAvx512(const unsigned char* const data[], const size_t blocks[],
                                                       LaneState* state)
{
    static_assert(Md5Lanes::LANES == 32, "two vectors of sixteen lanes");
    size_t most = 0;
    for (size_t l = 0; l < Md5Lanes::LANES; ++l)
        most = blocks[l] > most ? blocks[l] : most;
    __m512i a0 = _mm512_loadu_si512(state[0]);
    __m512i b0 = _mm512_loadu_si512(state[1]);
    __m512i c0 = _mm512_loadu_si512(state[2]);
    __m512i d0 = _mm512_loadu_si512(state[3]);
    __m512i a1 = _mm512_loadu_si512(state[0] + 16);
    __m512i b1 = _mm512_loadu_si512(state[1] + 16);
    __m512i c1 = _mm512_loadu_si512(state[2] + 16);
    __m512i d1 = _mm512_loadu_si512(state[3] + 16);
    for (size_t j = 0; j < most; ++j) {
        __m512i m0[16];
        __m512i m1[16];
        const __mmask16 live0 = loadBlocks(data, blocks, j, m0);
        const __mmask16 live1 = loadBlocks(data + 16, blocks + 16, j, m1);
        const __m512i a00 = a0;
        const __m512i b00 = b0;
        const __m512i c00 = c0;
        const __m512i d00 = d0;
        const __m512i a10 = a1;
        const __m512i b10 = b1;
        const __m512i c10 = c1;
        const __m512i d10 = d1;
        TAVRA_MD5_STEPS(TAVRA_MD5_STEP512, TAVRA_MD5_F512, TAVRA_MD5_G512, TAVRA_MD5_H512, TAVRA_MD5_I512)
        // Lanes past their last block keep their state.
        a0 = _mm512_mask_add_epi32(a00, live0, a00, a0);
        b0 = _mm512_mask_add_epi32(b00, live0, b00, b0);
        c0 = _mm512_mask_add_epi32(c00, live0, c00, c0);
        d0 = _mm512_mask_add_epi32(d00, live0, d00, d0);
        a1 = _mm512_mask_add_epi32(a10, live1, a10, a1);
        b1 = _mm512_mask_add_epi32(b10, live1, b10, b1);
        c1 = _mm512_mask_add_epi32(c10, live1, c10, c1);
        d1 = _mm512_mask_add_epi32(d10, live1, d10, d1);
    }
    _mm512_storeu_si512(state[0], a0);
    _mm512_storeu_si512(state[1], b0);
    _mm512_storeu_si512(state[2], c0);
    _mm512_storeu_si512(state[3], d0);
    _mm512_storeu_si512(state[0] + 16, a1);
    _mm512_storeu_si512(state[1] + 16, b1);
    _mm512_storeu_si512(state[2] + 16, c1);
    _mm512_storeu_si512(state[3] + 16, d1);
}

#undef TAVRA_MD5_STEP512
#undef TAVRA_MD5_I512
#undef TAVRA_MD5_H512
#undef TAVRA_MD5_G512
#undef TAVRA_MD5_F512

#endif

#undef TAVRA_MD5_STEPS

typedef Md5Lanes::Unit Unit;

// The widest unit this processor has.
Unit vectorUnit()
{
    static const Unit unit = Md5Lanes::supports(Unit::Avx512) ? Unit::Avx512
                             : Md5Lanes::supports(Unit::Avx2) ? Unit::Avx2
                                                               : Unit::Baseline;
    return unit;
}

void compress(const unsigned char* const data[], const size_t blocks[], LaneState* state, Unit unit)
{
#if defined(__x86_64__)
    switch (unit) {
    case Unit::Avx512:
        compressAvx512(data, blocks, state);
        return;
    case Unit::Avx2:
        compressAvx2(data, blocks, state);
        return;
    case Unit::Baseline:
        break;
    }
#endif
    compressBaseline(data, blocks, state);
}

}  // namespace

void Md5Lanes::pad(std::string& message)
{
    const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
    message += static_cast<char>(0x80);
    const size_t zeros = (BlockBytes + 56 - message.size() % BlockBytes) % BlockBytes;
    message.append(zeros, '\0');
    for (int i = 0; i < 8; ++i)
        message += static_cast<char>(bits >> (8 * i) & 0xff);
}

bool Md5Lanes::supports(Unit unit)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    switch (unit) {
    case Unit::Avx512:
        return __builtin_cpu_supports("avx512f");
    case Unit::Avx2:
        return __builtin_cpu_supports("avx2");
    case Unit::Baseline:
        break;
    }
#endif
    return unit == Unit::Baseline;
}

void Md5Lanes::digest(const std::string* const padded[], size_t count, unsigned char digests[][DIGEST_BYTES])
{
    digest(padded, count, digests, vectorUnit());
}

void Md5Lanes::digest(const std::string* const padded[], size_t count, unsigned char digests[][DIGEST_BYTES],
                      Unit unit)
{
    if (!supports(unit))
        unit = Unit::Baseline;
    const unsigned char* data[LANES];
    size_t blocks[LANES];
    LaneState state[4];
    for (size_t l = 0; l < LANES; ++l) {
        const bool used = l < count;
        data[l] = used ? reinterpret_cast<const unsigned char*>(padded[l]->data()) : NoBlock;
        blocks[l] = used ? padded[l]->size() / BlockBytes : 0;
        state[0][l] = 0x67452301;
        state[1][l] = 0xefcdab89;
        state[2][l] = 0x98badcfe;
        state[3][l] = 0x10325476;
    }
    compress(data, blocks, state, unit);
    for (size_t l = 0; l < count && l < LANES; ++l) {
        for (int w = 0; w < 4; ++w) {
            for (int k = 0; k < 4; ++k)
                digests[l][4 * w + k] = static_cast<unsigned char>(state[w][l] >> (8 * k) & 0xff);
        }
    }
}

}  // namespace tavra
