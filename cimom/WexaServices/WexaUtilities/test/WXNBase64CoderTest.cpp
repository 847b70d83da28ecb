// The Base64 coder: encoding with padding, lenient decoding, the state it
// keeps between calls, and page rounding of its sides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WXNBase64Coder.h"

namespace {

// Exposes the data lengths the coder keeps.
class OpenCoder : public WXNBase64Coder {
public:
    int64_t decodedLength() const { return m_nDDataLen; }
    int64_t encodedLength() const { return m_nEDataLen; }
    int64_t decodedCapacity() const { return m_nDBufLen; }
};

TEST(WxnBase64Coder, EncodesGroupsAndPadsTheLastOne)
{
    struct Case {
        std::string in;
        const char* out;
    } cases[] = {
        {"Man", "TWFu"},      {"M", "TQ=="},         {"Ma", "TWE="},
        {"", ""},             {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
    };
    for (const Case& c : cases) {
        OpenCoder coder;
        coder.Encode(reinterpret_cast<const unsigned char*>(c.in.data()),
                     static_cast<int64_t>(c.in.size()));
        const char* text = coder.EncodedMessage();
        EXPECT_EQ(std::string(text ? text : ""), c.out) << "input '" << c.in << "'";
        EXPECT_EQ(coder.encodedLength(), static_cast<int64_t>(std::strlen(c.out)));
    }
}

TEST(WxnBase64Coder, EncodedMessageIsNullBeforeFirstEncode)
{
    WXNBase64Coder coder;
    EXPECT_EQ(coder.EncodedMessage(), nullptr);
    coder.Encode(static_cast<const char*>(nullptr));
    EXPECT_EQ(coder.EncodedMessage(), nullptr);
    coder.Encode("");
    EXPECT_EQ(coder.EncodedMessage(), nullptr);
    coder.Encode("hi");
    EXPECT_STREQ(coder.EncodedMessage(), "aGk=");
}

TEST(WxnBase64Coder, DecodesAndSkipsWhiteSpace)
{
    OpenCoder coder;
    coder.Decode("TWFu");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), 3), "Man");
    EXPECT_EQ(coder.decodedLength(), 3);

    coder.Decode("T\nW\nF\nu\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), 3), "Man");
    EXPECT_EQ(coder.decodedLength(), 3);

    // Every white-space byte the coder skips: bell to carriage return, blank.
    std::string spaced = "T";
    for (char c = 7; c <= 13; ++c)
        spaced += c;
    spaced += " WFu";
    coder.Decode(spaced.c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), 4),
              std::string("Man\0", 4));
}

TEST(WxnBase64Coder, PadCharactersDecodeToZeroBytes)
{
    OpenCoder coder;
    coder.Decode("TQ==");
    const unsigned char* out = coder.DecodedMessage();
    EXPECT_EQ(out[0], 'M');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(coder.decodedLength(), 3);
}

TEST(WxnBase64Coder, LeftoverCharactersAreDecodedAndCounted)
{
    OpenCoder coder;
    coder.Decode("TWFuTW");  // one group and two characters left over
    const unsigned char* out = coder.DecodedMessage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 4), "ManM");
    EXPECT_EQ(coder.decodedLength(), 5);
}

TEST(WxnBase64Coder, ForeignCharactersDoNotStopDecoding)
{
    OpenCoder coder;
    coder.Decode("TW*uTWFu");
    EXPECT_EQ(coder.decodedLength(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()) + 3, 3), "Man");
    // High-bit twins of alphabet characters decode like the characters.
    const unsigned char twin[] = {'T' | 0x80, 'W' | 0x80, 'F' | 0x80, 'u' | 0x80};
    coder.Decode(twin, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), 3), "Man");
}

TEST(WxnBase64Coder, ReuseOverwritesBothSides)
{
    OpenCoder coder;
    coder.Encode("a long first input, longer than the next");
    coder.Encode("ab");
    EXPECT_STREQ(coder.EncodedMessage(), "YWI=");
    EXPECT_STREQ(reinterpret_cast<const char*>(coder.DecodedMessage()), "ab");
    coder.Decode("YWJj");
    EXPECT_STREQ(reinterpret_cast<const char*>(coder.DecodedMessage()), "abc");
    EXPECT_STREQ(coder.EncodedMessage(), "YWJj");
}

TEST(WxnBase64Coder, SidesGrowInWholePages)
{
    EXPECT_EQ(WXNBase64Coder::RoundToPage(0), 4096);
    EXPECT_EQ(WXNBase64Coder::RoundToPage(1), 4096);
    EXPECT_EQ(WXNBase64Coder::RoundToPage(4095), 4096);
    EXPECT_EQ(WXNBase64Coder::RoundToPage(4096), 8192);
    EXPECT_EQ(WXNBase64Coder::RoundToPage(4097), 8192);

    OpenCoder coder;
    std::string big(5000, 'A');
    coder.Decode(big.c_str());
    EXPECT_EQ(coder.decodedCapacity(), 8192);
    EXPECT_EQ(coder.decodedLength(), 3750);
    coder.Decode("QQ==");
    EXPECT_EQ(coder.decodedCapacity(), 8192) << "sides never shrink";
}

TEST(WxnBase64Coder, LargeInputRoundTrips)
{
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += static_cast<char>(i * 7);
    WXNBase64Coder enc;
    enc.Encode(reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<int64_t>(data.size()));
    std::string text = enc.EncodedMessage();
    EXPECT_EQ(text.size(), (data.size() + 2) / 3 * 4);
    WXNBase64Coder dec;
    dec.Decode(text.c_str());
    EXPECT_EQ(std::memcmp(dec.DecodedMessage(), data.data(), data.size()), 0);
}

}  // namespace
