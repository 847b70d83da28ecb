// Crypto facade: published test vectors (FIPS 197, FIPS 46/81, RFC 1321,
// FIPS 180, RFC 2202), the operation/kind error matrix, and state copies.
#include <errno.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"
#include "dv_si_crypto.h"
#include "dv_si_error.h"
#include "dv_si_random.h"

namespace {

using Bytes = std::vector<si_uchar8_t>;

Bytes unhex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back((si_uchar8_t)std::stoul(hex.substr(i, 2), nullptr, 16));
    return out;
}

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

std::string hex(const si_uchar8_t *p, size_t n)
{
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 0xF];
    }
    return s;
}

// A context that is destroyed when it goes out of scope.
struct Ctx {
    si_crypto_ctx c;
    Ctx() { memset(&c, 0, sizeof c); }
    Ctx(const Ctx &) = delete;
    Ctx &operator=(const Ctx &) = delete;
    ~Ctx()
    {
        if (c.crypto != nullptr)
            dv_si_crypto_destroy(&c);
    }
    si_crypto_ctx *operator&() { return &c; }
};

const char *kind_name(si_crypto_e t)
{
    static const char *const names[] = {"AES",    "DES",    "MD5",       "SHA1",       "SHA224",
                                        "SHA256", "SHA384", "SHA512", "HMAC-SHA1", "HMAC-SHA256"};
    return (unsigned)t < 10 ? names[t] : "?";
}

size_t digest_length(si_crypto_e t)
{
    switch (t) {
    case SI_CRYPTO_MD5: return 16;
    case SI_CRYPTO_SHA1: return 20;
    case SI_CRYPTO_SHA224: return 28;
    case SI_CRYPTO_SHA256: return 32;
    case SI_CRYPTO_SHA384: return 48;
    case SI_CRYPTO_SHA512: return 64;
    default: return 0;
    }
}

struct BlockVector {
    const char *name;
    si_crypto_e type;
    const char *key;
    size_t keyLength;  // as passed: bytes, or bits for AES
    const char *plain;
    const char *cipher;
};

