// The system log: which mask sends a message where, how a message is cut
// into records, level names, the log identity and the panic.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"
#include "dv_si_error.h"
#include "dv_si_syslog.h"
#include "misc/si_syslog_internal.h"

namespace {

std::vector<std::pair<int, std::string>> records;

void capture_record(int level, const char *record)
{
    records.emplace_back(level, record);
}

class Syslog : public ::testing::Test {
protected:
    void SetUp() override
    {
        records.clear();
        saved_log_ = dv_si_setlogmask(SI_DEFAULT_LOGMASK);
        saved_err_ = dv_si_errmask;
        saved_trace_ = dv_si_main_tracelevel_extern;
        dv_si_errmask = SI_DEFAULT_ERRMASK;
        saved_sink_ = si_syslog_set_record_sink(capture_record);
    }
    void TearDown() override
    {
        si_syslog_set_record_sink(saved_sink_);
        dv_si_setlogmask(saved_log_);
        dv_si_errmask = saved_err_;
        dv_si_main_tracelevel_extern = saved_trace_;
    }

    // Logs one message and returns what reached standard error.
    template <typename... Args>
    std::string log(int priority, const char *fmt, Args... args)
    {
        core_test::StderrCapture cap;
        if constexpr (sizeof...(Args) == 0)
            dv_si_syslog(priority, "%s", fmt);
        else
            dv_si_syslog(priority, fmt, args...);
        return cap.text();
    }

