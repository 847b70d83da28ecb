// The byte-sum checksum: each way of adding, wrap-around, and its text and
// digest forms.
#include <gtest/gtest.h>

#include <string>

#include "WXNCheckSum.h"

namespace {

std::string sumText(const WXNCheckSum& c)
{
    WXNSmrPtr<WXNString> s = c.GetCheckSum();
    return std::string(s->data(), s->length());
}

TEST(WxnCheckSum, AddsBytesOfEachKindOfInput)
{
    WXNCheckSum c;
    EXPECT_EQ(sumText(c), "0");
    c.AddToCheckSum(WXNString("AB"));
    EXPECT_EQ(sumText(c), "131");

    WXNCheckSum bytes;
    bytes.AddToCheckSum(static_cast<unsigned char>(200));
    bytes.AddToCheckSum("\xff\x01", 2u);  // bytes count unsigned
    EXPECT_EQ(sumText(bytes), "456");

    WXNCheckSum number(WXNString("ignored"));
    number.AddToCheckSum(uint32_t(105));  // '1' + '0' + '5'
    EXPECT_EQ(sumText(number), "150");

    WXNCheckSum embedded;
    embedded.AddToCheckSum(WXNString("a\0b", 3));
    EXPECT_EQ(sumText(embedded), "195");
}

TEST(WxnCheckSum, SumWrapsAtThirtyTwoBits)
{
    WXNCheckSum c;
    std::string big(16843010, '\xff');  // 255 * 16843010 = 2^32 + 254
    c.AddToCheckSum(big.data(), static_cast<unsigned int>(big.size()));
    EXPECT_EQ(sumText(c), "254");
}

TEST(WxnCheckSum, EncryptedFormIsTheDigestOfTheDecimalText)
{
    WXNCheckSum c;
    c.AddToCheckSum(WXNString("AB"));
    WXNSmrPtr<WXNString> digest = c.GetCheckSumEncrypted();
    EXPECT_EQ(std::string(digest->data(), digest->length()),
              "EECA91FD439B6D5E827E8FDA7FEE35046F2DEF93508637483F6BE8A2DF7A4392");

    WXNSmrPtr<WXNString> zero = WXNCheckSum().GetCheckSumEncrypted();
    EXPECT_EQ(std::string(zero->data(), zero->length()),
              "5FECEB66FFC86F38D952786C6D696C79C2DBC239DD4E91B46729D73A27FB57E9");
}

}  // namespace
