#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_Exception.h"
#include "WXNBoundsException.h"
#include "WXNString.h"

// Array allocations go through malloc here, so the test can look at a
// buffer as the string frees it.
namespace {
const void* g_watched = nullptr;
size_t g_watchedSize = 0;
int g_watchedWiped = -1;  // -1 not freed yet, 0 freed with text left, 1 wiped
}  // namespace

void* operator new[](size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    return std::malloc(n ? n : 1);
}

void operator delete[](void* p) noexcept
{
    // The text may sit a few bytes into its block, behind the share count.
    const char* block = static_cast<const char*>(p);
    const char* watched = static_cast<const char*>(g_watched);
    if (p && watched >= block && watched < block + 16) {
        const char* c = watched;
        g_watchedWiped = std::all_of(c, c + g_watchedSize, [](char x) { return x == 0; }) ? 1 : 0;
        g_watched = nullptr;
    }
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    operator delete[](p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    operator delete[](p);
}

namespace {

void watch(const WXNString& s, size_t size)
{
    g_watched = s.buffer();
    g_watchedSize = size;
    g_watchedWiped = -1;
}

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

// Runs f and returns the bounds exception it raised; fails when none.
template <class F>
WXNBoundsException boundsOf(F f, const char* what)
{
    try {
        f();
    } catch (WXNBoundsException& e) {
        return e;
    }
    ADD_FAILURE() << what << ": no WXNBoundsException";
    return WXNBoundsException();
}

}  // namespace

TEST(WxnStringBasics, EmptyFormsShareOneBuffer)
{
    WXNString a;
    WXNString b("");
    WXNString c(static_cast<const char*>(nullptr));
    WXNString d("xyz", 0);
    WXNString e(static_cast<char*>(nullptr), true);
    const char* names[] = {"default", "empty text", "null text", "zero count", "null array"};
    const WXNString* all[] = {&a, &b, &c, &d, &e};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(all[i]->buffer(), WXNString::emptyString().buffer());
        EXPECT_EQ(all[i]->length(), 0u);
        EXPECT_TRUE(all[i]->isNull());
        EXPECT_EQ(all[i]->data()[0], '\0');
    }
    EXPECT_EQ(WXN_EMPTYSTRING.buffer(), a.buffer());
    EXPECT_EQ(WXNString::npos, 4294967295UL);
}

TEST(WxnStringBasics, ConstructorsCopyWhatTheyAreGiven)
{
    WXNString counted("a\0b", 3);
    EXPECT_EQ(counted.length(), 3u);
    EXPECT_EQ(std::memcmp(counted.data(), "a\0b", 4), 0);

    WXNString nul('\0');
    EXPECT_EQ(nul.length(), 1u);

    char* owned = new char[4];
    std::strcpy(owned, "own");
    WXNString adopted(owned, false);
    EXPECT_EQ(adopted.buffer(), owned);
    EXPECT_EQ(str(adopted), "own");

    char local[] = "copy";
    WXNString copied(local, true);
    EXPECT_NE(copied.buffer(), local);
    EXPECT_EQ(str(copied), "copy");

    char* emptyOwned = new char[1];
    emptyOwned[0] = '\0';
    WXNString adoptedEmpty(emptyOwned, false);  // frees the array itself
    EXPECT_EQ(adoptedEmpty.buffer(), WXNString::emptyString().buffer());

    // (char*, int) counts bytes; it must not adopt the caller's array.
    char arr[] = "hello";
    WXNString part(arr, 3);
    EXPECT_NE(part.buffer(), arr);
    EXPECT_EQ(str(part), "hel");
}

TEST(WxnStringBasics, CopiesShareUntilChanged)
{
    WXNString a("hello");
    char* buf = a.buffer();
    {
        WXNString b(a);
        EXPECT_EQ(b.buffer(), buf);
        b.toUpper();
        EXPECT_NE(b.buffer(), buf);
        EXPECT_EQ(str(b), "HELLO");
        EXPECT_EQ(str(a), "hello");

        WXNString c;
        c = a;
        EXPECT_EQ(c.buffer(), buf);
    }
    // Alone again: a change works in place.
    a.toUpper();
    EXPECT_EQ(a.buffer(), buf);
    EXPECT_EQ(str(a), "HELLO");

    WXNString& self = a;
    a = self;
    EXPECT_EQ(a.buffer(), buf);

    // A string that became empty in its own buffer copies as the shared one.
    WXNString blanks("  ");
    blanks.trim(" \t\n");
    WXNString copy(blanks);
    EXPECT_EQ(copy.buffer(), WXNString::emptyString().buffer());
}

