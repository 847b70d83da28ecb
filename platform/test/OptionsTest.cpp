// Option scanning, sub-options, argument vectors, environment copies and
// line input.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dv_si_error.h"
#include "dv_si_option.h"

namespace {

// Runs a whole scan and describes every result: "c" for an option without
// argument, "c=arg", "?c" for '?' (c the offending character), and finally
// "END@<index>".
std::string scan(std::vector<const char *> args, const char *optstring)
{
    args.push_back(nullptr);
    char *scanptr = nullptr;
    char *optarg = nullptr;
    int optind = 0;
    std::string out;
    for (int guard = 0; guard < 20; ++guard) {
        int c = dv_si_getopt(args.data(), optstring, &scanptr, &optind, &optarg);
        if (!out.empty())
            out += ",";
        if (c == -1)
            return out + "END@" + std::to_string(optind);
        if (c == '?')
            out += std::string("?") + (optarg != nullptr ? *optarg : '0');
        else if (optarg != nullptr)
            out += std::string(1, static_cast<char>(c)) + "=" + optarg;
        else
            out += std::string(1, static_cast<char>(c));
    }
    return out + "LOOP";
}

TEST(GetoptTest, ScansTable)
{
    struct Case {
        std::vector<const char *> args;
        const char *optstring;
        const char *expected;
    } cases[] = {
        {{"prog", "-ab", "-c", "x", "y"}, "abc:", "a,b,c=x,END@4"},
        {{"prog", "-cx"}, "c:", "c=x,END@2"},
        {{"prog", "-c", "-d"}, "c:", "?c,?d,END@3"},
        {{"prog", "-c"}, "c:", "?c,END@2"},
        {{"prog", "--", "-a"}, "a", "END@2"},
        {{"prog", "-", "-a"}, "a", "END@1"},
        {{"prog", "file", "-a"}, "a", "END@1"},
        {{"prog"}, "a", "END@1"},
        {{"prog", "-c", "-"}, "c:", "c=-,END@3"},
        {{"prog", "-a", "-b", "rest"}, "ab", "a,b,END@3"},
        {{"prog", "-:"}, "a:", "?:,END@2"},
        {{"prog", "-?"}, "a", "??,END@2"},
        {{"prog", "-x"}, "?a", "?x,END@2"},
        {{"prog", "-ac", "val", "-b"}, "abc:", "a,c=val,b,END@4"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        std::string got = scan(c.args, c.optstring);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.expected, got) << "args starting " << c.args[1 < c.args.size() ? 1 : 0]
                                   << " with optstring " << c.optstring;
    }
}

TEST(GetoptTest, ReportsMissingArgumentAndIllegalOption)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ("?c,?d,END@3", scan({"prog", "-c", "-d"}, "c:"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("prog: option requires an argument -- c")) << err;
    EXPECT_NE(std::string::npos, err.find("prog: illegal option -- d")) << err;
}

TEST(GetoptTest, QuietWhenOptstringStartsWithQuestionMark)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ("?x,?c,END@2", scan({"prog", "-xc"}, "?c:"));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(GetoptTest, ScansAreIndependent)
{
    const char *a[] = {"p", "-ab", nullptr};
    const char *b[] = {"q", "-x", "1", nullptr};
    char *sa = nullptr, *sb = nullptr, *oa = nullptr, *ob = nullptr;
    int ia = 0, ib = 0;
    EXPECT_EQ('a', dv_si_getopt(a, "ab", &sa, &ia, &oa));
    EXPECT_EQ('x', dv_si_getopt(b, "x:", &sb, &ib, &ob));
    EXPECT_STREQ("1", ob);
    EXPECT_EQ('b', dv_si_getopt(a, "ab", &sa, &ia, &oa));
    EXPECT_EQ(-1, dv_si_getopt(b, "x:", &sb, &ib, &ob));
    EXPECT_EQ(3, ib);
    EXPECT_EQ(-1, dv_si_getopt(a, "ab", &sa, &ia, &oa));
    EXPECT_EQ(2, ia);
}

TEST(GetoptTest, BadArgumentsEndTheScan)
{
    const char *args[] = {"prog", "-a", nullptr};
    char *scanptr = nullptr;
    char *optarg = nullptr;
    int optind = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, dv_si_getopt(args, "a", &scanptr, nullptr, &optarg));
    EXPECT_EQ(-1, dv_si_getopt(nullptr, "a", &scanptr, &optind, &optarg));
    EXPECT_EQ(-1, dv_si_getopt(args, nullptr, &scanptr, &optind, &optarg));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("getopt_r: argv: ")) << err;
    EXPECT_NE(std::string::npos, err.find("prog: getopt_r: ")) << err;
}

const char *const TOKENS[] = {"daemon", "accept", "output", nullptr};

