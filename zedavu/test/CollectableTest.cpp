// Collectables, element traits, byte and integer hashes, CI_MD and CI_Arith.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "CI_Arith.h"
#include "CI_Collectable.h"
#include "CI_Hash.h"
#include "CI_KVPair.h"
#include "CI_MD.h"
#include "CI_String.h"

TEST(CollectableHash, IntegerHashKnownValues)
{
    struct Case {
        char const* name;
        unsigned int got;
        unsigned int want;
    };
    long l0 = 0, l1 = 1, lm1 = -1, l2p32 = 4294967296L, lbig = 123456789;
    unsigned int u0 = 0, umax = 0xFFFFFFFFu;
    Case const cases[] = {
        {"long 0", CI_hash(l0), 8u},
        {"unsigned 0", CI_hash(u0), 4u},
        {"long 1", CI_hash(l1), 65583u},
        {"long -1", CI_hash(lm1), 0xFFE0FFE1u},
        {"unsigned 0xFFFFFFFF", CI_hash(umax), 0xFFE10022u},
        {"long 123456789", CI_hash(lbig), 9931112u},
        // Only the low 32 bits take part.
        {"long 2^32", CI_hash(l2p32), 8u},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CollectableHash, ByteHashesKnownValues)
{
    struct Case {
        char const* name;
        unsigned int got;
        unsigned int want;
    };
    char const hi[] = {static_cast<char>(0x80)};
    char const ff[] = {static_cast<char>(0xFF)};
    alignas(4) char const abcd[] = "abcdefgh hello world";
    Case const cases[] = {
        {"cstring empty", CI_hashCstring(""), 0u},
        {"bytes length 0", CI_hashBytes("xyz", 0), 0u},
        {"aligned length 0", CI_hashAlignedBytes(abcd, 0), 0u},
        {"cstring a", CI_hashCstring("a"), 97u},
        {"cstring abc", CI_hashCstring("abc"), 0x1882Fu},
        {"bytes abc", CI_hashBytes("abc", 3), 0x823u},
        // Signed widening: 0x80 sets the upper bits (unsigned would give 0xA0).
        {"bytes 0x80", CI_hashBytes(hi, 1), 0xFFF8005Fu},
        // The aligned hash takes trailing bytes unsigned.
        {"aligned 0xFF", CI_hashAlignedBytes(ff, 1), 0xDFu},
        {"aligned abcd", CI_hashAlignedBytes(abcd, 4), 0x646041FAu},
        {"aligned abcde", CI_hashAlignedBytes("abcde", 5), 0x8C683B2Bu},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_NE(CI_hashBytes(hi, 1), 0xA0u);
}

TEST(CollectableMD, MarshalAndRead)
{
    struct Case {
        unsigned int value;
        unsigned char bytes[4];
        int asInt;
    };
    Case const cases[] = {
        {258u, {0x00, 0x00, 0x01, 0x02}, 258},
        {0xFFFFFFFEu, {0xFF, 0xFF, 0xFF, 0xFE}, -2},
        {0x80000000u, {0x80, 0x00, 0x00, 0x00}, INT_MIN},
        {0x01020304u, {0x01, 0x02, 0x03, 0x04}, 0x01020304},
    };
    for (Case const& c : cases) {
        char buf[4];
        CI_MD::marshal(c.value, buf);
        EXPECT_EQ(0, memcmp(buf, c.bytes, 4)) << c.value;
        char sbuf[4];
        CI_MD::marshal(c.asInt, sbuf);
        EXPECT_EQ(0, memcmp(sbuf, c.bytes, 4)) << c.asInt;
        char in[4];
        memcpy(in, c.bytes, 4);
        EXPECT_EQ(CI_MD::uint32(in), c.value) << c.value;
        EXPECT_EQ(CI_MD::int32(in), c.asInt) << c.value;
    }
}

TEST(CollectableArith, SaturatingSumAndDiff)
{
    struct Case {
        char const* name;
        int got;
        int want;
    };
    Case const cases[] = {
        {"sum 2 3", CI_Arith::sum(2, 3), 5},
        {"sum -5 3", CI_Arith::sum(-5, 3), -2},
        {"sum MAX 1", CI_Arith::sum(INT_MAX, 1), INT_MAX},
        {"sum MIN -1", CI_Arith::sum(INT_MIN, -1), INT_MIN},
        {"sum MAX MAX", CI_Arith::sum(INT_MAX, INT_MAX), INT_MAX},
        {"sum MIN MIN", CI_Arith::sum(INT_MIN, INT_MIN), INT_MIN},
        {"sum MAX MIN", CI_Arith::sum(INT_MAX, INT_MIN), -1},
        {"diff 5 3", CI_Arith::diff(5, 3), 2},
        {"diff MIN 1", CI_Arith::diff(INT_MIN, 1), INT_MIN},
        {"diff MAX -1", CI_Arith::diff(INT_MAX, -1), INT_MAX},
        {"diff 0 MIN", CI_Arith::diff(0, INT_MIN), INT_MAX},
        {"diff -1 MIN", CI_Arith::diff(-1, INT_MIN), INT_MAX},
        {"diff -2 MIN", CI_Arith::diff(-2, INT_MIN), INT_MAX - 1},
        {"diff MAX MIN", CI_Arith::diff(INT_MAX, INT_MIN), INT_MAX},
        {"diff MIN MIN", CI_Arith::diff(INT_MIN, INT_MIN), 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Collectable, PlainCollectablesAreIdentities)
{
    CI_Collectable a, b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.compareTo(&a), 0);
    EXPECT_EQ(a.compareTo(&b), -b.compareTo(&a));
    EXPECT_NE(a.compareTo(&b), 0);
    EXPECT_EQ(a.copy(), nullptr);
    unsigned long addr = reinterpret_cast<unsigned long>(&a);
    EXPECT_EQ(a.hash(), addr ^ (addr >> 5));
}

TEST(Collectable, BoxedIntsCompareByValue)
{
    CI_CollectableInt a(7), b(7);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    long seven = 7;
    EXPECT_EQ(a.hash(), CI_hash(seven));
    EXPECT_EQ(CI_CollectableInt(0).hash(), 8u);
    EXPECT_EQ(CI_CollectableInt(-1).hash(), 0xFFE0FFE1u);
    EXPECT_EQ(static_cast<int>(a), 7);

    struct Case {
        int x, y, sign;
    };
    // Far-apart values would give the wrong sign by subtraction.
    Case const cases[] = {
        {1, 2, -1}, {2, 1, 1}, {5, 5, 0}, {INT_MIN, INT_MAX, -1},
        {INT_MAX, INT_MIN, 1}, {INT_MAX, -1, 1}, {-2, INT_MAX, -1},
    };
    for (Case const& c : cases) {
        CI_CollectableInt x(c.x), y(c.y);
        int r = x.compareTo(&y);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.x << " vs " << c.y;
    }
}

TEST(Collectable, BoxedLongsUseAllBits)
{
    CI_CollectableLong zero(0), big(4294967296L);
    EXPECT_NE(zero.compareTo(&big), 0);
    EXPECT_LT(zero.compareTo(&big), 0);
    EXPECT_GT(big.compareTo(&zero), 0);
    EXPECT_FALSE(zero.isEqual(&big));
    EXPECT_FALSE(zero == big);
    // The hash sees the low 32 bits only.
    EXPECT_EQ(zero.hash(), big.hash());
    EXPECT_EQ(zero.hash(), 8u);
    CI_CollectableLong lo(LONG_MIN), hi(LONG_MAX);
    EXPECT_LT(lo.compareTo(&hi), 0);
    EXPECT_EQ(static_cast<long>(big), 4294967296L);
}

TEST(Collectable, BoxedStrings)
{
    CI_CollectableString a(CI_String("apple")), a2(CI_String("apple")), b(CI_String("banana"));
    EXPECT_TRUE(a.isEqual(&a2));
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.hash(), a2.hash());
    EXPECT_EQ(a.hash(), CI_hash(CI_String("apple")));
    EXPECT_EQ(a.compareTo(&a2), 0);
    EXPECT_LT(a.compareTo(&b), 0);
    EXPECT_GT(b.compareTo(&a), 0);
    EXPECT_TRUE(static_cast<CI_String>(b) == CI_String("banana"));
}

TEST(Collectable, CopyMakesAnEqualNewObject)
{
    CI_CollectableInt i(42);
    CI_CollectableLong l(-5);
    CI_CollectableString s(CI_String("text"));
    CI_Collectable const* originals[] = {&i, &l, &s};
    for (CI_Collectable const* o : originals) {
        std::unique_ptr<CI_Collectable> c(o->copy());
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c.get(), o);
        EXPECT_TRUE(c->isEqual(o));
        EXPECT_TRUE(*o == *c);
        EXPECT_EQ(c->hash(), o->hash());
        const CI_Collectable& made = *c;
        EXPECT_EQ(typeid(made), typeid(*o));
    }
}

TEST(CollectableTraits, PointerTraitsUseTheObjects)
{
    CI_CollectableString x1(CI_String("x")), x2(CI_String("x")), y(CI_String("y"));
    CI_Collectable* p1 = &x1;
    CI_Collectable* p2 = &x2;
    CI_Collectable* py = &y;
    EXPECT_TRUE(CI_keyEq(p1, p2));
    EXPECT_FALSE(CI_keyEq(p1, py));
    EXPECT_EQ(CI_hash(p1), static_cast<unsigned int>(x1.hash()));
    EXPECT_EQ(CI_hash(p1), CI_hash(p2));

    // Pairs and wrapped elements look at the key alone.
    CI_KVPair<CI_Collectable*, int> k1(p1, 1), k2(p2, 2), ky(py, 1);
    EXPECT_TRUE(k1 == k2);
    EXPECT_FALSE(k1 == ky);
    EXPECT_EQ(k1.hash(), CI_hash(p1));
    CI_KVPair<CI_String, int> defaulted(CI_String("k"));
    EXPECT_EQ(defaulted._value, 0);
    CI_ElemWrap<CI_Collectable*> w1(p1), w2(p2), wy(py);
    EXPECT_TRUE(w1 == w2);
    EXPECT_FALSE(w1 == wy);
    EXPECT_EQ(w1.hash(), k1.hash());
}