TEST(WxnStringBasics, LastHolderWipesTheBuffer)
{
    {
        WXNString secret("pass phrase");
        watch(secret, 12);
        {
            WXNString copy(secret);
        }
        EXPECT_EQ(g_watchedWiped, -1) << "freed while still held";
    }
    EXPECT_EQ(g_watchedWiped, 1);

    // Text moved to the front by trim leaves a tail that is wiped too.
    {
        WXNString padded("   secret");
        WXNString other(padded);
        padded.trim(" ");
        watch(padded, 10);
    }
    EXPECT_EQ(g_watchedWiped, 1);

    // A shared buffer whose other holder changes its copy stays until the last goes.
    WXNString* a = new WXNString("hunter2");
    WXNString b(*a);
    watch(b, 8);
    b.toUpper();  // un-shares: the original buffer still belongs to a
    EXPECT_EQ(g_watchedWiped, -1);
    delete a;
    EXPECT_EQ(g_watchedWiped, 1);
}

TEST(WxnStringBasics, SharedBuffersReleasedOnManyThreads)
{
    WXNString source("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&source] {
            for (int i = 0; i < 2000; ++i) {
                WXNString copy(source);
                WXNString other;
                other = copy;
                if (i % 100 == 0)
                    other.toLower();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    char* buf = source.buffer();
    source.toUpper();  // sole holder again: in place
    EXPECT_EQ(source.buffer(), buf);
}

TEST(WxnStringCompare, EqualityIsCaseSensitiveOrderingIsNot)
{
    WXNString upper("ABC");
    WXNString lower("abc");
    EXPECT_FALSE(upper == lower);
    EXPECT_TRUE(upper != lower);
    EXPECT_TRUE(upper.isEqualCaseInsensitive(lower));
    EXPECT_TRUE(upper.isEqualCaseInsensitive("aBc"));
    EXPECT_FALSE(upper.isEqualCaseInsensitive("abcd"));
    EXPECT_FALSE(upper < lower);
    EXPECT_FALSE(lower < upper);
    EXPECT_TRUE(upper <= lower && upper >= lower);
    EXPECT_TRUE(WXNString("ABC") < WXNString("abd"));
    EXPECT_TRUE(WXNString("abd") > WXNString("ABC"));
    EXPECT_TRUE(upper.equalsIgnoreCase(lower));
    EXPECT_FALSE(upper.equals(lower));
    EXPECT_LT(upper.compareTo(lower, 1), 0);
    EXPECT_EQ(upper.compareTo("abc", 0), 0);

    // A std::map of strings therefore merges keys that differ in case.
    std::map<WXNString, int> m;
    m[upper] = 1;
    m[lower] = 2;
    EXPECT_EQ(m.size(), 1u);
}

TEST(WxnStringCompare, EqualityWithTextAndCharacters)
{
    WXNString empty;
    WXNString x("x");
    EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
    EXPECT_FALSE(x == static_cast<const char*>(nullptr));
    EXPECT_TRUE(x == "x");
    EXPECT_TRUE("x" == x);
    EXPECT_FALSE(x == "xy");
    EXPECT_TRUE(x != "y");
    EXPECT_TRUE(x == 'x');
    EXPECT_FALSE(WXNString("xx") == 'x');
    EXPECT_TRUE(WXNString('\0') == '\0');
    EXPECT_TRUE(WXNString() == WXNString(""));
    EXPECT_TRUE(x.isEqualCaseInsensitive('X'));
}

TEST(WxnStringCompare, NaturalOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int caseSensitive;
        int sign;
    } cases[] = {
        {"a2", "a10", 1, -1},     {"a10", "a2", 1, 1},     {"file9", "file10", 1, -1},
        {"x01", "x1", 1, -1},     {"x1", "x01", 1, 1},     {" a", "a", 1, 0},
        {"a", "a", 1, 0},         {"a", "B", 0, -1},       {"a", "B", 1, 1},
        {"abc", "ABC", 0, 0},     {"a12b", "a12c", 1, -1}, {"a013", "a02", 1, -1},
        {"", "a", 1, -1},         {"10", "9", 1, 1},       {"a 1", "a1", 1, 0},
    };
    for (const Case& c : cases) {
        int r = WXNString(c.a).compareToByNaturalOrder(c.b, c.caseSensitive);
        int sign = (r > 0) - (r < 0);
        EXPECT_EQ(sign, c.sign) << "'" << c.a << "' vs '" << c.b << "' cs=" << c.caseSensitive;
    }
}

TEST(WxnStringSearch, FindAndFriends)
{
    WXNString s("a,b,c");
    EXPECT_EQ(s.find(','), 1);
    EXPECT_EQ(s.reverseFind(','), 3);
    EXPECT_EQ(s.find('z'), -1);
    EXPECT_EQ(s.reverseFind('z'), -1);
    EXPECT_EQ(s.find(",", 2), 3);
    EXPECT_EQ(s.find(",", -1), -1);
    EXPECT_EQ(s.find(",", 6), -1);
    EXPECT_EQ(s.find("", 5), 5);

    struct Case {
        const char* text;
        const char* what;
        int caseSensitive;
        bool contains, begins, ends;
    } cases[] = {
        {"Hello", "", 1, true, false, true},
        {"Hello", "He", 1, true, true, false},
        {"Hello", "he", 1, false, false, false},
        {"Hello", "he", 0, true, true, false},
        {"Hello", "LLO", 0, true, false, true},
        {"Hello", "llo", 1, true, false, true},
        {"Hello", "Hello!", 1, false, false, false},
        {"", "", 1, true, false, true},
        {"", "a", 1, false, false, false},
        {"abab", "bab", 0, true, false, true},
    };
    for (const Case& c : cases) {
        WXNString t(c.text);
        EXPECT_EQ(t.contains(c.what, c.caseSensitive), c.contains) << c.text << "/" << c.what;
        EXPECT_EQ(t.beginsWith(c.what, c.caseSensitive), c.begins) << c.text << "/" << c.what;
        EXPECT_EQ(t.endsWith(c.what, c.caseSensitive), c.ends) << c.text << "/" << c.what;
    }
    EXPECT_TRUE(WXNString("abc").contains(WXNString("BC"), 0));
    EXPECT_TRUE(WXNString("abc").contains('b'));
    EXPECT_FALSE(WXNString("abc").contains('B'));
}

TEST(WxnStringSearch, CharacterClasses)
{
    struct Case {
        const char* text;
        bool numeric, alpha, alnum;
    } cases[] = {
        {"", false, false, false},    {"123", true, false, true}, {"abC", false, true, true},
        {"a1", false, false, true},   {"-1", false, false, false}, {"1 ", false, false, false},
    };
    for (const Case& c : cases) {
        WXNString s(c.text);
        EXPECT_EQ(s.isNumeric(), c.numeric) << "'" << c.text << "'";
        EXPECT_EQ(s.isAlpha(), c.alpha) << "'" << c.text << "'";
        EXPECT_EQ(s.isAlphaNumeric(), c.alnum) << "'" << c.text << "'";
    }
}

TEST(WxnStringExtract, RightIsTheTextAfterTheIndex)
{
    WXNString s("abc");
    EXPECT_EQ(str(s.right(0)), "bc");
    EXPECT_EQ(str(s.right(1)), "c");
    EXPECT_EQ(str(s.right(2)), "");
    EXPECT_EQ(str(s.right(3)), "");
    WXNBoundsException e = boundsOf([&] { s.right(4); }, "right(4)");
    EXPECT_EQ(str(e.getType()), "Bounds");
    EXPECT_EQ(str(e.getWhere()), "WXNString::right");
    EXPECT_EQ(str(e.getMessage()), "count is larger than length");
    EXPECT_EQ(e.getCode(), 4);
    EXPECT_EQ(str(e.getWho()), "CIMOM");

    // The usual idiom: text after a delimiter found with find.
    WXNString kv("key=value");
    EXPECT_EQ(str(kv.right(static_cast<size_t>(kv.find('=')))), "value");
}

TEST(WxnStringExtract, LeftSubstrAndFriends)
{
    WXNString s("abcd");
    EXPECT_EQ(str(s.left(2)), "ab");
    EXPECT_EQ(s.left(10).buffer(), s.buffer());
    EXPECT_EQ(str(s.left(0)), "");
    EXPECT_EQ(str(WXNString("ab\0cd", 5).left(4)), "ab");
    EXPECT_EQ(str(s.getRightmostChars(2)), "cd");
    EXPECT_EQ(str(s.getRightmostChars(4)), "abcd");
    EXPECT_EQ(str(s.substr(1, 2)), "bc");
    EXPECT_EQ(str(s.substr(2)), "cd");
    EXPECT_EQ(str(s.substr(3, 100)), "d");
    EXPECT_EQ(str(s(1, 2)), "bc");
    EXPECT_EQ(s(3), 'd');

    struct Failure {
        const char* name;
        std::function<void()> call;
        const char* where;
        const char* message;
        int code;
    } failures[] = {
        {"getRightmostChars(5)", [&] { s.getRightmostChars(5); }, "WXNString::getRightmostChars",
         "count is larger than length", 5},
        {"substr on empty", [] { WXNString().substr(0, 5); }, "WXNString::substr",
         "pos is past the end of the string", 0},
        {"substr(4)", [&] { s.substr(4, 1); }, "WXNString::substr",
         "pos is past the end of the string", 4},
        {"subStr(-1, 2)", [&] { s.subStr(-1, 2); }, "WXNString::right",
         "count is larger than length", -1},
    };
    for (const Failure& f : failures) {
        WXNBoundsException e = boundsOf(f.call, f.name);
        EXPECT_EQ(str(e.getWhere()), f.where) << f.name;
        EXPECT_EQ(str(e.getMessage()), f.message) << f.name;
        EXPECT_EQ(e.getCode(), f.code) << f.name;
    }

    WXNString p("a(bc)d");
    EXPECT_EQ(str(p.subStr(1, 4)), "bc");
    EXPECT_EQ(str(p.subStr(3, 2)), "a(bc)d");
    EXPECT_EQ(str(p.subStr(1, 6)), "a(bc)d");
}

TEST(WxnStringChange, TrimRemoveReplace)
{
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  ", ""},       {" x ", "x"},    {"\t\nx y\n", "x y"}, {"x", "x"},
        {"", ""},         {"x  ", "x"},    {"  x", "x"},        {" ", ""},
    };
    for (const Case& c : cases) {
        WXNString s(c.text);
        EXPECT_EQ(str(s.trim(" \t\n")), c.trimmed) << "'" << c.text << "'";
    }
    WXNString x("x");
    WXNString share(x);
    x.trim(" \t\n");
    EXPECT_EQ(x.buffer(), share.buffer());  // nothing removed: no copy

    WXNString r("abc");
    WXNString rCopy(r);
    r.remove(0, 3);
    EXPECT_EQ(r.buffer(), WXNString::emptyString().buffer());
    EXPECT_EQ(str(rCopy), "abc");
    WXNString m("abcdef");
    EXPECT_EQ(str(m.remove(1, 2)), "adef");
    EXPECT_EQ(str(m.remove(3, 1)), "ade");
    WXNString empty;
    EXPECT_NO_THROW(empty.remove(5, 5));
    WXNString abc("abc");
    WXNBoundsException e = boundsOf([&] { abc.remove(2, 5); }, "remove(2,5)");
    EXPECT_EQ(str(e.getWhere()), "WXNString::remove");
    EXPECT_EQ(str(e.getMessage()), "index out of bounds");
    EXPECT_EQ(e.getCode(), 2);
    EXPECT_EQ(str(abc), "abc");

    WXNString rep("a.b.c");
    WXNString repCopy(rep);
    EXPECT_EQ(rep.replace('.', '/'), 2);
    EXPECT_EQ(str(rep), "a/b/c");
    EXPECT_EQ(str(repCopy), "a.b.c");

    WXNString mixed("MiXeD");
    EXPECT_EQ(str(WXNString::toUpperCase(mixed)), "MIXED");
    EXPECT_EQ(str(WXNString::toLowerCase(mixed)), "mixed");
    EXPECT_EQ(str(mixed), "MiXeD");
}

