// Exceptions: the level line, texts (substitution, folding, chains,
// locations), copies, logging into the ring, the dump, the conversion of
// foreign exceptions, and the handlers.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "CI_CircularLogBuffer.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"

namespace {

std::string str(const CI_String &s)
{
    return std::string(s.data(), s.length());
}

// Traces go to standard error at every fatal throw by default; the tests
// that want them switch them back on.
class Environment : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTrace_ = dv_si_main_tracelevel_extern;
        dv_si_main_tracelevel_extern = 0;
        savedSuppress_ = CI_Exception_::suppressLocation(0);
    }
    void TearDown() override
    {
        dv_si_main_tracelevel_extern = savedTrace_;
        CI_Exception_::suppressLocation(savedSuppress_);
    }

private:
    int savedTrace_ = 0;
    dv_bool_t savedSuppress_ = 0;
};

// Collects what is written to descriptor 2 in between.
class StderrCapture {
public:
    StderrCapture()
    {
        char path[] = "/tmp/ci_exc_stderr_XXXXXX";
        fd_ = mkstemp(path);
        if (fd_ >= 0)
            unlink(path);
        fflush(stderr);
        saved_ = dup(2);
        dup2(fd_, 2);
    }
    ~StderrCapture()
    {
        restore();
        if (fd_ >= 0)
            close(fd_);
    }
    std::string text()
    {
        restore();
        std::string out;
        char buf[4096];
        lseek(fd_, 0, SEEK_SET);
        ssize_t n;
        while ((n = read(fd_, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        return out;
    }

private:
    void restore()
    {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    int fd_ = -1;
    int saved_ = -1;
};

// The reader position just past everything logged so far.
unsigned int ringEnd()
{
    unsigned int pos = 0;
    unsigned int missed = 0;
    CI_String item;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
    }
    return pos;
}

using Level = CI_Exception_::level_t;

// Levels from the strictest to the mildest.
[[noreturn]] void throwAtLevel(int level, dv_err_t code)
{
    switch (level) {
    case 0:
        CI_ExFatal(code).throwThis();
    case 1:
        CI_ExError(code).throwThis();
    case 2:
        CI_ExWarning(code).throwThis();
    case 3:
        CI_ExNotice(code).throwThis();
    case 4:
        CI_ExDebug(code).throwThis();
    default:
        CI_ExQuiet(code).throwThis();
    }
}

template <class Handler>
bool caughtBy(int level)
{
    try {
        try {
            throwAtLevel(level, CI_EOBJCLOSED);
        } catch (const Handler &) {
            return true;
        }
    } catch (const CI_Exception &) {
    }
    return false;
}

bool caughtAtLevel(int handler, int level)
{
    switch (handler) {
    case 0:
        return caughtBy<CI_ExFatal>(level);
    case 1:
        return caughtBy<CI_ExError>(level);
    case 2:
        return caughtBy<CI_ExWarning>(level);
    case 3:
        return caughtBy<CI_ExNotice>(level);
    case 4:
        return caughtBy<CI_ExDebug>(level);
    default:
        return caughtBy<CI_ExQuiet>(level);
    }
}

const char *const kLevelNames[] = {"Fatal", "Error", "Warning", "Notice", "Debug", "Quiet"};

} // namespace

// ---------------------------------------------------------------------------
// Levels

class ExceptionLevels : public Environment {};

TEST_F(ExceptionLevels, HandlerCatchesItsLevelAndEveryMilderOne)
{
    for (int handler = 0; handler < 6; ++handler)
        for (int level = 0; level < 6; ++level)
            EXPECT_EQ(caughtAtLevel(handler, level), level >= handler)
                << kLevelNames[level] << " thrown at a " << kLevelNames[handler] << " handler";
    // Every level is a CI_Exception.
    for (int level = 0; level < 6; ++level)
        EXPECT_TRUE(caughtBy<CI_Exception>(level)) << kLevelNames[level];
}

TEST_F(ExceptionLevels, ThrowThisThrowsTheDynamicClass)
{
    CI_ExWarning w(CI_EOBJCLOSED, CI_String("a"));
    const CI_Exception_ &base = w;
    try {
        base.throwThis();
    } catch (const CI_ExNotice &) {
        FAIL() << "a warning must not be caught as a notice";
    } catch (const CI_ExWarning &e) {
        EXPECT_EQ(typeid(e), typeid(CI_ExWarning));
        EXPECT_EQ(e.getCode(), CI_EOBJCLOSED);
        EXPECT_EQ(str(e.getArg(1)), "a");
    }
    try {
        base.rethrow();
    } catch (const CI_ExWarning &e) {
        EXPECT_EQ(typeid(e), typeid(CI_ExWarning));
    }
    CI_ExWarningCI_EOBJCLOSED closed;
    try {
        closed.throwThis();
    } catch (const CI_ExWarning &e) {
        EXPECT_EQ(typeid(e), typeid(CI_ExWarningCI_EOBJCLOSED));
        EXPECT_EQ(e.getCode(), CI_EOBJCLOSED);
        EXPECT_EQ(e.getLevel(), CI_Exception_::WARNING_Level);
    }
}

TEST_F(ExceptionLevels, GetLevelAndSyslogLevel)
{
    struct Case {
        const CI_Exception_ *e;
        Level level;
        int syslog;
    };
    CI_Exception plain(CI_EGENERIC);
    CI_ExFatal f(CI_EGENERIC);
    CI_ExError e(CI_EGENERIC);
    CI_ExWarning w(CI_EGENERIC);
    CI_ExNotice n(CI_EGENERIC);
    CI_ExDebug d(CI_EGENERIC);
    CI_ExQuiet q(CI_EGENERIC);
    CI_ExChained c(0u, CI_String::none, CI_EGENERIC);
    const Case cases[] = {
        {&plain, CI_Exception_::UNKNOWN_Level, 2}, {&f, CI_Exception_::FATAL_Level, 2},
        {&e, CI_Exception_::ERROR_Level, 3},       {&w, CI_Exception_::WARNING_Level, 4},
        {&n, CI_Exception_::NOTICE_Level, 5},      {&d, CI_Exception_::DEBUG_Level, 7},
        {&q, CI_Exception_::QUIET_Level, -1},      {&c, CI_Exception_::CHAINED_Level, 2},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.e->getLevel(), k.level) << static_cast<char>(k.level);
        EXPECT_EQ(k.e->getSyslogLevel(), k.syslog) << static_cast<char>(k.level);
    }
}

TEST_F(ExceptionLevels, CompareByRank)
{
    struct Case {
        int a;
        int b;
        int expected;
    };
    const Case cases[] = {
        {'Q', 'D', -1}, {'D', 'N', -1}, {'N', 'W', -1}, {'W', 'E', -1}, {'E', 'F', -1},
        {'F', 'E', 1},  {'F', 'F', 0},  {'Q', 'Q', 0},  {'P', 'Q', -1}, {'-', 'Q', -1},
        {'?', 'Q', -1}, {'?', '-', 0},  {'P', '?', 0},  {'Q', '?', 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CI_Exception_::compare(static_cast<Level>(c.a), static_cast<Level>(c.b)),
                  c.expected)
            << static_cast<char>(c.a) << " vs " << static_cast<char>(c.b);
}

TEST_F(ExceptionLevels, CompareRejectsCodesThatAreNoLevel)
{
    struct Case {
        int a;
        int b;
        const char *reported;
    };
    const Case cases[] = {
        {'A', 'F', "65"}, {'F', 200, "200"}, {-1, 'F', "-1"}, {128, 'Q', "128"}, {0, 'Q', "0"},
    };
    for (const Case &c : cases) {
        try {
            CI_Exception_::compare(static_cast<Level>(c.a), static_cast<Level>(c.b));
            ADD_FAILURE() << c.reported << " was accepted";
        } catch (const CI_ExFatal &e) {
            EXPECT_EQ(e.getLevel(), CI_Exception_::ERROR_Level) << c.reported;
            EXPECT_EQ(e.getCode(), CI_ENOTINENUM) << c.reported;
            EXPECT_EQ(str(e.getArg(1)), c.reported);
            EXPECT_EQ(str(e.getArg(2)), "CI_Exception::level_t") << c.reported;
        }
    }
}

// ---------------------------------------------------------------------------
// Substitution and folding

TEST(ExceptionText, Substitute)
{
    struct Case {
        const char *text;
        const char *p1;  // null: unset
        const char *p2;
        std::string expected;
    };
    const Case cases[] = {
        {"x&1y", "", nullptr, "xy"},
        {"x&1y", nullptr, nullptr, "x?1?y"},
        {"&1 and &2", "one", "two", "one and two"},
        {"&&1", "one", nullptr, "&1"},
        {"a& b", nullptr, nullptr, "a\xA0" "b"},
        {"a&!b", nullptr, nullptr, "a\x82" "b"},
        {"&x&7&0", nullptr, nullptr, "?x??7??0?"},
        {"a&\x01z", nullptr, nullptr, "a?.?z"},
        {"ends&", nullptr, nullptr, "ends&"},
        {"&", nullptr, nullptr, "&"},
        // Inserted text is not scanned again.
        {"&1&2", "&2", "X", "&2X"},
        {"&2", "one", nullptr, "?2?"},
    };
    for (const Case &c : cases) {
        CI_String p[6] = {c.p1 ? CI_String(c.p1) : CI_String::none,
                          c.p2 ? CI_String(c.p2) : CI_String::none};
        dv_bool_t set[6] = {c.p1 != nullptr, c.p2 != nullptr, 0, 0, 0, 0};
        EXPECT_EQ(str(CI_Exception_::substitute(c.text, p, set)), c.expected) << c.text;
    }
}

TEST(ExceptionText, SubstituteStopsAnArgumentAtItsFirstNul)
{
    CI_ExError e(CI_EGENERIC, CI_String("a\0b", 3));
    EXPECT_EQ(str(e.substitute("[&1]")), "[a]");
}

TEST(ExceptionText, EmptyArgumentIsSetNoneIsNot)
{
    CI_ExError e(CI_EGENERIC, CI_String(""), CI_String::none, CI_String("z"));
    EXPECT_TRUE(e.isArgSet(1));
    EXPECT_FALSE(e.isArgSet(2));
    EXPECT_TRUE(e.isArgSet(3));
    EXPECT_FALSE(e.isArgSet(4));
    EXPECT_EQ(str(e.substitute("<&1|&2|&3|&4>")), "<|?2?|z|?4?>");
}

TEST(ExceptionText, Fold)
{
    struct Case {
        unsigned width;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {78, "short line", "short line"},
        {10, "aaaaaaaaaa", "aaaaaaaaaa"},
        // A word longer than the width is cut where it passes the width.
        {10, "aaaaaaaaaaa", "aaaaaaaaaa\n    a"},
        {10, "hello world foo", "hello\n    world\n    foo"},
        // A run of blanks at the break goes away with it.
        {10, "hello    world", "hello\n    world"},
        {10, "aaaaaa\tbbbb", "aaaaaa\n    bbbb"},
        // A line feed starts a continuation line.
        {20, "ab\ncd", "ab\n  . cd"},
        {20, "a\tb", "a       b"},
        {20, "abc\td", "abc     d"},
        // A non-breaking space is a blank that never breaks.
        {8, "aaaa\xA0" "bbbbbb", "aaaa bbb\n    bbb"},
        // A break-permitted-here vanishes and may break the line.
        {10, "abcdefgh\x82ijk", "abcdefgh\n    ijk"},
        {20, "ab\x82" "cd", "abcd"},
        // Widths up to 4 count as 6.
        {3, "abcdefg", "abcdef\n    g"},
        {0, "abcdef", "abcdef"},
        {6, "abcdefgh", "abcdef\n    gh"},
        {6, "ab cdefgh", "ab\n    cd\n    ef\n    gh"},
    };
    for (const Case &c : cases) {
        CI_String s(c.in.data(), c.in.size());
        CI_Exception_::fold(c.width, s);
        EXPECT_EQ(str(s), c.out) << "width " << c.width << ": " << c.in;
    }
}

// ---------------------------------------------------------------------------
// Texts of whole exceptions

class ExceptionString : public Environment {};

TEST_F(ExceptionString, OneLineWithLocation)
{
    CI_ExError e(40u, CI_String("ci_queue.cpp"), CI_EOBJCLOSED);
    EXPECT_EQ(str(e.asString(78)),
              "CI-E-EOBJCLOSED-Object is closed; in file \"ci_queue.cpp\" at line 40\n");
    EXPECT_EQ(e.getLine(), 40u);
}

TEST_F(ExceptionString, LocationSuppressedOrAbsent)
{
    CI_ExError located(40u, CI_String("f.cpp"), CI_EOBJCLOSED);
    CI_ExError unlocated(CI_EOBJCLOSED);
    EXPECT_EQ(str(unlocated.asString()), "CI-E-EOBJCLOSED-Object is closed\n");
    EXPECT_TRUE(unlocated.getFile().isNone());
    // A file without a line is dropped.
    CI_ExError lineZero(0u, CI_String("f.cpp"), CI_EOBJCLOSED);
    EXPECT_TRUE(lineZero.getFile().isNone());
    EXPECT_EQ(str(lineZero.asString()), "CI-E-EOBJCLOSED-Object is closed\n");

    EXPECT_EQ(CI_Exception_::suppressLocation(1), 0);
    EXPECT_EQ(str(located.asString()), "CI-E-EOBJCLOSED-Object is closed\n");
    EXPECT_EQ(CI_Exception_::suppressLocation(0), 1);
    EXPECT_NE(str(located.asString()).find("; in file \"f.cpp\" at line 40"), std::string::npos);
}

TEST_F(ExceptionString, ChainListsTheLastElementFirst)
{
    CI_ExError e(CI_EOBJCLOSED);
    e.chain(CI_EQUECLOSED).chain(CI_EGENERIC, CI_String("more"));
    EXPECT_EQ(str(e.asString()),
              "CI-E-EGENERIC-more\n"
              " CI-EQUECLOSED-Queue is closed\n"
              " CI-EOBJCLOSED-Object is closed\n");
    // The letter is the head's level, whatever the elements are.
    CI_ExDebug d(CI_EOBJCLOSED);
    d.chain(CI_ExFatal(CI_EQUECLOSED));
    EXPECT_EQ(str(d.asString()), "CI-D-EQUECLOSED-Queue is closed\n CI-EOBJCLOSED-Object is closed\n");
    EXPECT_EQ(str(d.asStringR(78, CI_Exception_::WARNING_Level)),
              "CI-W-EQUECLOSED-Queue is closed\n CI-EOBJCLOSED-Object is closed\n");
}

TEST_F(ExceptionString, ChainedElementsKeepTheirLocations)
{
    CI_ExFatal e(7u, CI_String("a.cpp"), CI_EPRECONDFAIL, CI_String("x > 0"));
    e.chain(9u, CI_String("b.cpp"), CI_EWHILE, CI_String("run"));
    EXPECT_EQ(str(e.asString()),
              "CI-F-EWHILE-While executing function \"run\"; in file \"b.cpp\" at line 9\n"
              " CI-EPRECONDFAIL-Pre-condition failed: \"x > 0\"; in file \"a.cpp\" at line 7\n");
}

TEST_F(ExceptionString, SystemAndOtherTables)
{
    struct Case {
        dv_err_t code;
        std::string expected;
    };
    const Case cases[] = {
        {12, "<SYS>-F-ENOMEM-" + std::string(strerror(12)) + "\n"},
        {AUTH_CREDVALID, "AUTH-F-CREDVALID-Credentials Valid\n"},
        {UCNF_TOOBIG, "UCNF-F-TOOBIG-File specification too long\n"},
        {CI_REBOND_WAIT, "CI-F-REBOND_WAIT-Waiting for all the services with the pattern ?1? in "
                         "their\n    command line to stop...\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(CI_ExFatal(c.code).asString()), c.expected) << c.code;
}

TEST_F(ExceptionString, LongMessagesAreFoldedPerLine)
{
    CI_ExError e(CI_EINVALID, CI_String(std::string(100, 'x').c_str()));
    e.chain(CI_ESYSINFO, CI_String("one two"));
    std::string text = str(e.asString(40));
    // Every line keeps to the width.
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        ASSERT_NE(nl, std::string::npos);
        EXPECT_LE(nl - start, 40u) << text.substr(start, nl - start);
        start = nl + 1;
    }
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "CI-E-ESYSINFO-System information:\n  . one two\n");
    EXPECT_EQ(text.find(" CI-EINVALID-Invalid argument\n    \"xxx"), text.find('\n', 40) + 1);
}

// ---------------------------------------------------------------------------
// Copies and chains

class ExceptionCopy : public Environment {};

TEST_F(ExceptionCopy, CopiesOwnTheirChains)
{
    CI_ExError *original = new CI_ExError(3u, CI_String("x.cpp"), CI_EOBJCLOSED, CI_String("a"));
    original->chain(CI_EQUECLOSED).chain(CI_EGENERIC, CI_String("b"));
    CI_ExError copy(*original);
    CI_ExError assigned(CI_EUNKNOWN);
    assigned.chain(CI_EGENERIC, CI_String("dropped"));
    assigned = *original;
    std::string expected = str(original->asString());
    delete original;
    EXPECT_EQ(str(copy.asString()), expected);
    EXPECT_EQ(str(assigned.asString()), expected);
    EXPECT_EQ(copy.getLine(), 3u);
    ASSERT_NE(copy.getNext(), nullptr);
    EXPECT_EQ(copy.getNext()->getLevel(), CI_Exception_::CHAINED_Level);

    const CI_ExError& self = assigned;
    assigned = self;
    EXPECT_EQ(str(assigned.asString()), expected);
}

TEST_F(ExceptionCopy, AssignFromOwnChainElement)
{
    CI_ExError e(CI_EOBJCLOSED);
    e.chain(CI_EQUECLOSED).chain(CI_EGENERIC, CI_String("tail"));
    CI_Exception_::deepCopy(e, *e.getNext());
    EXPECT_EQ(e.getCode(), CI_EQUECLOSED);
    EXPECT_EQ(str(e.asString()), "CI-E-EGENERIC-tail\n CI-EQUECLOSED-Queue is closed\n");
}

TEST_F(ExceptionCopy, ChainWithItself)
{
    CI_ExError e(CI_EOBJCLOSED);
    e.chain(e).chain(e);
    EXPECT_EQ(str(e.asString()),
              "CI-E-EOBJCLOSED-Object is closed\n"
              " CI-EOBJCLOSED-Object is closed\n"
              " CI-EOBJCLOSED-Object is closed\n"
              " CI-EOBJCLOSED-Object is closed\n");
}

TEST_F(ExceptionCopy, ConversionBetweenLevels)
{
    CI_ExFatal f(5u, CI_String("f.cpp"), CI_EGENERIC, CI_String("p"));
    f.chain(CI_EQUECLOSED);
    CI_ExWarning w(f);
    EXPECT_EQ(w.getLevel(), CI_Exception_::WARNING_Level);
    EXPECT_EQ(w.getCode(), CI_EGENERIC);
    EXPECT_EQ(str(w.getArg(1)), "p");
    EXPECT_EQ(w.getLine(), 5u);
    EXPECT_EQ(str(w.getFile()), "f.cpp");
    EXPECT_NE(w.getNext(), f.getNext());
    EXPECT_EQ(str(w.asString()), "CI-W-EQUECLOSED-Queue is closed\n"
                                 " CI-EGENERIC-p; in file \"f.cpp\" at line 5\n");
    CI_ExWarningCI_EOBJCLOSED specific(f);
    EXPECT_EQ(specific.getCode(), CI_EGENERIC);

    std::unique_ptr<CI_Exception_> c(w.clone());
    const CI_Exception_& cloned = *c;
    EXPECT_EQ(typeid(cloned), typeid(CI_ExWarning));
    EXPECT_EQ(str(c->asString()), str(w.asString()));
    EXPECT_EQ(static_cast<dv_err_t>(*c), CI_EGENERIC);
}

TEST_F(ExceptionCopy, ChainedCopyCarriesTheRestOfTheChain)
{
    CI_ExError e(CI_EOBJCLOSED, CI_String("x"));
    e.chain(CI_EQUECLOSED);
    CI_ExChained c(e);
    EXPECT_EQ(c.getLevel(), CI_Exception_::CHAINED_Level);
    EXPECT_EQ(c.getCode(), CI_EOBJCLOSED);
    ASSERT_NE(c.getNext(), nullptr);
    EXPECT_EQ(c.getNext()->getCode(), CI_EQUECLOSED);
    try {
        c.throwThis();
    } catch (const CI_ExChained &t) {
        EXPECT_EQ(typeid(t), typeid(CI_ExChained));
    }
    // Its rethrow is CI_Exception's.
    try {
        c.rethrow();
    } catch (const CI_ExChained &) {
        ADD_FAILURE() << "rethrow of a chained element keeps its class";
    } catch (const CI_Exception &t) {
        EXPECT_EQ(typeid(t), typeid(CI_Exception));
    }
}

// ---------------------------------------------------------------------------
// CI_Check, conditions, foreign exceptions

class ExceptionCheck : public Environment {};

TEST_F(ExceptionCheck, CheckThrowsFatalForNonZero)
{
    EXPECT_NO_THROW(CI_Check(0));
    try {
        CI_Check(12);
        FAIL() << "no exception";
    } catch (const CI_ExError &) {
        FAIL() << "caught as an error";
    } catch (const CI_ExFatal &e) {
        EXPECT_EQ(typeid(e), typeid(CI_ExFatal));
        EXPECT_EQ(e.getCode(), 12);
        EXPECT_FALSE(e.isArgSet(1));
    }
}

TEST_F(ExceptionCheck, ConditionMacros)
{
    struct Case {
        void (*run)(int);
        dv_err_t code;
        const char *text;
    };
    const Case cases[] = {
        {[](int x) { CI_PRECONDITION(x > 1); }, CI_EPRECONDFAIL, "x > 1"},
        {[](int x) { CI_ASSERT(x != 1); }, CI_EASSERTFAIL, "x != 1"},
        {[](int x) { CI_POSTCONDITION(x == 2); }, CI_EPOSTCONDFAIL, "x == 2"},
    };
    for (const Case &c : cases) {
        EXPECT_NO_THROW(c.run(2)) << c.text;
        try {
            c.run(1);
            ADD_FAILURE() << c.text << " did not throw";
        } catch (const CI_ExFatal &e) {
            EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level) << c.text;
            EXPECT_EQ(e.getCode(), c.code) << c.text;
            EXPECT_EQ(str(e.getArg(1)), c.text);
            EXPECT_NE(e.getLine(), 0u) << c.text;
            EXPECT_NE(str(e.getFile()).find("ExceptionTest.cpp"), std::string::npos) << c.text;
        }
    }
}

namespace {

CI_Exception *analyze(void (*thrower)())
{
    try {
        thrower();
    } catch (...) {
        return CI_analyzeCurrentException_();
    }
    return nullptr;
}

} // namespace

TEST_F(ExceptionCheck, AnalyzeCurrentException)
{
    struct Case {
        const char *what;
        void (*thrower)();
        const std::type_info &type;
        dv_err_t code;
        const char *arg1;
        std::string text;
    };
    const Case cases[] = {
        {"warning", [] { CI_ExWarning(CI_EOBJCLOSED, CI_String("w")).throwThis(); },
         typeid(CI_ExWarning), CI_EOBJCLOSED, "w", "CI-W-EOBJCLOSED-Object is closed\n"},
        {"standard", [] { throw std::runtime_error("boom"); }, typeid(CI_ExFatal),
         CI_ECPPEXCEPTION, "boom", "CI-F-ECPPEXCEPTION-C++ standard exception:  boom\n"},
        {"int", [] { throw 36; }, typeid(CI_ExFatal), 36, nullptr,
         "CI-F-EINTEXCEPTION-Integer 36 thrown, perhaps the following was intended:\n"
         " <SYS>-ENAMETOOLONG-" + std::string(strerror(36)) + "\n"},
        {"int of a table", [] { throw static_cast<int>(CI_EOBJCLOSED); }, typeid(CI_ExFatal),
         CI_EOBJCLOSED, nullptr,
         "CI-F-EINTEXCEPTION-Integer 51492 thrown, perhaps the following was intended:\n"
         " CI-EOBJCLOSED-Object is closed\n"},
        {"other", [] { throw 2.5; }, typeid(CI_ExFatal), CI_EUNKNOWN, nullptr,
         "CI-F-EUNKNOWN-Unknown exception during thread execution\n"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CI_Exception> e(analyze(c.thrower));
        ASSERT_NE(e, nullptr) << c.what;
        const CI_Exception& analyzed = *e;
        EXPECT_EQ(typeid(analyzed), c.type) << c.what;
        EXPECT_EQ(e->getCode(), c.code) << c.what;
        if (c.arg1 != nullptr) {
            EXPECT_EQ(str(e->getArg(1)), c.arg1) << c.what;
        }
        EXPECT_EQ(str(e->asString()), c.text) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Traces

class ExceptionTrace : public Environment {};

TEST_F(ExceptionTrace, TraceMaskSelectsLevels)
{
    struct Case {
        int mask;
        int level;  // index into the level line
        bool traced;
    };
    const Case cases[] = {
        {1 << 3, 1, true},   // error: syslog 3
        {1 << 3, 2, false},  // warning: syslog 4
        {1 << 3, 0, false},  // fatal: syslog 2
        {1 << 2, 0, true},
        {1 << 7, 4, true},   // debug
        {0xFF, 5, false},    // quiet never by mask
        {0, 0, false},
    };
    for (const Case &c : cases) {
        dv_si_main_tracelevel_extern = c.mask;
        StderrCapture cap;
        try {
            throwAtLevel(c.level, CI_EOBJCLOSED);
        } catch (const CI_Exception &) {
        }
        std::string out = cap.text();
        EXPECT_EQ(!out.empty(), c.traced)
            << kLevelNames[c.level] << " with mask " << c.mask << ": " << out;
    }
    dv_si_main_tracelevel_extern = 0;
}

TEST_F(ExceptionTrace, ChainedAndRethrowDoNotTrace)
{
    dv_si_main_tracelevel_extern = 0xFF;
    StderrCapture cap;
    try {
        CI_ExChained(0u, CI_String::none, CI_EGENERIC).throwThis();
    } catch (const CI_Exception &) {
    }
    try {
        CI_ExError(CI_EGENERIC).rethrow();
    } catch (const CI_Exception &) {
    }
    EXPECT_EQ(cap.text(), "");
}

// ---------------------------------------------------------------------------
// Logging and the ring

class ExceptionLog : public Environment {};

TEST_F(ExceptionLog, LogWritesHeaderAndTextIntoTheRing)
{
    unsigned int pos = ringEnd();
    CI_ExDebug e(12u, CI_String("log.cpp"), CI_EGENERIC, CI_String("hello"));
    e.log(CI_Exception_::QUIET_Level);
    CI_String item;
    unsigned int missed = 99;
    ASSERT_TRUE(CI_Exception_::getExceptionLogItem(pos, item, missed));
    EXPECT_EQ(missed, 0u);
    std::string text = str(item);
    EXPECT_EQ(text.substr(0, 1), "[");
    size_t at = text.find("] t@");
    ASSERT_NE(at, std::string::npos) << text;
    size_t nl = text.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_LT(at, nl);
    EXPECT_EQ(text.substr(nl + 1), str(e.asString(78)));
    EXPECT_EQ(text.substr(nl + 1), "CI-D-EGENERIC-hello; in file \"log.cpp\" at line 12\n");
    EXPECT_FALSE(CI_Exception_::getExceptionLogItem(pos, item, missed));
    EXPECT_TRUE(item.isNone());
}

TEST_F(ExceptionLog, MinimumLevelDecides)
{
    struct Case {
        const char *what;
        const CI_Exception_ *e;
        Level minimum;
        bool logged;
        int syslog;  // level copied to standard error, -1 none
    };
    CI_Exception plain(CI_EOBJCLOSED);
    CI_ExDebug debug(CI_EOBJCLOSED);
    CI_ExError error(CI_EOBJCLOSED);
    CI_ExQuiet quiet(CI_EOBJCLOSED);
    const Case cases[] = {
        {"plain at Q", &plain, CI_Exception_::QUIET_Level, false, -1},
        {"plain at W", &plain, CI_Exception_::WARNING_Level, true, 4},
        {"plain at D", &plain, CI_Exception_::DEBUG_Level, true, 7},
        {"debug at Q", &debug, CI_Exception_::QUIET_Level, true, 7},
        {"debug at E", &debug, CI_Exception_::ERROR_Level, true, 3},
        {"error at W", &error, CI_Exception_::WARNING_Level, true, 3},
        {"quiet at Q", &quiet, CI_Exception_::QUIET_Level, false, -1},
        {"quiet at N", &quiet, CI_Exception_::NOTICE_Level, true, 5},
        {"invalid minimum", &error, static_cast<Level>(200), true, 3},
    };
    int savedErr = dv_si_errmask;
    dv_si_errmask = 0xFF;
    for (const Case &c : cases) {
        unsigned int pos = ringEnd();
        StderrCapture cap;
        c.e->log(c.minimum);
        std::string err = cap.text();
        CI_String item;
        unsigned int missed = 0;
        bool got = CI_Exception_::getExceptionLogItem(pos, item, missed);
        EXPECT_EQ(got, c.logged) << c.what;
        EXPECT_EQ(!err.empty(), c.logged) << c.what;
        if (got) {
            EXPECT_NE(str(item).find("CI-"), std::string::npos) << c.what;
            EXPECT_NE(err.find("Object is closed"), std::string::npos) << c.what << ": " << err;
        }
    }
    dv_si_errmask = savedErr;
}

TEST_F(ExceptionLog, DumpWritesNewEntriesOnly)
{
    // The dump keeps its own position: bring it to the end first.
    {
        StderrCapture cap;
        CI_Exception_::dumpExceptionLog();
    }
    CI_ExDebug(CI_EGENERIC, CI_String("first")).log(CI_Exception_::DEBUG_Level);
    CI_ExDebug(CI_EGENERIC, CI_String("second")).log(CI_Exception_::DEBUG_Level);
    std::string out;
    {
        StderrCapture cap;
        CI_Exception_::dumpExceptionLog();
        out = cap.text();
    }
    const std::string header = "\n---------Exception log-------------\n";
    ASSERT_EQ(header.size(), 37u);
    ASSERT_EQ(out.substr(0, header.size()), header);
    size_t first = out.find("CI-D-EGENERIC-first\n\n");
    size_t second = out.find("CI-D-EGENERIC-second\n\n");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");

    CI_ExDebug(CI_EGENERIC, CI_String("third")).log(CI_Exception_::DEBUG_Level);
    {
        StderrCapture cap;
        CI_Exception_::dumpExceptionLog();
        out = cap.text();
    }
    EXPECT_EQ(out.find("first"), std::string::npos) << out;
    EXPECT_NE(out.find("CI-D-EGENERIC-third\n\n"), std::string::npos) << out;
}

TEST_F(ExceptionLog, RingSizeAndMissedEntries)
{
    // DV_EXCEPTION_LOG_SIZE is read at load time; unset means 1000.
    const char *env = getenv("DV_EXCEPTION_LOG_SIZE");
    long configured = env != nullptr ? strtol(env, nullptr, 0) : 0;
    unsigned int capacity = configured > 0 ? static_cast<unsigned int>(configured) : 1000u;

    unsigned int start = ringEnd();
    for (unsigned int i = 0; i < capacity + 5; ++i) {
        char buf[16];
        snprintf(buf, sizeof buf, "%u", i);
        CI_ExDebug(CI_EGENERIC, CI_String(buf)).log(CI_Exception_::DEBUG_Level);
    }
    unsigned int pos = start;
    unsigned int missed = 0;
    CI_String item;
    ASSERT_TRUE(CI_Exception_::getExceptionLogItem(pos, item, missed));
    EXPECT_EQ(missed, 5u);
    EXPECT_EQ(pos, start + 5 + 1);
    std::string text = str(item);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "CI-D-EGENERIC-5\n");
    unsigned int count = 1;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
        EXPECT_EQ(missed, 0u);
        ++count;
    }
    EXPECT_EQ(count, capacity);
}

namespace {
void *logFifty(void *arg)
{
    int t = *static_cast<int *>(arg);
    for (int i = 0; i < 50; ++i) {
        char buf[32];
        snprintf(buf, sizeof buf, "%d/%d", t, i);
        CI_ExDebug(CI_EGENERIC, CI_String(buf)).log(CI_Exception_::DEBUG_Level);
    }
    dv_si_thread_exit(nullptr);
}
} // namespace

TEST_F(ExceptionLog, ThreadsLogConcurrently)
{
    const char *env = getenv("DV_EXCEPTION_LOG_SIZE");
    if (env != nullptr && strtol(env, nullptr, 0) > 0 && strtol(env, nullptr, 0) < 200)
        GTEST_SKIP() << "ring too small";
    unsigned int pos = ringEnd();
    // Platform threads: their per-thread buffers are freed when they exit.
    static int ids[4] = {0, 1, 2, 3};
    for (int &t : ids) {
        si_thread_t th;
        ASSERT_EQ(dv_si_thread_create(&th, nullptr, logFifty, &t), 0);
    }
    ASSERT_EQ(dv_si_thread_waitexit(nullptr), 0);
    CI_String item;
    unsigned int missed = 0;
    int seen[4] = {0, 0, 0, 0};
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
        EXPECT_EQ(missed, 0u);
        std::string text = str(item);
        size_t at = text.find("CI-D-EGENERIC-");
        ASSERT_NE(at, std::string::npos) << text;
        int t = text[at + 14] - '0';
        ASSERT_TRUE(t >= 0 && t < 4) << text;
        ++seen[t];
    }
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(seen[t], 50) << "thread " << t;
}

TEST(ExceptionLogRing, UnsafeGetOnAPrivateRing)
{
    CI_CircularLogBuffer_Ptr ring(new CI_CircularLogBuffer(3), 0);
    EXPECT_EQ(ring->capacity(), 3u);
    unsigned int pos = 0;
    unsigned int missed = 7;
    CI_String item("stale");
    EXPECT_FALSE(ring->unsafeGet(pos, item, missed));
    EXPECT_TRUE(item.isNone());
    for (const char *s : {"a", "b", "c", "d", "e"})
        ring->add(CI_String(s));
    ASSERT_TRUE(ring->Get(pos, item, missed));
    EXPECT_EQ(missed, 2u);
    EXPECT_EQ(str(item), "c");
    EXPECT_EQ(pos, 3u);
    ASSERT_TRUE(ring->unsafeGet(pos, item, missed));
    EXPECT_EQ(str(item), "d");
    EXPECT_EQ(missed, 0u);
    ASSERT_TRUE(ring->unsafeGet(pos, item, missed));
    EXPECT_EQ(str(item), "e");
    ring->close();
    unsigned int end = pos;
    EXPECT_THROW(ring->unsafeGet(pos, item, missed), CI_ExWarningCI_EOBJCLOSED);
    EXPECT_EQ(pos, end);
    // A reader still behind gets what is left.
    unsigned int behind = 4;
    ASSERT_TRUE(ring->Get(behind, item, missed));
    EXPECT_EQ(str(item), "e");
}

// ---------------------------------------------------------------------------
// Flags forced through the environment (DV_FORCE_WARNING=CI_EBADFLAGS,
// DV_FORCE_TRACE=CI_EBADWIDTH, DV_SPECIAL_TRACE=CI_EBADPREC in the second
// run of this program); without them the defaults apply.

namespace {
bool envNames(const char *var, const char *name)
{
    const char *v = getenv(var);
    return v != nullptr && strcmp(v, name) == 0;
}
} // namespace

class ExceptionForcedFlags : public Environment {};

TEST_F(ExceptionForcedFlags, ForceWarningRaisesMildLevels)
{
    bool forced = envNames("DV_FORCE_WARNING", "CI_EBADFLAGS");
    unsigned int pos = ringEnd();
    CI_ExQuiet(CI_EBADFLAGS).log(CI_Exception_::QUIET_Level);
    CI_String item;
    unsigned int missed = 0;
    EXPECT_EQ(CI_Exception_::getExceptionLogItem(pos, item, missed), forced);
    // Levels at or above warning keep their own.
    int savedErr = dv_si_errmask;
    dv_si_errmask = 1 << 3;
    StderrCapture cap;
    CI_ExError(CI_EBADFLAGS).log(CI_Exception_::QUIET_Level);
    std::string err = cap.text();
    dv_si_errmask = savedErr;
    EXPECT_NE(err.find("Invalid flags"), std::string::npos) << err;
}

TEST_F(ExceptionForcedFlags, ForceTraceTracesEvenQuiet)
{
    bool forced = envNames("DV_FORCE_TRACE", "CI_EBADWIDTH");
    StderrCapture cap;
    try {
        CI_ExQuiet(CI_EBADWIDTH).throwThis();
    } catch (const CI_Exception &) {
    }
    EXPECT_EQ(!cap.text().empty(), forced);
}

TEST_F(ExceptionForcedFlags, SpecialTraceTracesAtConstruction)
{
    bool forced = envNames("DV_SPECIAL_TRACE", "CI_EBADPREC");
    StderrCapture cap;
    CI_ExQuiet e(CI_EBADPREC);
    EXPECT_EQ(!cap.text().empty(), forced);
}

// ---------------------------------------------------------------------------
// Ends of the process

TEST(ExceptionDeathTest, ThrowThisOfAPlainExceptionPanics)
{
    EXPECT_DEATH(CI_Exception(CI_EGENERIC).throwThis(), "fatal internal error");
}

TEST(ExceptionDeathTest, TerminateHandlerLogsAndPanics)
{
    EXPECT_DEATH(ci_terminate(), "Reached terminate handler!");
    EXPECT_DEATH(ci_unexpected(), "Reached unexpected exception handler!");
    EXPECT_DEATH(
        {
            CI_InstallHandlers();
            std::terminate();
        },
        "Reached terminate handler!");
}
