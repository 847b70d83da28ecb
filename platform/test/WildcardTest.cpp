// Wildcard patterns and regular expressions: tables of patterns and names.
#include <errno.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "dv_si_rwlock.h"
#include "dv_si_wildcard.h"
#include "misc/si_wildcard_internal.h"

namespace {

struct MatchCase {
    const char *pattern;
    const char *name;
    dv_err_t expected;
};

const MatchCase kMatches[] = {
    {"*.txt", "a.txt", 0},
    {"*.txt", ".txt", 0},
    {"*.txt", "a.txt.bak", ENOENT},
    {"*.txt", "", ENOENT},
    {"*", "", 0},
    {"**a", "bba", 0},
    {"*a*b*", "xaybz", 0},
    {"*a*b*", "xbya", ENOENT},
    {"*.c~test*", "main.c", 0},
    {"*.c~test*", "test.c", ENOENT},
    {"*.c~test*", "main.h", ENOENT},
    {"~a*", "abc", ENOENT},
    {"~a*", "bcd", 0},
    {"&a*", "abc", 0},
    {"&~a*", "bcd", 0},
    {"a*&*b", "axb", 0},
    {"a*&*b", "a", ENOENT},
    {"a*&*b~*x*", "axb", ENOENT},
    {"a*&*b~*x*", "ayb", 0},
    {"a|b|c", "b", 0},
    {"a|b|c", "d", ENOENT},
    {"ab|a", "a", 0},
    {"ab|a", "ab", 0},
    {"ab|a", "abc", ENOENT},
    {"a||b", "", 0},
    {"", "", 0},
    {"", "a", ENOENT},
    {"ABC", "abc", ENOENT},
    {"file<1-10>", "file7", 0},
    {"file<1-10>", "file10", 0},
    {"file<1-10>", "file07", 0},
    {"file<1-10>", "file11", ENOENT},
    {"file<1-10>", "file", ENOENT},
    {"file<1-10>", "file07x", ENOENT},
    {"file<1-10>", "file0", ENOENT},
    {"v<->", "v0", 0},
    {"v<->", "v4294967295", 0},
    {"v<->", "v4294967296", ENOENT},
    {"v<->", "v18446744073709551621", ENOENT},  // 2^64 + 5 must not wrap to 5
    {"v<->", "v", ENOENT},
    {"v<->", "v-1", ENOENT},
    {"<5->", "5", 0},
    {"<5->", "4", ENOENT},
    {"<-5>", "0", 0},
    {"<-5>", "6", ENOENT},
    {"<1-5>3", "13", ENOENT},  // the range takes every digit
    {"x<->y", "x12y", 0},
    {"x<->y", "xy", ENOENT},
    {"<9-1>", "5", ENOENT},
    {"[^a-c]x", "dx", 0},
    {"[^a-c]x", "ax", ENOENT},
    {"[^a-c]x", "cx", ENOENT},
    {"[^a-c]x", "x", ENOENT},
    {"[]]", "]", 0},
    {"[^]]", "a", 0},
    {"[^]]", "]", ENOENT},
    {"[a-]", "-", 0},
    {"[a-]", "a", 0},
    {"[a-]", "b", ENOENT},
    {"[a-cx]", "b", 0},
    {"[a-cx]", "x", 0},
    {"[a-cx]", "d", ENOENT},
    {"[z-a]", "z", ENOENT},
    {"[\xe0-\xff]", "\xe9", 0},
    {"[\xe0-\xff]", "a", ENOENT},
    {"[^a]", "\xe9", 0},
    {"??", "ab", 0},
    {"??", "a", ENOENT},
    {"??", "abc", ENOENT},
    {"a?c", "abc", 0},
    {"a?c", "ac", ENOENT},
    {"\\(", "(", 0},
    {"a\\*b", "a*b", 0},
    {"a\\*b", "axb", ENOENT},
    {"\\&\\~\\|", "&~|", 0},
    {".bak|.<->|.\\~<->\\~", ".bak", 0},
    {".bak|.<->|.\\~<->\\~", ".12", 0},
    {".bak|.<->|.\\~<->\\~", ".~3~", 0},
    {".bak|.<->|.\\~<->\\~", ".~3", ENOENT},
    {".bak|.<->|.\\~<->\\~", ".bak2", ENOENT},
    {".bak|.<->|.\\~<->\\~", ".x", ENOENT},
    {"srv.log.[0-9][0-9][0-9]", "srv.log.001", 0},
    {"srv.log.[0-9][0-9][0-9]", "srv.log.1", ENOENT},
};

TEST(Wildcard, MatchTable)
{
    for (const MatchCase &c : kMatches) {
        dv_wildcard_t *w = dv_si_compile_pattern(c.pattern);
        ASSERT_NE(w, nullptr) << "pattern '" << c.pattern << "' did not compile";
        EXPECT_EQ(dv_si_match_wildcard(w, c.name), c.expected)
            << "pattern '" << c.pattern << "' against '" << c.name << "'";
        dv_si_free_wildcard(w);
    }
}

TEST(Wildcard, SyntaxErrorsDoNotCompile)
{
    const char *bad[] = {
        "a(b", "a)b", "a>b", "a]b", "[ab", "[", "[^", "[]", "[a-",
        "\\", "a\\", "<", "<1-2", "<a-2>", "<5>", "<1-2x>", "<1 -2>",
        "<4294967296->", "<-99999999999>", "x&a(", "x|[",
    };
    for (const char *p : bad)
        EXPECT_EQ(dv_si_compile_pattern(p), nullptr) << "pattern '" << p << "' compiled";
    EXPECT_EQ(dv_si_compile_pattern(nullptr), nullptr);
}

TEST(Wildcard, BadArgumentsAndHandles)
{
    dv_wildcard_t *w = dv_si_compile_pattern("*");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dv_si_match_wildcard(nullptr, "a"), EINVAL);
    EXPECT_EQ(dv_si_match_wildcard(w, nullptr), EINVAL);

