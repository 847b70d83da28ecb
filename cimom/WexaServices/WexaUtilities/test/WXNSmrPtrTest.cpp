#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WXNSmrPtr.h"
#include "WexaBaseException.h"

namespace {

struct Counted {
    static int alive;
    static int deleted;
    int value;
    explicit Counted(int v = 0) : value(v) { ++alive; }
    virtual ~Counted()
    {
        --alive;
        ++deleted;
    }
    bool operator<(const Counted& o) const { return value < o.value; }
    bool operator>(const Counted& o) const { return value > o.value; }
};
int Counted::alive = 0;
int Counted::deleted = 0;

struct Derived : Counted {
    explicit Derived(int v = 0) : Counted(v) {}
};

struct Other {
    virtual ~Other() {}
};

// Second base puts Counted at a non-zero offset.
struct Mixed : Other, Derived {
    explicit Mixed(int v = 0) : Derived(v) {}
};

struct Thrower {
    static int destroyed;
    ~Thrower() noexcept(false)
    {
        ++destroyed;
        throw 42;
    }
};
int Thrower::destroyed = 0;

// Larger than an arena's chunk.
struct Big : Counted {
    explicit Big(int v) : Counted(v) { pad[0] = 1; }
    char pad[2048];
};

// Counted on many threads at once.
struct Shared {
    static std::atomic<int> alive;
    Shared() { ++alive; }
    ~Shared() { --alive; }
};
std::atomic<int> Shared::alive{0};

class WxnSmrPtrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Counted::alive = 0;
        Counted::deleted = 0;
    }
    void TearDown() override { EXPECT_EQ(Counted::alive, 0) << "objects leaked"; }
};

std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getType().data()), "WXNSmrPtr");
        EXPECT_EQ(std::string(e.getWhere().data()), "WXNSmrPtr");
        EXPECT_EQ(std::string(e.getWho().data()), "WXNSmrPtr");
        EXPECT_EQ(e.getCode(), 0);
        return e.getMessage().data();
    }
    ADD_FAILURE() << "no WexaBaseException";
    return "";
}

}  // namespace

TEST_F(WxnSmrPtrTest, NullPointerHasARecordAndRaisesOnUse)
{
    WXNSmrPtr<Counted> p;
    EXPECT_TRUE(p.IsNull());
    EXPECT_FALSE(static_cast<bool>(p));
    EXPECT_TRUE(p == nullptr);
    EXPECT_FALSE(p != NULL);
    WXNSmrPtr<Counted> q(p);
    EXPECT_TRUE(q == p);
    WXNSmrPtr<Counted> live(new Counted(1));

    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"->", [&] { (void)p->value; }, "operator->() : Attempt to dereference a NULL pointer"},
        {"*", [&] { (void)(*q).value; }, "operator*() : Attempt to dereference a NULL pointer"},
        {"<", [&] { (void)(live < p); }, "operator<() : Attempt to dereference a NULL pointer"},
        {">", [&] { (void)(p > live); }, "operator>() : Attempt to dereference a NULL pointer"},
        {">=", [&] { (void)(p >= live); }, "operator<() : Attempt to dereference a NULL pointer"},
        {"<=", [&] { (void)(live <= p); }, "operator>() : Attempt to dereference a NULL pointer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.name;
    // The record survives the raise.
    q.Set(new Counted(5));
    EXPECT_EQ(p->value, 5);
    delete p.Get();
    p.Set(nullptr);
}

TEST_F(WxnSmrPtrTest, LastCopyDeletesOnce)
{
    {
        WXNSmrPtr<Counted> a(new Counted(1));
        {
            WXNSmrPtr<Counted> b(a);
            WXNSmrPtr<Counted> c;
            c = b;
            EXPECT_TRUE(c == a);
            EXPECT_EQ(c->value, 1);
            EXPECT_EQ((*b).value, 1);
        }
        EXPECT_EQ(Counted::deleted, 0);
    }
    EXPECT_EQ(Counted::deleted, 1);

    WXNSmrPtr<Counted> r(new Counted(2));
    r = new Counted(3);  // releases the first object
    EXPECT_EQ(Counted::deleted, 2);
    EXPECT_EQ(r->value, 3);
    WXNSmrPtr<Counted> same(r);
    r = same;  // shares the record: nothing changes
    const WXNSmrPtr<Counted>& self = r;
    r = self;
    EXPECT_EQ(Counted::deleted, 2);
    EXPECT_EQ(r->value, 3);
}

