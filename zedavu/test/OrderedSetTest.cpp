// CI_VoidpOrdSetBase (membership by the caller's equality, order, growth,
// positional insertion, failures) and the red-black tree base's rotations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_RBTTableBase_.h"
#include "CI_VoidpOrdSetBase.h"

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

// Elements are ints compared by value, so equal values at different
// addresses are the same member.
dv_bool_t sameInt(void const* a, void const* b)
{
    return *static_cast<int const*>(a) == *static_cast<int const*>(b);
}

std::vector<int> values(CI_VoidpOrdSetBase const& s)
{
    std::vector<int> out;
    for (size_t i = 0; i < s.length(); ++i)
        out.push_back(*static_cast<int*>(s.at(i)));
    return out;
}

class OrdSet : public ::testing::Test {
protected:
    int v[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    int a = 100, b = 200, c = 300;
};

TEST_F(OrdSet, MembershipIsTheCallersEquality)
{
    CI_VoidpOrdSetBase s(sameInt, 0);
    int a2 = a;
    EXPECT_TRUE(s.insert(&a));
    EXPECT_FALSE(s.insert(&a));
    EXPECT_FALSE(s.insert(&a2));
    EXPECT_EQ(s.length(), 1u);
    EXPECT_TRUE(s.contains(&a2));
    EXPECT_EQ(s.index(&a2), 0u);

    s.insertForced(&a2);
    EXPECT_EQ(s.length(), 2u);
    EXPECT_EQ(s.at(1), &a2);

    EXPECT_EQ(s.index(&b), ~static_cast<size_t>(0));
    EXPECT_FALSE(s.remove(&b));
    EXPECT_EQ(s.length(), 2u);
    EXPECT_TRUE(s.remove(&a2));  // the first equal element goes
    EXPECT_EQ(s.length(), 1u);
    EXPECT_EQ(s.at(0), &a2);
}

TEST_F(OrdSet, GrowthKeepsInsertionOrder)
{
    CI_VoidpOrdSetBase s(sameInt, 0);
    for (int& x : v)
        EXPECT_TRUE(s.insert(&x));
    EXPECT_EQ(values(s), std::vector<int>(std::begin(v), std::end(v)));

    EXPECT_TRUE(s.removeAt(0));
    EXPECT_TRUE(s.removeAt(18));
    EXPECT_FALSE(s.removeAt(18));
    EXPECT_TRUE(s.removeAt(5));
    std::vector<int> expected = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(values(s), expected);

    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.insert(&v[3]));
    EXPECT_EQ(values(s), std::vector<int>{3});
}

TEST_F(OrdSet, PositionalInsertion)
{
    // Room for exactly two, so every insertion below meets a full array in
    // turn (capacities 2, 4, 7).
    CI_VoidpOrdSetBase s(sameInt, 2);
    s.insert(&a);
    s.insert(&b);
    EXPECT_TRUE(s.insertAt(0, &v[1]));  // full: the gap at the front
    EXPECT_EQ(values(s), (std::vector<int>{1, 100, 200}));
    EXPECT_TRUE(s.insertAt(2, &v[2]));  // room left: moved up in place
    EXPECT_EQ(values(s), (std::vector<int>{1, 100, 2, 200}));
    EXPECT_TRUE(s.insertAt(4, &c));  // full: the gap at the end
    EXPECT_EQ(values(s), (std::vector<int>{1, 100, 2, 200, 300}));
    EXPECT_FALSE(s.insertAt(0, &b));
    s.insertAtForced(1, &v[3]);
    s.insertAtForced(3, &v[4]);
    EXPECT_EQ(values(s), (std::vector<int>{1, 3, 100, 4, 2, 200, 300}));
    s.insertAtForced(3, &v[5]);  // full (7): the gap in the middle
    EXPECT_EQ(values(s), (std::vector<int>{1, 3, 100, 5, 4, 2, 200, 300}));
}

