// The secret-key cipher against the openssl command, its sizes, streaming
// and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TlsTestSupport.h"
#include "TorvaneSymCipher.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;
using tlstest::hex;
using tlstest::text;

namespace {

struct Cipher {
    QUMO_SSL_SYM_CIPHER_ALGORITHM alg;
    const char* command;  // the openssl enc name
    bool legacy;
};

const Cipher CIPHERS[] = {
    {SSL_SYM_ALG_AES_128_CBC, "aes-128-cbc", false},  {SSL_SYM_ALG_AES_192_ECB, "aes-192-ecb", false},
    {SSL_SYM_ALG_AES_128_OFB, "aes-128-ofb", false},  {SSL_SYM_ALG_AES_256_CBC, "aes-256-cbc", false},
    {SSL_SYM_ALG_AES_256_CFB, "aes-256-cfb", false},  {SSL_SYM_ALG_DES_EDE3_CBC, "des-ede3-cbc", false},
    {SSL_SYM_ALG_DES_CBC, "des-cbc", true},           {SSL_SYM_ALG_RC2_CBC, "rc2-cbc", true},
    {SSL_SYM_ALG_RC4, "rc4", true},
};

WXNSecureBuffer pattern(uint32_t n, unsigned seed)
{
    WXNSecureBuffer b;
    unsigned char* p = b.writePrivateBuffer(n);
    for (uint32_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 7);
    return b;
}

}  // namespace

TEST(TorvaneSymCipher, MatchesOpensslEnc)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    for (const Cipher& c : CIPHERS) {
        TorvaneSymCipher cipher(c.alg);
        const WXNSecureBuffer key = pattern(cipher.getKeySize(), 1);
        const WXNSecureBuffer ivBytes = pattern(cipher.getIVSize(), 5);
        const WXNBuffer iv(ivBytes.buffer(), ivBytes.size());
        cipher.setCipher(key, iv);
        for (uint32_t length : {0u, 16u, 20u, 100u}) {
            SCOPED_TRACE(std::string(c.command) + " over " + std::to_string(length) + " bytes");
            const WXNSecureBuffer plain = pattern(length, 33);
            const std::string input = dir.write("plain", text(plain));
            std::string command = std::string("openssl enc -") + c.command + " -nosalt -K " +
                                  hex(key.buffer(), key.size()) + " -in " + input;
            if (!iv.isEmpty())
                command += " -iv " + hex(iv.buffer(), iv.size());
            if (c.legacy)
                command += " -provider legacy -provider default";
            int status = -1;
            const std::string expected = tlstest::run(command + " 2>/dev/null", &status);
            ASSERT_EQ(0, status) << command;
            const WXNSecureBuffer encrypted = cipher.encrypt(plain);
            EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(expected.data()), expected.size()),
                      hex(encrypted.buffer(), encrypted.size()));
            EXPECT_EQ(text(plain), text(cipher.decrypt(encrypted)));
        }
    }
}

TEST(TorvaneSymCipher, SizesAndOutputAreas)
{
    tlstest::useNormalToolkit();
    TorvaneSymCipher aes;  // AES-256-CBC
    EXPECT_EQ(32u, aes.getKeySize());
    EXPECT_EQ(16u, aes.getIVSize());
    EXPECT_EQ(16u, aes.getBlockSize());
    aes.createCipher();
    const WXNSecureBuffer plain = pattern(32, 9);
    for (uint32_t length : {20u, 16u, 0u}) {
        unsigned int outLength = 0;
        unsigned int allocated = 0;
        // The area holds the input plus one block: block-aligned input gets
        // a whole padding block.
        unsigned char* out = aes.encryptUpdate(plain.buffer(), length, outLength, allocated);
        EXPECT_EQ(length + 16, allocated) << length;
        std::free(out);
        out = aes.encrypt(plain.buffer(), length, outLength);
        EXPECT_EQ((length / 16 + 1) * 16, outLength) << length;
        unsigned int back = 0;
        unsigned char* decrypted = aes.decrypt(out, outLength, back);
        EXPECT_EQ(length, back);
        EXPECT_EQ(0, std::memcmp(decrypted, plain.buffer(), length));
        std::free(out);
        std::free(decrypted);
    }
    TorvaneSymCipher rc4(SSL_SYM_ALG_RC4);
    EXPECT_EQ(1u, rc4.getBlockSize());
    EXPECT_EQ(0u, rc4.getIVSize());
    rc4.setCipher(pattern(16, 3), WXNBuffer());
    unsigned int outLength = 0;
    unsigned int allocated = 0;
    std::free(rc4.encryptUpdate(plain.buffer(), 20, outLength, allocated));
    EXPECT_EQ(20u, allocated);
    EXPECT_EQ(20u, outLength);

    TorvaneSymCipher ecb(SSL_SYM_ALG_AES_128_ECB);
    EXPECT_TRUE(ecb.generateIV().isEmpty());
    ecb.setCipher(ecb.generateCipherKey(), ecb.generateIV());
    EXPECT_EQ(16u, ecb.encrypt(pattern(5, 1)).size());
}

