// tavra::Md5Lanes: the MD5 digests (RFC 1321) of up to thirty-two messages
// at once, one message per 32-bit lane of a vector, so a feed's entity tags
// cost a fraction of digesting each message alone. The digests are those of
// any other MD5 of the same bytes. The widest vector instructions the
// processor has (AVX-512, AVX2) are used, the baseline ones otherwise.
//
// No state; static functions only, safe on any thread.
#ifndef TAVRA_MD5_LANES_H
#define TAVRA_MD5_LANES_H

#include <cstddef>
#include <string>

namespace tavra {

class Md5Lanes {
public:
    static const size_t LANES = 32;
    static const size_t DIGEST_BYTES = 16;

    // Appends to message the padding of MD5 for the bytes it holds, so its
    // size becomes a multiple of 64 bytes.
    static void pad(std::string& message);

    // digests[i] is the MD5 digest of the message that padded[i] holds
    // padded (by pad); count is at most LANES.
    static void digest(const std::string* const padded[], size_t count,
                       unsigned char digests[][DIGEST_BYTES]);

    // The vector instructions a digest may run on; digest takes the widest
    // this processor has. Naming one is for comparing them.
    enum class Unit { Baseline, Avx2, Avx512 };
    static bool supports(Unit unit);
    static void digest(const std::string* const padded[], size_t count,
                       unsigned char digests[][DIGEST_BYTES], Unit unit);

private:
    Md5Lanes() = delete;
};

}  // namespace tavra

#endif
