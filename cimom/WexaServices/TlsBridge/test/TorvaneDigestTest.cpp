// Digests against the published test vectors, and the random source.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TlsTestSupport.h"
#include "TorvaneDigest.h"
#include "TorvaneEntropy.h"

using tlstest::failure;

namespace {

struct Vector {
    QUMO_SSL_DIGEST_ALGORITHM alg;
    const char* input;
    const char* digest;
};

// RFC 1321 and FIPS 180-4 examples.
const Vector VECTORS[] = {
    {SSL_DIG_ALG_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {SSL_DIG_ALG_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {SSL_DIG_ALG_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {SSL_DIG_ALG_SHA224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {SSL_DIG_ALG_SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {SSL_DIG_ALG_SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {SSL_DIG_ALG_SHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {SSL_DIG_ALG_SHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {SSL_DIG_ALG_SHA512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f"},
};

}  // namespace

TEST(TorvaneDigest, MatchesPublishedVectors)
{
    tlstest::useNormalToolkit();
    for (const Vector& v : VECTORS) {
        SCOPED_TRACE(std::string("algorithm ") + std::to_string(v.alg) + " input \"" + v.input + "\"");
        TorvaneDigest digest(v.alg);
        unsigned int outLength = 0;
        // Twice on one object: each call starts afresh.
        for (int round = 0; round < 2; ++round) {
            unsigned char* out = digest.generate(reinterpret_cast<const unsigned char*>(v.input),
                                                 std::strlen(v.input), outLength);
            EXPECT_EQ(v.digest, tlstest::hex(out, outLength));
            EXPECT_EQ(digest.getLength(), outLength);
            delete[] out;
        }
        const WXNSecureBuffer buffer = digest.generate(WXNSecureBuffer(v.input, std::strlen(v.input)));
        EXPECT_EQ(v.digest, tlstest::hex(buffer.buffer(), buffer.size()));
    }
    EXPECT_EQ(20u, TorvaneDigest().getLength());
}

TEST(TorvaneDigest, TableBoundsAndUnavailableAlgorithms)
{
    tlstest::useNormalToolkit();
    TorvaneDigest sha;
    const bool fips[] = {false, false, false, true, true, true, true, true};
    for (int alg = 0; alg < SSL_DIG_ALG_LAST; ++alg)
        EXPECT_EQ(fips[alg], sha.isFIPS140Compliant(static_cast<QUMO_SSL_DIGEST_ALGORITHM>(alg)))
            << "algorithm " << alg;
    EXPECT_EQ("TlsBridge|isFIPS140Compliant|Trying to access value out of bound",
              failure([&] { sha.isFIPS140Compliant(SSL_DIG_ALG_LAST); }));
    EXPECT_EQ("TlsBridge|getTorvaneAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneDigest d(SSL_DIG_ALG_LAST); }));
    EXPECT_EQ("TlsBridge|getTorvaneAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneDigest d(static_cast<QUMO_SSL_DIGEST_ALGORITHM>(-1)); }));
    // MD2 is not in OpenSSL 3; the null row names no algorithm.
    for (QUMO_SSL_DIGEST_ALGORITHM alg : {SSL_DIG_ALG_MD2, SSL_DIG_ALG_NULL}) {
        const std::string text = failure([alg] { TorvaneDigest d(alg); });
        EXPECT_TRUE(tlstest::contains(
            text, "TlsBridge|initialize|Error creating a new cryptographic object for digest "
                  "generation. Error code: "))
            << text;
    }
}

TEST(TorvaneEntropy, RandomBytes)
{
    tlstest::useNormalToolkit();
    TorvaneEntropy random;
    const WXNSecureBuffer a = random.entropy(32);
    const WXNSecureBuffer b = random.entropy(32);
    ASSERT_EQ(32u, a.size());
    ASSERT_EQ(32u, b.size());
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, random.entropy(0).size());
    // More than one request of the generator.
    const WXNSecureBuffer large = TorvaneEntropy(SSL_RAND_ALG_RANDOM).entropy(100000);
    ASSERT_EQ(100000u, large.size());
    size_t zeros = 0;
    for (uint32_t i = 0; i < large.size(); ++i)
        zeros += large.buffer()[i] == 0;
    EXPECT_LT(zeros, 1000u);

    EXPECT_EQ("TlsBridge|getAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneEntropy e(SSL_RAND_ALG_LAST); }));
    EXPECT_TRUE(tlstest::contains(
        failure([] { TorvaneEntropy e(SSL_RAND_ALG_NULL); }),
        "TlsBridge|initialize|Error creating a new cryptographic object for random data "
        "generation. Error code: "));
}
