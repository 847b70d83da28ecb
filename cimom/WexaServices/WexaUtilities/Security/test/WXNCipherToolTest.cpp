// The secret-key cipher tool over the TLS adapter's cipher: AES-256-CBC
// against a published test vector, fresh keys and IVs, the round trip
// through two tools, sizes, and the failures that give an empty result and
// a log line instead of an exception.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "FailingRandom.h"
#include "InstallationKey.h"
#include "SSLManager.h"
#include "SecurityTestLog.h"
#include "WXNCipherTool.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

WXNSecureBuffer fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return WXNSecureBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string toHex(const WXNSecureBuffer& buffer)
{
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t i = 0; i < buffer.size(); ++i) {
        hex += Digits[buffer.buffer()[i] >> 4];
        hex += Digits[buffer.buffer()[i] & 15];
    }
    return hex;
}

class WxnCipherTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The adapter reports its start in both logs, as the server has them.
        sectest::recordServerAndSecurityLogs(log, security);
        WXNSmrPtr<ISSLEntropy>(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
        log->take();
    }
    void TearDown() override
    {
        WXNLog::close(WXNLog::CIMOMLOG);
        WXNLog::close(WXNLog::SECURITYLOG);
    }

    sectest::RecordingLog* log = nullptr;       // owned by the log
    sectest::RecordingLog* security = nullptr;  // owned by the log
};

}  // namespace

TEST_F(WxnCipherTool, MatchesThePublishedAes256CbcVector)
{
    // NIST SP 800-38A, F.2.5, first two blocks; PKCS#7 adds a third.
    WXNCipherTool tool;
    tool.setCipher(fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
                   fromHex("000102030405060708090a0b0c0d0e0f"));
    const WXNSecureBuffer clear =
        fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::string enciphered = toHex(tool.encrypt(clear));
    ASSERT_EQ(96u, enciphered.size());
    EXPECT_EQ("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d",
              enciphered.substr(0, 64));
    EXPECT_EQ(toHex(clear), toHex(tool.decrypt(fromHex(enciphered))));
    EXPECT_TRUE(log->take().empty());
}

TEST_F(WxnCipherTool, FreshKeysAndIVsRoundTripThroughTwoTools)
{
    WXNCipherTool generator;
    const WXNSecureBuffer key = generator.generateCipherKey();
    const WXNSecureBuffer iv = generator.generateIV();
    EXPECT_EQ(32u, key.size());
    EXPECT_EQ(16u, iv.size());
    EXPECT_NE(toHex(key), toHex(generator.generateCipherKey()));
    EXPECT_NE(toHex(iv), toHex(generator.generateIV()));

    const char* texts[] = {"", "p", "exactly sixteen!", "a longer pass phrase with \xc3\xa4 and more"};
    for (const char* text : texts) {
        WXNCipherTool enciphering;
        enciphering.setCipher(key, iv);
        const WXNSecureBuffer sealed = enciphering.encrypt(WXNSecureBuffer(WXNString(text)));
        EXPECT_EQ(0u, sealed.size() % 16) << text;
        EXPECT_GT(sealed.size(), std::string(text).size()) << text;
        WXNCipherTool deciphering;
        deciphering.setCipher(key, iv);
        const WXNSecureBuffer opened = deciphering.decrypt(sealed);
        EXPECT_EQ(std::string(text),
                  std::string(reinterpret_cast<const char*>(opened.buffer()), opened.size()))
            << text;
    }
    EXPECT_TRUE(log->take().empty());
}

