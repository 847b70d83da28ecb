// The linear-hashing core and the hash table and set over it: split points,
// bucket addressing, removal-safe cursors, iterators and modifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_HTable_.h"
#include "CI_HashSet_U.h"
#include "CI_HashTable_U.h"
#include "CI_KVPair.h"
#include "CI_String.h"

// A key whose hash is chosen by the test; tag takes no part in equality, so
// it tells equal key objects apart.
struct HKey {
    unsigned int h;
    int id;
    char tag;
};
unsigned int CI_hash(HKey const& k)
{
    return k.h;
}
dv_bool_t CI_keyEq(HKey const& a, HKey const& b)
{
    return a.id == b.id;
}

namespace {

typedef CI_ElemWrap<HKey> W;
typedef CI_HTable_<W> Core;

W key(int id, unsigned int h)
{
    return W(HKey{h, id, 0});
}

// Ids in traversal order, with the bucket each was found in.
std::vector<std::pair<int, size_t>> walk(Core const& t)
{
    std::vector<std::pair<int, size_t>> out;
    Core::cursor c;
    while (t.stepCursor(c))
        out.push_back({t.locate(c)->_elem.id, c.bidx});
    return out;
}

std::vector<int> ids(std::vector<std::pair<int, size_t>> const& w)
{
    std::vector<int> out;
    for (auto const& e : w)
        out.push_back(e.first);
    return out;
}

void expectUnbound(std::function<void()> const& f, std::string const& what)
{
    try {
        f();
        ADD_FAILURE() << what << ": nothing thrown";
    } catch (CI_ExWarning const&) {
        ADD_FAILURE() << what << ": thrown below error level";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), CI_EUNBOUNDITER) << what;
    } catch (CI_ExFatal const& e) {
        ADD_FAILURE() << what << ": fatal " << e.getCode();
    }
}

} // namespace

TEST(HTable, SplitPointsWithThreshold16)
{
    struct Case {
        int inserted;
        size_t buckets, k, pivot;
    };
    Case const cases[] = {
        {1, 1, 1, 0},    {16, 1, 1, 0},   {17, 2, 1, 1},  {32, 2, 1, 1},
        {33, 3, 2, 1},   {48, 3, 2, 1},   {49, 4, 2, 2},  {64, 4, 2, 2},
        {65, 5, 3, 1},   {81, 6, 3, 2},   {97, 7, 3, 3},  {113, 8, 3, 4},
        {128, 8, 3, 4},  {129, 9, 4, 1},  {257, 17, 5, 1},
    };
    Core t(0, 16);
    EXPECT_EQ(t.threshold(), 16u);
    EXPECT_EQ(t.bucketCount(), 1u);
    int n = 0;
    for (Case const& c : cases) {
        for (; n < c.inserted; ++n)
            ASSERT_EQ(t.insert(key(n, static_cast<unsigned int>(n) * 2654435761u)), nullptr);
        EXPECT_EQ(t.size(), static_cast<size_t>(c.inserted));
        EXPECT_EQ(t.bucketCount(), c.buckets) << "after " << c.inserted;
        EXPECT_EQ(t.level(), c.k) << "after " << c.inserted;
        EXPECT_EQ(t.pivot(), c.pivot) << "after " << c.inserted;
    }
}

TEST(HTable, SmallThresholdIsRaisedToTwo)
{
    Core t(100, 1);
    EXPECT_EQ(t.threshold(), 2u);
    t.insert(key(0, 0));
    t.insert(key(1, 1));
    EXPECT_EQ(t.bucketCount(), 1u);
    t.insert(key(2, 2));
    EXPECT_EQ(t.bucketCount(), 2u);
}

TEST(HTable, SplitsByTheNextHashBitInReverseOrder)
{
    Core t(0, 16);
    for (int i = 0; i < 16; ++i)
        t.insert(key(i, static_cast<unsigned int>(i)));
    std::vector<int> before;
    for (int i = 0; i < 16; ++i)
        before.push_back(i);
    EXPECT_EQ(ids(walk(t)), before);  // one bucket, insertion order

    // The 17th splits bucket 0 by bit value 1; each half comes out reversed.
    t.insert(key(16, 16));
    std::vector<std::pair<int, size_t>> after = {
        {16, 0}, {14, 0}, {12, 0}, {10, 0}, {8, 0}, {6, 0}, {4, 0}, {2, 0}, {0, 0},
        {15, 1}, {13, 1}, {11, 1}, {9, 1},  {7, 1}, {5, 1}, {3, 1}, {1, 1}};
    EXPECT_EQ(walk(t), after);

    // Up to the 33rd, which raises the level and splits bucket 0 by bit 2.
    for (int i = 17; i < 33; ++i)
        t.insert(key(i, static_cast<unsigned int>(i)));
    ASSERT_EQ(t.bucketCount(), 3u);
    for (auto const& e : walk(t)) {
        size_t want = e.first % 2 ? 1 : (e.first % 4 ? 2 : 0);
        EXPECT_EQ(e.second, want) << "hash " << e.first;
    }
}

