// The built-in file log destination: line format, thresholds, roll-over,
// truncation and its own failure reports.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CI_Thread.h"
#include "WexaLegacyTraceLog.h"

namespace {

typedef qumo::log::ILogDestination Dest;

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

std::string today()
{
    char buf[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(buf, sizeof buf, "%d-%b-%Y", &tmv);
    return buf;
}

class WxnLegacyTraceLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/wxnlegacyXXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        path = dir + "/trace.txt";
    }

    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        (void)system(cmd.c_str());
    }

    std::unique_ptr<WexaLegacyTraceLog> make(const char* severity = "WEXA_TRACE",
                                             const char* mode = "ENABLED",
                                             uint64_t maxSize = 3864000, uint32_t versions = 3)
    {
        return std::unique_ptr<WexaLegacyTraceLog>(new WexaLegacyTraceLog(
            dir.c_str(), "trace.txt", mode, "TRACE_FILE", severity, "WEXA_DEBUG_HIGH", maxSize,
            versions));
    }

    std::string dir;
    std::string path;
};

TEST_F(WxnLegacyTraceLog, LineHasTimeThreadLetterSourceAndText)
{
    std::string before = today();
    auto log = make();
    log->log("Provider", Dest::LOGSEV_ERROR, 0, "disk full");
    std::string after = today();

    std::string text = readFile(path);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        text, m,
        std::regex("(\\d{2}-[A-Z][a-z]{2}-\\d{4}) \\d{2}:\\d{2}:\\d{2}\\.\\d{3} -(\\d+)-E- "
                   "Provider: disk full\n")))
        << text;
    EXPECT_TRUE(m[1] == before || m[1] == after) << m[1];
    EXPECT_EQ(m[2], std::to_string(static_cast<uint32_t>(CI_Thread::getSelf()->getThreadId())));
    EXPECT_EQ(log->getTraceFileName(), WXNString(path.c_str()));
}

TEST_F(WxnLegacyTraceLog, LineVariants)
{
    struct Case {
        const char* name;
        const char* provider;
        Dest::Severity severity;
        uint32_t elapsed;
        const char* msg;
        const char* tail; // what follows the thread id
    } cases[] = {
        {"critical", "P", Dest::LOGSEV_CRITICAL, 0, "x", "-C- P: x\n"},
        {"warning", "P", Dest::LOGSEV_WARNING, 0, "x", "-W- P: x\n"},
        {"information", "P", Dest::LOGSEV_INFORMATION, 0, "x", "-I- P: x\n"},
        {"trace", "P", Dest::LOGSEV_TRACE, 0, "x", "-T- P: x\n"},
        {"elapsed", "P", Dest::LOGSEV_ERROR, 250, "slow", "-E- P: <250 msecs> slow\n"},
        {"empty text", "P", Dest::LOGSEV_ERROR, 0, "", "-E- P: \n"},
        {"null text", "P", Dest::LOGSEV_ERROR, 0, nullptr, "-E- P: \n"},
        {"text ends in line feed", "P", Dest::LOGSEV_ERROR, 0, "done\n", "-E- P: done\n"},
        {"null source", nullptr, Dest::LOGSEV_ERROR, 0, "x", "-E-: x\n"},
        {"empty source", "", Dest::LOGSEV_ERROR, 0, "x", "-E- : x\n"},
        {"doubled percent", "P", Dest::LOGSEV_ERROR, 0, "100%% done", "-E- P: 100% done\n"},
        {"odd percents", "P", Dest::LOGSEV_ERROR, 0, "a%%%b", "-E- P: a%%b\n"},
        {"source with percent", "50%off", Dest::LOGSEV_ERROR, 0, "x", "-E- 50%off: x\n"},
    };
    for (const Case& c : cases) {
        unlink(path.c_str());
        auto log = make();
        log->log(c.provider, c.severity, c.elapsed, c.msg);
        std::string text = readFile(path);
        std::string::size_type dash = text.find(" -");
        ASSERT_NE(dash, std::string::npos) << c.name;
        std::string rest = text.substr(dash + 2);
        std::string::size_type afterId = rest.find_first_not_of("0123456789");
        EXPECT_EQ(rest.substr(afterId), c.tail) << c.name;
    }
}

