// CI_Wildcard: compiling, whole-string matching, the text form and copies.
#include <memory>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Wildcard.h"

namespace {

struct MatchCase {
    char const* pattern;
    CI_Wildcard::Style style;
    char const* subject;
    bool expected;
};

TEST(WildcardClass, MatchesWholeStrings)
{
    MatchCase const cases[] = {
        {"*.log", CI_Wildcard::WILD, "a.log", true},
        {"*.log", CI_Wildcard::WILD, "a.log.1", false},
        {"a?c", CI_Wildcard::WILD, "abc", true},
        {"a?c", CI_Wildcard::WILD, "abbc", false},
        {"x*|y*", CI_Wildcard::WILD, "yes", true},
        {"file<1-10>", CI_Wildcard::WILD, "file7", true},
        {"file<1-10>", CI_Wildcard::WILD, "file11", false},
        {"a.*", CI_Wildcard::REGEXP, "abc", true},
        {"a.*", CI_Wildcard::REGEXP, "xabc", false},
        {"b", CI_Wildcard::REGEXP, "abc", false},
        {"[0-9]+", CI_Wildcard::REGEXP, "2024", true},
        {"[0-9]+", CI_Wildcard::REGEXP, "2024a", false},
    };
    for (MatchCase const& c : cases) {
        CI_Wildcard w(c.pattern, c.style);
        EXPECT_EQ(c.expected, w.matches(CI_String(c.subject)) != 0)
            << c.pattern << " style " << c.style << " against " << c.subject;
        EXPECT_EQ(c.expected, w.matches(c.subject) != 0) << c.pattern << " (C text)";
    }
}

TEST(WildcardClass, EmptyPatternMatchesEverything)
{
    for (CI_Wildcard::Style style : {CI_Wildcard::WILD, CI_Wildcard::REGEXP}) {
        CI_Wildcard w(CI_String(), style);
        EXPECT_TRUE(w.matches("")) << "style " << style;
        EXPECT_TRUE(w.matches("anything at all")) << "style " << style;
        EXPECT_TRUE(w.asString(0).isNull()) << "style " << style;
        EXPECT_TRUE(w.getPattern().isNull()) << "style " << style;
    }
    CI_Wildcard dflt;
    EXPECT_EQ(CI_Wildcard::WILD, dflt.getStyle());
    EXPECT_TRUE(dflt.matches("x/y/z"));
    EXPECT_FALSE(dflt.matches(static_cast<char const*>(nullptr)));
}

TEST(WildcardClass, TextForms)
{
    CI_Wildcard w("*.conf", CI_Wildcard::WILD);
    EXPECT_EQ(CI_String("*.conf"), w.asString(0));
    EXPECT_EQ(CI_String("Wildcard *.conf"), w.asString(1));
    EXPECT_EQ(CI_String("W[*.conf]"), w.serialize());
    CI_Wildcard r("a[]]b", CI_Wildcard::REGEXP);
    EXPECT_EQ(CI_String("Regexp a[]]b"), r.asString(1));
    EXPECT_EQ(CI_String("R[a[]]b]"), r.serialize());
}

TEST(WildcardClass, SerializeRoundTrips)
{
    struct {
        char const* pattern;
        CI_Wildcard::Style style;
    } const cases[] = {
        {"*.conf", CI_Wildcard::WILD},
        {"", CI_Wildcard::WILD},
        {"[ab]*", CI_Wildcard::WILD},
        {"x\\]y", CI_Wildcard::WILD},
        {"a.*", CI_Wildcard::REGEXP},
        {"", CI_Wildcard::REGEXP},
        {"[[]x]", CI_Wildcard::REGEXP},
    };
    for (auto const& c : cases) {
        CI_Wildcard w(c.pattern, c.style);
        std::unique_ptr<CI_Wildcard> back(CI_Wildcard::deserialize(w.serialize()));
        EXPECT_EQ(CI_String(c.pattern), back->getPattern()) << c.pattern;
        EXPECT_EQ(c.style, back->getStyle()) << c.pattern;
        EXPECT_TRUE(*back == w) << c.pattern;
    }

    std::unique_ptr<CI_Wildcard> all(CI_Wildcard::deserialize("R[]"));
    EXPECT_EQ(CI_Wildcard::REGEXP, all->getStyle());
    EXPECT_TRUE(all->matches(""));
    EXPECT_TRUE(all->matches("whatever"));

    std::unique_ptr<CI_Wildcard> conf(CI_Wildcard::deserialize("W[*.conf]"));
    EXPECT_EQ(CI_Wildcard::WILD, conf->getStyle());
    EXPECT_TRUE(conf->matches("site.conf"));
    EXPECT_FALSE(conf->matches("site.conf.bak"));
}

TEST(WildcardClass, DeserializeRejectsBadForms)
{
    char const* const bad[] = {"X[a]", "W[", "W", "", "R]", "W(a]", "W[a)", "w[a]"};
    for (char const* text : bad) {
        try {
            delete CI_Wildcard::deserialize(text);
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (CI_ExError const& e) {
            EXPECT_EQ(CI_EBADPATTERN, e.getCode()) << text;
            EXPECT_FALSE(e.isArgSet(1)) << text;
            EXPECT_EQ(CI_String("zedavu/ci_wildcard"), e.getFile()) << text;
        }
    }
    // Well formed, but the expression inside does not compile.
    EXPECT_THROW(delete CI_Wildcard::deserialize("R[[]"), CI_ExError);
}

TEST(WildcardClass, FailedSetPatternKeepsPreviousState)
{
    CI_Wildcard w("a.*", CI_Wildcard::REGEXP);
    try {
        w.setPattern("[");
        ADD_FAILURE() << "'[' compiled as a regular expression";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_EBADPATTERN, e.getCode());
        EXPECT_EQ(CI_String("["), e.getArg(1));
    }
    EXPECT_EQ(CI_String("a.*"), w.getPattern());
    EXPECT_EQ(CI_Wildcard::REGEXP, w.getStyle());
    EXPECT_TRUE(w.matches("abc"));

    try {
        w.setPattern("x", static_cast<CI_Wildcard::Style>(7));
        ADD_FAILURE() << "unknown style accepted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_EINVALID, e.getCode());
        EXPECT_FALSE(e.isArgSet(1));
    }
    EXPECT_EQ(CI_String("a.*"), w.getPattern());
    EXPECT_TRUE(w.matches("abc"));

    EXPECT_THROW(CI_Wildcard("(", CI_Wildcard::REGEXP), CI_ExError);
}

TEST(WildcardClass, StyleChangeRecompiles)
{
    CI_Wildcard w("a.*");
    EXPECT_TRUE(w.matches("a.txt"));
    EXPECT_FALSE(w.matches("abc"));
    w.setStyle(CI_Wildcard::REGEXP);
    EXPECT_EQ(CI_String("a.*"), w.getPattern());
    EXPECT_TRUE(w.matches("abc"));
    w.setPattern("b+");
    EXPECT_EQ(CI_Wildcard::REGEXP, w.getStyle());
    EXPECT_TRUE(w.matches("bbb"));
}

TEST(WildcardClass, CopiesOwnTheirCompiledForm)
{
    auto* original = new CI_Wildcard("*.xml", CI_Wildcard::WILD);
    CI_Wildcard copy(*original);
    CI_Wildcard assigned("x", CI_Wildcard::REGEXP);
    assigned = *original;
    EXPECT_TRUE(copy == *original);
    EXPECT_FALSE(copy != assigned);
    delete original;  // the copies must not depend on the original's pattern
    EXPECT_TRUE(copy.matches("a.xml"));
    EXPECT_TRUE(assigned.matches("b.xml"));
    EXPECT_EQ(CI_Wildcard::WILD, assigned.getStyle());

    const CI_Wildcard& self = assigned;
    assigned = self;  // self-assignment keeps a usable pattern
    EXPECT_TRUE(assigned.matches("c.xml"));

    CI_Wildcard other(".*xml", CI_Wildcard::REGEXP);
    EXPECT_TRUE(other != copy);
    other.setPattern("*.xml", CI_Wildcard::WILD);
    EXPECT_TRUE(other == copy);
}

} // namespace