    std::vector<std::string> record_texts() const
    {
        std::vector<std::string> r;
        for (const auto &rec : records)
            r.push_back(rec.second);
        return r;
    }

private:
    int saved_log_ = 0, saved_err_ = 0, saved_trace_ = 0;
    si_syslog_record_sink_t saved_sink_ = nullptr;
};

TEST_F(Syslog, DefaultMasksRouteByLevel)
{
    struct {
        int priority;
        bool to_stderr;
        bool to_log;
        int level;
    } cases[] = {
        {0, true, true, 0},   {2, true, true, 2},    {3, true, true, 3},
        {4, true, false, 4},  {5, false, false, 5},  {6, false, false, 6},
        {7, false, false, 7}, {11, true, true, 3},   {12, true, false, 4},
        {0x1e, false, false, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("priority " + std::to_string(c.priority));
        records.clear();
        std::string err = log(c.priority, "message %d", c.priority);
        EXPECT_EQ(err, c.to_stderr ? "message " + std::to_string(c.priority) + "\n" : "");
        ASSERT_EQ(records.size(), c.to_log ? 1u : 0u);
        if (c.to_log) {
            EXPECT_EQ(records[0].first, c.level);
            EXPECT_EQ(records[0].second, "message " + std::to_string(c.priority));
        }
    }
}

TEST_F(Syslog, MasksSelectLevels)
{
    dv_si_setlogmask(1 << 6);
    dv_si_errmask = 1 << 5;
    EXPECT_EQ(log(6, "six"), "");
    EXPECT_EQ(record_texts(), std::vector<std::string>{"six"});
    records.clear();
    EXPECT_EQ(log(5, "five"), "five\n");
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(log(3, "three"), "");
    EXPECT_TRUE(records.empty());
}

TEST_F(Syslog, RecordsSplitAtLineFeedsAndLength)
{
    const std::string s129(129, 'x');
    struct {
        const char *label;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"300 characters", std::string(300, 'a'),
         {std::string(129, 'a'), std::string(129, 'a'), std::string(42, 'a')}},
        {"exactly 129", s129, {s129}},
        {"130", s129 + "y", {s129, "y"}},
        {"empty line in the middle", "a\n\nb", {"a", "", "b"}},
        {"trailing line feed", "a\n", {"a", ""}},
        {"only a line feed", "\n", {"", ""}},
        {"empty message", "", {""}},
        {"long line then short", std::string(140, 'c') + "\nd",
         {std::string(129, 'c'), std::string(11, 'c'), "d"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        records.clear();
        std::string err = log(3, "%s", c.text.c_str());
        EXPECT_EQ(record_texts(), c.expected);
        // Standard error gets the text whole.
        EXPECT_EQ(err, c.text + "\n");
    }
}

TEST_F(Syslog, LongMessagesAreCut)
{
    const std::string big(20000, 'z');
    std::string err = log(3, "%s", big.c_str());
    ASSERT_EQ(err.size(), 10241u);  // 10240 characters, then the line feed
    EXPECT_EQ(err.substr(10236), "...\n\n");
    EXPECT_EQ(err.substr(0, 10236), std::string(10236, 'z'));
    // The system log gets the cut text in records: 79 full ones, then the
    // rest up to the line feed, then the empty one after it.
    ASSERT_EQ(records.size(), 81u);
    EXPECT_EQ(records[79].second, std::string(10239 - 79 * 129 - 3, 'z') + "...");
    EXPECT_EQ(records[80].second, "");

    records.clear();
    const std::string fits(10240, 'k');
    err = log(3, "%s", fits.c_str());
    EXPECT_EQ(err, fits + "\n");
}

TEST_F(Syslog, SetLogMaskReturnsPrevious)
{
    EXPECT_EQ(dv_si_setlogmask(0x55), SI_DEFAULT_LOGMASK);
    EXPECT_EQ(dv_si_setlogmask(0x7), 0x55);
    EXPECT_EQ(dv_si_logmask, 0x7);
}

TEST(LevelNames, Parse)
{
    struct {
        const char *text;
        int mask;
    } cases[] = {
        {"warn", 31},         {"W", 31},           {"warning", 31},  {"WARNING", 31},
        {"c", 7},             {"NON", 0},          {"none", 0},      {"NOT", 63},
        {"E", -1},            {"N", -1},           {"NO", -1},       {"", -1},
        {"Fatal", 7},         {"fat", 7},          {"Informational", 127},
        {"INFORMATIONALX", -1}, {"ER", 15},        {"EM", 1},        {"d", 255},
        {"a", 3},             {"alert", 3},        {"critical", 7},  {"x", -1},
        {"WARNINGS", -1},     {"i", 127},          {"notice", 63},   {"f", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dv_si_parselevel(c.text), c.mask) << "'" << c.text << "'";
    EXPECT_EQ(dv_si_parselevel(nullptr), -1);
    EXPECT_EQ(dv_si_parselevel(std::string(99, 'W').c_str()), -1);
    std::string hundred = "warn" + std::string(96, ' ');
    EXPECT_EQ(dv_si_parselevel(hundred.c_str()), -1);
    EXPECT_EQ(dv_si_parselevel(hundred.substr(0, 4).c_str()), 31);
}

TEST_F(Syslog, ParseSettersChangeOnlyTheirMask)
{
    EXPECT_EQ(dv_si_parseloglevel("bogus"), EINVAL);
    EXPECT_EQ(dv_si_logmask, SI_DEFAULT_LOGMASK);
    EXPECT_EQ(dv_si_parseloglevel("e"), EINVAL);  // ambiguous
    EXPECT_EQ(dv_si_logmask, SI_DEFAULT_LOGMASK);
    EXPECT_EQ(dv_si_parseloglevel("debug"), 0);
    EXPECT_EQ(dv_si_logmask, 255);
    EXPECT_EQ(dv_si_errmask, SI_DEFAULT_ERRMASK);

    EXPECT_EQ(dv_si_parseerrlevel("nope"), EINVAL);
    EXPECT_EQ(dv_si_errmask, SI_DEFAULT_ERRMASK);
    EXPECT_EQ(dv_si_parseerrlevel("none"), 0);
    EXPECT_EQ(dv_si_errmask, 0);

    EXPECT_EQ(dv_si_parsetracelevel("?"), EINVAL);
    EXPECT_EQ(dv_si_main_tracelevel_extern, SI_DEFAULT_TRACEMASK);
    EXPECT_EQ(dv_si_parsetracelevel("notice"), 0);
    EXPECT_EQ(dv_si_main_tracelevel_extern, 63);
    EXPECT_EQ(dv_si_logmask, 255);
}

TEST(SyslogDefaults, MaskDefaults)
{
    // Nothing in this process changes them outside the fixtures above.
    EXPECT_EQ(SI_DEFAULT_LOGMASK, 15);
    EXPECT_EQ(SI_DEFAULT_ERRMASK, 31);
    EXPECT_EQ(SI_DEFAULT_TRACEMASK, 7);
    EXPECT_EQ(dv_si_errmask, 31);
    EXPECT_EQ(dv_si_main_tracelevel_extern, 7);
    EXPECT_EQ(dv_si_logmask, 15);
}

// Forks so that a locked name does not leak into other tests.
TEST(LogName, LockedNameStays)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dv_si_setlogname("x", 1);
        dv_si_setlogname("y", 0);
        int ok = dv_si_logname_extern != nullptr && strcmp(dv_si_logname_extern, "x") == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dv_si_setlogname("x", 0);
        dv_si_setlogname("y", 0);
        int ok = dv_si_logname_extern != nullptr && strcmp(dv_si_logname_extern, "y") == 0;
        _exit(ok ? 0 : 1);
    }
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void nested_panic(int, const char *)
{
    dv_si_panic_internal("inner.cpp", 7);
}

// A panic from inside a panic (here: while logging) aborts at once, so the
// process logs one "fatal internal error" line.
TEST(Panic, LogsOnceAndAborts)
{
    core_test::TempDir dir;
    const std::string out = dir.file("stderr");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        si_syslog_set_record_sink(nested_panic);
        dv_si_panic_internal("outer.cpp", 4242);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string err = core_test::read_file(out);
    const std::string line = "fatal internal error at outer.cpp:4242\n";
    size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("fatal internal error at", at + 1), std::string::npos) << err;
}

TEST(Panic, ThenStackTraceRequest)
{
    core_test::TempDir dir;
    const std::string out = dir.file("stderr");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        dv_si_setlogmask(0);  // standard error only
        dv_si_panic_internal("where.cpp", 17);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string err = core_test::read_file(out);
    EXPECT_EQ(err.find("fatal internal error at where.cpp:17\n"), 0u) << err;
    // Something follows: the trace, or the note that none is possible.
    EXPECT_GT(err.size(), strlen("fatal internal error at where.cpp:17\n")) << err;
}

TEST(StackTraceNote, WritesLocation)
{
    core_test::StderrCapture cap;
    dv_si_print_stacktrace_internal(99, "file.cpp");
    EXPECT_EQ(cap.text(), "Stack traceback unavailable, at file.cpp:99\n");
    EXPECT_EQ(dv_si_print_stacktrace_initinternal(), 0);
}

} // namespace