TEST(HTable, EveryElementIsInItsAddressedBucket)
{
    std::mt19937 rng(12345);
    Core t(0, 16);
    std::set<int> present;
    std::vector<unsigned int> hashes;
    for (int i = 0; i < 3000; ++i) {
        hashes.push_back(rng());
        t.insert(key(i, hashes.back()));
        present.insert(i);
        // Interleave removals by value so holes are filled from bucket ends.
        if (i % 7 == 3) {
            EXPECT_TRUE(t.remove(key(i - 2, hashes[i - 2]), nullptr));
            present.erase(i - 2);
        }
    }
    EXPECT_EQ(t.size(), present.size());
    // Buckets below the pivot and their images use k bits, the rest k - 1.
    size_t k = t.level(), pivot = t.pivot();
    EXPECT_EQ(t.bucketCount(), (size_t(1) << (k - 1)) + pivot);
    std::set<int> seen;
    Core::cursor c;
    while (t.stepCursor(c)) {
        W const* w = t.locate(c);
        size_t b = w->_elem.h & ((size_t(1) << (k - 1)) - 1);
        if (b < pivot)
            b = w->_elem.h & ((size_t(1) << k) - 1);
        EXPECT_EQ(c.bidx, b) << "id " << w->_elem.id;
        EXPECT_TRUE(seen.insert(w->_elem.id).second) << "visited twice: " << w->_elem.id;
        ASSERT_NE(t.locate(*w), nullptr);
    }
    EXPECT_EQ(seen, present);
    EXPECT_LE(t.size(), 16 * t.bucketCount());
}

TEST(HTable, DuplicatesAndRemovalByValue)
{
    Core t(0, 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.insert(key(i, 0)), nullptr);
    W dup(HKey{0, 2, 'x'});
    W* stored = t.insert(dup);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->_elem.tag, 0);  // the stored element is left unchanged
    EXPECT_EQ(t.size(), 4u);

    // Removing the first moves the bucket's last element into its slot.
    W prev;
    EXPECT_TRUE(t.remove(key(0, 0), &prev));
    EXPECT_EQ(prev._elem.id, 0);
    EXPECT_EQ(ids(walk(t)), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(t.remove(key(2, 0), nullptr));
    EXPECT_EQ(ids(walk(t)), (std::vector<int>{3, 1}));
    EXPECT_FALSE(t.remove(key(9, 0), &prev));
    EXPECT_EQ(prev._elem.id, 0);
    EXPECT_EQ(t.locate(key(9, 0)), nullptr);
    EXPECT_EQ(t.size(), 2u);
}

TEST(HTable, RemovingThroughTheCursorVisitsEachOnce)
{
    std::mt19937 rng(7);
    struct Case {
        char const* name;
        int count;
        std::function<bool(int)> removeIt;
    };
    Case const cases[] = {
        {"all of 1", 1, [](int) { return true; }},
        {"all of 500", 500, [](int) { return true; }},
        {"odd ids of 300", 300, [](int id) { return id % 2 == 1; }},
    };
    for (Case const& c : cases) {
        Core t(0, 16);
        for (int i = 0; i < c.count; ++i)
            t.insert(key(i, static_cast<unsigned int>(rng() % 64)));  // crowded buckets
        size_t buckets = t.bucketCount();
        std::multiset<int> visited;
        Core::cursor cur;
        while (t.stepCursor(cur)) {
            int id = t.locate(cur)->_elem.id;
            visited.insert(id);
            if (c.removeIt(id))
                t.remove(cur);
        }
        EXPECT_EQ(visited.size(), static_cast<size_t>(c.count)) << c.name;
        EXPECT_EQ(std::set<int>(visited.begin(), visited.end()).size(), visited.size()) << c.name;
        size_t kept = 0;
        for (int i = 0; i < c.count; ++i)
            kept += !c.removeIt(i);
        EXPECT_EQ(t.size(), kept) << c.name;
        EXPECT_EQ(ids(walk(t)).size(), kept) << c.name;
        EXPECT_EQ(t.bucketCount(), buckets) << c.name;  // never shrinks
    }
}

