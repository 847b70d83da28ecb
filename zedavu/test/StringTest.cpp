// CI_String: empty states, sharing, editing, searching, comparing, streams,
// encodings and unique names.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

si_atomic_t refs(CI_String const& s)
{
    return s.getRep()->ref_count;
}

TEST(StringStates, ThreeEmptyStatesAreDistinguished)
{
    CI_String null;
    CI_String fromEmptyText("");  // the constructor gives null
    CI_String assigned;
    assigned = "";  // assignment gives a block of length 0
    CI_String none(CI_String::none);

    EXPECT_EQ(null.data()[0], '\0');
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isNone());
    EXPECT_TRUE(fromEmptyText.isNull());
    EXPECT_EQ(CI_String("abc", 0).length(), 0u);
    EXPECT_TRUE(CI_String(nullptr).isNull());

    EXPECT_TRUE(assigned.isNull());
    EXPECT_FALSE(assigned.isNone());
    EXPECT_EQ(assigned.getRep()->length, 0u);
    EXPECT_NE(assigned.data(), null.data());

    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.isNone());
    EXPECT_EQ(none.data(), CI_String::none.data());
    EXPECT_STREQ(none.data(), "");

    // All three compare equal as texts; only identity tells none apart.
    EXPECT_TRUE(null == assigned);
    EXPECT_TRUE(none == null);
}

TEST(StringStates, AnyChangeToNoneGivesABlockOfItsOwn)
{
    CI_String a(CI_String::none);
    a += CI_String();
    EXPECT_FALSE(a.isNone());
    EXPECT_TRUE(a.isNull());
    EXPECT_NE(a.data(), CI_String::none.data());

    CI_String b(CI_String::none);
    b += "";
    EXPECT_FALSE(b.isNone());

    CI_String c(CI_String::none);
    c += 'x';
    EXPECT_EQ(str(c), "x");
    EXPECT_TRUE(CI_String::none.isNull());
    EXPECT_STREQ(CI_String::none.data(), "");

    CI_String d(CI_String::none);
    d[0] = '\0';  // the NUL position: writable, but only in a private block
    EXPECT_FALSE(d.isNone());
    EXPECT_STREQ(CI_String::none.data(), "");
}

TEST(StringSharing, CopiesShareUntilOneIsChanged)
{
    CI_String a("hello");
    CI_String b(a);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(refs(a), 2);

    b[0] = 'j';
    EXPECT_EQ(str(a), "hello");
    EXPECT_EQ(str(b), "jello");
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(refs(a), 1);
    EXPECT_EQ(refs(b), 1);

    CI_String c;
    c = a;
    c = a;  // same block: nothing happens
    EXPECT_EQ(refs(a), 2);
    c.clear();
    EXPECT_EQ(refs(a), 1);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(c.data()[0], '\0');
}

TEST(StringSharing, AssignmentOfCTextReusesAnUnsharedBlock)
{
    CI_String a("abcdef");
    char const* before = a.data();
    a = "xy";
    EXPECT_EQ(a.data(), before);
    EXPECT_EQ(str(a), "xy");
    EXPECT_EQ(a.getRep()->length, 2u);

    CI_String shared(a);
    a = "z";  // shared: a new block, the copy keeps its text
    EXPECT_NE(a.data(), shared.data());
    EXPECT_EQ(str(shared), "xy");

    a = "much longer than before";
    EXPECT_EQ(str(a), "much longer than before");
}