// A move hands the record on: the holders of the record stay one, the
// source is null, and the object ends with its last holder as before.
TEST_F(WxnSmrPtrTest, AMoveHandsTheRecordOnAndLeavesTheSourceNull)
{
    WXNSmrPtr<Counted> a(new Counted(1));
    WXNSmrPtr<Counted> copy(a);
    WXNSmrPtr<Counted> moved(std::move(a));
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(moved->value, 1);
    // Still one record: a Set through the copy is seen by the moved one.
    Counted* replacement = new Counted(2);
    Counted* first = copy.Get();
    copy.Set(replacement);
    EXPECT_EQ(moved.Get(), replacement);
    delete first;

    // Assigned by a move: what the target held is released.
    WXNSmrPtr<Counted> target(new Counted(3));
    target = std::move(moved);
    EXPECT_EQ(Counted::deleted, 2);
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(target.Get(), replacement);
    // Onto a holder of the same record, and onto itself: nothing ends.
    target = std::move(copy);
    EXPECT_TRUE(copy.IsNull());
    WXNSmrPtr<Counted>& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target->value, 2);
    EXPECT_EQ(Counted::deleted, 2);

    // A moved-from pointer is a null one: copied, assigned, Set, re-typed.
    WXNSmrPtr<Counted> again(a);
    EXPECT_TRUE(again.IsNull());
    WXNSmrPtr<Derived> derived;
    ForceCopySmrPtr(derived, a);
    EXPECT_TRUE(derived.IsNull());
    a.Set(new Counted(4));
    EXPECT_EQ(a->value, 4);
    EXPECT_TRUE(again.IsNull()) << "a moved-from pointer shares no record";
    a = target;
    EXPECT_EQ(Counted::deleted, 3) << "the object Set on it";
    target = WXNSmrPtr<Counted>();
    EXPECT_EQ(a->value, 2);
    // Moved in and out of a vector as it grows: one object, one end.
    std::vector<WXNSmrPtr<Counted> > many;
    for (int i = 0; i < 100; ++i)
        many.push_back(WXNSmrPtr<Counted>(new Counted(10 + i)));
    a = WXNSmrPtr<Counted>();
    EXPECT_EQ(Counted::deleted, 4);
    many.clear();
    EXPECT_EQ(Counted::deleted, 104);
}

TEST_F(WxnSmrPtrTest, SetIsSeenByEveryHolderOfTheRecord)
{
    WXNSmrPtr<Counted> self;
    WXNSmrPtr<Counted> copy(self);
    Counted* obj = new Counted(9);
    self.Set(obj);
    EXPECT_EQ(copy.Get(), obj);
    WXNSmrPtr<Counted> old;
    old = self;
    Counted* other = new Counted(10);
    copy.Set(other);  // previous object is not deleted by Set
    EXPECT_EQ(old.Get(), other);
    EXPECT_EQ(Counted::deleted, 0);
    delete obj;
}

TEST_F(WxnSmrPtrTest, CopySmrPtrSharesTheObjectAcrossTypes)
{
    WXNSmrPtr<Counted> base;
    {
        WXNSmrPtr<Mixed> derived(new Mixed(7));
        CopySmrPtr(base, derived);
        EXPECT_EQ(base.Get(), static_cast<Counted*>(derived.Get()));
        EXPECT_NE(static_cast<void*>(base.Get()), static_cast<void*>(derived.Get()));
        // Set on the base record does not reach the derived record.
        WXNSmrPtr<Counted> baseCopy(base);
        EXPECT_EQ(baseCopy->value, 7);
    }
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(base->value, 7);
    base = WXNSmrPtr<Counted>();
    EXPECT_EQ(Counted::alive, 0);

    // A null source still replaces the target.
    WXNSmrPtr<Counted> target(new Counted(1));
    WXNSmrPtr<Derived> nullSource;
    CopySmrPtr(target, nullSource);
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(Counted::deleted, 2);

    // Re-typing a pointer onto itself keeps the object.
    WXNSmrPtr<Counted> lone(new Counted(4));
    CopySmrPtr(lone, lone);
    EXPECT_EQ(lone->value, 4);
}