const BlockVector kBlockVectors[] = {
    // FIPS 197, appendix C.
    {"AES-128", SI_CRYPTO_AES, "000102030405060708090a0b0c0d0e0f", 16,
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"AES-128 (length in bits)", SI_CRYPTO_AES, "000102030405060708090a0b0c0d0e0f", 128,
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"AES-192", SI_CRYPTO_AES, "000102030405060708090a0b0c0d0e0f1011121314151617", 24,
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"AES-192 (length in bits)", SI_CRYPTO_AES, "000102030405060708090a0b0c0d0e0f1011121314151617",
     192, "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"AES-256", SI_CRYPTO_AES,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 32,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"AES-256 (length in bits)", SI_CRYPTO_AES,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    // The classic worked DES example, and FIPS 81's "Now is t".
    {"DES 133457799BBCDFF1", SI_CRYPTO_DES, "133457799bbcdff1", 8, "0123456789abcdef",
     "85e813540f0ab405"},
    {"DES 0123456789ABCDEF", SI_CRYPTO_DES, "0123456789abcdef", 8, "4e6f772069732074",
     "3fa40e8a984d4815"},
};

TEST(CryptoTest, BlockCiphersMatchPublishedVectors)
{
    for (const BlockVector &v : kBlockVectors) {
        SCOPED_TRACE(v.name);
        const Bytes key = unhex(v.key), plain = unhex(v.plain), cipher = unhex(v.cipher);
        Bytes out(plain.size(), 0);

        Ctx enc;
        ASSERT_EQ(0, dv_si_crypto_init(&enc, key.data(), v.keyLength, v.type, 1));
        EXPECT_EQ(1, enc.c.direction);
        ASSERT_EQ(0, dv_si_crypto_encrypt(&enc, plain.data(), out.data()));
        EXPECT_EQ(v.cipher, hex(out.data(), out.size()));
        // One block per call, no chaining: the same block again gives the same.
        ASSERT_EQ(0, dv_si_crypto_encrypt(&enc, plain.data(), out.data()));
        EXPECT_EQ(v.cipher, hex(out.data(), out.size()));

        Ctx dec;
        ASSERT_EQ(0, dv_si_crypto_init(&dec, key.data(), v.keyLength, v.type, 0));
        EXPECT_EQ(0, dec.c.direction);
        ASSERT_EQ(0, dv_si_crypto_decrypt(&dec, cipher.data(), out.data()));
        EXPECT_EQ(v.plain, hex(out.data(), out.size()));
    }
}

TEST(CryptoTest, AesRefusesOtherKeyLengths)
{
    const Bytes key(32, 0x42);
    for (size_t length : {0u, 8u, 15u, 20u, 33u, 64u, 127u, 512u}) {
        SCOPED_TRACE(length);
        Ctx c;
        EXPECT_EQ(CRYPTO_AES_INIT_FAILED, dv_si_crypto_init(&c, key.data(), length, SI_CRYPTO_AES, 1));
        // The state stays on the context; it refuses blocks and is destroyed.
        ASSERT_NE(nullptr, c.c.crypto);
        si_uchar8_t block[16] = {0};
        EXPECT_EQ(CRYPTO_AES_ENCRYPT_FAILED, dv_si_crypto_encrypt(&c, block, block));
        EXPECT_EQ(0, dv_si_crypto_destroy(&c));
        EXPECT_EQ(nullptr, c.c.crypto);
    }
}

struct DigestVector {
    si_crypto_e type;
    std::string message;
    const char *digest;
};

const std::string kTwoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

const DigestVector kDigestVectors[] = {
    // RFC 1321, appendix A.5.
    {SI_CRYPTO_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {SI_CRYPTO_MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {SI_CRYPTO_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {SI_CRYPTO_MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    // FIPS 180-2, appendices A to D.
    {SI_CRYPTO_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {SI_CRYPTO_SHA1, kTwoBlock, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {SI_CRYPTO_SHA224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {SI_CRYPTO_SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {SI_CRYPTO_SHA256, kTwoBlock, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {SI_CRYPTO_SHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {SI_CRYPTO_SHA512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

std::string digest_split_at(si_crypto_e type, const Bytes &message, size_t split)
{
    // An empty vector has no buffer, and a null buffer is refused.
    Bytes msg = message;
    msg.reserve(1);
    Ctx c;
    EXPECT_EQ(0, dv_si_crypto_init(&c, nullptr, 0, type, 1));
    EXPECT_EQ(0, c.c.direction) << "digests have no direction";
    EXPECT_EQ(0, dv_si_crypto_updatehash(&c, msg.data(), split));
    EXPECT_EQ(0, dv_si_crypto_updatehash(&c, msg.data() + split, msg.size() - split));
    si_uchar8_t out[64];
    EXPECT_EQ(0, dv_si_crypto_finalizehash(&c, out));
    return hex(out, digest_length(type));
}

TEST(CryptoTest, DigestsMatchPublishedVectorsWhateverTheSplit)
{
    for (const DigestVector &v : kDigestVectors) {
        const Bytes msg = text(v.message);
        for (size_t split = 0; split <= msg.size(); ++split)
            EXPECT_EQ(v.digest, digest_split_at(v.type, msg, split))
                << kind_name(v.type) << " of \"" << v.message << "\" split at " << split;
    }
}

TEST(CryptoTest, MillionTimesAFedInChunks)
{
    // FIPS 180-2: one million 'a', fed 1000 bytes at a time.
    const Bytes chunk(1000, 'a');
    Ctx c;
    ASSERT_EQ(0, dv_si_crypto_init(&c, nullptr, 0, SI_CRYPTO_SHA1, 0));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(0, dv_si_crypto_updatehash(&c, chunk.data(), chunk.size()));
    si_uchar8_t out[20];
    ASSERT_EQ(0, dv_si_crypto_finalizehash(&c, out));
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", hex(out, sizeof out));
}

struct HmacVector {
    const char *name;
    Bytes key;
    Bytes data;
    const char *mac;
};

TEST(CryptoTest, HmacSha1MatchesRfc2202)
{
    Bytes key4;
    for (int i = 1; i <= 25; ++i)
        key4.push_back((si_uchar8_t)i);
    const HmacVector vectors[] = {
        {"case 1", Bytes(20, 0x0b), text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"case 2", text("Jefe"), text("what do ya want for nothing?"),
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"case 3", Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"case 4", key4, Bytes(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {"case 5", Bytes(20, 0x0c), text("Test With Truncation"),
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {"case 6", Bytes(80, 0xaa), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {"case 7", Bytes(80, 0xaa),
         text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const HmacVector &v : vectors) {
        for (size_t macLength : {20u, 12u, 10u, 1u}) {
            SCOPED_TRACE(std::string(v.name) + " macLength " + std::to_string(macLength));
            Ctx c;
            ASSERT_EQ(0, dv_si_crypto_init(&c, v.key.data(), v.key.size(), SI_CRYPTO_HMAC_SHA1, 1));
            EXPECT_EQ(0, c.c.direction);
            si_uchar8_t mac[24];
            memset(mac, 0xEE, sizeof mac);
            ASSERT_EQ(0, dv_si_crypto_hmac(&c, v.data.data(), v.data.size(), macLength, mac));
            EXPECT_EQ(std::string(v.mac).substr(0, 2 * macLength), hex(mac, macLength));
            for (size_t i = macLength; i < sizeof mac; ++i)
                ASSERT_EQ(0xEE, mac[i]) << "byte " << i << " written beyond macLength";
        }
    }
}

// The Part's table of which operation each kind of context answers.
TEST(CryptoTest, ErrorMatrixOfOperationsAndKinds)
{
    enum Op { ENCRYPT, DECRYPT, UPDATE, FINAL, HMAC, OPS };
    static const char *const opNames[OPS] = {"encrypt", "decrypt", "updatehash", "finalizehash",
                                             "hmac"};
    struct Row {
        const char *name;
        si_crypto_e type;
        dv_bool_t direction;
        dv_err_t expected[OPS];  // -1: the operation itself (answers 0)
    };
    const Row rows[] = {
        {"AES encrypting", SI_CRYPTO_AES, 1,
         {-1, CRYPTO_INVALID_DIRECTION, CRYPTO_ENCRYPT_IN_HASH, CRYPTO_ENCRYPT_IN_HASH,
          CRYPTO_ENCRYPT_IN_HMAC}},
        {"AES decrypting", SI_CRYPTO_AES, 0,
         {CRYPTO_INVALID_DIRECTION, -1, CRYPTO_DECRYPT_IN_HASH, CRYPTO_DECRYPT_IN_HASH,
          CRYPTO_DECRYPT_IN_HMAC}},
        {"DES encrypting", SI_CRYPTO_DES, 1,
         {-1, CRYPTO_INVALID_DIRECTION, CRYPTO_ENCRYPT_IN_HASH, CRYPTO_ENCRYPT_IN_HASH,
          CRYPTO_ENCRYPT_IN_HMAC}},
        {"DES decrypting", SI_CRYPTO_DES, 0,
         {CRYPTO_INVALID_DIRECTION, -1, CRYPTO_DECRYPT_IN_HASH, CRYPTO_DECRYPT_IN_HASH,
          CRYPTO_DECRYPT_IN_HMAC}},
        // A digest or HMAC context's direction is 0 even when 1 is asked for,
        // so encryption refuses it for the direction.
        {"MD5", SI_CRYPTO_MD5, 1,
         {CRYPTO_INVALID_DIRECTION, CRYPTO_HASH_IN_DECRYPT, -1, -1, CRYPTO_HASH_IN_HMAC}},
        {"SHA1", SI_CRYPTO_SHA1, 1,
         {CRYPTO_INVALID_DIRECTION, CRYPTO_HASH_IN_DECRYPT, -1, -1, CRYPTO_HASH_IN_HMAC}},
        {"SHA512", SI_CRYPTO_SHA512, 0,
         {CRYPTO_INVALID_DIRECTION, CRYPTO_HASH_IN_DECRYPT, -1, -1, CRYPTO_HASH_IN_HMAC}},
        {"HMAC-SHA1", SI_CRYPTO_HMAC_SHA1, 1,
         {CRYPTO_INVALID_DIRECTION, CRYPTO_HMAC_IN_DECRYPT, CRYPTO_HMAC_IN_HASH,
          CRYPTO_HMAC_IN_HASH, -1}},
        {"HMAC-SHA256", SI_CRYPTO_HMAC_SHA256, 1,
         {CRYPTO_INVALID_DIRECTION, CRYPTO_HMAC_IN_DECRYPT, CRYPTO_HMAC_IN_HASH,
          CRYPTO_HMAC_IN_HASH, -1}},
    };
    const Bytes key(32, 0x17);
    for (const Row &row : rows) {
        for (int op = 0; op < OPS; ++op) {
            Ctx c;
            const size_t keyLength = row.type == SI_CRYPTO_DES ? 8 : 16;
            ASSERT_EQ(0, dv_si_crypto_init(&c, key.data(), keyLength, row.type, row.direction))
                << row.name;
            si_uchar8_t in[64] = {1, 2, 3};
            si_uchar8_t out[64];
            dv_err_t got = 0;
            switch (op) {
            case ENCRYPT: got = dv_si_crypto_encrypt(&c, in, out); break;
            case DECRYPT: got = dv_si_crypto_decrypt(&c, in, out); break;
            case UPDATE: got = dv_si_crypto_updatehash(&c, in, 3); break;
            case FINAL: got = dv_si_crypto_finalizehash(&c, out); break;
            case HMAC: got = dv_si_crypto_hmac(&c, in, 3, 20, out); break;
            }
            const dv_err_t want = row.expected[op] == -1 ? 0 : row.expected[op];
            EXPECT_EQ(want, got) << row.name << " context, " << opNames[op] << ": got "
                                 << dv_si_error_name(got) << ", want " << dv_si_error_name(want);
        }
    }
}

TEST(CryptoTest, BadArgumentsGiveEinval)
{
    const Bytes key(16, 1);
    si_uchar8_t buf[64] = {0};
    EXPECT_EQ(EINVAL, dv_si_crypto_init(nullptr, key.data(), 16, SI_CRYPTO_AES, 1));
    {
        Ctx c;
        EXPECT_EQ(EINVAL, dv_si_crypto_init(&c, key.data(), 16, (si_crypto_e)10, 1));
        EXPECT_EQ(EINVAL, dv_si_crypto_init(&c, nullptr, 16, SI_CRYPTO_AES, 1));
        EXPECT_EQ(EINVAL, dv_si_crypto_init(&c, key.data(), 7, SI_CRYPTO_DES, 1));
        EXPECT_EQ(nullptr, c.c.crypto);
    }
    EXPECT_EQ(EINVAL, dv_si_crypto_encrypt(nullptr, buf, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_decrypt(nullptr, buf, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_updatehash(nullptr, buf, 1));
    EXPECT_EQ(EINVAL, dv_si_crypto_finalizehash(nullptr, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_hmac(nullptr, buf, 1, 20, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_destroy(nullptr));

    Ctx aes;
    ASSERT_EQ(0, dv_si_crypto_init(&aes, key.data(), 16, SI_CRYPTO_AES, 1));
    EXPECT_EQ(EINVAL, dv_si_crypto_encrypt(&aes, nullptr, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_encrypt(&aes, buf, nullptr));
    Ctx sha;
    ASSERT_EQ(0, dv_si_crypto_init(&sha, nullptr, 0, SI_CRYPTO_SHA256, 0));
    EXPECT_EQ(EINVAL, dv_si_crypto_updatehash(&sha, nullptr, 1));
    EXPECT_EQ(EINVAL, dv_si_crypto_finalizehash(&sha, nullptr));
    static_assert(sizeof(size_t) > 4, "a count of 2^32 needs a 64-bit size_t");
    EXPECT_EQ(EINVAL, dv_si_crypto_updatehash(&sha, buf, (size_t)UINT32_MAX + 1));
    Ctx mac;
    ASSERT_EQ(0, dv_si_crypto_init(&mac, key.data(), 16, SI_CRYPTO_HMAC_SHA1, 0));
    EXPECT_EQ(EINVAL, dv_si_crypto_hmac(&mac, nullptr, 1, 20, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_hmac(&mac, buf, 1, 20, nullptr));

    // A type outside the table stored in a context.
    const si_crypto_e saved = sha.c.type;
    sha.c.type = (si_crypto_e)10;
    EXPECT_EQ(EINVAL, dv_si_crypto_encrypt(&sha, buf, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_decrypt(&sha, buf, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_updatehash(&sha, buf, 1));
    EXPECT_EQ(EINVAL, dv_si_crypto_finalizehash(&sha, buf));
    EXPECT_EQ(EINVAL, dv_si_crypto_hmac(&sha, buf, 1, 20, buf));
    Ctx copy;
    EXPECT_EQ(EINVAL, si_crypto_copy(&copy, &sha));
    EXPECT_EQ(EINVAL, si_crypto_copy(nullptr, &aes));
    EXPECT_EQ(EINVAL, si_crypto_copy(&copy, nullptr));
    EXPECT_EQ(EINVAL, dv_si_crypto_destroy(&sha));
    sha.c.type = saved;
}

TEST(CryptoTest, CopyOfHalfFedDigestFinishesLikeTheSource)
{
    const si_crypto_e kinds[] = {SI_CRYPTO_MD5, SI_CRYPTO_SHA1, SI_CRYPTO_SHA224,
                                 SI_CRYPTO_SHA256, SI_CRYPTO_SHA384, SI_CRYPTO_SHA512};
    const Bytes head = text("abcdbcdecdefdefgefgh"), tail = text("fghighijhijkijkljklmklmnlmnomnopnopq");
    for (si_crypto_e kind : kinds) {
        SCOPED_TRACE(kind_name(kind));
        Ctx src, dst;
        ASSERT_EQ(0, dv_si_crypto_init(&src, nullptr, 0, kind, 0));
        ASSERT_EQ(0, dv_si_crypto_updatehash(&src, head.data(), head.size()));
        ASSERT_EQ(0, si_crypto_copy(&dst, &src));
        EXPECT_EQ(kind, dst.c.type);
        EXPECT_EQ(0, dst.c.direction);
        EXPECT_NE(src.c.crypto, dst.c.crypto);
        // The source finishes first and is gone before the copy continues.
        si_uchar8_t a[64], b[64];
        ASSERT_EQ(0, dv_si_crypto_updatehash(&src, tail.data(), tail.size()));
        ASSERT_EQ(0, dv_si_crypto_finalizehash(&src, a));
        ASSERT_EQ(0, dv_si_crypto_destroy(&src));
        ASSERT_EQ(0, dv_si_crypto_updatehash(&dst, tail.data(), tail.size()));
        ASSERT_EQ(0, dv_si_crypto_finalizehash(&dst, b));
        EXPECT_EQ(hex(a, digest_length(kind)), hex(b, digest_length(kind)));
        Bytes whole = head;
        whole.insert(whole.end(), tail.begin(), tail.end());
        EXPECT_EQ(digest_split_at(kind, whole, 0), hex(b, digest_length(kind)));
    }
}

TEST(CryptoTest, CopiesOfCipherAndHmacContextsAreIndependent)
{
    for (const BlockVector &v : kBlockVectors) {
        SCOPED_TRACE(v.name);
        const Bytes key = unhex(v.key), plain = unhex(v.plain);
        for (dv_bool_t direction : {1, 0}) {
            Ctx src, dst;
            ASSERT_EQ(0, dv_si_crypto_init(&src, key.data(), v.keyLength, v.type, direction));
            ASSERT_EQ(0, si_crypto_copy(&dst, &src));
            EXPECT_EQ(v.type, dst.c.type);
            EXPECT_EQ(direction, dst.c.direction);
            ASSERT_EQ(0, dv_si_crypto_destroy(&src));
            Bytes out(plain.size());
            const Bytes in = direction ? plain : unhex(v.cipher);
            const char *want = direction ? v.cipher : v.plain;
            const dv_err_t err = direction ? dv_si_crypto_encrypt(&dst, in.data(), out.data())
                                           : dv_si_crypto_decrypt(&dst, in.data(), out.data());
            ASSERT_EQ(0, err);
            EXPECT_EQ(want, hex(out.data(), out.size()));
        }
    }

    // HMAC: a copy made after part of the data, finished with the rest.
    const Bytes key = text("Jefe");
    Ctx src, dst;
    ASSERT_EQ(0, dv_si_crypto_init(&src, key.data(), key.size(), SI_CRYPTO_HMAC_SHA1, 0));
    ASSERT_EQ(0, si_crypto_copy(&dst, &src));
    ASSERT_EQ(0, dv_si_crypto_destroy(&src));
    const Bytes data = text("what do ya want for nothing?");
    si_uchar8_t mac[20];
    ASSERT_EQ(0, dv_si_crypto_hmac(&dst, data.data(), data.size(), sizeof mac, mac));
    EXPECT_EQ("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79", hex(mac, sizeof mac));
}

TEST(CryptoTest, DestroyLeavesNoState)
{
    const Bytes key(32, 9);
    for (int t = 0; t <= 9; ++t) {
        const si_crypto_e type = (si_crypto_e)t;
        Ctx c;
        ASSERT_EQ(0, dv_si_crypto_init(&c, key.data(), type == SI_CRYPTO_DES ? 8 : 32, type, 1))
            << kind_name(type);
        ASSERT_NE(nullptr, c.c.crypto) << kind_name(type);
        EXPECT_EQ(0, dv_si_crypto_destroy(&c)) << kind_name(type);
        EXPECT_EQ(nullptr, c.c.crypto) << kind_name(type);
        EXPECT_EQ(0, dv_si_crypto_destroy(&c)) << "second destroy of " << kind_name(type);
    }
}

} // namespace

namespace {

struct HmacSha256Vector {
    const char *name;
    Bytes key;
    Bytes data;
    const char *mac;
};

// Runs the openssl command over in; its output as hexadecimal, or what went wrong.
std::string run_openssl_enc(const std::string &dir, const Bytes &key, const Bytes &iv,
                            const Bytes &in, bool decrypt)
{
    const std::string inPath = dir + "/in", outPath = dir + "/out";
    FILE *f = fopen(inPath.c_str(), "wb");
    if (f == nullptr)
        return "cannot write " + inPath;
    if (!in.empty())
        fwrite(in.data(), 1, in.size(), f);
    fclose(f);
    const std::string cmd = std::string("openssl enc -aes-128-cbc -nopad") + (decrypt ? " -d" : "") +
                            " -K " + hex(key.data(), key.size()) + " -iv " +
                            hex(iv.data(), iv.size()) + " -in " + inPath + " -out " + outPath +
                            " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return "cannot run openssl";
    std::string noise;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        noise.append(buf, n);
    if (pclose(p) != 0)
        return "openssl failed: " + noise;
    f = fopen(outPath.c_str(), "rb");
    if (f == nullptr)
        return "no output";
    Bytes out;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    fclose(f);
    return hex(out.data(), out.size());
}

} // namespace

TEST(CryptoTest, HmacSha256MatchesRfc4231)
{
    Bytes key4;
    for (int i = 1; i <= 25; ++i)
        key4.push_back((si_uchar8_t)i);
    const HmacSha256Vector vectors[] = {
        {"case 1", Bytes(20, 0x0b), text("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", text("Jefe"), text("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", Bytes(20, 0xaa), Bytes(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", key4, Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 6", Bytes(131, 0xaa), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7", Bytes(131, 0xaa),
         text("This is a test using a larger than block-size key and a larger than block-size "
              "data. The key needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const HmacSha256Vector &v : vectors) {
        for (size_t macLength : {32u, 16u, 1u, 40u}) {
            SCOPED_TRACE(std::string(v.name) + " macLength " + std::to_string(macLength));
            Ctx c;
            ASSERT_EQ(0, dv_si_crypto_init(&c, v.key.data(), v.key.size(), SI_CRYPTO_HMAC_SHA256, 1));
            EXPECT_EQ(SI_CRYPTO_HMAC_SHA256, c.c.type);
            EXPECT_EQ(0, c.c.direction);
            si_uchar8_t mac[48];
            memset(mac, 0xEE, sizeof mac);
            ASSERT_EQ(0, dv_si_crypto_hmac(&c, v.data.data(), v.data.size(), macLength, mac));
            const size_t written = macLength < 32 ? macLength : 32;
            EXPECT_EQ(std::string(v.mac).substr(0, 2 * written), hex(mac, written));
            for (size_t i = written; i < sizeof mac; ++i)
                ASSERT_EQ(0xEE, mac[i]) << "byte " << i << " written beyond the MAC";
        }
    }
    // RFC 4231 case 5 gives only the first 128 bits.
    Ctx c;
    const Bytes key(20, 0x0c), data = text("Test With Truncation");
    ASSERT_EQ(0, dv_si_crypto_init(&c, key.data(), key.size(), SI_CRYPTO_HMAC_SHA256, 0));
    si_uchar8_t mac[16];
    ASSERT_EQ(0, dv_si_crypto_hmac(&c, data.data(), data.size(), sizeof mac, mac));
    EXPECT_EQ("a3b6167473100ee06e0c796c2955552b", hex(mac, sizeof mac));

    // A copy taken before any data gives the same MAC as its source.
    Ctx src, dst;
    const Bytes jefe = text("Jefe"), what = text("what do ya want for nothing?");
    ASSERT_EQ(0, dv_si_crypto_init(&src, jefe.data(), jefe.size(), SI_CRYPTO_HMAC_SHA256, 0));
    ASSERT_EQ(0, si_crypto_copy(&dst, &src));
    ASSERT_EQ(0, dv_si_crypto_destroy(&src));
    si_uchar8_t full[32];
    ASSERT_EQ(0, dv_si_crypto_hmac(&dst, what.data(), what.size(), sizeof full, full));
    EXPECT_EQ("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
              hex(full, sizeof full));
}

TEST(CryptoTest, AesCbcMatchesSp80038a)
{
    // NIST SP 800-38A, F.2.1 and F.2.2.
    const Bytes key = unhex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = unhex("000102030405060708090a0b0c0d0e0f");
    const std::string plainHex = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    const std::string cipherHex = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                  "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    const Bytes plain = unhex(plainHex), cipher = unhex(cipherHex);

    // One call, then the same bytes in calls of 1, 2 and 1 blocks on one chain.
    for (const std::vector<size_t> &split : {std::vector<size_t>{4}, std::vector<size_t>{1, 2, 1}}) {
        SCOPED_TRACE("calls of " + std::to_string(split.size()));
        Ctx enc, dec;
        ASSERT_EQ(0, dv_si_crypto_init(&enc, key.data(), 16, SI_CRYPTO_AES, 1));
        ASSERT_EQ(0, dv_si_crypto_init(&dec, key.data(), 16, SI_CRYPTO_AES, 0));
        Bytes out(plain.size()), back(plain.size());
        Bytes chainE = iv, chainD = iv;
        size_t at = 0;
        for (size_t blocks : split) {
            ASSERT_EQ(0, dv_si_crypto_cbc_encrypt(&enc, chainE.data(), plain.data() + at,
                                                  out.data() + at, blocks * 16));
            EXPECT_EQ(hex(out.data() + at + blocks * 16 - 16, 16), hex(chainE.data(), 16));
            ASSERT_EQ(0, dv_si_crypto_cbc_decrypt(&dec, chainD.data(), out.data() + at,
                                                  back.data() + at, blocks * 16));
            EXPECT_EQ(hex(chainE.data(), 16), hex(chainD.data(), 16));
            at += blocks * 16;
        }
        EXPECT_EQ(cipherHex, hex(out.data(), out.size()));
        EXPECT_EQ(plainHex, hex(back.data(), back.size()));
    }

    // In place, both ways, and the single-block calls still answer ECB.
    Ctx enc, dec;
    ASSERT_EQ(0, dv_si_crypto_init(&enc, key.data(), 16, SI_CRYPTO_AES, 1));
    ASSERT_EQ(0, dv_si_crypto_init(&dec, key.data(), 16, SI_CRYPTO_AES, 0));
    Bytes buf = plain, chain = iv;
    ASSERT_EQ(0, dv_si_crypto_cbc_encrypt(&enc, chain.data(), buf.data(), buf.data(), buf.size()));
    EXPECT_EQ(cipherHex, hex(buf.data(), buf.size()));
    chain = iv;
    ASSERT_EQ(0, dv_si_crypto_cbc_decrypt(&dec, chain.data(), buf.data(), buf.data(), buf.size()));
    EXPECT_EQ(plainHex, hex(buf.data(), buf.size()));
    EXPECT_EQ(cipherHex.substr(96), hex(chain.data(), 16));
    si_uchar8_t block[16];
    ASSERT_EQ(0, dv_si_crypto_encrypt(&enc, plain.data(), block));
    EXPECT_EQ("3ad77bb40d7a3660a89ecaf32466ef97", hex(block, 16));  // F.1.1

    // A copy continues the chain on its own key schedule.
    Ctx copy;
    ASSERT_EQ(0, si_crypto_copy(&copy, &enc));
    ASSERT_EQ(0, dv_si_crypto_destroy(&enc));
    chain = iv;
    Bytes out(plain.size());
    ASSERT_EQ(0, dv_si_crypto_cbc_encrypt(&copy, chain.data(), plain.data(), out.data(), out.size()));
    EXPECT_EQ(cipherHex, hex(out.data(), out.size()));
}

TEST(CryptoTest, AesCbcRefusalsLeaveTheChain)
{
    const Bytes key(16, 3);
    Ctx enc, dec, des, sha, mac;
    ASSERT_EQ(0, dv_si_crypto_init(&enc, key.data(), 16, SI_CRYPTO_AES, 1));
    ASSERT_EQ(0, dv_si_crypto_init(&dec, key.data(), 16, SI_CRYPTO_AES, 0));
    ASSERT_EQ(0, dv_si_crypto_init(&des, key.data(), 8, SI_CRYPTO_DES, 1));
    ASSERT_EQ(0, dv_si_crypto_init(&sha, nullptr, 0, SI_CRYPTO_SHA256, 0));
    ASSERT_EQ(0, dv_si_crypto_init(&mac, key.data(), 16, SI_CRYPTO_HMAC_SHA256, 0));
    si_uchar8_t chain[16], in[48] = {1}, out[48];
    memset(chain, 0x5A, sizeof chain);
    struct Case {
        const char *name;
        si_crypto_ctx *ctx;
        bool encrypt;
        size_t length;
        bool nulls;
        dv_err_t want;
    };
    const Case cases[] = {
        {"length not whole blocks", &enc, true, 17, false, EINVAL},
        {"length of one byte", &dec, false, 1, false, EINVAL},
        {"null arguments", &enc, true, 16, true, EINVAL},
        {"decrypting context encrypts", &dec, true, 16, false, CRYPTO_INVALID_DIRECTION},
        {"encrypting context decrypts", &enc, false, 16, false, CRYPTO_INVALID_DIRECTION},
        {"DES context", &des, true, 16, false, EINVAL},
        {"digest context", &sha, false, 16, false, EINVAL},
        {"HMAC context", &mac, false, 16, false, EINVAL},
    };
    for (const Case &c : cases) {
        const dv_err_t got =
            c.nulls ? dv_si_crypto_cbc_encrypt(c.ctx, nullptr, in, out, c.length)
            : c.encrypt ? dv_si_crypto_cbc_encrypt(c.ctx, chain, in, out, c.length)
                        : dv_si_crypto_cbc_decrypt(c.ctx, chain, in, out, c.length);
        EXPECT_EQ(c.want, got) << c.name << ": got " << dv_si_error_name(got);
        for (si_uchar8_t b : chain)
            ASSERT_EQ(0x5A, b) << c.name << " changed the chain";
    }
    EXPECT_EQ(EINVAL, dv_si_crypto_cbc_encrypt(nullptr, chain, in, out, 16));
    EXPECT_EQ(EINVAL, dv_si_crypto_cbc_decrypt(&dec, chain, nullptr, out, 16));
    EXPECT_EQ(EINVAL, dv_si_crypto_cbc_decrypt(&dec, chain, in, nullptr, 16));
    // No blocks: nothing to do, the chain stays.
    EXPECT_EQ(0, dv_si_crypto_cbc_encrypt(&enc, chain, in, out, 0));
    EXPECT_EQ(0x5A, chain[0]);
}

TEST(CryptoTest, AesCbcMatchesTheOpensslCommand)
{
    core_test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Bytes key(16), iv(16);
    for (size_t blocks : {1u, 2u, 3u, 64u, 1025u}) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        Bytes data(blocks * 16);
        ASSERT_EQ(0, dv_si_srandom(key.data(), (si_uint32_t)key.size()));
        ASSERT_EQ(0, dv_si_srandom(iv.data(), (si_uint32_t)iv.size()));
        ASSERT_EQ(0, dv_si_srandom(data.data(), (si_uint32_t)data.size()));

        Ctx enc, dec;
        ASSERT_EQ(0, dv_si_crypto_init(&enc, key.data(), 16, SI_CRYPTO_AES, 1));
        ASSERT_EQ(0, dv_si_crypto_init(&dec, key.data(), 16, SI_CRYPTO_AES, 0));
        Bytes cipher(data.size()), chain = iv;
        // Fed in two calls, so the test also holds the chain across calls.
        const size_t half = (blocks / 2) * 16;
        ASSERT_EQ(0, dv_si_crypto_cbc_encrypt(&enc, chain.data(), data.data(), cipher.data(), half));
        ASSERT_EQ(0, dv_si_crypto_cbc_encrypt(&enc, chain.data(), data.data() + half,
                                              cipher.data() + half, data.size() - half));
        EXPECT_EQ(run_openssl_enc(dir.path(), key, iv, data, false),
                  hex(cipher.data(), cipher.size()));

        Bytes clear(data.size());
        chain = iv;
        ASSERT_EQ(0, dv_si_crypto_cbc_decrypt(&dec, chain.data(), cipher.data(), clear.data(),
                                              clear.size()));
        EXPECT_EQ(hex(data.data(), data.size()), hex(clear.data(), clear.size()));
        EXPECT_EQ(run_openssl_enc(dir.path(), key, iv, cipher, true),
                  hex(clear.data(), clear.size()));
    }
}