TEST(StringSharing, ConcurrentCopiesKeepTheCountExact)
{
    CI_String shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                CI_String copy(shared);
                CI_String other;
                other = copy;
                if (i % 1000 == 0) {
                    other += '!';  // private block; the shared one stays intact
                    ASSERT_EQ(other.length(), shared.length() + 1);
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(refs(shared), 1);
    EXPECT_EQ(str(shared), "shared between threads");
}

TEST(StringAccess, IndexChecksAndNulBytes)
{
    CI_String s("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s[1], '\0');
    EXPECT_EQ(s[2], 'b');
    EXPECT_EQ(s[3], '\0');

    try {
        (void)static_cast<CI_String const&>(s)[4];
        FAIL() << "index past the NUL accepted";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(e.getCode(), CI_EPRECONDFAIL);
        EXPECT_EQ(str(e.getArg(1)), "i <= length()");
        EXPECT_NE(e.getLine(), 0u);
    }
    CI_String null;
    EXPECT_THROW(null[1] = 'x', CI_ExFatal);
    EXPECT_TRUE(null.isNull());
    null[0] = '\0';  // takes a private empty block
    EXPECT_FALSE(null.isNone());
    EXPECT_EQ(null.getRep()->length, 0u);
    EXPECT_EQ(CI_String().unsafeAt(0), 0);

    std::ostringstream os;
    os.width(10);
    os << s;
    EXPECT_EQ(os.str(), std::string("a\0b", 3));
}

TEST(StringAccess, Predicates)
{
    EXPECT_TRUE(CI_String("plain text").isAscii());
    EXPECT_FALSE(CI_String("caf\xe9").isAscii());
    EXPECT_TRUE(CI_String().isAscii());
    EXPECT_TRUE(CI_String("ok!").isPrintable());
    EXPECT_FALSE(CI_String("tab\there").isPrintable());
    EXPECT_TRUE(CI_String().isPrintable());

    CI_String abc("abc");
    EXPECT_TRUE(abc.isProper(0, 3));
    EXPECT_TRUE(abc.isProper(3, 0));
    EXPECT_FALSE(abc.isProper(2, 2));
    EXPECT_FALSE(abc.isProper(1, CI_String::NPOS));  // overflows
}

TEST(StringConcat, EmptyOperandsAndNewBlocks)
{
    CI_String null;
    null += CI_String();
    EXPECT_EQ(null.data(), CI_String().data());  // still null

    CI_String x("x");
    CI_String empty;
    empty = "";
    empty += x;  // takes x's block
    EXPECT_EQ(empty.data(), x.data());

    CI_String y;
    y += 'x';
    EXPECT_EQ(str(y), "x");
    y += '\0';
    EXPECT_EQ(y.length(), 2u);

    CI_String joined = CI_String("ab") + "cd" + 'e' + CI_String("f");
    EXPECT_EQ(str(joined), "abcdef");

    CI_String both = "" + CI_String();
    EXPECT_TRUE(both.isNull());
    EXPECT_NE(both.data(), CI_String().data());  // a block even though empty
    EXPECT_EQ(str("pre" + CI_String("fix")), "prefix");
    EXPECT_EQ(str('c' + CI_String("at")), "cat");
    EXPECT_EQ(str('\0' + CI_String("at")), "at");

    CI_String self("ab");
    self += self;
    EXPECT_EQ(str(self), "abab");
}

TEST(StringSub, RangesSharingAndNone)
{
    CI_String abc("abc");
    EXPECT_TRUE(abc(2, 5).isNone());
    EXPECT_TRUE(abc(4).isNone());
    EXPECT_EQ(abc(0).data(), abc.data());
    EXPECT_EQ(abc(0, 3).data(), abc.data());
    EXPECT_EQ(str(abc(1, 1)), "b");
    EXPECT_EQ(str(abc(1)), "bc");
    EXPECT_FALSE(abc(3).isNone());
    EXPECT_TRUE(abc(3).isNull());

    CI_String none(CI_String::none);
    EXPECT_FALSE(none(0).isNone());  // whole of none is not shared
}

struct CharSearch {
    char const* text;
    char c;
    size_t start;
    bool forward;
    size_t expected;
};

TEST(StringSearch, Characters)
{
    size_t const N = CI_String::NPOS;
    CharSearch const cases[] = {
        {"abc", 'c', 3, true, N},  {"abc", 'c', 0, true, 2},  {"abca", 'a', 1, true, 3},
        {"abca", 'a', N, false, 3}, {"abca", 'a', 2, false, 0}, {"abca", 'z', N, false, N},
        {"", 'a', N, false, N},      {"abc", 'a', 10, false, 0},
    };
    for (auto const& c : cases) {
        CI_String s(c.text);
        size_t got = c.forward ? s.first(c.c, c.start) : s.last(c.c, c.start);
        EXPECT_EQ(got, c.expected) << (c.forward ? "first" : "last") << " '" << c.c << "' from "
                                   << c.start << " in '" << c.text << "'";
    }
}

struct SubSearch {
    char const* text;
    char const* sub;
    size_t start;
    bool forward;
    size_t expected;
};

TEST(StringSearch, SubStrings)
{
    size_t const N = CI_String::NPOS;
    SubSearch const cases[] = {
        {"abcabc", "bc", 0, true, 1},  {"abcabc", "bc", 2, true, 4},  {"abcabc", "bc", 5, true, N},
        {"ab", "abc", 0, true, N},     {"abc", "", 2, true, 2},       {"abc", "", 3, true, 3},
        {"abc", "", 4, true, N},       {"abcabc", "bc", N, false, 4}, {"abcabc", "bc", 3, false, 1},
        {"abcabc", "abc", 5, false, 3}, {"abc", "x", N, false, N},    {"abc", "", N, false, 3},
    };
    for (auto const& c : cases) {
        CI_String s(c.text);
        size_t got = c.forward ? s.first(CI_String(c.sub), c.start) : s.last(CI_String(c.sub), c.start);
        EXPECT_EQ(got, c.expected) << (c.forward ? "first" : "last") << " '" << c.sub << "' from "
                                   << c.start << " in '" << c.text << "'";
    }

    CI_String withNul("a\0bc\0bc", 7);
    EXPECT_EQ(withNul.first(CI_String("\0b", 2)), 1u);
    EXPECT_EQ(withNul.index("bc"), 2u);
    EXPECT_EQ(withNul.index("c"), 3u);
    EXPECT_EQ(CI_String("abc").index("bcd"), CI_String::NPOS);
    EXPECT_EQ(CI_String("abc").index(""), 0u);
}

TEST(StringEdit, ReplaceInPlaceOrInANewBlock)
{
    CI_String s("hello world");
    char const* before = s.data();
    s.replace(0, 5, "hi");
    EXPECT_EQ(str(s), "hi world");
    EXPECT_EQ(s.data(), before);  // unshared and shrinking: done in place

    CI_String copy(s);
    s.replace(0, 2, "ho");
    EXPECT_EQ(str(s), "ho world");
    EXPECT_EQ(str(copy), "hi world");

    s.replace(3, CI_String::NPOS, "there", CI_String::NPOS);
    EXPECT_EQ(str(s), "ho there");
    s.replace(3, "you", 3);
    EXPECT_EQ(str(s), "ho you");
    s.replace(0, 2, CI_String("hey"));
    EXPECT_EQ(str(s), "hey you");
    s.replace(CI_String("you"), CI_String("all"));
    EXPECT_EQ(str(s), "hey all");
    s.replace(CI_String("hey"), 1, CI_String("no"));  // not found from 1
    EXPECT_EQ(str(s), "hey all");

    s.replace(5, 10, "x");  // past the end: ignored
    s.replace(8, 0, "x");
    EXPECT_EQ(str(s), "hey all");
    s.replace(2, 3, s);  // own text as the replacement
    EXPECT_EQ(str(s), "hehey allll");

    CI_String null;
    null.insert(0, "x");
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.data(), CI_String().data());

    CI_String t("ac");
    t.insert(1, "b");
    t.insert(3, CI_String("d"));
    EXPECT_EQ(str(t), "abcd");
    t.remove(1, 2);
    EXPECT_EQ(str(t), "ad");
    t.remove(1);
    EXPECT_EQ(str(t), "a");
}

TEST(StringEdit, ReplaceAll)
{
    struct {
        char const* text;
        char const* sub;
        char const* with;
        size_t start;
        char const* expected;
    } const cases[] = {
        {"ab", "", "-", 0, "-a-b-"},
        {"aaa", "a", "aa", 0, "aaaaaa"},
        {"a.b.c", ".", "", 0, "abc"},
        {"a.b.c", ".", "::", 2, "a.b::c"},
        {"abc", "x", "y", 0, "abc"},
    };
    for (auto const& c : cases) {
        CI_String s(c.text);
        s.replaceAll(CI_String(c.sub), c.start, CI_String(c.with));
        EXPECT_EQ(str(s), c.expected) << "'" << c.sub << "' -> '" << c.with << "' in '" << c.text << "'";
    }
    CI_String s("xx");
    s.replaceAll(CI_String("x"), CI_String("y"));
    EXPECT_EQ(str(s), "yy");
}

TEST(StringEdit, FillLengthAndCase)
{
    CI_String s("abcdef");
    CI_String copy(s);
    s.fill(1, 2, '*');
    EXPECT_EQ(str(s), "a**def");
    EXPECT_EQ(str(copy), "abcdef");
    s.fill(4, CI_String::NPOS, '-');
    EXPECT_EQ(str(s), "a**d--");
    s.fill(5, 3, '!');  // leaves the string
    EXPECT_EQ(str(s), "a**d--");

    s.setLength(3);
    EXPECT_EQ(str(s), "a**");
    s.setLength(5);
    EXPECT_EQ(s.length(), 5u);
    EXPECT_EQ(s.data()[3], '\0');
    EXPECT_EQ(s.data()[5], '\0');

    CI_String mixed("MiXeD 1");
    CI_String keep(mixed);
    mixed.toLower();
    EXPECT_EQ(str(mixed), "mixed 1");
    EXPECT_EQ(str(keep), "MiXeD 1");
    mixed.toUpper();
    EXPECT_EQ(str(mixed), "MIXED 1");
    CI_String none(CI_String::none);
    none.toUpper();
    EXPECT_TRUE(none.isNone());
}

TEST(StringCompare, OrderEqualityAndCase)
{
    struct {
        CI_String a, b;
        bool less;
    } const order[] = {
        {CI_String("ab"), CI_String("abc"), true},
        {CI_String("ab"), CI_String("b"), true},
        {CI_String("\xe9"), CI_String("z"), false},
        {CI_String("z"), CI_String("\xe9"), true},
        {CI_String("abc"), CI_String("abc"), false},
        {CI_String(), CI_String("a"), true},
        {CI_String("a\0b", 3), CI_String("a\0c", 3), true},
    };
    for (auto const& c : order)
        EXPECT_EQ(c.a < c.b, c.less) << "'" << str(c.a) << "' < '" << str(c.b) << "'";

    EXPECT_TRUE(CI_String("a\0b", 3) != CI_String("a\0c", 3));
    EXPECT_TRUE(CI_String("a\0b", 3) != CI_String("a"));
    EXPECT_TRUE(CI_String("abc") == "abc");
    EXPECT_FALSE(CI_String("a\0b", 3) == "a");
    EXPECT_TRUE("abc" == CI_String("abc"));
    EXPECT_TRUE(CI_keyEq(CI_String("k"), CI_String("k")));
    EXPECT_EQ(CI_hash(CI_String("key")), CI_hash(CI_String("key")));

    EXPECT_EQ(CI_String("abc").compareNoCase("ABC"), 0);
    EXPECT_NE(CI_String("abc").compareNoCase("ABCD"), 0);
    EXPECT_LT(CI_String("abc").compareNoCase("ABCD"), 0);
    EXPECT_NE(CI_String("abd").compareNoCase("ABC"), 0);
    EXPECT_EQ(CI_String("ab\0x", 4).compareNoCase("AB"), 0);  // up to the first NUL
}

TEST(StringCompare, SwapAndMove)
{
    CI_String a("first"), b("second");
    char const* pa = a.data();
    CI_swap(a, b);
    EXPECT_EQ(str(a), "second");
    EXPECT_EQ(b.data(), pa);

    CI_String target("old"), source(b);
    EXPECT_EQ(refs(b), 2);
    CI_move(target, source);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(target.data(), pa);
    EXPECT_EQ(refs(b), 2);  // moved, not counted again
}

TEST(StringStream, WordInput)
{
    std::istringstream in("  \t first second\nthird");
    CI_String w;
    in >> w;
    EXPECT_EQ(str(w), "first");
    EXPECT_EQ(in.peek(), ' ');  // the terminator is put back
    in >> w;
    EXPECT_EQ(str(w), "second");
    in >> w;
    EXPECT_EQ(str(w), "third");
    EXPECT_TRUE(in.eof());

    CI_String kept("kept");
    in.clear();
    in >> kept;  // nothing left: emptied, not nulled
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(kept.isNull());
    EXPECT_NE(kept.data(), CI_String().data());

    CI_String none(CI_String::none);
    std::istringstream blank("   ");
    blank >> none;
    EXPECT_TRUE(none.isNone());

    std::istringstream nul(std::string("ab\0cd", 5));
    nul >> w;
    EXPECT_EQ(str(w), "ab");
    EXPECT_EQ(nul.peek(), 0);
}

TEST(StringStream, LongInputCrossesChunks)
{
    std::string big(20000, 'x');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    std::istringstream in(big + " tail");
    CI_String w;
    in >> w;
    EXPECT_EQ(w.length(), big.size());
    EXPECT_EQ(str(w), big);

    std::istringstream lines(big + "\nnext");
    getline(lines, w);
    EXPECT_EQ(str(w), big);
    getline(lines, w);
    EXPECT_EQ(str(w), "next");
}

TEST(StringStream, LineInput)
{
    std::istringstream in("a\nb,c");
    CI_String line;
    getline(in, line, ',');
    EXPECT_EQ(str(line), "a");  // a newline ends the line whatever the delimiter
    getline(in, line, ',');
    EXPECT_EQ(str(line), "b");
    getline(in, line, ',');
    EXPECT_EQ(str(line), "c");
    EXPECT_TRUE(in.eof());

    std::istringstream limited("abcdef\n");
    limited.width(4);
    getline(limited, line);
    EXPECT_EQ(str(line), "abcd");
    EXPECT_EQ(limited.width(), 4);  // not reset
    getline(limited, line);
    EXPECT_EQ(str(line), "ef");

    std::istringstream empty("\nx");
    CI_String full("full");
    getline(empty, full);
    EXPECT_TRUE(full.isNull());
    EXPECT_FALSE(empty.fail());
}

TEST(StringEncoding, Base41AndBase85)
{
    uint16_t w16[] = {65535, 0};
    EXPECT_EQ(str(Converter<1>::encode(w16, 1, CI_String("p"))), "p_.H");
    EXPECT_EQ(str(Converter<1>::encode(w16 + 1, 1, CI_String())), "000");
    uint16_t w41[] = {41, 1681};
    EXPECT_EQ(str(Converter<1>::encode(w41, 2, CI_String())), "010100");

    uint32_t w32[] = {0, 0xFFFFFFFFu, 85};
    EXPECT_EQ(str(Converter<2>::encode(w32, 1, CI_String())), "&&&&&");
    EXPECT_EQ(str(Converter<2>::encode(w32 + 2, 1, CI_String("x"))), "x&&&'&");
    CI_String top = Converter<2>::encode(w32 + 1, 1, CI_String());
    ASSERT_EQ(top.length(), 5u);
    // 4294967295 = 82*85^4 + 23*85^3 + 54*85^2 + 12*85 + 0
    EXPECT_EQ(str(top), std::string({char(82 + 38), char(23 + 38), char(54 + 38), char(12 + 38),
                                     char(0 + 38)}));
}

TEST(StringEncoding, UniqueNames)
{
    CI_String a = CI_GenUnique(CI_String("job-"));
    CI_String b = CI_GenUnique(CI_String("job-"));
    EXPECT_NE(str(a), str(b));
    EXPECT_EQ(a.length(), 4u + 15u);
    EXPECT_EQ(a.length(), b.length());
    EXPECT_EQ(str(a(0, 4)), "job-");
    EXPECT_EQ(str(a(9)), str(b(9)));  // the process's base is the same
    for (size_t i = 4; i < a.length(); ++i)
        EXPECT_TRUE(a[i] >= '&' && a[i] <= 'z') << "character " << i;

    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert(str(CI_GenUnique(CI_String()))).second);

    CI_String s = CI_GenSecureUnique(CI_String("k"));
    EXPECT_EQ(s.length(), 25u);
    static char const alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-_@.";
    for (size_t i = 1; i < s.length(); ++i)
        EXPECT_NE(std::strchr(alphabet, s[i]), nullptr) << "character " << i;
    EXPECT_NE(str(s), str(CI_GenSecureUnique(CI_String("k"))));
}

TEST(StringEncoding, UniqueNamesFromManyThreads)
{
    std::vector<std::vector<std::string>> names(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&names, t] {
            for (int i = 0; i < 500; ++i)
                names[t].push_back(str(CI_GenUnique(CI_String("t"))));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (auto const& v : names)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 2000u);
}

}  // namespace
