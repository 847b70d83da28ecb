#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SlistSmrPtrIterator.h"
#include "VectorIterator.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace {

typedef WXNValSlist<int> IntList;

IntList listOf(std::initializer_list<int> values)
{
    IntList list;
    for (int v : values)
        list.append(v);
    return list;
}

std::vector<int> contents(const IntList& list)
{
    std::vector<int> out;
    WXNValSlistIterator<int> it(list);
    while (it())
        out.push_back(it.key());
    return out;
}

// Contents read from the tail backwards, which checks the _previous links.
std::vector<int> drainBackwards(IntList list)
{
    std::vector<int> out;
    while (!list.isEmpty())
        out.push_back(list.removeLast());
    std::reverse(out.begin(), out.end());
    return out;
}

// Ordered and compared by key only; tag tells equal keys apart.
struct Tagged {
    int key;
    char tag;
    bool operator<(const Tagged& o) const { return key < o.key; }
    bool operator>(const Tagged& o) const { return key > o.key; }
    bool operator==(const Tagged& o) const { return key == o.key && tag == o.tag; }
};

std::string tags(const WXNValSlist<Tagged>& list)
{
    std::string out;
    WXNValSlistIterator<Tagged> it(list);
    while (it())
        out += it.key().tag;
    return out;
}

// The default form sets only the message and the code.
void expectOutOfBounds(const WXNBoundsException& e)
{
    EXPECT_EQ(std::string(e.getMessage().data()), "Out of Bounds");
    EXPECT_EQ(e.getCode(), 0);
}

} // namespace

TEST(WxnValSlist, InsertAtBoundsAndPositions)
{
    IntList list = listOf({1, 2, 3});
    EXPECT_TRUE(list.insertAt(3, 4));  // at entries: appends
    EXPECT_TRUE(list.insertAt(0, 0));
    EXPECT_TRUE(list.insertAt(2, 9));  // links after index 1
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 9, 2, 3, 4}));
    EXPECT_EQ(drainBackwards(list), (std::vector<int>{0, 1, 9, 2, 3, 4}));

    try {
        list.insertAt(list.entries() + 1, 5);
        FAIL() << "insertAt past entries must raise";
    } catch (const WXNBoundsException& e) {
        expectOutOfBounds(e);
    }
    EXPECT_EQ(list.entries(), 6u);
}

TEST(WxnValSlist, AccessOutOfRangeRaises)
{
    IntList empty;
    IntList one = listOf({7});
    struct Case {
        const char* name;
        std::function<void()> op;
    } cases[] = {
        {"removeAt(0) on empty", [&] { empty.removeAt(0); }},
        {"removeFirst on empty", [&] { empty.removeFirst(); }},
        {"removeLast on empty", [&] { empty.removeLast(); }},
        {"first on empty", [&] { empty.first(); }},
        {"last on empty", [&] { empty.last(); }},
        {"at(1) on one", [&] { one.at(1); }},
        {"[1] on one", [&] { one[1]; }},
        {"removeAt(1) on one", [&] { one.removeAt(1); }},
    };
    for (const Case& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const WXNBoundsException& e) {
            SCOPED_TRACE(c.name);
            expectOutOfBounds(e);
        }
    }
    EXPECT_EQ(one.entries(), 1u);
}

TEST(WxnValSlist, RemoveAtEveryPosition)
{
    for (int index = 0; index < 4; ++index) {
        IntList list = listOf({10, 11, 12, 13});
        EXPECT_EQ(list.removeAt(index), 10 + index) << "index " << index;
        std::vector<int> expected{10, 11, 12, 13};
        expected.erase(expected.begin() + index);
        EXPECT_EQ(contents(list), expected) << "index " << index;
        EXPECT_EQ(drainBackwards(list), expected) << "index " << index;
    }
    IntList single = listOf({5});
    EXPECT_EQ(single.removeLast(), 5);
    EXPECT_TRUE(single.isEmpty());
    single.append(6);  // head and tail were both reset
    EXPECT_EQ(single.first(), 6);
    EXPECT_EQ(single.last(), 6);
}

