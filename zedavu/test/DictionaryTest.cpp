// The collectable dictionary: lookups through virtual hash and equality,
// replacement, removal and the destroying operations.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "CI_Collectable.h"
#include "CI_Dictionary.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"

namespace {

// Counts its deletions by tag.
struct Tracked : CI_CollectableInt {
    Tracked(int v, std::map<int, int>& deaths, int tag)
        : CI_CollectableInt(v), _deaths(deaths), _tag(tag) {}
    ~Tracked() override { ++_deaths[_tag]; }
    std::map<int, int>& _deaths;
    int _tag;
};

CI_CollectableString* str(char const* s)
{
    return new CI_CollectableString(CI_String(s));
}

} // namespace

TEST(Dictionary, EqualKeysShareOneEntry)
{
    CI_Dictionary d(0);
    CI_CollectableString k1(CI_String("name")), k2(CI_String("name"));
    CI_CollectableInt v1(1), v2(2);
    EXPECT_EQ(d.insertKeyAndValue(&k1, &v1), &k1);
    EXPECT_EQ(d.insertKeyAndValue(&k2, &v2), &k2);
    EXPECT_EQ(d.entries(), 1u);
    EXPECT_EQ(d.findKey(&k2), &k1);
    EXPECT_EQ(d.findValue(&k1), &v2);
    CI_Collectable* v = nullptr;
    CI_CollectableString probe(CI_String("name"));
    EXPECT_EQ(d.findKeyAndValue(&probe, v), &k1);
    EXPECT_EQ(v, &v2);
    d.clear();
}

TEST(Dictionary, LookupsOfManyKeys)
{
    CI_Dictionary d(10);
    CI_CollectableInt* keys[300];
    CI_CollectableLong* values[300];
    for (int i = 0; i < 300; ++i) {
        keys[i] = new CI_CollectableInt(i * 1000);
        values[i] = new CI_CollectableLong(-i);
        d.insertKeyAndValue(keys[i], values[i]);
    }
    EXPECT_EQ(d.entries(), 300u);
    EXPECT_EQ(d.buckets(), 300u);
    d.tune();
    d.resize(5);
    EXPECT_EQ(d.entries(), 300u);
    for (int i = 0; i < 300; i += 7) {
        CI_CollectableInt probe(i * 1000);
        EXPECT_EQ(d.findKey(&probe), keys[i]) << i;
        EXPECT_EQ(d.findValue(&probe), values[i]) << i;
    }
    CI_CollectableInt absent(1);
    EXPECT_EQ(d.findKey(&absent), nullptr);
    d.clearAndDestroy();
    EXPECT_TRUE(d.isEmpty());
}

TEST(Dictionary, RemoveHandsTheValueBack)
{
    CI_Dictionary d(0);
    CI_CollectableString* k = str("k");
    CI_CollectableString* v = str("value");
    d.insertKeyAndValue(k, v);
    CI_CollectableString absent(CI_String("nope"));
    EXPECT_EQ(d.remove(&absent), nullptr);
    EXPECT_EQ(d.entries(), 1u);
    CI_CollectableString probe(CI_String("k"));
    CI_Collectable* got = d.remove(&probe);
    ASSERT_EQ(got, v);
    EXPECT_TRUE(static_cast<CI_String>(*v) == CI_String("value"));  // still usable
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.remove(&probe), nullptr);
    delete k;
    delete v;
}

TEST(Dictionary, NullValuesAndFindKey)
{
    CI_Dictionary d(0);
    CI_CollectableInt present(1), absent(2);
    d.insertKeyAndValue(&present, nullptr);
    EXPECT_EQ(d.findValue(&present), nullptr);
    EXPECT_EQ(d.findValue(&absent), nullptr);
    EXPECT_EQ(d.findKey(&present), &present);
    EXPECT_EQ(d.findKey(&absent), nullptr);
    CI_Collectable* v = &absent;
    EXPECT_EQ(d.findKeyAndValue(&present, v), &present);
    EXPECT_EQ(v, nullptr);
    d.removeAndDestroy(&present);  // a null value: nothing to delete
    EXPECT_TRUE(d.isEmpty());
}

TEST(Dictionary, DestroyingOperations)
{
    std::map<int, int> deaths;
    CI_Dictionary d(0);
    // Keys carry tags 0..19, values 100..119; entry 5 has a null value.
    Tracked* keys[20];
    for (int i = 0; i < 20; ++i) {
        keys[i] = new Tracked(i, deaths, i);
        d.insertKeyAndValue(keys[i], i == 5 ? nullptr : new Tracked(i, deaths, 100 + i));
    }

    Tracked probe3(3, deaths, -1);
    d.removeAndDestroy(&probe3);
    EXPECT_EQ(deaths[103], 1) << "value deleted";
    EXPECT_EQ(deaths.count(3), 0u) << "stored key kept";
    EXPECT_EQ(d.entries(), 19u);

    d.clearAndDestroy();
    EXPECT_EQ(d.entries(), 0u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(deaths[i], i == 3 ? 0 : 1) << "key " << i;
        if (i != 5) {
            EXPECT_EQ(deaths[100 + i], 1) << "value " << i;
        }
    }
    EXPECT_EQ(deaths.count(105), 0u);
    Tracked probe(0, deaths, -2);
    EXPECT_EQ(d.findKey(&probe), nullptr);
    // The key of entry 3 was left to its owner.
    delete keys[3];
    EXPECT_EQ(deaths[3], 1);
}

TEST(Dictionary, ClearDeletesNothing)
{
    std::map<int, int> deaths;
    {
        Tracked k(1, deaths, 1), v(2, deaths, 2);
        CI_Dictionary d(4);
        d.insertKeyAndValue(&k, &v);
        d.clear();
        EXPECT_TRUE(d.isEmpty());
        EXPECT_TRUE(deaths.empty());
    }
    EXPECT_EQ(deaths[1], 1);
    EXPECT_EQ(deaths[2], 1);
}

TEST(Dictionary, FreshIteratorStandsOnNothing)
{
    CI_Dictionary d(0);
    CI_CollectableInt k(1), v(2);
    d.insertKeyAndValue(&k, &v);
    CI_DictionaryIterator it(d);
    struct Case {
        char const* name;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"key", [&] { it.key(); }},
        {"operator()", [&] { it(); }},
        {"value", [&] { it.value(); }},
    };
    for (Case const& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (CI_ExWarning const&) {
            ADD_FAILURE() << c.name << ": below error level";
        } catch (CI_ExError const& e) {
            EXPECT_EQ(e.getCode(), CI_EUNBOUNDITER) << c.name;
        }
    }
}
