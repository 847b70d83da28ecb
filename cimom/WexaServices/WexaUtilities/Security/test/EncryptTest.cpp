// The installation-key cipher: a running key stream that any split
// enciphers and deciphers alike, a fresh IV per object, the refusals of an
// object that is not ready (each with its log line), and SetCipher's texts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Encrypt.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

using qumo::crypto::Encrypt;

sectest::RecordingLog* g_log = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static wxntest::TempDir config;
        ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
        g_log = sectest::recordServerLogAndStartTlsAdapter();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

typedef std::vector<unsigned char> Bytes;

// length bytes through EncryptData or DecryptData; ok false for a null
// result, whose output length must be 0.
Bytes run(Encrypt& e, bool encrypt, const unsigned char* in, uint32_t length, bool& ok)
{
    uint32_t n = 12345;
    char* out = encrypt ? e.EncryptData(in, length, &n) : e.DecryptData(in, length, &n);
    ok = out != nullptr;
    Bytes result;
    if (out != nullptr)
        result.assign(out, out + n);
    else
        EXPECT_EQ(n, 0u);
    Encrypt::ReleaseData(out, n);
    return result;
}

}  // namespace

TEST(Encrypt, AnySplitOfOneKeyStreamGivesTheSameBytes)
{
    Bytes clear(100);
    for (size_t i = 0; i < clear.size(); ++i)
        clear[i] = static_cast<unsigned char>(i * 7);
    bool ok = false;

    Encrypt whole;
    ASSERT_TRUE(whole.isReady());
    const Bytes once = run(whole, true, clear.data(), 100, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(once.size(), 100u);
    EXPECT_NE(once, clear);

    // The same IV, split 1 + 7 + 92: the same cipher text.
    Encrypt split;
    split.SetIV(whole.iv());
    Bytes pieces;
    const uint32_t sizes[] = {1, 7, 92};
    uint32_t at = 0;
    for (uint32_t n : sizes) {
        const Bytes part = run(split, true, clear.data() + at, n, ok);
        pieces.insert(pieces.end(), part.begin(), part.end());
        at += n;
    }
    EXPECT_EQ(pieces, once);

    // A fresh object deciphers it in one call, or byte by byte in place.
    Encrypt back;
    back.SetIV(whole.iv());
    EXPECT_EQ(run(back, false, once.data(), 100, ok), clear);
    Encrypt byByte;
    byByte.SetIV(whole.iv());
    Bytes bytes = once;
    for (unsigned char& b : bytes)
        byByte.DecryptChar(reinterpret_cast<char*>(&b));
    EXPECT_EQ(bytes, clear);

    // Each object draws its own IV; equal IVs give equal cipher text.
    Encrypt other;
    EXPECT_NE(0, std::memcmp(other.iv(), whole.iv(), Encrypt::IVSize));
    EXPECT_NE(run(other, true, clear.data(), 100, ok), once);
    other.SetIV(whole.iv());
    EXPECT_EQ(run(other, true, clear.data(), 100, ok), once);

    // A zero-length block gives a zero-length result, not a failure.
    const Bytes none = run(whole, true, clear.data(), 0, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(g_log->takeText(), "");
}

TEST(Encrypt, AnObjectThatIsNotReadyRefusesAndSaysWhy)
{
    const unsigned char byte[1] = {'x'};
    bool ok = true;
    {
        // All 32 bits set is no length.
        Encrypt e;
        uint32_t n = 7;
        EXPECT_EQ(e.EncryptData(byte, 0xFFFFFFFFu, &n), nullptr);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(g_log->takeText(), "Encrypt|1|Encrypt object is invalid\n");
    }
    {
        // A text of 65 characters leaves the object without a cipher.
        Encrypt e;
        e.SetCipher(std::string(65, 'k').c_str(), "iv");
        EXPECT_FALSE(e.isReady());
        run(e, true, byte, 1, ok);
        EXPECT_FALSE(ok);
        char c = 'c';
        e.EncryptChar(&c);
        EXPECT_EQ(c, 'c');
        EXPECT_EQ(g_log->takeText(), "Encrypt|1|Encrypt object is invalid\n"
                             "Encrypt|1|Encrypt object is invalid\n");
    }
    EXPECT_EQ(g_log->takeText(), "Encrypt|1|Symmetric object is NULL\n") << "destruction";
    {
        // Any algorithm but AES-128-OFB is refused.
        Encrypt e(SSL_SYM_ALG_AES_128_CBC);
        EXPECT_FALSE(e.isReady());
        run(e, false, byte, 1, ok);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(g_log->takeText(),
              "Encrypt|1|Error creating symmetric cipher object (files are enciphered with "
              "AES-128-OFB only)\n"
              "Encrypt|1|Symmetric object is NULL\n"
              "Encrypt|1|Encrypt object is invalid\n"
              "Encrypt|1|Symmetric object is NULL\n");
}

TEST(Encrypt, SetCipherTakesTheStartsOfItsTexts)
{
    const std::string clear = "some clear text";
    const unsigned char* in = reinterpret_cast<const unsigned char*>(clear.data());
    const uint32_t n = static_cast<uint32_t>(clear.size());
    bool ok = false;

    Encrypt a;
    a.SetCipher("key one", "iv one");
    ASSERT_TRUE(a.isReady());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.iv())), "iv one");
    const Bytes sealed = run(a, true, in, n, ok);

    // The same texts (over another object's random areas) decipher it: the
    // bytes behind a terminator take part, and both objects hold the
    // installation key and a random IV there.
    Encrypt b;
    b.SetIV(a.iv());
    b.SetCipher("key one", "iv one");
    EXPECT_EQ(run(b, false, sealed.data(), n, ok), Bytes(clear.begin(), clear.end()));

    Encrypt c;
    c.SetIV(a.iv());
    c.SetCipher("key two", "iv one");
    EXPECT_NE(run(c, false, sealed.data(), n, ok), Bytes(clear.begin(), clear.end()));
    EXPECT_EQ(g_log->takeText(), "");
}