    // A freed handle carries the freed magic; a copy shows what a caller
    // holding a stale pointer would see without touching freed memory.
    dv_wildcard_t stale = *w;
    stale.magic = DV_WILDCARD_MAGIC_FREE;
    EXPECT_EQ(dv_si_match_wildcard(&stale, "a"), EINVAL);
    dv_si_free_wildcard(&stale);  // ignored: not a valid handle
    EXPECT_EQ(dv_si_match_wildcard(w, "a"), 0);

    dv_si_free_wildcard(w);
    dv_si_free_wildcard(nullptr);
}

TEST(Wildcard, TermLayout)
{
    // "x*|y?" then a negated term: NEXTALT chains point forward, 0 for the last.
    dv_wildcard_t *w = dv_si_compile_pattern("x*|y?~z");
    ASSERT_NE(w, nullptr);
    const Basic *b = w->m[0].bp;
    ASSERT_NE(b, nullptr);
    const int expected[] = {NEXTALT, LITERAL, FILL, EOP, NEXTALT, LITERAL, ANY, EOP};
    ASSERT_EQ(b->next, sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < b->next; i++)
        EXPECT_EQ(b->nodes[i].type, expected[i]) << "node " << i;
    EXPECT_EQ(b->nodes[0].val.next, 4u);
    EXPECT_EQ(b->nodes[4].val.next, 0u);
    EXPECT_EQ(b->nodes[6].val.count, 1u);
    EXPECT_EQ(b->last % 2, 1u) << "nodes grow two at a time";
    EXPECT_EQ(w->m[0].dont, 0);
    ASSERT_NE(w->m[1].bp, nullptr);
    EXPECT_NE(w->m[1].dont, 0);
    EXPECT_EQ(w->m[2].bp, nullptr);
    EXPECT_EQ(w->lock, nullptr);
    dv_si_free_wildcard(w);
}

TEST(Wildcard, DamagedTermGivesEinval)
{
    dv_wildcard_t *w = dv_si_compile_pattern("a|b");
    ASSERT_NE(w, nullptr);
    Basic *b = w->m[0].bp;

    // The first alternative fails on "b", so the chain to the next is followed.
    size_t saved = b->nodes[0].val.next;
    b->nodes[0].val.next = b->next;  // beyond the last node
    EXPECT_EQ(dv_si_match_wildcard(w, "b"), EINVAL);
    b->nodes[0].val.next = 1;  // points at a node that is no NEXTALT
    EXPECT_EQ(dv_si_match_wildcard(w, "b"), EINVAL);
    b->nodes[0].val.next = saved;

    int savedType = b->nodes[1].type;
    b->nodes[1].type = 42;
    EXPECT_EQ(dv_si_match_wildcard(w, "a"), EINVAL);
    b->nodes[1].type = savedType;

    EXPECT_EQ(dv_si_match_wildcard(w, "b"), 0);
    dv_si_free_wildcard(w);
}

