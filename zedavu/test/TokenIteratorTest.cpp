// Splitting strings at breaks: escapes, empty tokens, positions, copies and
// the validation of the role table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"
#include "CI_TokenIterator_U.h"

namespace {

using It = CI_TokenIterator_U;

std::string str(const CI_String& s)
{
    return std::string(s.data(), s.length());
}

CI_String cs(const std::string& s)
{
    return CI_String(s.data(), s.size());
}

std::vector<std::string> all(It& it)
{
    std::vector<std::string> out;
    while (it.next())
        out.push_back(str(it.token()));
    return out;
}

template <class Ex, class F>
Ex caught(F f)
{
    try {
        f();
    } catch (const Ex& e) {
        return e;
    }
    ADD_FAILURE() << "no exception thrown";
    return Ex();
}

TEST(TokenIteratorTest, BreakAndEscapeRules)
{
    struct Case {
        const char* name;
        std::string text, breaks;
        unsigned int flags;
        std::string escapes;
        std::vector<std::string> want;
    } cases[] = {
        {"blanks skipped", "  a  b ", " ", It::std, "", {"a", "b"}},
        {"empty tokens kept", "  a  b ", " ", It::allowEmpty, "", {"", "", "a", "", "b", ""}},
        {"escaped break", "a\\,b,c", ",", It::useStdEscape, "", {"a\\,b", "c"}},
        {"escaped escape", "a\\\\,b", ",", It::useStdEscape, "", {"a\\\\", "b"}},
        {"own escape", "a^,b,c", ",", It::std, "^", {"a^,b", "c"}},
        {"no escape without the flag", "a\\,b", ",", It::std, "", {"a\\", "b"}},
        {"escape at the end", "ab\\", ",", It::useStdEscape, "", {"ab\\"}},
        {"escape before the end", "a,\\", ",", It::allowEmpty | It::useStdEscape, "",
         {"a", "\\"}},
        {"several breaks", "a,b;c d", ",; ", It::std, "", {"a", "b", "c", "d"}},
        {"break at both ends", ",a,", ",", It::allowEmpty, "", {"", "a", ""}},
        {"high bytes", "x\xA7y\xFFz", "\xA7", It::std, "\xFF", {"x", "y\xFFz"}},
        {"NUL as a break", std::string("a\0b", 3), std::string("\0", 1), It::std, "",
         {"a", "b"}},
        {"NUL as an ordinary byte", std::string("a\0b,c", 5), ",", It::std, "",
         {std::string("a\0b", 3), "c"}},
        {"escape listed twice", "a^^,b", ",", It::std, "^^", {"a^^", "b"}},
        {"backslash also listed", "a\\,b", ",", It::useStdEscape, "\\", {"a\\,b"}},
        {"empty text", "", ",", It::std, "", {}},
        {"empty text, empty tokens", "", ",", It::allowEmpty, "", {""}},
        {"only breaks", ",,,", ",", It::std, "", {}},
    };
    for (const Case& c : cases) {
        It it(cs(c.text), cs(c.breaks), c.flags, cs(c.escapes));
        EXPECT_EQ(all(it), c.want) << c.name;
        EXPECT_FALSE(it.next()) << c.name << ": stays at the end";
    }
}

TEST(TokenIteratorTest, RoleTableValidation)
{
    struct Case {
        const char* name;
        std::string breaks;
        unsigned int flags;
        std::string escapes;
        dv_err_t code;
        const char* arg;
    } cases[] = {
        {"escape is a break", ",", It::std, ",", CI_EREPEATEDCHAR, ","},
        {"backslash is a break", "\\", It::useStdEscape, "", CI_EREPEATEDCHAR, "\\"},
        {"unprintable", "\x01", It::std, "\x01", CI_EREPEATEDCHAR, "<01>"},
        {"flag 4", ",", 4, "", CI_EBADFLAGS, nullptr},
        {"high flag", ",", 0x80000001u, "", CI_EBADFLAGS, nullptr},
    };
    for (const Case& c : cases) {
        CI_ExError e = caught<CI_ExError>([&] { It it(cs("a,b"), cs(c.breaks), c.flags, cs(c.escapes)); });
        EXPECT_EQ(e.getCode(), c.code) << c.name;
        EXPECT_EQ(e.getLevel(), CI_Exception_::ERROR_Level) << c.name;
        EXPECT_EQ(e.getLine(), 0u) << c.name << ": no location";
        if (c.arg != nullptr) {
            EXPECT_EQ(str(e.getArg(1)), c.arg) << c.name;
        } else {
            EXPECT_FALSE(e.isArgSet(1)) << c.name;
        }
    }
}

TEST(TokenIteratorTest, UnboundTokenAndPositions)
{
    It it("ab,cd", ",", It::std, "");
    CI_ExError before = caught<CI_ExError>([&] { it.token(); });
    EXPECT_EQ(before.getCode(), CI_EUNBOUNDITER);
    EXPECT_TRUE(it.token(true).isNone());
    EXPECT_EQ(caught<CI_ExError>([&] { it.pos(); }).getCode(), CI_EUNBOUNDITER);

    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.pos(), 0u);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(str(it.token()), "cd");
    EXPECT_EQ(it.pos(), 3u);
    EXPECT_FALSE(it.next());
    EXPECT_EQ(caught<CI_ExError>([&] { it.token(false); }).getCode(), CI_EUNBOUNDITER);
    EXPECT_TRUE(it.token(true).isNone());
    EXPECT_EQ(caught<CI_ExError>([&] { it.pos(); }).getCode(), CI_EUNBOUNDITER);