TEST_F(OrdSet, CopiesAssignmentAndEquality)
{
    CI_VoidpOrdSetBase empty(sameInt, 0);
    CI_VoidpOrdSetBase copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.isEmpty());
    EXPECT_TRUE(copyOfEmpty.insert(&a));
    EXPECT_TRUE(copyOfEmpty.insert(&b));
    EXPECT_EQ(values(copyOfEmpty), (std::vector<int>{100, 200}));

    CI_VoidpOrdSetBase ab(sameInt, 1), ba(sameInt, 1);
    ab.insert(&a);
    ab.insert(&b);
    ba.insert(&b);
    ba.insert(&a);
    EXPECT_FALSE(ab == ba);  // order matters
    int a2 = a, b2 = b;
    CI_VoidpOrdSetBase ab2(sameInt, 0);
    ab2.insert(&a2);
    ab2.insert(&b2);
    EXPECT_TRUE(ab == ab2);

    CI_VoidpOrdSetBase big(sameInt, 0);
    for (int& x : v)
        big.insert(&x);
    CI_VoidpOrdSetBase target(sameInt, 1);
    target.insert(&c);
    target = big;  // grows
    EXPECT_TRUE(target == big);
    target = ab;  // shrinks its length, keeps its room
    EXPECT_EQ(values(target), (std::vector<int>{100, 200}));
    CI_VoidpOrdSetBase& self = target;  // self-assignment keeps the set
    target = self;
    EXPECT_EQ(values(target), (std::vector<int>{100, 200}));
    CI_VoidpOrdSetBase copy(big);
    EXPECT_TRUE(copy == big);
}

TEST_F(OrdSet, ApplyAndFilter)
{
    CI_VoidpOrdSetBase s(sameInt, 0);
    for (int i = 0; i < 10; ++i)
        s.insert(&v[i]);

    int sum = 0;
    s.apply([](void* e, void* d) { *static_cast<int*>(d) += *static_cast<int*>(e); }, &sum);
    EXPECT_EQ(sum, 45);

    CI_VoidpOrdSetBase all(sameInt, 0);
    all.insert(&c);
    s.filter([](void*, void*) -> dv_bool_t { return 1; }, all, nullptr);
    EXPECT_TRUE(all == s);

    int limit = 4;
    CI_VoidpOrdSetBase small(sameInt, 0);
    s.filter([](void* e, void* d) -> dv_bool_t {
        return *static_cast<int*>(e) < *static_cast<int*>(d);
    }, small, &limit);
    EXPECT_EQ(values(small), (std::vector<int>{0, 1, 2, 3}));
}

// The CI_ExFatal a call throws, with its code and first argument.
struct Thrown {
    dv_err_t code = 0;
    std::string arg1, arg2;
    unsigned line = 0;
};

template <class F>
Thrown fatalOf(F f)
{
    Thrown t;
    try {
        f();
        ADD_FAILURE() << "nothing thrown";
    } catch (CI_ExFatal const& e) {
        t.code = e.getCode();
        t.arg1 = str(e.getArg(1));
        t.arg2 = str(e.getArg(2));
        t.line = e.getLine();
    }
    return t;
}

TEST_F(OrdSet, Failures)
{
    Thrown t = fatalOf([] { CI_VoidpOrdSetBase s(nullptr, 4); });
    EXPECT_EQ(t.code, CI_EASSERTFAIL);
    EXPECT_EQ(t.arg1, "isEqual");
    EXPECT_NE(t.line, 0u);

    CI_VoidpOrdSetBase s(sameInt, 0);
    s.insert(&a);
    s.insert(&b);

    t = fatalOf([&] { s.apply(nullptr, nullptr); });
    EXPECT_EQ(t.code, CI_EASSERTFAIL);
    EXPECT_EQ(t.arg1, "applyFun");
    CI_VoidpOrdSetBase r(sameInt, 0);
    t = fatalOf([&] { s.filter(nullptr, r, nullptr); });
    EXPECT_EQ(t.code, CI_EASSERTFAIL);
    EXPECT_EQ(t.arg1, "testFun");

    t = fatalOf([&] { s.insertAtForced(3, &c); });
    EXPECT_EQ(t.code, CI_EPRECONDFAIL);
    EXPECT_EQ(t.arg1, "i <= _length");
    EXPECT_NE(t.line, 0u);
    EXPECT_EQ(values(s), (std::vector<int>{100, 200}));

    t = fatalOf([&] { s.at(2); });
    EXPECT_EQ(t.code, CI_EIDXTOOLARGE);
    EXPECT_EQ(t.arg1, "2");
    EXPECT_EQ(t.arg2, "2");
    t = fatalOf([&] { s.atRef(7); });
    EXPECT_EQ(t.code, CI_EIDXTOOLARGE);
    EXPECT_EQ(t.arg1, "7");

    s.atRef(1) = &c;
    EXPECT_EQ(values(s), (std::vector<int>{100, 300}));
}