TEST(Wildcard, AttachedLockIsFreedWithPattern)
{
    // Leak checking shows the lock and its state go with the pattern.
    dv_wildcard_t *w = dv_si_compile_pattern("*");
    ASSERT_NE(w, nullptr);
    si_rwlock_t *lock = static_cast<si_rwlock_t *>(calloc(1, sizeof(si_rwlock_t)));
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(dv_si_rw_init(lock, nullptr), 0);
    w->lock = lock;
    dv_si_free_wildcard(w);

    dv_regexp_t *r = dv_si_compile_regexp("a");
    ASSERT_NE(r, nullptr);
    lock = static_cast<si_rwlock_t *>(calloc(1, sizeof(si_rwlock_t)));
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(dv_si_rw_init(lock, nullptr), 0);
    r->lock = lock;
    dv_si_free_regexp(r);
}

TEST(Wildcard, LongPatternsAndNames)
{
    // Many terms and alternatives make the node and term arrays grow.
    std::string pattern, name;
    for (int i = 0; i < 200; i++)
        pattern += "x" + std::to_string(i) + "|";
    pattern += "hit";
    for (int i = 0; i < 50; i++)
        pattern += "&*";
    dv_wildcard_t *w = dv_si_compile_pattern(pattern.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dv_si_match_wildcard(w, "hit"), 0);
    EXPECT_EQ(dv_si_match_wildcard(w, "x199"), 0);
    EXPECT_EQ(dv_si_match_wildcard(w, "x200"), ENOENT);
    dv_si_free_wildcard(w);

    w = dv_si_compile_pattern("*a*b");
    ASSERT_NE(w, nullptr);
    name.assign(2000, 'a');
    EXPECT_EQ(dv_si_match_wildcard(w, name.c_str()), ENOENT);
    name += "b";
    EXPECT_EQ(dv_si_match_wildcard(w, name.c_str()), 0);
    dv_si_free_wildcard(w);
}

struct RegexpCase {
    const char *expression;
    const char *name;
    dv_err_t expected;
};

const RegexpCase kRegexps[] = {
    {"a+", "aaa", 0},
    {"a+", "baaa", ENOENT},
    {"a+", "aaab", ENOENT},
    {"a+", "", ENOENT},
    {"(ab|a)c", "abc", 0},
    {"[0-9]{3}", "123", 0},
    {"[0-9]{3}", "1234", ENOENT},
    {"a|ab", "ab", 0},
    {".*", "", 0},
};

TEST(Regexp, MatchTable)
{
    for (const RegexpCase &c : kRegexps) {
        dv_regexp_t *r = dv_si_compile_regexp(c.expression);
        ASSERT_NE(r, nullptr) << "expression '" << c.expression << "' did not compile";
        EXPECT_EQ(dv_si_match_regexp(r, c.name), c.expected)
            << "expression '" << c.expression << "' against '" << c.name << "'";
        dv_si_free_regexp(r);
    }
}

TEST(Regexp, ErrorsAndHandles)
{
    EXPECT_EQ(dv_si_compile_regexp(nullptr), nullptr);
    EXPECT_EQ(dv_si_compile_regexp("("), nullptr);
    EXPECT_EQ(dv_si_compile_regexp("a{2"), nullptr);

    dv_regexp_t *r = dv_si_compile_regexp("a");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(dv_si_match_regexp(nullptr, "a"), EINVAL);
    EXPECT_EQ(dv_si_match_regexp(r, nullptr), EINVAL);
    dv_regexp_t stale = *r;
    stale.magic = DV_REGEXP_MAGIC_FREE;
    EXPECT_EQ(dv_si_match_regexp(&stale, "a"), EINVAL);
    dv_si_free_regexp(&stale);  // ignored
    EXPECT_EQ(dv_si_match_regexp(r, "a"), 0);
    dv_si_free_regexp(r);
    dv_si_free_regexp(nullptr);
}

} // namespace