TEST(WxnStringChange, Strtok)
{
    WXNString s("  one two");
    WXNString keep(s);
    char* tok = s.strtok(" ");
    ASSERT_NE(tok, nullptr);
    EXPECT_STREQ(tok, "one");
    EXPECT_STREQ(std::strtok(nullptr, " "), "two");
    EXPECT_EQ(str(keep), "  one two");
    WXNString blanks("   ");
    EXPECT_EQ(blanks.strtok(" "), nullptr);
}

TEST(WxnStringConcat, JoinAndAppend)
{
    WXNString a("ab");
    WXNString b("cd");
    EXPECT_EQ(str(a + b), "abcd");
    EXPECT_EQ(str("x" + a), "xab");
    EXPECT_EQ(str(a + "y"), "aby");
    EXPECT_EQ(str(a + 'z'), "abz");
    EXPECT_EQ((a + '\0').length(), 2u);
    EXPECT_EQ(str(WXNString() + WXNString()), "");

    WXNString s(a);
    s += b;
    EXPECT_EQ(str(s), "abcd");
    EXPECT_EQ(str(a), "ab");
    s += s;
    EXPECT_EQ(str(s), "abcdabcd");
    s += "!";
    s += '?';
    s += '\0';
    EXPECT_EQ(str(s), "abcdabcd!?");

    // Geometric growth keeps long appends intact.
    WXNString longer;
    std::string expect;
    for (int i = 0; i < 300; ++i) {
        longer += static_cast<char>('a' + i % 26);
        expect += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(str(longer), expect);
}

TEST(WxnStringClass, FindAndReplace)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        const char* result;
    } cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaa", "a", "aa", "aaaaaa"},  // replacement text is not searched again
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"", "a", "b", ""},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(WXNString::findAndReplace(c.text, c.find, c.with)), c.result)
            << c.text << " " << c.find << " " << c.with;
}