TEST(WxnValSlist, SearchAndRemoveObject)
{
    IntList list = listOf({3, 4, 3});
    EXPECT_TRUE(list.contains(4));
    EXPECT_FALSE(list.contains(5));
    ASSERT_NE(list.findItem(3), nullptr);
    EXPECT_EQ(list.findItem(3), &list.first());
    EXPECT_EQ(list.findItem(9), nullptr);
    EXPECT_TRUE(list.removeObject(3));  // only the first one
    EXPECT_EQ(contents(list), (std::vector<int>{4, 3}));
    EXPECT_FALSE(list.removeObject(9));

    // String elements compare with ==, which is case-sensitive.
    WXNValSlist<WXNString> names;
    names.append("Name");
    EXPECT_TRUE(names.contains(WXNString("Name")));
    EXPECT_FALSE(names.contains(WXNString("name")));
}

TEST(WxnValSlist, EqualityComparesAsSets)
{
    struct Case {
        std::initializer_list<int> a;
        std::initializer_list<int> b;
        bool equal;
    } cases[] = {
        {{1, 1, 2}, {1, 2, 2}, true},
        {{1, 2}, {2, 1}, true},
        {{1, 2}, {1, 2, 2}, false},
        {{1, 3}, {1, 2}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        IntList a = listOf(c.a), b = listOf(c.b);
        EXPECT_EQ(a == b, c.equal) << testing::PrintToString(contents(a)) << " vs "
                                   << testing::PrintToString(contents(b));
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(WxnValSlist, CopiesAreIndependent)
{
    IntList a = listOf({1, 2});
    IntList b(a);
    b.append(3);
    IntList c;
    c = b;
    c.removeFirst();
    const IntList& self = c;
    c = self;  // self-assignment keeps the list
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contents(c), (std::vector<int>{2, 3}));
    a.append(a);  // appending a list to itself doubles it once
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 1, 2}));
}

TEST(WxnValSlist, SortPutsRightHandTieFirst)
{
    typedef WXNValSlist<Tagged> TList;
    struct Case {
        const char* name;
        std::vector<Tagged> input;
        WXNValSlist<Tagged>::SortOrder order;
        const char* expectedTags;
    } cases[] = {
        {"b1 a b2 ascending", {{2, '1'}, {1, 'a'}, {2, '2'}}, TList::Ascending, "a21"},
        {"b1 a b2 descending", {{2, '1'}, {1, 'a'}, {2, '2'}}, TList::Descending, "21a"},
        {"three ties", {{5, 'x'}, {5, 'y'}, {5, 'z'}}, TList::Ascending, "zyx"},
        {"not sorted keeps order", {{3, 'c'}, {1, 'a'}}, TList::NotSorted, "ca"},
        {"single", {{1, 'a'}}, TList::Ascending, "a"},
        {"empty", {}, TList::Ascending, ""},
    };
    for (const Case& c : cases) {
        WXNValSlist<Tagged> list;
        for (const Tagged& t : c.input)
            list.append(t);
        list.sort(c.order);
        EXPECT_EQ(tags(list), c.expectedTags) << c.name;
    }
}

TEST(WxnValSlist, SortOrdersManyElementsAndKeepsLinks)
{
    for (int n : {2, 3, 7, 16, 33, 100}) {
        IntList list;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            int v = (i * 37 + 11) % 23;
            list.append(v);
            expected.push_back(v);
        }
        std::sort(expected.begin(), expected.end());
        list.sort(IntList::Ascending);
        EXPECT_EQ(contents(list), expected) << "n=" << n;
        EXPECT_EQ(drainBackwards(list), expected) << "n=" << n;
        list.sort(IntList::Descending);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(contents(list), expected) << "n=" << n;
        EXPECT_EQ(list.last(), expected.back()) << "n=" << n;
    }
}

TEST(WxnValSlist, SortOfStringsIgnoresCase)
{
    WXNValSlist<WXNString> list;
    for (const char* s : {"beta", "ALPHA", "Gamma", "alpha2"})
        list.append(s);
    list.sort(WXNValSlist<WXNString>::Ascending);
    std::vector<std::string> got;
    WXNValSlistIterator<WXNString> it(list);
    while (it())
        got.push_back(it.key().data());
    EXPECT_EQ(got, (std::vector<std::string>{"ALPHA", "alpha2", "beta", "Gamma"}));
}

