#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WXNString.h"
#include "WXNValMap.h"

namespace {

typedef WXNValMap<uint32_t, int> NumberMap;
typedef std::vector<std::pair<uint32_t, int> > Pairs;

Pairs walk(const NumberMap& map)
{
    Pairs out;
    WXNValMapIterator<uint32_t, int> it(map);
    while (it())
        out.push_back(std::make_pair(it.key(), it.value()));
    return out;
}

uint32_t referenceHash(const std::string& s)
{
    uint32_t h = 0;
    for (char c : s)
        h = h * 33u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(c)));
    return h;
}

} // namespace

TEST(WxnValMap, HashFunctions)
{
    struct Case {
        const char* key;
        uint32_t expected;
    } cases[] = {
        {"", 0u},
        {"a", 97u},
        {"ab", 97u * 33u + 98u},
        {"\xff", 0xFFFFFFFFu},  // the byte counts as a signed char
        {"a\xe9z", (97u * 33u + 0xFFFFFFE9u) * 33u + 122u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashKeyWXNString(WXNString(c.key)), c.expected) << "key '" << c.key << "'";

    std::string longKey(200, 'Q');  // wraps at 32 bits many times
    EXPECT_EQ(hashKeyWXNString(WXNString(longKey.c_str())), referenceHash(longKey));
    EXPECT_EQ(hashKeyWXNStringToLower(WXNString("MiXeD")), hashKeyWXNString(WXNString("mixed")));
    EXPECT_EQ(hashKeyWXNuint32(4000000000u), 4000000000u);
    EXPECT_EQ(hashKeyPFInstance(0x100000005ull), 5u);
}

TEST(WxnValMap, InsertFindReplaceRemove)
{
    WXNValMap<WXNString, int> map(hashKeyWXNString, 150);
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(map.insert("one", 1));
    EXPECT_TRUE(map.insert("two", 2));
    EXPECT_TRUE(map.insert("one", 11));  // replaces, count unchanged
    EXPECT_EQ(map.entries(), 2u);

    int value = -7;
    EXPECT_TRUE(map.find("one", value));
    EXPECT_EQ(value, 11);
    value = -7;
    EXPECT_FALSE(map.find("ONE", value)) << "keys compare case-sensitively";
    EXPECT_EQ(value, -7) << "a miss leaves the out value alone";
    EXPECT_TRUE(map.contains("two"));
    EXPECT_FALSE(map.contains("three"));

    EXPECT_TRUE(map.remove("two"));
    EXPECT_FALSE(map.remove("two"));
    EXPECT_EQ(map.entries(), 1u);
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_FALSE(map.contains("one"));
    EXPECT_TRUE(map.insert("one", 3)) << "buckets stay usable after clear";
    EXPECT_EQ(map["one"], 3);
}

TEST(WxnValMap, IndexOperatorAddsDefaultValue)
{
    WXNValMap<WXNString, int> counts(hashKeyWXNString, 10);
    EXPECT_EQ(counts["missing"], 0);
    EXPECT_EQ(counts.entries(), 1u);
    counts["hits"] += 2;
    counts["hits"] += 3;
    EXPECT_EQ(counts["hits"], 5);
    EXPECT_EQ(counts.entries(), 2u);

    WXNValMap<uint32_t, WXNString> names(hashKeyWXNuint32, 5);
    EXPECT_TRUE(names[9].isNull());
    EXPECT_TRUE(names.contains(9));
}

TEST(WxnValMap, LowerCaseHashStillComparesExactly)
{
    WXNValMap<WXNString, int> map(hashKeyWXNStringToLower, 150);
    map.insert("Key", 1);
    map.insert("key", 2);
    map.insert("KEY", 3);
    EXPECT_EQ(map.entries(), 3u);
    int v = 0;
    ASSERT_TRUE(map.find("key", v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(map.remove("Key"));
    ASSERT_TRUE(map.find("KEY", v));
    EXPECT_EQ(v, 3);
}

TEST(WxnValMap, IteratesBucketByBucketInInsertionOrder)
{
    NumberMap map(hashKeyWXNuint32, 5);
    for (uint32_t k : {7u, 2u, 12u, 0u, 5u})
        map.insert(k, int(k) * 10);
    // Buckets: 0 -> 0, 5; 2 -> 7, 2, 12.
    EXPECT_EQ(walk(map), (Pairs{{0, 0}, {5, 50}, {7, 70}, {2, 20}, {12, 120}}));

    map.insert(7, 71);  // a replaced key moves to its bucket's tail
    EXPECT_EQ(walk(map), (Pairs{{0, 0}, {5, 50}, {2, 20}, {12, 120}, {7, 71}}));

    struct Case {
        uint32_t removed;
        Pairs left;
    } cases[] = {
        {12, {{0, 0}, {5, 50}, {2, 20}, {7, 71}}},
        {0, {{5, 50}, {2, 20}, {7, 71}}},
        {5, {{2, 20}, {7, 71}}},  // frees bucket 0's list
        {2, {{7, 71}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(map.remove(c.removed));
        EXPECT_EQ(walk(map), c.left) << "after removing " << c.removed;
        EXPECT_EQ(map.entries(), c.left.size());
    }
    map.insert(3, 30);  // a freed bucket list is made again
    EXPECT_EQ(walk(map), (Pairs{{3, 30}}));
}

TEST(WxnValMap, IteratorOnEmptyMapAndAfterEnd)
{
    NumberMap map(hashKeyWXNuint32, 150);
    WXNValMapIterator<uint32_t, int> none(map);
    EXPECT_FALSE(none());
    EXPECT_FALSE(++none);

    map.insert(149, 1);  // last bucket
    WXNValMapIterator<uint32_t, int> it(map);
    EXPECT_TRUE(it());
    EXPECT_EQ(it.key(), 149u);
    EXPECT_FALSE(it());
    EXPECT_FALSE(it());
}

TEST(WxnValMap, NeverRehashes)
{
    // Three buckets for a thousand keys: still all found, walked by bucket.
    NumberMap map(hashKeyWXNuint32, 3);
    for (uint32_t k = 0; k < 1000; ++k)
        map.insert(k, int(k));
    EXPECT_EQ(map.entries(), 1000u);
    for (uint32_t k = 0; k < 1000; ++k) {
        int v = -1;
        ASSERT_TRUE(map.find(k, v)) << k;
        EXPECT_EQ(v, int(k));
    }
    Pairs order = walk(map);
    ASSERT_EQ(order.size(), 1000u);
    for (size_t i = 1; i < order.size(); ++i) {
        uint32_t a = order[i - 1].first, b = order[i].first;
        EXPECT_TRUE(a % 3 < b % 3 || (a % 3 == b % 3 && a < b)) << a << " before " << b;
    }
}

TEST(WxnValMap, CopiesKeepOrderAndAreIndependent)
{
    NumberMap source(hashKeyWXNuint32, 5);
    for (uint32_t k : {7u, 2u, 12u, 0u})
        source.insert(k, int(k));
    NumberMap copy(source);
    EXPECT_EQ(walk(copy), walk(source));
    copy.insert(1, 1);
    copy.remove(7);
    EXPECT_EQ(source.entries(), 4u);
    EXPECT_TRUE(source.contains(7));
    EXPECT_FALSE(source.contains(1));

    // Assignment into a map with another bucket count takes the source's.
    NumberMap other(hashKeyWXNuint32, 150);
    other.insert(100, 100);
    other = source;
    EXPECT_EQ(walk(other), walk(source));
    EXPECT_FALSE(other.contains(100));
    const NumberMap& self = other;
    other = self;
    EXPECT_EQ(walk(other), walk(source));

    // The hash function travels with the assignment.
    WXNValMap<WXNString, int> lower(hashKeyWXNStringToLower, 7);
    lower.insert("Abc", 1);
    WXNValMap<WXNString, int> exact(hashKeyWXNString, 7);
    exact = lower;
    EXPECT_TRUE(exact.contains("Abc"));
    exact.insert("abc", 2);
    WXNValMapIterator<WXNString, int> it(exact);
    std::vector<std::string> keys;
    while (it())
        keys.push_back(it.key().data());
    EXPECT_EQ(keys, (std::vector<std::string>{"Abc", "abc"})) << "both in one bucket";
}
