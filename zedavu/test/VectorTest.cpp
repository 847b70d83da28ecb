// CI_Vector_U and CI_Sequence_U: growth, ring order, no-grow, bounds and
// preconditions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Sequence_U.h"
#include "CI_String.h"
#include "CI_Vector_U.h"

namespace {

// Runs f, which must throw a fatal-level CI_ExFatal with code and the given
// first two arguments (null: not checked).
void expectFatal(std::function<void()> const& f, dv_err_t code, char const* arg1,
                 char const* arg2, std::string const& what)
{
    try {
        f();
        ADD_FAILURE() << what << ": nothing thrown";
    } catch (CI_ExError const&) {
        ADD_FAILURE() << what << ": thrown below fatal level";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(e.getCode(), code) << what;
        EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level) << what;
        if (arg1) {
            EXPECT_STREQ(e.getArg(1).data(), arg1) << what;
        }
        if (arg2) {
            EXPECT_STREQ(e.getArg(2).data(), arg2) << what;
        }
    }
}

template <class C>
std::vector<int> contents(C const& c)
{
    std::vector<int> out;
    for (size_t i = 0; i < c.size(); ++i)
        out.push_back(c[i]);
    return out;
}

} // namespace

TEST(Vector, GrowthSteps)
{
    CI_Vector_U<int> v(0);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_TRUE(v.isEmpty());
    std::vector<size_t> caps;
    for (int i = 0; i < 15; ++i) {
        size_t before = v.capacity();
        v.addhi(i);
        if (v.capacity() != before)
            caps.push_back(v.capacity());
    }
    EXPECT_EQ(caps, (std::vector<size_t>{1, 2, 3, 5, 7, 9, 12, 15}));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(v[i], i);

    struct Case {
        size_t hint, next;
    };
    Case const cases[] = {{4, 6}, {10, 13}, {100, 121}};
    for (Case const& c : cases) {
        CI_Vector_U<int> w(c.hint);
        for (size_t i = 0; i <= c.hint; ++i)
            w.addhi(static_cast<int>(i));
        EXPECT_EQ(w.capacity(), c.next) << "hint " << c.hint;
        EXPECT_EQ(w.size(), c.hint + 1);

        CI_Sequence_U<int> s(c.hint);
        for (size_t i = 0; i <= c.hint; ++i)
            s.addlo(static_cast<int>(i));
        EXPECT_EQ(s.capacity(), c.next) << "sequence hint " << c.hint;
    }
}

TEST(Vector, EndOperationsAndCopies)
{
    CI_Vector_U<int> v(2);
    for (int i = 1; i <= 5; ++i)
        v.addhi(i * 10);
    EXPECT_EQ(v.gethi(), 50);
    EXPECT_EQ(v.size(), 5u);
    EXPECT_EQ(v.remhi(), 50);
    EXPECT_EQ(v.size(), 4u);
    // The removed slot is reset to a default element.
    EXPECT_EQ(v.data()[4], 0);
    v.erasehi(2);
    EXPECT_EQ(contents(v), (std::vector<int>{10, 20}));
    EXPECT_EQ(v.data()[2], 0);
    EXPECT_EQ(v.data()[3], 0);

    int arr[2] = {0, 0};
    EXPECT_EQ(v.toArray(arr), 2u);
    EXPECT_EQ(arr[0], 10);
    EXPECT_EQ(arr[1], 20);

    CI_Vector_U<int> c(v);
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(c.capacity(), 2u);
    c[0] = 99;
    EXPECT_EQ(v[0], 10);
    v = c;
    EXPECT_EQ(contents(v), (std::vector<int>{99, 20}));

    size_t cap = v.capacity();
    v.erasehi();
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.capacity(), cap);  // storage is kept

    CI_Vector_U<int> empty(0);
    CI_Vector_U<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
}

TEST(Vector, AddingAnOwnElementAcrossGrowth)
{
    CI_Vector_U<CI_String> v(1);
    v.addhi(CI_String("first"));
    v.addhi(v[0]);  // the source lives in the array being replaced
    CI_Sequence_U<CI_String> s(1);
    s.addhi(CI_String("only"));
    s.addlo(s[0]);
    EXPECT_TRUE(v[1] == CI_String("first"));
    EXPECT_TRUE(s[0] == CI_String("only"));
    EXPECT_TRUE(s[1] == CI_String("only"));
}

