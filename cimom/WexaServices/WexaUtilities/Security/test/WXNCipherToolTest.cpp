// The secret-key cipher tool: AES-256-CBC against a published test vector,
// fresh keys and IVs, the round trip through two tools, and the failures
// that give an empty buffer and a log line instead of an exception.
#include <gtest/gtest.h>

#include <string>

#include "FailingRandom.h"
#include "SecurityTestLog.h"
#include "WXNCipherTool.h"
#include "WXNLog.h"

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
        log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    sectest::RecordingLog* log = nullptr;  // owned by the log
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
         "WXNCipherTool|1|Error encrypting data (no key set)"},
        {"short key", WXNSecureBuffer(key.data(), 16), goodIV, true, WXNSecureBuffer("x", 1), false,
         "WXNCipherTool|1|Error encrypting data (no key set)"},
        {"long iv", goodKey, WXNSecureBuffer(key.data(), 32), true, WXNSecureBuffer("x", 1), true,
         "WXNCipherTool|1|Error decrypting data (no key set)"},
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
        key = key || l == "WXNCipherTool|1|Error generating cipher key (no random data)";
        iv = iv || l == "WXNCipherTool|1|Error generating iv (no random data)";
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(iv);
    EXPECT_EQ(32u, tool.generateCipherKey().size());
}