TEST(SubOptionTest, MatchesTokenAndYieldsFurtherValues)
{
    char text[] = "accept=a,b";
    char *list = text;
    char *value = nullptr;
    EXPECT_EQ(1, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_STREQ("a", value);
    EXPECT_TRUE(dv_si_moreoptval(&list, &value));
    EXPECT_STREQ("b", value);
    EXPECT_FALSE(dv_si_moreoptval(&list, &value));
    EXPECT_EQ(nullptr, value);
}

TEST(SubOptionTest, UnknownNameKeepsWholeText)
{
    char text[] = "foo=1";
    char *list = text;
    char *value = nullptr;
    EXPECT_EQ(-1, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_STREQ("foo=1", value);
    EXPECT_STREQ("foo=1", text);
    EXPECT_EQ('\0', *list);

    char prefix[] = "acc=1";
    list = prefix;
    EXPECT_EQ(-1, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_STREQ("acc=1", value);
}

TEST(SubOptionTest, NameWithoutValue)
{
    char text[] = "daemon";
    char *list = text;
    char *value = text;
    EXPECT_EQ(0, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_EQ(nullptr, value);
    EXPECT_EQ(text + 6, list);
}

TEST(SubOptionTest, TrailingCommaGivesEmptyLastValue)
{
    char text[] = "output=a,b,";
    char *list = text;
    char *value = nullptr;
    ASSERT_EQ(2, dv_si_getsubopt(&list, TOKENS, &value));
    std::vector<std::string> values{value};
    while (dv_si_moreoptval(&list, &value))
        values.push_back(value);
    EXPECT_EQ((std::vector<std::string>{"a", "b", ""}), values);
}

TEST(SubOptionTest, CommaRightAfterFirstValueLeavesListOnMarker)
{
    char text[] = "accept=a,";
    char *list = text;
    char *value = nullptr;
    ASSERT_EQ(1, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_STREQ(",", value);
    EXPECT_STREQ(",", list);
    ASSERT_TRUE(dv_si_moreoptval(&list, &value));
    EXPECT_STREQ("", value);
    EXPECT_FALSE(dv_si_moreoptval(&list, &value));
    // The shared marker is never written.
    char again[] = "daemon,";
    list = again;
    ASSERT_EQ(0, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_STREQ(",", list);
}

TEST(SubOptionTest, EmptyAndNullArguments)
{
    char empty[] = "";
    char *list = empty;
    char *value = empty + 0;
    char *sentinel = value;
    EXPECT_EQ(-1, dv_si_getsubopt(&list, TOKENS, &value));
    EXPECT_EQ(sentinel, value);
    EXPECT_EQ(-1, dv_si_getsubopt_complete(&list, TOKENS, &value));
    EXPECT_EQ(sentinel, value);

    EXPECT_EQ(-1, dv_si_getsubopt(&list, TOKENS, nullptr));
    EXPECT_EQ(-1, dv_si_getsubopt(nullptr, TOKENS, &value));
    EXPECT_EQ(nullptr, value);
    value = sentinel;
    EXPECT_EQ(-1, dv_si_getsubopt(&list, nullptr, &value));
    EXPECT_EQ(nullptr, value);

    EXPECT_FALSE(dv_si_moreoptval(&list, nullptr));
    value = sentinel;
    EXPECT_FALSE(dv_si_moreoptval(nullptr, &value));
    EXPECT_EQ(nullptr, value);
}

TEST(SubOptionTest, CompleteTakesWholeRemainder)
{
    char text[] = "accept=a,b,c";
    char *list = text;
    char *value = nullptr;
    EXPECT_EQ(1, dv_si_getsubopt_complete(&list, TOKENS, &value));
    EXPECT_STREQ("a,b,c", value);
    EXPECT_EQ('\0', *list);

    char other[] = "x=1,y";
    list = other;
    EXPECT_EQ(-1, dv_si_getsubopt_complete(&list, TOKENS, &value));
    EXPECT_STREQ("x=1,y", value);
}

std::vector<std::string> words(char **argv)
{
    std::vector<std::string> out;
    for (; *argv != nullptr; ++argv)
        out.push_back(*argv);
    return out;
}

TEST(ArgvParseTest, SplitsTable)
{
    struct Case {
        const char *text;
        dv_err_t rc;
        std::vector<std::string> expected;
    } cases[] = {
        {"a \"b c\" d\\ e 'f'\"g\"", 0, {"a", "b c", "d e", "fg"}},
        {"\"a\"'b'", 0, {"ab"}},
        {"", 0, {}},
        {" \t\n ", 0, {}},
        {"  a\tb  ", 0, {"a", "b"}},
        {"a\nb", 0, {"a\nb"}},
        {" \n a \r\n b", 0, {"a", "b"}},
        {"\"\"", 0, {""}},
        {"a \"\" b", 0, {"a", "", "b"}},
        {"'a\\'b'", 0, {"a'b"}},
        {"'a\\ b'", 0, {"a\\ b"}},
        {"'a\\\"b'", 0, {"a\\\"b"}},
        {"'a\\xb'", 0, {"axb"}},
        {"'a\"b c'", 0, {"a\"b c"}},
        {"\"a\\\"b\"", 0, {"a\"b"}},
        {"\"a\\'b\"", 0, {"a\\'b"}},
        {"\"a\\\\b\"", 0, {"a\\b"}},
        {"\"a'b\tc\"", 0, {"a'b\tc"}},
        {"a\\\\b \\'x", 0, {"a\\b", "'x"}},
        {"pre\"mid dle\"post x", 0, {"premid dlepost", "x"}},
        {"\"a b", EINVAL, {}},
        {"'x", EINVAL, {}},
        {"a\\", EINVAL, {}},
        {"\"x\\", EINVAL, {}},
    };
    for (const Case &c : cases) {
        char **argv = nullptr;
        dv_err_t rc = dv_si_argv_parse(&argv, c.text);
        EXPECT_EQ(c.rc, rc) << "text [" << c.text << "]";
        if (rc == 0 && argv != nullptr) {
            EXPECT_EQ(c.expected, words(argv)) << "text [" << c.text << "]";
            dv_si_argv_delete(argv);
        }
    }
    char **argv = nullptr;
    EXPECT_EQ(EFAULT, dv_si_argv_parse(&argv, nullptr));
    EXPECT_EQ(EFAULT, dv_si_argv_parse(nullptr, "a"));
}

TEST(ArgvStringTest, JoinsTable)
{
    struct Case {
        std::vector<const char *> args;
        const char *expected;
    } cases[] = {
        {{"a b", "c", ""}, "\"a b\" c \"\""},
        {{"plain"}, "plain"},
        {{"a\"b"}, "\"a\\\"b\""},
        {{"a\\b"}, "a\\\\b"},
        {{"it's"}, "\"it's\""},
        {{"\nx", "y\r"}, "\"\nx\" \"y\r\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.push_back(nullptr);
        char *text = nullptr;
        ASSERT_EQ(0, dv_si_argv_string(&text, args.data())) << c.expected;
        EXPECT_STREQ(c.expected, text);
        free(text);
    }
    const char *none[] = {nullptr};
    char *text = nullptr;
    EXPECT_EQ(EINVAL, dv_si_argv_string(&text, none));
    EXPECT_EQ(nullptr, text);
}

TEST(ArgvStringTest, ReadsBackThroughParse)
{
    std::vector<std::vector<const char *>> vectors = {
        {"a b", "c", ""},
        {"\nleading", "trailing\n", "\rcr", "\v", "\f"},
        {"a'b\"c\\d", "'", "\"", "\\", " "},
        {"x\\ y", "\\\"", "''", "\"\""},
        {"--opt=a,b", "-x", "file name.txt"},
    };
    for (auto args : vectors) {
        std::vector<std::string> expected(args.begin(), args.end());
        args.push_back(nullptr);
        char *text = nullptr;
        ASSERT_EQ(0, dv_si_argv_string(&text, args.data()));
        char **back = nullptr;
        ASSERT_EQ(0, dv_si_argv_parse(&back, text)) << "[" << text << "]";
        EXPECT_EQ(expected, words(back)) << "[" << text << "]";
        dv_si_argv_delete(back);
        free(text);
    }
}

TEST(ArgvCloneTest, CopiesIntoOneBlock)
{
    const char *args[] = {"one", "", "three", nullptr};
    char **copy = nullptr;
    ASSERT_EQ(0, dv_si_argv_clone(&copy, args));
    EXPECT_EQ((std::vector<std::string>{"one", "", "three"}), words(copy));
    EXPECT_NE(args[0], copy[0]);
    // The texts follow the pointer array inside the same block.
    EXPECT_EQ(reinterpret_cast<char *>(copy + 4), copy[0]);
    dv_si_argv_delete(copy);

    const char *empty[] = {nullptr};
    ASSERT_EQ(0, dv_si_argv_clone(&copy, empty));
    EXPECT_EQ(nullptr, copy[0]);
    dv_si_argv_delete(copy);

    EXPECT_EQ(EFAULT, dv_si_argv_clone(nullptr, args));
    EXPECT_EQ(EFAULT, dv_si_argv_clone(&copy, nullptr));
    dv_si_argv_delete(nullptr);
}

std::vector<std::string> entries(char **env)
{
    return env != nullptr ? words(env) : std::vector<std::string>{};
}

TEST(EnvTest, PutAppendsReplacesAndRemoves)
{
    const char *base[] = {"A=1", "B=2", "C=3", nullptr};
    char **env = nullptr;
    ASSERT_EQ(0, dv_si_env_clone(&env, base));

    EXPECT_EQ(0, si_env_put(&env, "X", "1"));
    EXPECT_EQ((std::vector<std::string>{"A=1", "B=2", "C=3", "X=1"}), entries(env));
    EXPECT_EQ(0, si_env_put(&env, "B", "a much longer value"));
    EXPECT_EQ((std::vector<std::string>{"A=1", "B=a much longer value", "C=3", "X=1"}),
              entries(env));
    EXPECT_EQ(0, si_env_put(&env, "X", ""));
    EXPECT_EQ((std::vector<std::string>{"A=1", "B=a much longer value", "C=3"}),
              entries(env));
    EXPECT_EQ(0, si_env_put(&env, "A", nullptr));
    EXPECT_EQ((std::vector<std::string>{"B=a much longer value", "C=3"}), entries(env));
    // A name is matched whole: "C" is not "CC".
    EXPECT_EQ(0, si_env_put(&env, "CC", "4"));
    EXPECT_EQ(0, si_env_put(&env, "C", nullptr));
    EXPECT_EQ((std::vector<std::string>{"B=a much longer value", "CC=4"}), entries(env));
    EXPECT_EQ(0, si_env_put(&env, "Y", nullptr));
    EXPECT_EQ(2u, entries(env).size());

    EXPECT_EQ(EINVAL, si_env_put(&env, "X=Y", "1"));
    EXPECT_EQ(EINVAL, si_env_put(&env, "", "1"));
    EXPECT_EQ(EINVAL, si_env_put(&env, nullptr, "1"));
    EXPECT_EQ(EINVAL, si_env_put(nullptr, "X", "1"));
    dv_si_env_delete(env);
}

TEST(EnvTest, CloneOfProcessEnvironment)
{
    ASSERT_EQ(0, setenv("QUMO_OPTIONS_TEST_VAR", "present", 1));
    char **env = nullptr;
    ASSERT_EQ(0, dv_si_env_cloneMyEnv(&env));
    std::vector<std::string> all = entries(env);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "QUMO_OPTIONS_TEST_VAR=present"));
    dv_si_env_delete(env);
    unsetenv("QUMO_OPTIONS_TEST_VAR");

    EXPECT_EQ(EFAULT, dv_si_env_clone(nullptr, const_cast<const char **>(env)));
    dv_si_env_delete(nullptr);
}

class FgetlnTest : public testing::Test {
protected:
    void SetUp() override { fp_ = tmpfile(); ASSERT_NE(nullptr, fp_); }
    void TearDown() override
    {
        free(buf_);
        if (fp_ != nullptr)
            fclose(fp_);
    }
    void write(const std::string &text)
    {
        fwrite(text.data(), 1, text.size(), fp_);
        rewind(fp_);
    }
    dv_err_t read() { return dv_si_fgetln(fp_, &len_, &buf_, &buflen_); }

    FILE *fp_ = nullptr;
    char *buf_ = nullptr;
    size_t buflen_ = 0;
    size_t len_ = 0;
};

TEST_F(FgetlnTest, ReadsLinesOfAnyLength)
{
    std::string longline(300, 'x');
    write(longline + "\nshort\n\nlast");
    ASSERT_EQ(0, read());
    EXPECT_EQ(301u, len_);
    EXPECT_EQ(longline + "\n", std::string(buf_, len_));
    EXPECT_EQ('\0', buf_[len_]);
    EXPECT_GE(buflen_, 302u);
    ASSERT_EQ(0, read());
    EXPECT_EQ("short\n", std::string(buf_, len_));
    ASSERT_EQ(0, read());
    EXPECT_EQ("\n", std::string(buf_, len_));
    ASSERT_EQ(0, read());
    EXPECT_EQ(4u, len_);
    EXPECT_STREQ("last", buf_);
    EXPECT_EQ(MISC_EOF, read());
}

TEST_F(FgetlnTest, StartsWith255Bytes)
{
    write("abc\n");
    ASSERT_EQ(0, read());
    EXPECT_EQ(255u, buflen_);
    EXPECT_EQ(4u, len_);
}

TEST_F(FgetlnTest, LimitIs65534Bytes)
{
    // 65533 characters with the line feed fit; one more does not.
    std::string fits(65532, 'a');
    std::string toolong(65533, 'b');
    write(fits + "\n" + toolong + "\n");
    ASSERT_EQ(0, read());
    EXPECT_EQ(65533u, len_);
    EXPECT_EQ(65534u, buflen_);
    EXPECT_EQ(EIO, read());
}

TEST_F(FgetlnTest, EmptyFileIsEndOfFile)
{
    write("");
    EXPECT_EQ(MISC_EOF, read());
}

} // namespace
