// The bit string: storage layout, bit order, copies and comparison.
#include <gtest/gtest.h>

#include "WXNBitString.h"

namespace {

TEST(WxnBitString, StorageIsSizeOverEightPlusOne)
{
    struct Case {
        uint32_t bits;
        uint32_t chars;
    } cases[] = {{0, 1}, {1, 1}, {7, 1}, {8, 2}, {9, 2}, {16, 3}, {100, 13}};
    for (const Case& c : cases) {
        WXNBitString s(c.bits);
        EXPECT_EQ(s.numChars(), c.chars) << c.bits << " bits";
        for (uint32_t i = 0; i < s.numChars(); ++i)
            EXPECT_EQ(s.chars()[i], 0) << c.bits << " bits, byte " << i;
    }
}

TEST(WxnBitString, BitsCountFromTheLeastSignificantEnd)
{
    WXNBitString s(8);
    s.setBit(3, true);
    EXPECT_EQ(s.chars()[0], 8);
    EXPECT_TRUE(s.getBit(3));
    EXPECT_FALSE(s.getBit(2));
    s.setBit(8, true);  // the spare byte
    EXPECT_EQ(s.chars()[1], 1);
    s.setBit(3, false);
    EXPECT_EQ(s.chars()[0], 0);
    s.setBit(8, true);
    s.clear();
    EXPECT_EQ(s.chars()[0], 0);
    EXPECT_EQ(s.chars()[1], 0);

    WXNBitString wide(20);
    wide.setBit(13, true);
    EXPECT_EQ(wide.chars()[1], 0x20);
    EXPECT_TRUE(wide.getBit(13));
}

TEST(WxnBitString, CopiesAreDeepAndCompareByBytes)
{
    WXNBitString a(12);
    a.setBit(1, true);
    a.setBit(10, true);
    WXNBitString b(a);
    EXPECT_TRUE(a == b);
    b.setBit(11, true);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.getBit(11));

    WXNBitString c(3);
    c = a;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.size(), 12u);
    const WXNBitString& self = c;
    c = self;
    EXPECT_TRUE(c == a);

    // Sizes that share a byte count compare by bytes alone.
    EXPECT_TRUE(WXNBitString(8) == WXNBitString(15));
}

}  // namespace