TEST(WxnValSlist, SortOfCountedPointersRaisesOnNull)
{
    WXNValSlist<WXNSmrPtr<int> > list;
    list.append(WXNSmrPtr<int>(new int(2)));
    list.append(WXNSmrPtr<int>());
    try {
        list.sort(WXNValSlist<WXNSmrPtr<int> >::Ascending);
        FAIL() << "null element must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getMessage().data()).rfind("operator<()", 0), 0u)
            << e.getMessage().data();
    }
    // The failed sort keeps every element, linked both ways.
    EXPECT_EQ(list.entries(), 2u);
    int nulls = 0, twos = 0;
    while (!list.isEmpty()) {
        WXNSmrPtr<int> p = list.removeLast();
        if (p.IsNull())
            ++nulls;
        else if (*p == 2)
            ++twos;
    }
    EXPECT_EQ(nulls, 1);
    EXPECT_EQ(twos, 1);
}

TEST(WxnValSlist, MinMaxTakeFirstOfEqualCandidates)
{
    WXNValSlist<Tagged> list;
    for (Tagged t : {Tagged{2, 'a'}, Tagged{1, 'b'}, Tagged{3, 'c'}, Tagged{1, 'd'}, Tagged{3, 'e'}})
        list.append(t);
    EXPECT_EQ(list.Min().tag, 'b');
    EXPECT_EQ(list.Max().tag, 'c');

    WXNValSlist<Tagged> empty;
    struct Case {
        const char* where;
        std::function<void()> op;
    } cases[] = {{"WXNValSlist::Min", [&] { empty.Min(); }},
                 {"WXNValSlist::Max", [&] { empty.Max(); }}};
    for (const Case& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << c.where << " did not raise";
        } catch (const WXNBoundsException& e) {
            EXPECT_EQ(std::string(e.getWhere().data()), c.where);
            EXPECT_EQ(std::string(e.getMessage().data()), "Empty List");
            EXPECT_EQ(e.getCode(), 0);
        }
    }
}

TEST(WxnValSlistIterator, AdvanceResetAndHasNext)
{
    IntList list = listOf({1, 2});
    WXNValSlistIterator<int> it(list);
    EXPECT_TRUE(it.hasNext());
    EXPECT_TRUE(++it);
    EXPECT_EQ(it.key(), 1);
    EXPECT_TRUE(it.hasNext());
    EXPECT_TRUE(it());
    EXPECT_EQ(it.key(), 2);
    EXPECT_FALSE(it.hasNext());
    EXPECT_FALSE(it());
    list.append(3);
    EXPECT_FALSE(it()) << "the end, once reached, stays";
    EXPECT_FALSE(it.hasNext());
    it.reset();
    EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(it());
    EXPECT_EQ(it.key(), 1);

    IntList empty;
    WXNValSlistIterator<int> none(empty);
    EXPECT_FALSE(none.hasNext());
    EXPECT_FALSE(none());
}

