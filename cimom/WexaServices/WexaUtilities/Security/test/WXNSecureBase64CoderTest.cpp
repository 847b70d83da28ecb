#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "WXNBase64Coder.h"
#include "WXNSecureBase64Coder.h"

namespace {

// What a coder of its own gives, as the static operations promise.
std::string freshDecode(const std::string& text)
{
    WXNBase64Coder coder;
    coder.Decode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int64_t>(text.size()));
    return reinterpret_cast<const char*>(coder.DecodedMessage());
}

std::string freshEncode(const std::string& text)
{
    WXNBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int64_t>(text.size()));
    return coder.EncodedMessage();
}

std::string str(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

// Long texts first, so that each shorter one follows what a longer one
// left on the thread; the lengths straddle the kept coder's limit.
std::vector<std::string> texts()
{
    std::vector<std::string> list = {
        std::string(4097, 'Q'),
        std::string(4096, 'Q'),
        std::string(4095, 'Q'),
        "YWRtaW46YSBwYXNzd29yZCB0aGF0IGlzIGxvbmdlciB0aGFuIHRoZSByZXN0",
        "YWRtaW46c2VjcmV0",
        "YWRtaW46c2VjcmV",
        "YWRtaW46c2Vjc",
        "YWJj\r\n ZGVm\t",
        "QQ==",
        "Q",
        "=",
        "!!!!",
        "YQBi",
        "YWJj" + std::string(3000, ' ') + "ZA==",
        "\xc1\xc2\xc3\xc4",
    };
    std::string mixed;
    for (int i = 0; i < 5000; ++i)
        mixed += WXNBase64Coder::Base64Digits[(i * 7) % 64];
    list.insert(list.begin(), mixed);
    return list;
}

void expectAsFresh(const std::string& context)
{
    for (const std::string& text : texts()) {
        const WXNString in(text.data(), text.size());
        EXPECT_EQ(str(WXNSecureBase64Coder::decode(in)), freshDecode(text))
            << context << ": decode of " << text.substr(0, 40) << " (" << text.size() << " bytes)";
        EXPECT_EQ(str(WXNSecureBase64Coder::encode(in)), freshEncode(text))
            << context << ": encode of " << text.substr(0, 40) << " (" << text.size() << " bytes)";
    }
}

}  // namespace

TEST(WxnSecureBase64Coder, EachCallCodesAsAFreshCoderWhateverCameBefore)
{
    expectAsFresh("first pass");
    // Again on the same thread, each text now after every other one.
    expectAsFresh("second pass");
    std::thread other([] { expectAsFresh("other thread"); });
    other.join();
}

TEST(WxnSecureBase64Coder, ShortAfterLongDecodesOnlyItsOwnBytes)
{
    const struct {
        const char* before;
        const char* text;
        const char* expected;
    } cases[] = {
        {"YWRtaW46YSBsb25nIHBhc3N3b3Jk", "QQ==", "A"},
        {"YWRtaW46YSBsb25nIHBhc3N3b3Jk", "YWI=", "ab"},
        {"YWRtaW46YSBsb25nIHBhc3N3b3Jk", "", ""},
        {"YWRtaW46YSBsb25nIHBhc3N3b3Jk", "AA==", ""},
    };
    for (const auto& c : cases) {
        WXNSecureBase64Coder::decode(c.before);
        EXPECT_EQ(str(WXNSecureBase64Coder::decode(c.text)), c.expected)
            << "\"" << c.text << "\" after \"" << c.before << "\"";
    }
}