// A made object lies in its count's block: whichever record lets go last,
// of whatever type, destroys it once, through a base at another address
// too; a constructor that fails leaves nothing behind (the leak checker
// sees the block).
TEST_F(WxnSmrPtrTest, MadeObjectLivesInTheBlockAndEndsWithItsLastHolder)
{
    {
        WXNSmrPtr<Counted> made = WXNSmrPtr<Counted>::make<Counted>(5);
        ASSERT_FALSE(made.IsNull());
        EXPECT_EQ(made->value, 5);
        WXNSmrPtr<Counted> copy(made);
        made = WXNSmrPtr<Counted>();
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(copy->value, 5);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(Counted::deleted, 1);

    // Made as a derived type at a non-zero offset, held through the base,
    // re-typed, and released first by the record it was made with.
    WXNSmrPtr<Other> other;
    {
        WXNSmrPtr<Counted> mixed = WXNSmrPtr<Counted>::make<Mixed>(9);
        EXPECT_NE(static_cast<void*>(mixed.Get()),
                  static_cast<void*>(dynamic_cast<Mixed*>(mixed.Get())));
        ForceCopySmrPtr(other, mixed);
        ASSERT_FALSE(other.IsNull());
    }
    EXPECT_EQ(Counted::alive, 1);
    other = WXNSmrPtr<Other>();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(Counted::deleted, 2);

    struct Refuses : Counted {
        Refuses() : Counted(1) { throw 7; }
    };
    EXPECT_THROW(WXNSmrPtr<Counted>::make<Refuses>(), int);
    EXPECT_EQ(Counted::alive, 0);

    Thrower::destroyed = 0;
    {
        WXNSmrPtr<Thrower> t = WXNSmrPtr<Thrower>::make<Thrower>();
        WXNSmrPtr<Thrower> copy(t);
    }
    EXPECT_EQ(Thrower::destroyed, 1);
}

// Objects of one arena end one by one with their last holders, in any
// order and after the arena itself, through re-typed records too; past the
// room asked for further chunks come, one larger than a chunk is made on
// its own; a constructor that fails leaves nothing behind (the leak checker
// sees the chunks).
TEST_F(WxnSmrPtrTest, ArenaObjectsEndWithTheirLastHoldersAndTheMemoryWithTheLast)
{
    std::vector<WXNSmrPtr<Counted> > made;
    WXNSmrPtr<Other> other;
    {
        WXNSmrArena arena(4 * (sizeof(Mixed) + 128));
        for (int i = 0; i < 3; ++i)
            made.push_back(arena.make<Counted, Counted>(i));
        WXNSmrPtr<Counted> mixed = arena.make<Counted, Mixed>(3);
        ForceCopySmrPtr(other, mixed);
        ASSERT_FALSE(other.IsNull());
        struct Refuses : Counted {
            Refuses() : Counted(9) { throw 7; }
        };
        EXPECT_THROW((arena.make<Counted, Refuses>()), int);
        // Past the room asked for (further chunks), and larger than a
        // chunk (made apart): held alike.
        for (int i = 4; i < 11; ++i)
            made.push_back(arena.make<Counted, Counted>(i));
        made.push_back(arena.make<Counted, Big>(11));
    }
    EXPECT_EQ(Counted::alive, 12);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->value, static_cast<int>(i < 3 ? i : i + 1));
    made.erase(made.begin() + 1);
    EXPECT_EQ(Counted::alive, 11);
    made.clear();
    EXPECT_EQ(Counted::alive, 1);
    other = WXNSmrPtr<Other>();
    EXPECT_EQ(Counted::alive, 0);

    // The objects of an arena released on many threads at once, the arena
    // meanwhile too (the counter of these objects is atomic).
    std::vector<std::thread> threads;
    {
        WXNSmrArena arena(64 * WXNSmrArena::room<Shared, Shared>());
        std::vector<WXNSmrPtr<Shared> > shared;
        for (int i = 0; i < 64; ++i)
            shared.push_back(arena.make<Shared, Shared>());
        EXPECT_EQ(Shared::alive.load(), 64);
        for (int t = 0; t < 8; ++t) {
            std::vector<WXNSmrPtr<Shared> > mine(shared.begin() + t * 8, shared.begin() + t * 8 + 8);
            threads.emplace_back([mine]() mutable { mine.clear(); });
        }
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Shared::alive.load(), 0);
}

