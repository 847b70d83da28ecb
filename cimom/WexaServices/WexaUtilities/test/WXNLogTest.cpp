// The log facade: registration, routing by mask, '%' handling, severities,
// the operating system's log and concurrent writers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dv_si_syslog.h"

#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

typedef qumo::log::ILogDestination Dest;

// Records what the facade hands on, as a plug-in destination would see it.
class RecordingDestination : public Dest {
public:
    struct Line {
        std::string source;
        Severity severity;
        uint32_t elapsed;
        std::string text;
    };

    explicit RecordingDestination(std::atomic<int>* deleted = nullptr)
        : severity_(LOGSEV_TRACE), deleted_(deleted)
    {
    }
    ~RecordingDestination() override
    {
        if (deleted_ != nullptr)
            ++*deleted_;
    }
    void log(const char* providerName, Severity severity, uint32_t elapsedTime,
             const char* msg) override
    {
        lines.push_back({providerName ? providerName : "<null>", severity, elapsedTime,
                         msg ? msg : "<null>"});
    }
    Severity getSeverity() const override { return severity_; }
    void setSeverity(Severity severity) override { severity_ = severity; }
    int truncateFile() override
    {
        ++truncations;
        return 5;
    }

    std::vector<Line> lines;
    int truncations = 0;

private:
    Severity severity_;
    std::atomic<int>* deleted_;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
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

class WxnLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/wxnlogXXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
    }

    void TearDown() override
    {
        // Every case leaves the table empty for the next one in this process.
        for (int bit = 0; bit < 32; ++bit) {
            try {
                WXNLog::close(1u << bit);
            } catch (WXNLog::LogNotInitializedException&) {
            }
        }
        std::string cmd = "rm -rf '" + dir + "'";
        (void)system(cmd.c_str());
    }

    void registerFile(uint32_t id, const char* name, const char* severity = "WEXA_TRACE",
                      uint64_t maxSize = 3864000)
    {
        WXNLog::Initialize(id, dir.c_str(), name, "ENABLED", "TRACE_FILE", severity,
                           "WEXA_DEBUG_HIGH", maxSize, 3);
    }

    RecordingDestination* registerRecorder(uint32_t id, std::atomic<int>* deleted = nullptr)
    {
        RecordingDestination* d = new RecordingDestination(deleted);
        WXNLog::Initialize(id, d, "recorded.txt");
        return d;
    }

    std::string file(const char* name) { return dir + "/" + name; }

    std::string dir;
};

TEST_F(WxnLog, MaskSelectsTheLogsThatGetTheLine)
{
    registerFile(WXNLog::CIMOMLOG, "cimomlog.txt");
    registerFile(WXNLog::SECURITYLOG, "securitylog.txt");

    WXNLog::log("Src", "to both", WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, 0,
                WXNLog::CIMOMLOG | WXNLog::SECURITYLOG);
    WXNLog::log("Src", "server only", Dest::LOGSEV_WARNING, 12, WXNLog::CIMOMLOG);

    std::vector<std::string> server = lines(readFile(file("cimomlog.txt")));
    std::vector<std::string> security = lines(readFile(file("securitylog.txt")));
    ASSERT_EQ(server.size(), 2u);
    ASSERT_EQ(security.size(), 1u);
    std::regex both("^\\d{2}-\\w{3}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} -\\d+-E- Src: to both$");
    EXPECT_TRUE(std::regex_match(server[0], both)) << server[0];
    EXPECT_TRUE(std::regex_match(security[0], both)) << security[0];
    EXPECT_TRUE(std::regex_search(server[1], std::regex("-W- Src: <12 msecs> server only$")))
        << server[1];
    EXPECT_EQ(WXNLog::getLogFileName(WXNLog::SECURITYLOG), WXNString("securitylog.txt"));
}

TEST_F(WxnLog, UnregisteredLogThrowsAfterLowerBitsWereServed)
{
    RecordingDestination* d = registerRecorder(WXNLog::CIMOMLOG);
    EXPECT_THROW(WXNLog::log("S", "x", Dest::LOGSEV_ERROR, 0, 8),
                 WXNLog::LogNotInitializedException);
    EXPECT_TRUE(d->lines.empty());

    EXPECT_THROW(WXNLog::log("S", "x", Dest::LOGSEV_ERROR, 0, 1 | 8),
                 WXNLog::LogNotInitializedException);
    EXPECT_EQ(d->lines.size(), 1u);

    EXPECT_THROW(WXNLog::setSeverity(8, Dest::LOGSEV_ERROR), WXNLog::LogNotInitializedException);
    EXPECT_THROW(WXNLog::getSeverity(8), WXNLog::LogNotInitializedException);
    EXPECT_THROW(WXNLog::getLogFileName(8), WXNLog::LogNotInitializedException);
    EXPECT_THROW(WXNLog::deleteLogFile(8), WXNLog::LogNotInitializedException);
    EXPECT_THROW(WXNLog::close(8), WXNLog::LogNotInitializedException);
    EXPECT_THROW(WXNLog::log("S", "x", Dest::LOGSEV_ERROR, 0, 0x80000000u),
                 WXNLog::LogNotInitializedException);
}