TEST(HTable, SetCursorPositions)
{
    Core t(0, 16);
    for (int i = 0; i < 17; ++i)  // two buckets: even hashes, then odd ones
        t.insert(key(i, static_cast<unsigned int>(i)));
    struct Case {
        char const* name;
        W target;
        bool found;
        int next;
    };
    Case const cases[] = {
        {"present in bucket 0", key(8, 8), true, 8},
        {"present first of bucket 0", key(16, 16), true, 16},
        {"present in bucket 1", key(5, 5), true, 5},
        {"absent, bucket 0", key(100, 40), true, 15},  // first of bucket 1
        {"absent, last bucket", key(101, 41), false, 0},
    };
    for (Case const& c : cases) {
        Core::cursor cur;
        t.setCursor(c.target, cur);
        bool found = t.stepCursor(cur);
        EXPECT_EQ(found, c.found) << c.name;
        if (found && c.found) {
            EXPECT_EQ(t.locate(cur)->_elem.id, c.next) << c.name;
        }
    }
}

TEST(HTable, RemoveAllKeepsTheDirectory)
{
    Core t(0, 16);
    for (int i = 0; i < 100; ++i)
        t.insert(key(i, static_cast<unsigned int>(i)));
    size_t buckets = t.bucketCount(), k = t.level(), pivot = t.pivot();
    t.removeAll();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.bucketCount(), buckets);
    EXPECT_EQ(t.level(), k);
    EXPECT_EQ(t.pivot(), pivot);
    Core::cursor c;
    EXPECT_FALSE(t.stepCursor(c));
    EXPECT_FALSE(t.isBound(c));
    t.insert(key(5, 5));
    EXPECT_EQ(ids(walk(t)), (std::vector<int>{5}));
}

TEST(HTable, CursorOutsideTheTable)
{
    Core t(0, 16);
    t.insert(key(1, 1));
    Core::cursor fresh;
    EXPECT_FALSE(t.isBound(fresh));
    Core::cursor far;
    far.bidx = 0;
    far.eidx = 3;
    try {
        t.locate(far);
        ADD_FAILURE() << "no exception";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(e.getCode(), CI_EIDXTOOLARGE);
        EXPECT_STREQ(e.getArg(1).data(), "3");
        EXPECT_STREQ(e.getArg(2).data(), "1");
    }
    far.bidx = 4;
    far.eidx = 0;
    EXPECT_FALSE(t.isBound(far));
    EXPECT_THROW(t.locate(far), CI_ExFatal);
}

// ---- Hash table -------------------------------------------------------

typedef CI_HashTable_U<HKey, int> HTab;