    // An empty token is bound: it is empty, not none.
    It empties(",,x", ",", It::allowEmpty, "");
    std::vector<size_t> positions;
    while (empties.next()) {
        EXPECT_FALSE(empties.token().isNone());
        positions.push_back(empties.pos());
    }
    EXPECT_EQ(positions, (std::vector<size_t>{0, 1, 2}));
}

TEST(TokenIteratorTest, RestartAndCopies)
{
    CI_String text("one two three");
    It it(text, " ", It::std, "");
    EXPECT_EQ(it.string().data(), text.data()) << "the iterator shares the caller's block";
    ASSERT_TRUE(it.next());

    It copy(it);
    EXPECT_EQ(str(copy.token()), "one") << "the copy keeps the current token";
    EXPECT_EQ(copy.pos(), 0u);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(str(it.token()), "two");
    ASSERT_TRUE(copy.next());
    EXPECT_EQ(str(copy.token()), "two") << "the copy continues at the same offset";

    It assigned("x", ",", It::allowEmpty, "");
    assigned = it;
    EXPECT_EQ(str(assigned.token()), "two");
    EXPECT_EQ(all(assigned), (std::vector<std::string>{"three"}));
    const It& self = assigned;
    assigned = self;
    EXPECT_FALSE(assigned.next());

    It follower("other", ",", It::std, "");
    follower.restart(it);
    EXPECT_TRUE(follower.token(true).isNone());
    EXPECT_EQ(all(follower), (std::vector<std::string>{"three"}));

    it.restart();
    EXPECT_TRUE(it.token(true).isNone());
    EXPECT_EQ(all(it), (std::vector<std::string>{"one", "two", "three"}));

    it.restart(CI_String("four five"));
    EXPECT_EQ(all(it), (std::vector<std::string>{"four", "five"}));

    // The caller changing its copy does not disturb the iterator.
    CI_String mine("p q");
    It own(mine, " ", It::std, "");
    mine[0] = 'z';
    EXPECT_EQ(all(own), (std::vector<std::string>{"p", "q"}));
}

TEST(TokenIteratorTest, NextWithOtherSeparators)
{
    It it("a b,c d", " ", It::std, "");
    CI_String tok("untouched");
    ASSERT_TRUE(it.next(tok));
    EXPECT_EQ(str(tok), "a");
    ASSERT_TRUE(it.next(",", It::std, ""));
    EXPECT_EQ(str(it.token()), "b");
    EXPECT_EQ(all(it), (std::vector<std::string>{"c", "d"}));
    EXPECT_FALSE(it.next(tok));
    EXPECT_EQ(str(tok), "a") << "a failed next leaves the caller's string alone";

    // A refused set leaves the iterator's own separators in place.
    It keep("x^ y z", " ", It::std, "^");
    EXPECT_EQ(caught<CI_ExError>([&] { keep.next(",", It::std, ","); }).getCode(),
              CI_EREPEATEDCHAR);
    EXPECT_EQ(caught<CI_ExError>([&] { keep.next(",", 8, ""); }).getCode(), CI_EBADFLAGS);
    EXPECT_EQ(all(keep), (std::vector<std::string>{"x^ y", "z"}));

    It change("a,b c", " ", It::std, "");
    change.setBreaksFlagsEscapes(",", It::allowEmpty, "");
    EXPECT_EQ(all(change), (std::vector<std::string>{"a", "b c"}));
}

}  // namespace