TEST(Vector, RemovalReleasesTheSlot)
{
    auto p = std::make_shared<int>(1);
    struct Case {
        char const* name;
        std::function<void(std::shared_ptr<int> const&)> run;
    };
    Case const cases[] = {
        {"vector remhi", [](std::shared_ptr<int> const& e) {
             CI_Vector_U<std::shared_ptr<int>> v(0);
             v.addhi(e);
             v.addhi(e);
             v.remhi();
             EXPECT_EQ(e.use_count(), 2);
             v.erasehi(1);
             EXPECT_EQ(e.use_count(), 1);
         }},
        {"sequence ends", [](std::shared_ptr<int> const& e) {
             CI_Sequence_U<std::shared_ptr<int>> s(3);
             s.addhi(e);
             s.addlo(e);
             s.addhi(e);
             s.remlo();
             EXPECT_EQ(e.use_count(), 3);
             s.remhi();
             EXPECT_EQ(e.use_count(), 2);
             s.addlo(e);
             s.addlo(e);  // wraps below index 0
             s.eraselo(2);
             EXPECT_EQ(e.use_count(), 2);
             s.erasehi(1);
             EXPECT_EQ(e.use_count(), 1);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(p);
        EXPECT_EQ(p.use_count(), 1);
    }
}

TEST(Vector, PreconditionsAndBounds)
{
    struct Case {
        char const* name;
        std::function<void()> run;
        dv_err_t code;
        char const* arg1;
        char const* arg2;
    };
    CI_Vector_U<int> v2(0);
    v2.addhi(1);
    v2.addhi(2);
    CI_Vector_U<int> v5(0);
    for (int i = 0; i < 5; ++i)
        v5.addhi(i);
    CI_Vector_U<int> const& cv5 = v5;
    CI_Sequence_U<int> s2(4);
    s2.addhi(1);
    s2.addhi(2);
    CI_Sequence_U<int> const& cs2 = s2;
    Case const cases[] = {
        {"vector remhi empty", [] { CI_Vector_U<int> v(3); v.remhi(); }, CI_EPRECONDFAIL,
         "_size > 0", nullptr},
        {"vector gethi empty", [] { CI_Vector_U<int> v(3); v.gethi(); }, CI_EPRECONDFAIL,
         "_size > 0", nullptr},
        {"vector erasehi 3 of 2", [&] { v2.erasehi(3); }, CI_EPRECONDFAIL, "n <= _size", nullptr},
        {"vector [5] of 5", [&] { v5[5]; }, CI_EIDXTOOLARGE, "5", "5"},
        {"const vector [7] of 5", [&] { cv5[7]; }, CI_EIDXTOOLARGE, "7", "5"},
        {"sequence remhi empty", [] { CI_Sequence_U<int> s(2); s.remhi(); }, CI_EPRECONDFAIL,
         "_size > 0", nullptr},
        {"sequence remlo empty", [] { CI_Sequence_U<int> s(0); s.remlo(); }, CI_EPRECONDFAIL,
         "_size > 0", nullptr},
        {"sequence erasehi 3 of 2", [&] { s2.erasehi(3); }, CI_EPRECONDFAIL, "n <= _size", nullptr},
        {"sequence eraselo 3 of 2", [&] { s2.eraselo(3); }, CI_EPRECONDFAIL, "n <= _size", nullptr},
        {"sequence [2] of 2", [&] { s2[2]; }, CI_EIDXTOOLARGE, "2", "2"},
        {"const sequence [3] of 2", [&] { cs2[3]; }, CI_EIDXTOOLARGE, "3", "2"},
        {"empty vector [0]", [] { CI_Vector_U<int> v(0); v[0]; }, CI_EIDXTOOLARGE, "0", "0"},
    };
    for (Case const& c : cases)
        expectFatal(c.run, c.code, c.arg1, c.arg2, c.name);
    // Failed calls leave the containers as they were.
    EXPECT_EQ(contents(v2), (std::vector<int>{1, 2}));
    EXPECT_EQ(contents(s2), (std::vector<int>{1, 2}));
    EXPECT_EQ(v5.size(), 5u);
}

TEST(Sequence, AddLowFillsBackwards)
{
    CI_Sequence_U<int> s(4);
    for (int i = 1; i <= 4; ++i)
        s.addlo(i);
    EXPECT_EQ(s.capacity(), 4u);
    EXPECT_EQ(contents(s), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(s.gethi(), 1);
    EXPECT_EQ(s.getlo(), 4);
    EXPECT_EQ(s.remhi(), 1);
    EXPECT_EQ(s.remlo(), 4);
    EXPECT_EQ(contents(s), (std::vector<int>{3, 2}));
    EXPECT_FALSE(s.isFull());
}

TEST(Sequence, WrappedOrderSurvivesGrowth)
{
    CI_Sequence_U<int> s(4);
    s.addhi(1);
    s.addhi(2);
    s.addhi(3);
    EXPECT_EQ(s.remlo(), 1);
    EXPECT_EQ(s.remlo(), 2);
    // The start is now near the end of the array; these wrap to index 0, 1.
    s.addhi(4);
    s.addhi(5);
    s.addhi(6);
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.capacity(), 4u);
    EXPECT_FALSE(s.isFull());  // growable: full only matters for no-grow
    s.addhi(7);
    EXPECT_EQ(s.capacity(), 6u);
    EXPECT_EQ(contents(s), (std::vector<int>{3, 4, 5, 6, 7}));
    s.addhi(8);
    s.addlo(2);
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_EQ(contents(s), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    // Consumed from both ends in order.
    std::vector<int> seen;
    while (!s.isEmpty())
        seen.push_back(seen.size() % 2 ? s.remhi() : s.remlo());
    EXPECT_EQ(seen, (std::vector<int>{2, 8, 3, 7, 4, 6, 5}));
}

TEST(Sequence, EraseAtBothEndsAcrossTheWrap)
{
    struct Case {
        char const* name;
        size_t lo, hi;
        std::vector<int> want;
    };
    Case const cases[] = {
        {"nothing", 0, 0, {10, 11, 12, 13, 14}},
        {"low 2", 2, 0, {12, 13, 14}},
        {"high 2", 0, 2, {10, 11, 12}},
        {"low 1 high 3", 1, 3, {11}},
        {"all low", 5, 0, {}},
        {"all high", 0, 5, {}},
    };
    for (Case const& c : cases) {
        CI_Sequence_U<int> s(6);
        // Start at array index 4, so the elements wrap.
        for (int i = 0; i < 4; ++i)
            s.addhi(0);
        s.eraselo(4);
        for (int i = 10; i < 15; ++i)
            s.addhi(i);
        s.eraselo(c.lo);
        s.erasehi(c.hi);
        EXPECT_EQ(contents(s), c.want) << c.name;
        EXPECT_EQ(s.capacity(), 6u) << c.name;
        s.addhi(99);
        s.addlo(98);
        EXPECT_EQ(s.getlo(), 98) << c.name;
        EXPECT_EQ(s.gethi(), 99) << c.name;
    }
    CI_Sequence_U<int> none(0);
    none.eraselo(0);
    none.erasehi(0);
    none.erasehi();
    EXPECT_TRUE(none.isEmpty());
}

TEST(Sequence, NoGrowRefusesWhenFull)
{
    CI_Sequence_U<int> s(2, 1);
    EXPECT_FALSE(s.isFull());
    s.addhi(1);
    s.addlo(0);
    EXPECT_TRUE(s.isFull());
    struct Case {
        char const* name;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"addhi", [&] { s.addhi(2); }},
        {"addlo", [&] { s.addlo(-1); }},
    };
    for (Case const& c : cases) {
        expectFatal(c.run, CI_ESEQFULL, nullptr, nullptr, c.name);
        EXPECT_EQ(contents(s), (std::vector<int>{0, 1})) << c.name;
        EXPECT_EQ(s.capacity(), 2u) << c.name;
    }
    try {
        s.addhi(3);
        ADD_FAILURE() << "no-grow sequence grew";
    } catch (CI_ExFatal const& e) {
        EXPECT_FALSE(e.isArgSet(1));
        EXPECT_NE(e.getLine(), 0u);
    }
    // Room again after a removal, and the ring wraps without growing.
    EXPECT_EQ(s.remlo(), 0);
    s.addhi(2);
    EXPECT_EQ(contents(s), (std::vector<int>{1, 2}));

    CI_Sequence_U<int> zero(0, 1);
    EXPECT_TRUE(zero.isFull());
    expectFatal([&] { zero.addhi(1); }, CI_ESEQFULL, nullptr, nullptr, "capacity 0");
}

TEST(Sequence, CopiesAreIndependent)
{
    CI_Sequence_U<int> s(3);
    s.addhi(2);
    s.addlo(1);
    s.addhi(3);
    CI_Sequence_U<int> c(s);
    EXPECT_EQ(contents(c), (std::vector<int>{1, 2, 3}));
    c[0] = 7;
    EXPECT_EQ(s[0], 1);
    s = c;
    EXPECT_EQ(contents(s), (std::vector<int>{7, 2, 3}));
    CI_Sequence_U<int> ng(4, 1);
    ng.addhi(1);
    CI_Sequence_U<int> ngCopy(ng);
    EXPECT_EQ(ngCopy.capacity(), 4u);
    EXPECT_FALSE(ngCopy.isFull());
}