TEST(HashTable, AddReplacesTheValueAndKeepsTheKey)
{
    HTab t;
    EXPECT_TRUE(t.isEmpty());
    EXPECT_FALSE(t.add(HKey{3, 1, 'a'}, 10));
    EXPECT_TRUE(t.add(HKey{3, 1, 'b'}, 20));
    EXPECT_EQ(t.size(), 1u);
    int v = 0;
    HKey stored{0, 0, 0};
    EXPECT_TRUE(t.get(HKey{3, 1, 'c'}, v, stored));
    EXPECT_EQ(v, 20);
    EXPECT_EQ(stored.tag, 'a');
    EXPECT_TRUE(t.contains(HKey{3, 1, 0}));
    EXPECT_FALSE(t.contains(HKey{3, 2, 0}));
    v = -1;
    EXPECT_FALSE(t.get(HKey{3, 2, 0}, v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(t.remove(HKey{3, 1, 0}, v));
    EXPECT_EQ(v, 20);
    EXPECT_FALSE(t.remove(HKey{3, 1, 0}));
    EXPECT_TRUE(t.isEmpty());
}

TEST(HashTable, StringKeys)
{
    CI_HashTable_U<CI_String, CI_String> t(0, 16);
    for (int i = 0; i < 200; ++i)
        t.add(CI_String(("key" + std::to_string(i)).c_str()), CI_String(std::to_string(i * i).c_str()));
    EXPECT_EQ(t.size(), 200u);
    for (int i = 0; i < 200; i += 13) {
        CI_String v;
        ASSERT_TRUE(t.get(CI_String(("key" + std::to_string(i)).c_str()), v)) << i;
        EXPECT_STREQ(v.data(), std::to_string(i * i).c_str());
    }
    CI_String v;
    EXPECT_FALSE(t.get(CI_String("key200"), v));
}

TEST(HashTable, ModifierAndRemoveAllEmptyTheTable)
{
    struct Case {
        char const* name;
        std::function<size_t(HTab&)> empty;
    };
    Case const cases[] = {
        {"modifier", [](HTab& t) {
             size_t visited = 0;
             CI_TableModifier_U<HKey, int> m(t);
             while (m.next()) {
                 ++visited;
                 m.remove();
             }
             return visited;
         }},
        {"removeAll", [](HTab& t) {
             t.removeAll();
             return size_t(100);
         }},
        {"interface removeAll", [](HTab& t) {
             t.CI_Table_U<HKey, int>::removeAll();  // the default, through a modifier
             return size_t(100);
         }},
    };
    for (Case const& c : cases) {
        HTab t;
        for (int i = 0; i < 100; ++i)
            t.add(HKey{static_cast<unsigned int>(i * 7), i, 0}, i);
        EXPECT_EQ(c.empty(t), 100u) << c.name;
        EXPECT_TRUE(t.isEmpty()) << c.name;
        CI_TableIterator_U<HKey, int> it(t);
        EXPECT_FALSE(it.next()) << c.name;
    }
}

TEST(HashTable, IteratorsVisitEveryPair)
{
    HTab t;
    std::map<int, int> want;
    for (int i = 0; i < 150; ++i) {
        t.add(HKey{static_cast<unsigned int>(i) * 40503u, i, 0}, -i);
        want[i] = -i;
    }
    std::map<int, int> got;
    CI_TableIterator_U<HKey, int> it(t);
    HKey k{0, 0, 0};
    int v = 0;
    while (it.next(k, v)) {
        EXPECT_EQ(it.key().id, k.id);
        EXPECT_EQ(it.value(), v);
        got[k.id] = v;
    }
    EXPECT_EQ(got, want);
    EXPECT_FALSE(it.next(k));

    // A modifier replaces values in place.
    {
        CI_TableModifier_U<HKey, int> m(t);
        while (m.next(k))
            m.setValue(k.id * 2);
    }
    CI_Table_U<HKey, int> const& abstract = t;
    CI_TableIterator_U<HKey, int> again(abstract);
    size_t n = 0;
    while (again.next()) {
        EXPECT_EQ(again.value(), again.key().id * 2);
        ++n;
    }
    EXPECT_EQ(n, 150u);
}

TEST(HashTable, SeekThenNextStandsOnTheKey)
{
    HTab t;
    for (int i = 0; i < 60; ++i)
        t.add(HKey{static_cast<unsigned int>(i), i, 0}, i);
    CI_TableIterator_U<HKey, int> it(t);
    for (int id : {0, 17, 33, 59}) {
        it.seek(HKey{static_cast<unsigned int>(id), id, 0});
        ASSERT_TRUE(it.next()) << id;
        EXPECT_EQ(it.key().id, id);
        EXPECT_EQ(it.value(), id);
    }
}

TEST(HashTable, UnboundIteratorsThrow)
{
    HTab t;
    t.add(HKey{1, 1, 0}, 1);
    CI_TableIterator_U<HKey, int> fresh(t);
    CI_TableIterator_U<HKey, int> done(t);
    while (done.next()) {
    }
    CI_TableModifier_U<HKey, int> m(t);
    CI_TableModifier_U<HKey, int> removed(t);
    HTab none;
    CI_TableIterator_U<HKey, int> onEmpty(none);
    struct Case {
        char const* name;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"key on fresh", [&] { fresh.key(); }},
        {"value on fresh", [&] { fresh.value(); }},
        {"key at end", [&] { done.key(); }},
        {"key on empty table", [&] { onEmpty.next(); onEmpty.key(); }},
        {"modifier remove before next", [&] { m.remove(); }},
        {"modifier setValue before next", [&] { m.setValue(3); }},
        {"key after removal", [&] { removed.next(); removed.remove(); removed.key(); }},
    };
    for (Case const& c : cases)
        expectUnbound(c.run, c.name);
    EXPECT_TRUE(t.isEmpty());  // the one removal above
}

TEST(HashTable, CopiesAndSelfAssignment)
{
    HTab t(0, 16);
    for (int i = 0; i < 40; ++i)
        t.add(HKey{static_cast<unsigned int>(i), i, 'o'}, i);
    HTab& self = t;  // self-assignment must keep the table
    t = self;
    EXPECT_EQ(t.size(), 40u);
    HTab c(t);
    c.add(HKey{0, 0, 0}, 100);
    c.remove(HKey{1, 1, 0});
    int v = 0;
    EXPECT_TRUE(t.get(HKey{0, 0, 0}, v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(t.contains(HKey{1, 1, 0}));
    t = c;
    EXPECT_EQ(t.size(), 39u);
    EXPECT_TRUE(t.get(HKey{0, 0, 0}, v));
    EXPECT_EQ(v, 100);
}

// ---- Hash set ---------------------------------------------------------

// Hashed by address, equal by identity, as the known-thread set uses it.
struct Obj {
    unsigned int hash() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)); }
    bool operator==(Obj const& o) const { return this == &o; }
};

