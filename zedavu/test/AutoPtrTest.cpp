// CI_AutoPtr_U ownership transfer and CI_LockablePtr_U reference counting.
#include <gtest/gtest.h>

#include <functional>

#include "CI_AutoPtr_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Lockable.h"
#include "CI_LockablePtr_U.h"

namespace {

struct Counted {
    explicit Counted(int& deletions) : _deletions(deletions) {}
    ~Counted() { ++_deletions; }
    int& _deletions;
    int value = 7;
};

// A lockable object that reports its destruction.
class Obj : public CI_Lockable {
public:
    explicit Obj(int& deletions) : _deletions(deletions) {}
    int value = 11;

protected:
    ~Obj() noexcept(false) override { ++_deletions; }

private:
    int& _deletions;
};

} // namespace

TEST(AutoPtr, Ownership)
{
    struct Case {
        char const* name;
        std::function<void(int&)> run;
        int deletions;
    };
    Case const cases[] = {
        {"null owns nothing", [](int&) {
             CI_AutoPtr_U<Counted> p(nullptr);
             EXPECT_EQ(p.get(), nullptr);
             CI_AutoPtr_U<Counted> q;
             EXPECT_EQ(q.release(), nullptr);
         }, 0},
        {"scope deletes", [](int& d) {
             CI_AutoPtr_U<Counted> p(new Counted(d));
             EXPECT_EQ(p->value, 7);
             EXPECT_EQ((*p).value, 7);
         }, 1},
        {"release keeps the pointer", [](int& d) {
             Counted* raw = new Counted(d);
             {
                 CI_AutoPtr_U<Counted> p(raw);
                 EXPECT_EQ(p.release(), raw);
                 EXPECT_EQ(p.get(), raw);
             }
             EXPECT_EQ(d, 0);
             delete raw;
         }, 1},
        {"release on a constant holder", [](int& d) {
             Counted* raw = new Counted(d);
             {
                 CI_AutoPtr_U<Counted> const p(raw);
                 EXPECT_EQ(p.release(), raw);
             }
             delete raw;
         }, 1},
        {"copy moves ownership", [](int& d) {
             CI_AutoPtr_U<Counted> src(new Counted(d));
             {
                 CI_AutoPtr_U<Counted> copy(src);
                 EXPECT_EQ(copy.get(), src.get());
             }
             EXPECT_EQ(d, 1);  // only the copy deleted it
         }, 1},
        {"holder assignment moves ownership", [](int& d) {
             CI_AutoPtr_U<Counted> a(new Counted(d));
             CI_AutoPtr_U<Counted> b(new Counted(d));
             b = a;  // b's old object goes
             EXPECT_EQ(d, 1);
             EXPECT_EQ(a.get(), b.get());
         }, 2},
        {"new pointer deletes the old first", [](int& d) {
             CI_AutoPtr_U<Counted> p(new Counted(d));
             p = new Counted(d);
             EXPECT_EQ(d, 1);
             p = nullptr;
             EXPECT_EQ(d, 2);
             EXPECT_EQ(p.get(), nullptr);
         }, 2},
        {"own pointer assigned again", [](int& d) {
             CI_AutoPtr_U<Counted> p(new Counted(d));
             p = p.get();
             EXPECT_EQ(d, 0);
             EXPECT_EQ(p->value, 7);
         }, 1},
        {"released pointer assigned again is owned", [](int& d) {
             CI_AutoPtr_U<Counted> p(new Counted(d));
             p.release();
             p = p.get();
         }, 1},
        {"self assignment", [](int& d) {
             CI_AutoPtr_U<Counted> p(new Counted(d));
             CI_AutoPtr_U<Counted>& same = p;
             p = same;
             EXPECT_EQ(d, 0);
         }, 1},
        {"holder of the same object assigned", [](int& d) {
             CI_AutoPtr_U<Counted> a(new Counted(d));
             CI_AutoPtr_U<Counted> b(a);  // b owns, a points
             b = a;
             EXPECT_EQ(d, 0);
             a = b;
             EXPECT_EQ(d, 0);
         }, 1},
    };
    for (Case const& c : cases) {
        int deletions = 0;
        c.run(deletions);
        EXPECT_EQ(deletions, c.deletions) << c.name;
    }
}

TEST(LockablePtr, CountsReferences)
{
    struct Case {
        char const* name;
        std::function<void(int&)> run;
        int deletions;
    };
    Case const cases[] = {
        {"adopted reference detached once", [](int& d) {
             { CI_LockablePtr_U<Obj> p(new Obj(d), 0); }
             EXPECT_EQ(d, 1);
         }, 1},
        {"attach keeps the creator's reference", [](int& d) {
             Obj* o = new Obj(d);
             { CI_LockablePtr_U<Obj> p(o, 1); }
             EXPECT_EQ(d, 0);
             o->detach();
             EXPECT_EQ(d, 1);
         }, 1},
        {"second holder keeps it alive", [](int& d) {
             CI_LockablePtr_U<Obj>* first = new CI_LockablePtr_U<Obj>(new Obj(d), 0);
             CI_LockablePtr_U<Obj> second;
             second = *first;
             delete first;
             EXPECT_EQ(d, 0);
             EXPECT_EQ(second->value, 11);
         }, 1},
        {"copy constructor attaches", [](int& d) {
             CI_LockablePtr_U<Obj>* first = new CI_LockablePtr_U<Obj>(new Obj(d), 0);
             CI_LockablePtr_U<Obj> copy(*first);
             delete first;
             EXPECT_EQ(d, 0);
             EXPECT_TRUE(copy.bound());
         }, 1},
        {"self and same-object assignment change nothing", [](int& d) {
             CI_LockablePtr_U<Obj> a(new Obj(d), 0);
             CI_LockablePtr_U<Obj> b(a);
             CI_LockablePtr_U<Obj>& same = a;
             a = same;
             a = b;
             b = a;
             EXPECT_TRUE(a == b);
             EXPECT_EQ(a.get(), b.get());
         }, 1},
        {"reassignment drops the old object", [](int& d) {
             CI_LockablePtr_U<Obj> a(new Obj(d), 0);
             CI_LockablePtr_U<Obj> b(new Obj(d), 0);
             a = b;
             EXPECT_EQ(d, 1);
             CI_LockablePtr_U<Obj> empty;
             b = empty;
             a = empty;
             EXPECT_EQ(d, 2);
             EXPECT_FALSE(a.bound());
         }, 2},
    };
    for (Case const& c : cases) {
        int deletions = 0;
        c.run(deletions);
        // Every case ends with its objects gone, each exactly once.
        EXPECT_EQ(deletions, c.deletions) << c.name;
    }
}

TEST(LockablePtr, EmptyHolderDereferenceIsFatal)
{
    CI_LockablePtr_U<Obj> empty;
    EXPECT_FALSE(empty.bound());
    EXPECT_EQ(empty.get(), nullptr);
    try {
        empty->value = 1;
        ADD_FAILURE() << "nothing thrown";
    } catch (CI_ExError const&) {
        ADD_FAILURE() << "below fatal level";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(e.getCode(), CI_EASSERTFAIL);
        EXPECT_STREQ(e.getArg(1).data(), "pT != NULL");
        EXPECT_NE(e.getLine(), 0u);
    }
}