TEST_F(WxnLegacyTraceLog, ThresholdDecidesWhatIsWritten)
{
    auto log = make("WEXA_INFORMATION");
    EXPECT_EQ(log->getSeverity(), Dest::LOGSEV_INFORMATION);
    for (int s = -1; s <= 4; ++s)
        log->log("P", static_cast<Dest::Severity>(s), 0, std::to_string(s).c_str());
    std::vector<std::string> got = lines(readFile(path));
    ASSERT_EQ(got.size(), 4u);
    for (int s = 0; s <= 3; ++s)
        EXPECT_NE(got[s].find(": " + std::to_string(s)), std::string::npos) << got[s];

    log->setSeverity(Dest::LOGSEV_NONE);
    log->log("P", Dest::LOGSEV_CRITICAL, 0, "nothing");
    EXPECT_EQ(lines(readFile(path)).size(), 4u);
}

TEST_F(WxnLegacyTraceLog, SeverityNamesIgnoreCaseAndUnknownNamesSilenceTheLog)
{
    auto small = make("wexa_error");
    EXPECT_EQ(small->getSeverity(), Dest::LOGSEV_ERROR);

    unlink(path.c_str());
    testing::internal::CaptureStderr();
    auto bad = make("ERROR");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Invalid severityString ERROR for SEVERITY\n");
    EXPECT_EQ(bad->getSeverity(), Dest::LOGSEV_NONE);
    bad->log("P", Dest::LOGSEV_CRITICAL, 0, "never");
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(readFile(path), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(WexaLegacyTraceLog::stringToVerbosity("loud"), WexaTraceLog::WEXA_NO_VERBOSITY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid verbosityString loud for VERBOSITY\n");
    EXPECT_EQ(WexaLegacyTraceLog::stringToVerbosity("Wexa_Debug_Medium"),
              WexaTraceLog::WEXA_DEBUG_MEDIUM);
}

TEST_F(WxnLegacyTraceLog, DisabledModeCreatesTheFileButWritesNothing)
{
    for (const char* mode : {"DISABLED", "disabled", "Disabled"}) {
        unlink(path.c_str());
        auto log = make("WEXA_TRACE", mode);
        log->log("P", Dest::LOGSEV_CRITICAL, 0, "x");
        EXPECT_TRUE(exists(path)) << mode;
        EXPECT_EQ(readFile(path), "") << mode;
    }
    unlink(path.c_str());
    auto log = make("WEXA_TRACE", "anything else");
    log->log("P", Dest::LOGSEV_CRITICAL, 0, "x");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
}

TEST_F(WxnLegacyTraceLog, AppendsToAnExistingFile)
{
    {
        std::ofstream out(path.c_str());
        out << "old line\n";
    }
    auto log = make();
    log->log("P", Dest::LOGSEV_ERROR, 0, "new");
    std::vector<std::string> got = lines(readFile(path));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "old line");
    EXPECT_NE(got[1].find("-E- P: new"), std::string::npos);
}

// The size of what the file held before counts: the first line that takes
// it past the maximum rolls it over, with the old lines.
TEST_F(WxnLegacyTraceLog, AnExistingFileCountsTowardsTheMaximum)
{
    {
        std::ofstream out(path.c_str());
        out << std::string(80, 'o') << "\n";
    }
    auto log = make("WEXA_TRACE", "ENABLED", 100, 2);
    log->log("P", Dest::LOGSEV_ERROR, 0, "next");  // about 45 bytes
    EXPECT_EQ(readFile(path), "");
    std::vector<std::string> got = lines(readFile(path + ".0"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(80, 'o'));
    EXPECT_NE(got[1].find("-E- P: next"), std::string::npos);
}

// Each text is longer than the maximum, so every line rolls the file over.
TEST_F(WxnLegacyTraceLog, RollOverKeepsNewestBackupsAndDropsTheOldest)
{
    auto log = make("WEXA_TRACE", "ENABLED", 100, 3);
    EXPECT_EQ(log->getMaxSize(), 100);
    std::string pad(100, 'x');
    for (int i = 1; i <= 4; ++i)
        log->log("P", Dest::LOGSEV_ERROR, 0, ("line" + std::to_string(i) + pad).c_str());

    EXPECT_EQ(readFile(path), "");
    const char* expected[] = {"line4", "line3", "line2"};
    for (int b = 0; b < 3; ++b) {
        std::string backup = path + "." + std::to_string(b);
        std::vector<std::string> got = lines(readFile(backup));
        ASSERT_EQ(got.size(), 1u) << backup;
        EXPECT_NE(got[0].find(expected[b]), std::string::npos) << backup << ": " << got[0];
    }
    EXPECT_FALSE(exists(path + ".3"));

    // The fresh file takes lines again.
    log->log("P", Dest::LOGSEV_ERROR, 0, "short");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
}

TEST_F(WxnLegacyTraceLog, LineThatCrossesTheLimitIsWrittenWholeBeforeRollingOver)
{
    auto log = make("WEXA_TRACE", "ENABLED", 100, 2);
    log->log("P", Dest::LOGSEV_ERROR, 0, "first");  // about 45 bytes
    EXPECT_FALSE(exists(path + ".0"));
    log->log("P", Dest::LOGSEV_ERROR, 0, "second"); // about 90 bytes
    EXPECT_FALSE(exists(path + ".0"));
    log->log("P", Dest::LOGSEV_ERROR, 0, "third");  // crosses 100
    std::vector<std::string> got = lines(readFile(path + ".0"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[2].find("third"), std::string::npos);
    EXPECT_GE(readFile(path + ".0").size(), 100u);
    EXPECT_EQ(readFile(path), "");
}

TEST_F(WxnLegacyTraceLog, RollOverWithNoBackupsLeavesAFreshFile)
{
    auto log = make("WEXA_TRACE", "ENABLED", 100, 0);
    std::string pad(120, 'y');
    log->log("P", Dest::LOGSEV_ERROR, 0, pad.c_str());
    EXPECT_EQ(readFile(path), "");
    EXPECT_FALSE(exists(path + ".0"));
    log->log("P", Dest::LOGSEV_ERROR, 0, "after");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
}

TEST_F(WxnLegacyTraceLog, TruncateEmptiesTheLogAndRemovesBackups)
{
    auto log = make("WEXA_TRACE", "ENABLED", 100, 3);
    std::string pad(120, 'z');
    log->log("P", Dest::LOGSEV_ERROR, 0, pad.c_str());
    log->log("P", Dest::LOGSEV_ERROR, 0, pad.c_str());
    log->log("P", Dest::LOGSEV_ERROR, 0, "kept");
    ASSERT_TRUE(exists(path + ".1"));

    EXPECT_EQ(log->truncateFile(), 0);
    EXPECT_EQ(readFile(path), "");
    EXPECT_FALSE(exists(path + ".0"));
    EXPECT_FALSE(exists(path + ".1"));

    log->log("P", Dest::LOGSEV_ERROR, 0, "again");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
}

TEST_F(WxnLegacyTraceLog, TruncateOfAFileRemovedFromOutsideReportsAndKeepsBackups)
{
    auto log = make("WEXA_TRACE", "ENABLED", 100, 3);
    log->log("P", Dest::LOGSEV_ERROR, 0, std::string(120, 'q').c_str());
    ASSERT_TRUE(exists(path + ".0"));
    ASSERT_EQ(unlink(path.c_str()), 0);

    testing::internal::CaptureStdout();
    int rc = log->truncateFile();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, ENOENT);
    EXPECT_EQ(out, "-W- Error deleting log file:" + path + "\n");
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(exists(path + ".0"));
    log->log("P", Dest::LOGSEV_ERROR, 0, "back");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
}

TEST_F(WxnLegacyTraceLog, UnopenableFileIsReportedAndSilencesTheLog)
{
    testing::internal::CaptureStdout();
    WexaLegacyTraceLog log((dir + "/missing").c_str(), "trace.txt", "ENABLED", "TRACE_FILE",
                           "WEXA_TRACE", "WEXA_DEBUG_HIGH", 1000, 3);
    std::string out = testing::internal::GetCapturedStdout();
    std::string missing = dir + "/missing/trace.txt";
    EXPECT_EQ(out, "-W- Error opening log file:" + missing + "\n");
    log.log("P", Dest::LOGSEV_CRITICAL, 0, "lost");
    EXPECT_FALSE(exists(missing));

    testing::internal::CaptureStdout();
    EXPECT_NE(log.truncateFile(), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-W- Error opening log file:" + missing), std::string::npos) << out;
}

TEST_F(WxnLegacyTraceLog, SetTraceFileNameClosesTheFile)
{
    auto log = make();
    log->log("P", Dest::LOGSEV_ERROR, 0, "one");
    std::string other = dir + "/other.txt";
    log->setTraceFileName(other.c_str(), 7);
    EXPECT_EQ(log->getTraceFileName(), WXNString(other.c_str()));
    log->log("P", Dest::LOGSEV_ERROR, 0, "two");
    EXPECT_EQ(lines(readFile(path)).size(), 1u);
    EXPECT_FALSE(exists(other));
}

TEST_F(WxnLegacyTraceLog, TprintfExpandsTheFormat)
{
    auto log = make("WEXA_WARNING");
    log->tprintf("Src", WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, -5,
                 "%d items, %s, 100%%", 3, "ok");
    log->tprintf("", WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW, 0, "end\n");
    log->tprintf("Src", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW, 0, "filtered");
    std::string text = readFile(path);
    std::vector<std::string> got = lines(text);
    ASSERT_EQ(got.size(), 2u) << text;
    EXPECT_TRUE(std::regex_search(got[0], std::regex("-\\d+-E- Src: <-5 msecs> 3 items, ok, 100%$")))
        << got[0];
    EXPECT_TRUE(std::regex_search(got[1], std::regex("-\\d+-W-: end$"))) << got[1];
}

TEST_F(WxnLegacyTraceLog, DumpErrorWritesLogErrorInTheCurrentDirectory)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    WexaLegacyTraceLog::dumpError("boom");
    std::string first = readFile("LogError.txt");
    WexaLegacyTraceLog::dumpError("");
    std::string second = readFile("LogError.txt");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(first, "WexaLegacyTraceLog: Failed to log error - boom\n");
    EXPECT_EQ(second, "WexaLegacyTraceLog: Failed to log error\n");
}

TEST_F(WxnLegacyTraceLog, NameConversions)
{
    EXPECT_EQ(WexaLegacyTraceLog::severityToString(WexaTraceLog::WEXA_WARNING),
              WXNString("WEXA_WARNING"));
    EXPECT_EQ(WexaLegacyTraceLog::severityToString(static_cast<WexaTraceLog::Severity>(7)),
              WXNString("WEXA_NO_SEVERITY"));
    EXPECT_EQ(WexaLegacyTraceLog::verbosityToString(WexaTraceLog::WEXA_DEBUG_HIGH),
              WXNString("WEXA_DEBUG_HIGH"));
    EXPECT_EQ(WexaLegacyTraceLog::sizeToString(3864000), WXNString("3864000"));
    EXPECT_EQ(WexaLegacyTraceLog::stringToFacility("console"), WexaTraceLog::WEXA_CONSOLE_LOG);
    EXPECT_EQ(WexaLegacyTraceLog::stringToFacility("Trace_File"), WexaTraceLog::WEXA_TRACE_FILE);
    EXPECT_EQ(WexaLegacyTraceLog::stringToFacility("ALL"), WexaTraceLog::FACILITY_MAXCOUNT);

    auto log = make();
    EXPECT_EQ(log->getSeverity(WexaTraceLog::WEXA_CONSOLE_LOG), WexaTraceLog::WEXA_NO_SEVERITY);
    log->setSeverity(WexaTraceLog::WEXA_CONSOLE_LOG, WexaTraceLog::WEXA_ERROR);
    log->setVerbosity(WexaTraceLog::WEXA_TRACE_FILE, WexaTraceLog::WEXA_DEBUG_LOW);
    EXPECT_EQ(log->getSeverity(WexaTraceLog::WEXA_CONSOLE_LOG), WexaTraceLog::WEXA_ERROR);
    EXPECT_EQ(log->getVerbosity(WexaTraceLog::WEXA_TRACE_FILE), WexaTraceLog::WEXA_DEBUG_LOW);
    // The per-facility thresholds do not change what is written.
    EXPECT_EQ(log->getSeverity(), Dest::LOGSEV_TRACE);
}

} // namespace