TEST(WxnStringClass, Sprintf)
{
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 1000u}) {
        std::string expect(n, 'q');
        WXNString s = WXNString::sprintf("%s", expect.c_str());
        EXPECT_EQ(str(s), expect) << "length " << n;
    }
    EXPECT_EQ(str(WXNString::sprintf("%d-%s-%c", 42, "x", 'y')), "42-x-y");
}

TEST(WxnStringClass, NumberToText)
{
    struct Case {
        long value;
        int radix;
        const char* text;
    } cases[] = {
        {255, 16, "FF"}, {8, 8, "10"}, {-1, 16, "FFFFFFFFFFFFFFFF"}, {-5, 10, "-5"},
        {0, 10, "0"},    {123, 10, "123"}, {-1, 8, "1777777777777777777777"},
        {9223372036854775807L, 10, "9223372036854775807"},
        {-9223372036854775807L - 1, 10, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(WXNString::itoa(c.value, c.radix)), c.text) << c.value << " r" << c.radix;
        EXPECT_EQ(str(WXNString::ltoa(c.value, c.radix)), c.text) << c.value << " r" << c.radix;
        EXPECT_EQ(str(WXNString::i64toa(c.value, c.radix)), c.text) << c.value << " r" << c.radix;
    }
    EXPECT_EQ(str(WXNString::ultoa(18446744073709551615UL, 10)), "18446744073709551615");
    EXPECT_EQ(str(WXNString::ultoa(0, 10)), "0");
    EXPECT_EQ(str(WXNString::ultoa(255, 16)), "FF");
    EXPECT_EQ(str(WXNString::i64toa(-9223372036854775807LL - 1, 10)), "-9223372036854775808");

    struct Bad {
        const char* name;
        std::function<void()> call;
        const char* message;
        int radix;
    } bad[] = {
        {"itoa", [] { WXNString::itoa(5, 2); }, "itoa called with unsupported radix", 2},
        {"ultoa", [] { WXNString::ultoa(5, 36); }, "ultoa called with unsupported radix", 36},
        {"i64toa", [] { WXNString::i64toa(5, 0); }, "i64toa called with unsupported radix", 0},
    };
    for (const Bad& b : bad) {
        WXNBoundsException e = boundsOf(b.call, b.name);
        EXPECT_EQ(str(e.getWhere()), "WXNString") << b.name;
        EXPECT_EQ(str(e.getMessage()), b.message) << b.name;
        EXPECT_EQ(e.getCode(), b.radix) << b.name;
    }
}