TEST(WxnValSlistIterator, RemoveAtEachPosition)
{
    struct Case {
        const char* name;
        std::initializer_list<int> input;
        int advances;             // advances before remove
        int removed;
        std::vector<int> after;   // what the following advances yield
        std::vector<int> left;
    } cases[] = {
        {"head", {1, 2, 3}, 1, 1, {2, 3}, {2, 3}},
        {"middle", {1, 2, 3}, 2, 2, {3}, {1, 3}},
        {"tail", {1, 2, 3}, 3, 3, {}, {1, 2}},
        {"only", {1}, 1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        IntList list = listOf(c.input);
        WXNValSlistIterator<int> it(list);
        for (int i = 0; i < c.advances; ++i)
            ASSERT_TRUE(it()) << c.name;
        EXPECT_EQ(it.remove(), c.removed) << c.name;
        std::vector<int> after;
        while (it())
            after.push_back(it.key());
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(contents(list), c.left) << c.name;
        EXPECT_EQ(drainBackwards(list), c.left) << c.name;
        EXPECT_EQ(list.entries(), c.left.size()) << c.name;
    }
}

TEST(WxnValSlistIterator, RemoveWithoutCurrentRaises)
{
    IntList list = listOf({1});
    WXNValSlistIterator<int> it(list);
    try {
        it.remove();
        FAIL() << "remove before the first advance must raise";
    } catch (const WXNBoundsException& e) {
        expectOutOfBounds(e);
    }
    EXPECT_EQ(list.entries(), 1u);
}

namespace {

struct Shape {
    explicit Shape(int s) : size(s) {}
    virtual ~Shape() {}
    virtual bool operator==(const Shape& o) const { return size == o.size; }
    int size;
};

typedef WXNValSlist<WXNSmrPtr<Shape> > ShapeList;

} // namespace

TEST(WxnValSlist, EqualListsComparesObjectsInOrder)
{
    ShapeList a, b, c, d, e;
    a.append(WXNSmrPtr<Shape>(new Shape(1)));
    a.append(WXNSmrPtr<Shape>());
    b.append(WXNSmrPtr<Shape>(new Shape(1)));  // another object, equal size
    b.append(WXNSmrPtr<Shape>());
    c.append(WXNSmrPtr<Shape>());
    c.append(WXNSmrPtr<Shape>(new Shape(1)));
    d.append(WXNSmrPtr<Shape>(new Shape(1)));
    d.append(WXNSmrPtr<Shape>(new Shape(2)));
    e.append(WXNSmrPtr<Shape>(new Shape(1)));
    EXPECT_TRUE(equalLists(a, a));
    EXPECT_TRUE(equalLists(a, b));
    EXPECT_FALSE(equalLists(a, c)) << "order counts";
    EXPECT_FALSE(equalLists(a, d)) << "one null element";
    EXPECT_FALSE(equalLists(a, e)) << "different counts";
}

TEST(WxnQumoIterator, SlistSmrPtrIteratorWalksObjects)
{
    WXNSmrPtr<ShapeList> list(new ShapeList);
    list->append(WXNSmrPtr<Shape>(new Shape(4)));
    list->append(WXNSmrPtr<Shape>(new Shape(5)));
    qumo::SlistSmrPtrIterator<Shape> it(list);
    list = WXNSmrPtr<ShapeList>();  // the iterator keeps the list alive
    std::vector<int> sizes;
    while (it.hasNext())
        sizes.push_back(it.next().size);
    EXPECT_EQ(sizes, (std::vector<int>{4, 5}));
    try {
        it.next();
        FAIL() << "exhausted iterator must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getWhere().data()), "qumo::SListIterator::next()");
        EXPECT_EQ(std::string(e.getMessage().data()), "No elements remaining to be retrieved.");
        EXPECT_EQ(e.getCode(), -1);
        EXPECT_EQ(std::string(e.getType().data()), "UnKnown");
        EXPECT_EQ(std::string(e.getWho().data()), "CIMOM");
    }
}

TEST(WxnQumoIterator, SlistSmrPtrIteratorNullListAndNullElement)
{
    qumo::SlistSmrPtrIterator<Shape> none((WXNSmrPtr<ShapeList>()));
    EXPECT_FALSE(none.hasNext());
    try {
        none.next();
        FAIL() << "null list must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getMessage().data()), "No elements remaining to be retrieved.");
    }

    WXNSmrPtr<ShapeList> list(new ShapeList);
    list->append(WXNSmrPtr<Shape>());
    qumo::SlistSmrPtrIterator<Shape> it(list);
    ASSERT_TRUE(it.hasNext());
    try {
        it.next();
        FAIL() << "null element must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getMessage().data()).rfind("operator*()", 0), 0u)
            << e.getMessage().data();
    }
}

TEST(WxnQumoIterator, VectorIteratorCopiesThenRaises)
{
    std::vector<WXNString> names{"a", "b"};
    qumo::VectorIterator<WXNString> it(names);
    qumo::Iterator<WXNString>& base = it;
    std::vector<std::string> got;
    while (base.hasNext())
        got.push_back(base.next().data());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    try {
        base.next();
        FAIL() << "exhausted iterator must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string(e.getWhere().data()), "qumo::VectorIterator::next()");
        EXPECT_EQ(e.getCode(), -1);
    }
    std::vector<int> empty;
    EXPECT_FALSE(qumo::VectorIterator<int>(empty).hasNext());
}