TEST_F(WxnLog, PercentIsDoubledForDestinationsAndWrittenOnceToFiles)
{
    registerFile(WXNLog::CIMOMLOG, "cimomlog.txt");
    RecordingDestination* d = registerRecorder(WXNLog::SECURITYLOG);

    WXNLog::log("Who%", "100% done", Dest::LOGSEV_ERROR, 0, 3);
    WXNLog::log("Who", "no percent", Dest::LOGSEV_ERROR, 0, 2);

    ASSERT_EQ(d->lines.size(), 2u);
    EXPECT_EQ(d->lines[0].text, "100%% done");
    EXPECT_EQ(d->lines[0].source, "Who%");
    EXPECT_EQ(d->lines[1].text, "no percent");
    std::vector<std::string> server = lines(readFile(file("cimomlog.txt")));
    ASSERT_EQ(server.size(), 1u);
    EXPECT_TRUE(std::regex_search(server[0], std::regex("-E- Who%: 100% done$"))) << server[0];
}

TEST_F(WxnLog, FacadeAppliesNoFilterAndDropsTheVerbosity)
{
    RecordingDestination* d = registerRecorder(WXNLog::CIMOMLOG);
    d->setSeverity(Dest::LOGSEV_CRITICAL);
    WXNLog::log("S", "trace line", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_NO_VERBOSITY, 3,
                WXNLog::CIMOMLOG);
    ASSERT_EQ(d->lines.size(), 1u);
    EXPECT_EQ(d->lines[0].severity, Dest::LOGSEV_TRACE);
    EXPECT_EQ(d->lines[0].elapsed, 3u);
}

TEST_F(WxnLog, EmptyMaskQueriesDoNotTouchTheTable)
{
    EXPECT_EQ(WXNLog::getSeverity(0), Dest::LOGSEV_NONE);
    EXPECT_EQ(WXNLog::getLogFileName(0), WXNString(""));
}

TEST_F(WxnLog, SeverityOfTheLowestSelectedLog)
{
    RecordingDestination* security = registerRecorder(WXNLog::SECURITYLOG);
    RecordingDestination* http = registerRecorder(WXNLog::HTTP_TRACE_LOG);
    security->setSeverity(Dest::LOGSEV_WARNING);
    http->setSeverity(Dest::LOGSEV_TRACE);
    EXPECT_EQ(WXNLog::getSeverity(6), Dest::LOGSEV_WARNING);

    WXNLog::setSeverity(6, Dest::LOGSEV_ERROR);
    EXPECT_EQ(security->getSeverity(), Dest::LOGSEV_ERROR);
    EXPECT_EQ(http->getSeverity(), Dest::LOGSEV_ERROR);
}

TEST_F(WxnLog, SeverityNames)
{
    struct Case {
        const char* name;
        Dest::Severity expected;
    } cases[] = {
        {"wexa_trace", Dest::LOGSEV_TRACE},
        {"WEXA_Information", Dest::LOGSEV_INFORMATION},
        {"WEXA_WARNING", Dest::LOGSEV_WARNING},
        {"wexa_error", Dest::LOGSEV_ERROR},
        {"WEXA_NO_SEVERITY", Dest::LOGSEV_NONE},
        {"VERBOSE", Dest::LOGSEV_CRITICAL},
        {"", Dest::LOGSEV_CRITICAL},
    };
    registerFile(WXNLog::CIMOMLOG, "cimomlog.txt");
    for (const Case& c : cases) {
        EXPECT_EQ(str2enum::severity(c.name), c.expected) << c.name;
        WXNLog::setSeverity(WXNLog::CIMOMLOG, c.name);
        EXPECT_EQ(WXNLog::getSeverity(WXNLog::CIMOMLOG), c.expected) << c.name;
    }
}