TEST_F(WxnCipherTool, FailuresGiveEmptyBuffersAndLogLines)
{
    const std::string key(32, 'k');
    const std::string iv(16, 'i');
    const WXNSecureBuffer goodKey(key.data(), 32);
    const WXNSecureBuffer goodIV(iv.data(), 16);
    struct {
        const char* name;
        WXNSecureBuffer key;
        WXNSecureBuffer iv;
        bool set;
        WXNSecureBuffer input;
        bool decrypting;
        std::string line;
    } cases[] = {
        {"no key", WXNSecureBuffer(), WXNSecureBuffer(), false, WXNSecureBuffer("x", 1), false,
         "WXNCipherTool|1|Error encrypting data ("},
        {"short key", WXNSecureBuffer(key.data(), 16), goodIV, true, WXNSecureBuffer("x", 1), false,
         "WXNCipherTool|1|Error encrypting data ("},
        {"long iv", goodKey, WXNSecureBuffer(key.data(), 32), true, WXNSecureBuffer("x", 1), true,
         "WXNCipherTool|1|Error decrypting data ("},
        {"not a whole block", goodKey, goodIV, true, WXNSecureBuffer("abc", 3), true,
         "WXNCipherTool|1|Error decrypting data ("},
    };
    for (const auto& c : cases) {
        WXNCipherTool tool;
        if (c.set)
            tool.setCipher(c.key, c.iv);
        const WXNSecureBuffer out = c.decrypting ? tool.decrypt(c.input) : tool.encrypt(c.input);
        EXPECT_TRUE(out.isEmpty()) << c.name;
        bool found = false;
        for (const std::string& l : log->take())
            found = found || l.compare(0, c.line.size(), c.line) == 0;
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(WxnCipherTool, SizesAreTheCiphers)
{
    WXNCipherTool aes256;
    EXPECT_EQ(32u, aes256.getKeySize());
    EXPECT_EQ(16u, aes256.getIVSize());
    EXPECT_EQ(16u, aes256.getBlockSize());
    WXNCipherTool aes128(SSL_SYM_ALG_AES_128_CBC);
    EXPECT_EQ(16u, aes128.getKeySize());
    EXPECT_EQ(16u, aes128.generateCipherKey().size());
    EXPECT_TRUE(log->take().empty());
}

TEST_F(WxnCipherTool, WithoutACipherEveryCallLogsAndGivesNothing)
{
    WXNCipherTool tool(SSL_SYM_ALG_LAST);
    std::vector<std::string> lines = log->take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].rfind("WXNCipherTool|1|Error creating symmetric cipher object (", 0))
        << lines[0];
    tool.setCipher(WXNSecureBuffer("k", 1), WXNSecureBuffer("i", 1));
    EXPECT_TRUE(tool.generateCipherKey().isEmpty());
    EXPECT_TRUE(tool.generateIV().isEmpty());
    EXPECT_TRUE(tool.encrypt(WXNSecureBuffer("x", 1)).isEmpty());
    EXPECT_TRUE(tool.decrypt(WXNSecureBuffer("x", 1)).isEmpty());
    EXPECT_EQ(0u, tool.getKeySize() + tool.getIVSize() + tool.getBlockSize());
    lines = log->take();
    EXPECT_EQ(8u, lines.size());
    for (const std::string& l : lines)
        EXPECT_EQ("WXNCipherTool|1|Symmetric cipher object is NULL", l);
}

TEST_F(WxnCipherTool, WithoutRandomDataNoKeyOrIVIsMade)
{
    WXNCipherTool tool;
    {
        sectest::FailingRandom failing;
        EXPECT_TRUE(tool.generateCipherKey().isEmpty());
        EXPECT_TRUE(tool.generateIV().isEmpty());
    }
    bool key = false;
    bool iv = false;
    for (const std::string& l : log->take()) {
        key = key || l.rfind("WXNCipherTool|1|Error generating cipher key (", 0) == 0;
        iv = iv || l.rfind("WXNCipherTool|1|Error generating iv (", 0) == 0;
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(iv);
    EXPECT_EQ(32u, tool.generateCipherKey().size());
}

TEST_F(WxnCipherTool, LegacyKeyIsTheInstallationsOwnWhateverTheCipher)
{
    wxntest::TempDir config;
    ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
    const WXNSecureBuffer first = WXNCipherTool().legacyCipherKey();
    WXNCipherTool noCipher(SSL_SYM_ALG_LAST);
    log->take();
    const WXNSecureBuffer second = noCipher.legacyCipherKey();
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    ASSERT_EQ(16u, first.size());
    EXPECT_EQ(toHex(first), toHex(second));
    // Never a key built into the program: it is the installation's file.
    const std::string file =
        wxntest::readFile(config / qumo::crypto::InstallationKey::FileName);
    EXPECT_EQ(toHex(WXNSecureBuffer(file.data(), static_cast<uint32_t>(file.size()))),
              toHex(first));
    EXPECT_TRUE(log->take().empty());
    // Without an installation there is no key to hand out.
    EXPECT_TRUE(WXNCipherTool().legacyCipherKey().isEmpty());
}