TEST(HashSet, AddGetRemove)
{
    CI_HashSet_U<HKey> s;
    EXPECT_FALSE(s.add(HKey{9, 1, 'a'}));
    EXPECT_TRUE(s.add(HKey{9, 1, 'b'}));  // overwrites the stored element
    EXPECT_EQ(s.size(), 1u);
    HKey stored{0, 0, 0};
    EXPECT_TRUE(s.get(HKey{9, 1, 'z'}, stored));
    EXPECT_EQ(stored.tag, 'b');
    EXPECT_TRUE(s.contains(HKey{9, 1, 0}));
    EXPECT_FALSE(s.contains(HKey{9, 2, 0}));
    EXPECT_TRUE(s.remove(HKey{9, 1, 0}));
    EXPECT_FALSE(s.remove(HKey{9, 1, 0}));
    EXPECT_TRUE(s.isEmpty());

    Obj objs[50];
    CI_HashSet_U<Obj const*> ps(16);
    for (Obj const& o : objs)
        EXPECT_FALSE(ps.add(&o));
    EXPECT_TRUE(ps.add(&objs[3]));
    EXPECT_EQ(ps.size(), 50u);
    Obj other;
    EXPECT_FALSE(ps.contains(&other));
    EXPECT_TRUE(ps.contains(&objs[49]));
}

TEST(HashSet, ResetTraversesAgain)
{
    CI_HashSet_U<CI_String> s;
    CI_HashSet_U<CI_String> t;
    for (int i = 0; i < 70; ++i)
        s.add(CI_String(("name" + std::to_string(i)).c_str()));
    t.add(CI_String("other"));
    CI_SetIterator_U<CI_String> it(s);
    std::vector<std::string> first, second;
    CI_String e;
    while (it.next(e))
        first.push_back(e.data());
    EXPECT_EQ(first.size(), 70u);
    expectUnbound([&] { it.element(); }, "element at end");
    it.reset();
    while (it.next())
        second.push_back(it.element().data());
    EXPECT_EQ(first, second);

    it.reset(t);
    ASSERT_TRUE(it.next());
    EXPECT_STREQ(it.element().data(), "other");
    EXPECT_FALSE(it.next());

    // The iterator now looks in t, whose one bucket has no name42: the end.
    it.seek(CI_String("name42"));
    EXPECT_FALSE(it.next());
    it.seek(CI_String("other"));
    ASSERT_TRUE(it.next());
    EXPECT_STREQ(it.element().data(), "other");
}

TEST(HashSet, ModifierRemovesAndUnboundThrows)
{
    CI_HashSet_U<HKey> s;
    for (int i = 0; i < 100; ++i)
        s.add(HKey{static_cast<unsigned int>(i % 9), i, 0});
    CI_SetIterator_U<HKey> fresh(s);
    expectUnbound([&] { fresh.element(); }, "fresh element");
    {
        CI_SetModifier_U<HKey> m(s);
        expectUnbound([&] { m.remove(); }, "remove before next");
        std::set<int> seen;
        while (m.next()) {
            EXPECT_TRUE(seen.insert(m.element().id).second);
            if (m.element().id % 3 == 0)
                m.remove();
        }
        EXPECT_EQ(seen.size(), 100u);
    }
    EXPECT_EQ(s.size(), 66u);
    s.CI_Set_U<HKey>::removeAll();
    EXPECT_TRUE(s.isEmpty());
}

TEST(HashSet, SetsAsTableValues)
{
    CI_HashTable_U<CI_String, CI_HashSet_U<Obj const*>> byClass;
    Obj a, b, c;
    for (int i = 0; i < 40; ++i) {
        CI_String cls(("class" + std::to_string(i % 4)).c_str());
        CI_HashSet_U<Obj const*> members;
        byClass.get(cls, members);
        members.add(i % 3 == 0 ? &a : (i % 3 == 1 ? &b : &c));
        byClass.add(cls, members);
    }
    EXPECT_EQ(byClass.size(), 4u);
    CI_HashSet_U<Obj const*> members;
    ASSERT_TRUE(byClass.get(CI_String("class0"), members));
    EXPECT_EQ(members.size(), 3u);
    CI_HashSet_U<Obj const*> copy(members);
    copy.remove(&a);
    EXPECT_TRUE(members.contains(&a));
}