TEST(TorvaneSymCipher, StreamingRunsAndKeys)
{
    tlstest::useNormalToolkit();
    TorvaneSymCipher aes(SSL_SYM_ALG_AES_128_CBC);
    const WXNSecureBuffer key1 = pattern(16, 1);
    const WXNSecureBuffer key2 = pattern(16, 2);
    const WXNSecureBuffer ivBytes = pattern(16, 3);
    const WXNBuffer iv(ivBytes.buffer(), ivBytes.size());
    const WXNSecureBuffer plain = pattern(45, 4);
    aes.setCipher(key1, iv);
    const WXNSecureBuffer oneShot = aes.encrypt(plain);
    EXPECT_EQ(text(oneShot), text(aes.encrypt(plain))) << "each one-shot call starts afresh";

    aes.setCipher(key1, iv);
    WXNSecureBuffer streamed = aes.encryptUpdate(WXNSecureBuffer(plain.buffer(), 10));
    streamed.append(aes.encryptUpdate(WXNSecureBuffer(plain.buffer() + 10, 35)));
    streamed.append(aes.encryptFinal());
    EXPECT_EQ(text(oneShot), text(streamed));

    aes.setCipher(key1, iv);
    WXNSecureBuffer back = aes.decryptUpdate(oneShot);
    back.append(aes.decryptFinal());
    EXPECT_EQ(text(plain), text(back));

    // A second setCipher restarts both directions with its key.
    aes.setCipher(key2, iv);
    const WXNSecureBuffer other = aes.encrypt(plain);
    EXPECT_NE(text(oneShot), text(other));
    EXPECT_EQ(text(plain), text(aes.decrypt(other)));

    // Pointer form of the final step: the area must take a block.
    aes.setCipher(key1, iv);
    unsigned int outLength = 0;
    unsigned int allocated = 0;
    std::free(aes.encryptUpdate(plain.buffer(), 20, outLength, allocated));
    unsigned char small[8];
    unsigned int size = sizeof(small);
    EXPECT_TRUE(contains(failure([&] { aes.encryptFinal(small, size); }),
                         "TlsBridge|encryptFinal|Error encrypting final data. Error code: "));
    unsigned char area[16];
    size = sizeof(area);
    aes.encryptFinal(area, size);
    EXPECT_EQ(16u, size);

    // Padding off: block-aligned input keeps its length; wrong input fails.
    EXPECT_EQ(1u, aes.getPaddingOption());
    aes.setPaddingOption(0);
    EXPECT_EQ(0u, aes.getPaddingOption());
    EXPECT_EQ(32u, aes.encrypt(pattern(32, 1)).size());
    EXPECT_TRUE(contains(failure([&] { aes.encrypt(pattern(20, 1)); }),
                         "TlsBridge|encrypt|Error encrypting data. Error code: "));
    // Corrupt padding fails the decryption.
    aes.setPaddingOption(1);
    EXPECT_TRUE(contains(failure([&] { aes.decrypt(pattern(32, 1)); }),
                         "TlsBridge|decrypt|Error decrypting data. Error code: "));
}

TEST(TorvaneSymCipher, Refusals)
{
    tlstest::useNormalToolkit();
    EXPECT_EQ("TlsBridge|getAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneSymCipher c(SSL_SYM_ALG_LAST); }));
    EXPECT_EQ("TlsBridge|getAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneSymCipher c(static_cast<QUMO_SSL_SYM_CIPHER_ALGORITHM>(-1)); }));
    for (QUMO_SSL_SYM_CIPHER_ALGORITHM alg : {SSL_SYM_ALG_NULL, SSL_SYM_ALG_DES_40_CBC,
                                              SSL_SYM_ALG_DES_40_CFB, SSL_SYM_ALG_RC5_CBC,
                                              SSL_SYM_ALG_RC5_OFB})
        EXPECT_TRUE(contains(failure([alg] { TorvaneSymCipher c(alg); }),
                             "TlsBridge|initialize|Error creating encrypt object. Error code: "))
            << "algorithm " << alg;
    // Every other row exists (DES, RC2 and RC4 from the legacy provider).
    for (int alg = 1; alg < SSL_SYM_ALG_LAST; ++alg) {
        if ((alg >= SSL_SYM_ALG_DES_40_CBC && alg <= SSL_SYM_ALG_DES_40_CFB) ||
            alg >= SSL_SYM_ALG_RC5_CBC)
            continue;
        EXPECT_EQ("no exception", failure([alg] {
                      TorvaneSymCipher c(static_cast<QUMO_SSL_SYM_CIPHER_ALGORITHM>(alg));
                  })) << "algorithm " << alg;
    }

    TorvaneSymCipher aes(SSL_SYM_ALG_AES_128_CBC);
    EXPECT_TRUE(contains(failure([&] { aes.encrypt(pattern(4, 1)); }),
                         "TlsBridge|encrypt|Error encrypting data. Error code: "))
        << "no key yet";
    EXPECT_EQ("TlsBridge|initializeCipher|Error creating pkey during criptographic operation. "
              "Error code: -1",
              failure([&] { aes.setCipher(pattern(15, 1), WXNBuffer()); }));
    const WXNSecureBuffer shortIv = pattern(8, 1);
    EXPECT_EQ("TlsBridge|initializeCipher|Error initializing the encrypt object. Error code: -1",
              failure([&] {
                  aes.setCipher(pattern(16, 1), WXNBuffer(shortIv.buffer(), shortIv.size()));
              }));
}