TEST_F(WxnLog, RegistrationErrors)
{
    std::atomic<int> deleted{0};
    EXPECT_THROW(WXNLog::Initialize(6, new RecordingDestination(&deleted), "x"),
                 WXNLog::LogException);
    EXPECT_THROW(WXNLog::Initialize(0, new RecordingDestination(&deleted), "x"),
                 WXNLog::LogException);
    try {
        WXNLog::Initialize(6, new RecordingDestination(&deleted), "x");
        FAIL() << "no exception";
    } catch (WXNLog::LogNotInitializedException&) {
        FAIL() << "wrong kind";
    } catch (WXNLog::LogAlreadyExistsException&) {
        FAIL() << "wrong kind";
    } catch (WXNLog::LogException& e) {
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_EQ(e.getMessage(), WXNString(""));
    }

    registerRecorder(WXNLog::SECURITYLOG, &deleted);
    EXPECT_THROW(WXNLog::Initialize(WXNLog::SECURITYLOG, new RecordingDestination(&deleted), "y"),
                 WXNLog::LogAlreadyExistsException);
    EXPECT_THROW(registerFile(WXNLog::SECURITYLOG, "securitylog.txt"),
                 WXNLog::LogAlreadyExistsException);
    // Refused destinations are not leaked; the registered one survives.
    EXPECT_EQ(deleted.load(), 4);
    EXPECT_EQ(WXNLog::getLogFileName(WXNLog::SECURITYLOG), WXNString("recorded.txt"));

    WXNLog::close(WXNLog::SECURITYLOG);
    EXPECT_EQ(deleted.load(), 5);
    EXPECT_THROW(WXNLog::getSeverity(WXNLog::SECURITYLOG), WXNLog::LogNotInitializedException);
    registerRecorder(WXNLog::SECURITYLOG);
    EXPECT_EQ(WXNLog::getSeverity(WXNLog::SECURITYLOG), Dest::LOGSEV_TRACE);
}

TEST_F(WxnLog, ExceptionsAreLoggedAsComponentAndMessage)
{
    RecordingDestination* d = registerRecorder(WXNLog::CIMOMLOG);
    WexaBaseException noComponent("Kind", "f()", "", "went wrong", 7);
    WexaBaseException withComponent("Kind", "f()", "Provider", "50% lost", 7);
    WXNLog::log("S", noComponent, Dest::LOGSEV_ERROR, 0, WXNLog::CIMOMLOG);
    WXNLog::log("S", withComponent, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW, 9,
                WXNLog::CIMOMLOG);
    ASSERT_EQ(d->lines.size(), 2u);
    EXPECT_EQ(d->lines[0].text, "CIMOM: went wrong");
    EXPECT_EQ(d->lines[1].text, "Provider: 50%% lost");
    EXPECT_EQ(d->lines[1].severity, Dest::LOGSEV_WARNING);
    EXPECT_EQ(d->lines[1].elapsed, 9u);
}

TEST_F(WxnLog, DeleteLogFileTruncatesEverySelectedLogAndReturnsZero)
{
    registerFile(WXNLog::CIMOMLOG, "cimomlog.txt");
    RecordingDestination* d = registerRecorder(WXNLog::SECURITYLOG);
    WXNLog::log("S", "before", Dest::LOGSEV_ERROR, 0, WXNLog::CIMOMLOG);
    ASSERT_FALSE(readFile(file("cimomlog.txt")).empty());

    EXPECT_EQ(WXNLog::deleteLogFile(3), 0);
    EXPECT_EQ(readFile(file("cimomlog.txt")), "");
    EXPECT_EQ(d->truncations, 1);
    WXNLog::log("S", "after", Dest::LOGSEV_ERROR, 0, WXNLog::CIMOMLOG);
    EXPECT_EQ(lines(readFile(file("cimomlog.txt"))).size(), 1u);
}