TEST(WxnStringClass, TextToNumber)
{
    EXPECT_EQ(WXNString("  -42abc").atoi(), -42);
    EXPECT_EQ(WXNString("x").atoi(), 0);
    EXPECT_EQ(WXNString("123456789012").atol(), 123456789012L);
    EXPECT_EQ(WXNString("-9000000000").atoi64(), -9000000000LL);
    EXPECT_EQ(WXNString("18000000000000000000").atoui64(), 18000000000000000000ULL);
    for (const char* bad : {"", " 1", "1 ", "12a", "abc"}) {
        EXPECT_THROW(WXNString(bad).atoi64(), CI_Exception) << "'" << bad << "'";
        EXPECT_THROW(WXNString(bad).atoui64(), CI_Exception) << "'" << bad << "'";
    }
    EXPECT_EQ(WXNString::atoiForHex("0x1F"), 31);
    EXPECT_EQ(WXNString::atoiForHex("ff"), 255);
    EXPECT_EQ(WXNString::atoiForHex("1g"), 16);
    EXPECT_EQ(WXNString::atoiForHex("100000000"), 0);  // only eight digits count
}

TEST(WxnStringStream, ReadLine)
{
    struct Case {
        const char* input;
        const char* skip;
        const char* line;
        const char* rest;
    } cases[] = {
        {"ab\r\ncd", "\r", "ab", "cd"},
        {"ab\r\ncd", nullptr, "ab\r", "cd"},
        {"\nx", nullptr, "", "x"},
        {"", nullptr, "", ""},
        {"last", nullptr, "last", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        WXNString s("old");
        s.readLine(in, c.skip, 134217728);
        EXPECT_EQ(str(s), c.line) << "'" << c.input << "'";
        std::string rest((std::istreambuf_iterator<char>(in.rdbuf())), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << "'" << c.input << "'";
    }

    std::string big(1000, 'z');
    std::istringstream bigIn(big + "\n");
    WXNString b;
    bigIn >> b;
    EXPECT_EQ(str(b), big);

    std::istringstream tooLong("abcde\n");
    WXNString keep("keep");
    WXNBoundsException e = boundsOf([&] { keep.readLine(tooLong, nullptr, 4); }, "readLine");
    EXPECT_EQ(str(e.getWhere()), "WXNString::readLine");
    EXPECT_EQ(str(e.getMessage()), "index1 is larger than maxBufferSize");
    EXPECT_EQ(e.getCode(), 5);
    EXPECT_EQ(str(keep), "keep");

    // The cap on growth stays above what was read.
    std::istringstream capped(std::string(300, 'c') + "\n");
    WXNString c;
    c.readLine(capped, nullptr, 300);
    EXPECT_EQ(c.length(), 300u);

    // A shared string gets its own buffer; the other holder keeps its text.
    WXNString shared("shared");
    WXNString other(shared);
    std::istringstream in2("new\n");
    shared.readLine(in2);
    EXPECT_EQ(str(shared), "new");
    EXPECT_EQ(str(other), "shared");
}

TEST(WxnStringStream, ReadToDelimAndWrite)
{
    struct Case {
        const char* input;
        const char* delims;
        const char* token;
        const char* rest;
    } cases[] = {
        {" abc", nullptr, "", "abc"},
        {"abc def", nullptr, "abc", "def"},
        {"a\rb", nullptr, "a", "b"},
        {"k=v;x", "=;", "k", "v;x"},
        {"tail", nullptr, "tail", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        WXNString s;
        s.readToDelim(in, c.delims, 134217728);
        EXPECT_EQ(str(s), c.token) << "'" << c.input << "'";
        std::string rest((std::istreambuf_iterator<char>(in.rdbuf())), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << "'" << c.input << "'";
    }
    std::istringstream big(std::string(100, 'b'));
    WXNString b;
    b.readToDelim(big);
    EXPECT_EQ(b.length(), 100u);

    std::istringstream tooLong("abcdef");
    WXNString t;
    WXNBoundsException e = boundsOf([&] { t.readToDelim(tooLong, nullptr, 3); }, "readToDelim");
    EXPECT_EQ(str(e.getWhere()), "WXNString::readToDelim");
    EXPECT_EQ(str(e.getMessage()), "index out of bounds");
    EXPECT_EQ(e.getCode(), 4);

    std::ostringstream out;
    out << WXNString("a\0b", 3) << WXNString() << WXNString("!");
    EXPECT_EQ(out.str(), std::string("a\0b!", 4));
}

TEST(WxnStringAccess, GetDataIsAnOwnedCopy)
{
    WXNString s("data");
    char* copy = s.getData();
    EXPECT_NE(copy, s.buffer());
    EXPECT_STREQ(copy, "data");
    delete[] copy;
    WXNBoundsException plain;
    EXPECT_EQ(str(plain.getMessage()), "Out of Bounds");
    EXPECT_EQ(plain.getCode(), 0);
    EXPECT_EQ(str(plain.getType()), "UnKnown");
}