TEST_F(WxnSmrPtrTest, ForceCopySmrPtrChecksTheDynamicType)
{
    WXNSmrPtr<Counted> asBase(new Derived(3));
    WXNSmrPtr<Derived> target(new Derived(1));

    WXNSmrPtr<Counted> unrelated(new Counted(2));
    ForceCopySmrPtr(target, unrelated);
    EXPECT_EQ(target->value, 1) << "failed cast must leave the target";
    WXNSmrPtr<Counted> nullBase;
    ForceCopySmrPtr(target, nullBase);
    EXPECT_EQ(target->value, 1) << "null source must leave the target";

    ForceCopySmrPtr(target, asBase);
    EXPECT_EQ(target->value, 3);
    EXPECT_EQ(Counted::deleted, 1);
    asBase = WXNSmrPtr<Counted>();
    EXPECT_EQ(target->value, 3);
    EXPECT_EQ(Counted::deleted, 1);

    // Cross-cast to a second base.
    WXNSmrPtr<Other> other;
    WXNSmrPtr<Counted> mixed(new Mixed(8));
    ForceCopySmrPtr(other, mixed);
    EXPECT_FALSE(other.IsNull());
    mixed = WXNSmrPtr<Counted>();
    EXPECT_EQ(Counted::alive, 3);  // target, unrelated and the Mixed
    other = WXNSmrPtr<Other>();
    EXPECT_EQ(Counted::alive, 2);
}

TEST_F(WxnSmrPtrTest, OrderingUsesTheObjects)
{
    WXNSmrPtr<Counted> one(new Counted(1));
    WXNSmrPtr<Counted> two(new Counted(2));
    WXNSmrPtr<Counted> oneAgain(one);
    EXPECT_TRUE(one < two);
    EXPECT_TRUE(two > one);
    EXPECT_FALSE(one < oneAgain);
    EXPECT_FALSE(one > oneAgain);
    EXPECT_TRUE(one <= oneAgain && one >= oneAgain);
    EXPECT_TRUE(one != two);
    EXPECT_FALSE(one == two);
}

TEST_F(WxnSmrPtrTest, ThrowingDestructorDoesNotEscape)
{
    Thrower::destroyed = 0;
    {
        WXNSmrPtr<Thrower> t(new Thrower);
        WXNSmrPtr<Thrower> copy(t);
    }
    EXPECT_EQ(Thrower::destroyed, 1);
}

TEST_F(WxnSmrPtrTest, CopiesReleasedOnManyThreads)
{
    WXNSmrPtr<Counted> shared(new Counted(1));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([shared, t] {
            for (int i = 0; i < 2000; ++i) {
                WXNSmrPtr<Counted> local(shared);
                WXNSmrPtr<Derived> down;
                if ((i + t) % 2)
                    ForceCopySmrPtr(down, local);
                WXNSmrPtr<Counted> back;
                CopySmrPtr(back, local);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(Counted::deleted, 0);
    shared = WXNSmrPtr<Counted>();
    EXPECT_EQ(Counted::deleted, 1);
}

// The record that made the object's count goes first; re-typed copies on
// other threads end the count, and the last of them frees what the first
// record shared with the count (a double or early free fails under the
// address sanitizer).
TEST_F(WxnSmrPtrTest, RetypedCopiesOutliveTheFirstRecordOnManyThreads)
{
    for (int round = 0; round < 200; ++round) {
        std::vector<WXNSmrPtr<Other> > others(4);
        std::vector<WXNSmrPtr<Derived> > downs(4);
        {
            WXNSmrPtr<Counted> first(new Mixed(round));
            for (size_t i = 0; i < others.size(); ++i) {
                ForceCopySmrPtr(others[i], first);
                ForceCopySmrPtr(downs[i], first);
            }
        }
        ASSERT_EQ(downs[0]->value, round);
        ASSERT_EQ(Counted::alive, 1);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < others.size(); ++i)
            threads.emplace_back([&others, &downs, i] {
                others[i] = WXNSmrPtr<Other>();
                downs[i] = WXNSmrPtr<Derived>();
            });
        for (auto& th : threads)
            th.join();
        ASSERT_EQ(Counted::alive, 0);
        ASSERT_EQ(Counted::deleted, round + 1);
    }
}