TEST_F(WxnLog, SystemLogLetterAndPriority)
{
    struct Case {
        int severity;
        char letter;
        int priority;
    } cases[] = {
        {0, 'C', SI_LOG_CRIT}, {1, 'E', SI_LOG_ERR},   {2, 'W', SI_LOG_WARNING},
        {3, 'I', SI_LOG_INFO}, {4, 'T', SI_LOG_DEBUG}, {9, '?', SI_LOG_DEBUG},
    };
    int oldLog = dv_si_setlogmask(SI_LOGMASK_NONE);
    int oldErr = dv_si_errmask;
    for (const Case& c : cases) {
        std::string expected = std::string("-") + c.letter + "- hello there\n";
        dv_si_errmask = 1 << c.priority;
        testing::internal::CaptureStderr();
        WXNLog::writeSystemLog("hello there", static_cast<Dest::Severity>(c.severity));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << c.severity;

        dv_si_errmask = SI_LOGMASK_DEBUG & ~(1 << c.priority);
        testing::internal::CaptureStderr();
        WXNLog::writeSystemLog("hello there", static_cast<Dest::Severity>(c.severity));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.severity;
    }
    dv_si_errmask = SI_LOGMASK_DEBUG;
    testing::internal::CaptureStderr();
    WXNLog::writeSystemLog("ignored", Dest::LOGSEV_NONE);
    WXNLog::writeSystemLog("", Dest::LOGSEV_CRITICAL);
    WXNLog::writeSystemLog("100% sure", Dest::LOGSEV_CRITICAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-C- 100% sure\n");
    dv_si_errmask = oldErr;
    dv_si_setlogmask(oldLog);
}

TEST_F(WxnLog, HttpTraceSettings)
{
    uint32_t dest = WXNLog::getHTTPTraceDest();
    uint64_t size = WXNLog::getHTTPTraceMaxFileSize();
    WXNLog::setHTTPTraceDest(WXNLog::CIMOMLOG);
    WXNLog::setHTTPTraceMaxFileSize(3864000);
    EXPECT_EQ(WXNLog::getHTTPTraceDest(), WXNLog::CIMOMLOG);
    EXPECT_EQ(WXNLog::getHTTPTraceMaxFileSize(), 3864000u);
    WXNLog::setHTTPTraceDest(dest);
    WXNLog::setHTTPTraceMaxFileSize(size);
}

TEST(WxnLogDefaults, HttpTraceStartsWithItsOwnLogAndSize)
{
    EXPECT_EQ(WXNLog::getHTTPTraceDest(), WXNLog::HTTP_TRACE_LOG);
    EXPECT_EQ(WXNLog::getHTTPTraceMaxFileSize(), 386400u);
}

// Many writers on two logs plus threads that change severities and
// register and close a third log: every line lands whole, none is lost.
TEST_F(WxnLog, ConcurrentWritersNeverInterleave)
{
    registerFile(WXNLog::CIMOMLOG, "cimomlog.txt");
    registerFile(WXNLog::SECURITYLOG, "securitylog.txt", "WEXA_TRACE", 20000);

    const int kThreads = 8;
    const int kLines = 200;
    std::atomic<bool> stop{false};
    std::atomic<int> registrations{0};

    std::thread churn([&] {
        while (!stop) {
            WXNLog::Initialize(32, new RecordingDestination(), "churn");
            WXNLog::log("churn", "x", Dest::LOGSEV_ERROR, 0, 32);
            WXNLog::close(32);
            ++registrations;
        }
    });
    std::thread severities([&] {
        while (!stop) {
            WXNLog::setSeverity(WXNLog::CIMOMLOG, Dest::LOGSEV_TRACE);
            EXPECT_EQ(WXNLog::getSeverity(WXNLog::CIMOMLOG), Dest::LOGSEV_TRACE);
            EXPECT_EQ(WXNLog::getLogFileName(WXNLog::SECURITYLOG), WXNString("securitylog.txt"));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            std::string pad(20 + t * 7, 'a' + t);
            for (int i = 0; i < kLines; ++i) {
                std::string text = "w" + std::to_string(t) + " n" + std::to_string(i) + " " +
                                   pad + " 5%";
                WXNLog::log("Writer", text.c_str(), WexaTraceLog::WEXA_INFORMATION,
                            WexaTraceLog::WEXA_DEBUG_MEDIUM, 0,
                            WXNLog::CIMOMLOG | WXNLog::SECURITYLOG);
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    // A loaded machine may not have run the churn thread yet.
    while (registrations.load() == 0)
        std::this_thread::yield();
    stop = true;
    churn.join();
    severities.join();
    EXPECT_GT(registrations.load(), 0);

    std::regex line("^\\d{2}-\\w{3}-\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} -\\d+-I- Writer: "
                    "w(\\d+) n(\\d+) ([a-z]+) 5%$");
    auto check = [&](const std::vector<std::string>& all, const char* what) {
        std::set<std::pair<int, int> > seen;
        for (const std::string& l : all) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, line)) << what << ": " << l;
            int t = std::stoi(m[1]);
            EXPECT_EQ(m[3].length(), static_cast<size_t>(20 + t * 7)) << l;
            EXPECT_TRUE(seen.insert({t, std::stoi(m[2])}).second) << "duplicate " << l;
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines)) << what;
    };
    check(lines(readFile(file("cimomlog.txt"))), "server log");

    // The security log rolled over on the way; its backups hold the rest.
    std::vector<std::string> security;
    for (const char* name : {"securitylog.txt.2", "securitylog.txt.1", "securitylog.txt.0",
                             "securitylog.txt"}) {
        std::vector<std::string> part = lines(readFile(file(name)));
        security.insert(security.end(), part.begin(), part.end());
    }
    struct stat st;
    ASSERT_EQ(stat(file("securitylog.txt.0").c_str(), &st), 0);
    std::set<std::string> unique(security.begin(), security.end());
    for (const std::string& l : security) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << "security log: " << l;
    }
    EXPECT_EQ(unique.size(), security.size());
}

} // namespace