// Exposes the rotations and the tree's root and sentinel.
class TestTree : public CI_RBTTableBase_ {
public:
    using CI_RBTTableBase_::left_rotate;
    using CI_RBTTableBase_::right_rotate;
    CI_RBTnodeBase_* nil() { return &_null_node; }
    CI_RBTnodeBase_*& root() { return _root; }

    void link(CI_RBTnodeBase_& parent, CI_RBTnodeBase_* left, CI_RBTnodeBase_* right)
    {
        parent.left = left ? left : nil();
        parent.right = right ? right : nil();
        if (left)
            left->parent = &parent;
        if (right)
            right->parent = &parent;
    }
};

TEST(RBTBase, NodesAndEmptyTree)
{
    TestTree t;
    EXPECT_EQ(t.root(), t.nil());
    EXPECT_EQ(t.nil()->null_node, t.nil());
    EXPECT_TRUE(t.nil()->is_black);

    CI_RBTnodeBase_ n(t.nil());
    EXPECT_EQ(n.parent, t.nil());
    EXPECT_EQ(n.left, t.nil());
    EXPECT_EQ(n.right, t.nil());
    EXPECT_FALSE(n.is_black);

    CI_RBTnodeBase_ copy(n);
    EXPECT_TRUE(copy == n);
    copy.is_black = 1;
    EXPECT_FALSE(copy == n);
    copy = n;
    EXPECT_TRUE(copy == n);
    CI_RBTnodeBase_ plain;
    EXPECT_EQ(plain.parent, nullptr);
    EXPECT_TRUE(plain.is_black);
}

TEST(RBTBase, RotationsAtTheRootAndBelow)
{
    TestTree t;
    CI_RBTnodeBase_ x(t.nil()), y(t.nil()), a(t.nil()), b(t.nil()), c(t.nil());
    // x(y(a, b), c) at the root.
    t.root() = &x;
    t.link(x, &y, &c);
    t.link(y, &a, &b);

    t.right_rotate(&x);  // y(a, x(b, c))
    EXPECT_EQ(t.root(), &y);
    EXPECT_EQ(y.parent, t.nil());
    EXPECT_EQ(y.left, &a);
    EXPECT_EQ(y.right, &x);
    EXPECT_EQ(x.parent, &y);
    EXPECT_EQ(x.left, &b);
    EXPECT_EQ(b.parent, &x);
    EXPECT_EQ(x.right, &c);
    EXPECT_EQ(t.nil()->parent, t.nil());  // the sentinel is not touched

    t.left_rotate(&y);  // back to x(y(a, b), c)
    EXPECT_EQ(t.root(), &x);
    EXPECT_EQ(x.left, &y);
    EXPECT_EQ(y.parent, &x);
    EXPECT_EQ(y.right, &b);
    EXPECT_EQ(b.parent, &y);

    // Below the root: x's right child, then x's left child, take turns.
    CI_RBTnodeBase_ d(t.nil());
    t.link(c, &d, nullptr);
    t.right_rotate(&c);  // x's right child becomes d, with c as d's right
    EXPECT_EQ(x.right, &d);
    EXPECT_EQ(d.parent, &x);
    EXPECT_EQ(d.right, &c);
    EXPECT_EQ(c.parent, &d);
    EXPECT_EQ(c.left, t.nil());

    t.left_rotate(&y);  // x's left child becomes b, with y as b's left
    EXPECT_EQ(x.left, &b);
    EXPECT_EQ(b.parent, &x);
    EXPECT_EQ(b.left, &y);
    EXPECT_EQ(y.right, t.nil());
    EXPECT_EQ(y.left, &a);
    EXPECT_EQ(t.root(), &x);
}

}  // namespace
