// The start-up's own rules: the command line, the version banner, the log
// sizes, the watchdog's floor and the single-instance lock file.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "CimomTestSupport.h"
#include "QumoStartup.h"

namespace {

std::string text(const char* s)
{
    return s == nullptr ? std::string("(null)") : std::string(s);
}

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string("(null)") : std::string(s.data());
}

TEST(QumoStartup, CommandLine)
{
    struct Case {
        std::vector<const char*> args;
        bool valid;
        const char* configDir;
        const char* user;
        bool daemon, predebug, version;
    } cases[] = {
        {{}, true, nullptr, nullptr, false, false, false},
        {{"-v"}, true, nullptr, nullptr, false, false, true},
        {{"-v", "-d"}, false, nullptr, nullptr, true, false, false},
        {{"-d", "-v"}, false, nullptr, nullptr, true, false, false},
        {{"-c", "/etc/qumo"}, true, "/etc/qumo", nullptr, false, false, false},
        {{"-c/etc/qumo", "-u", "qumo", "-d", "-p"}, true, "/etc/qumo", "qumo", true, true, false},
        {{"-d", "rest", "-x"}, true, nullptr, nullptr, true, false, false},
        {{"--", "-x"}, true, nullptr, nullptr, false, false, false},
        {{"-x"}, false, nullptr, nullptr, false, false, false},
        {{"-c"}, false, nullptr, nullptr, false, false, false},
        {{"--help"}, false, nullptr, nullptr, false, false, false},
        {{"--version"}, false, nullptr, nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> storage = {"qumo"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::string name;
        for (std::string& s : storage) {
            argv.push_back(&s[0]);
            name += s + " ";
        }
        argv.push_back(nullptr);
        command_parameters params;
        testing::internal::CaptureStdout();
        bool valid = parseCmdline(static_cast<int>(storage.size()), argv.data(), params);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.valid, valid) << name;
        EXPECT_EQ(!c.valid, out.find("Usage:  QUMO [options...]\nOptions:\n") == 0) << name << out;
        if (!c.valid)
            continue;
        EXPECT_EQ(text(c.configDir), text(params.configDir)) << name;
        EXPECT_EQ(text(c.user), text(params.switchUser)) << name;
        EXPECT_EQ(c.daemon, params.daemonFlag) << name;
        EXPECT_EQ(c.predebug, params.predebugFlag) << name;
        EXPECT_EQ(c.version, params.showVersion) << name;
    }
}

TEST(QumoStartup, UsageText)
{
    testing::internal::CaptureStdout();
    printUsage();
    EXPECT_EQ("Usage:  QUMO [options...]\n"
              "Options:\n"
              "    -c <dir>       Directory where the config files are found (overrides environment "
              "variable PELK_QUMO_DIR_CONFIG\n"
              "    -d             Make QUMO a daemon\n"
              "    -u <username>  Make QUMO run as username (only applies for Unix platforms)\n"
              "    -v             Show QUMO version\n",
              testing::internal::GetCapturedStdout());
}

TEST(QumoStartup, VersionBanner)
{
    struct Case {
        const char* medal;
        const char* expected;
    } cases[] = {
        {"Gold", "2.7.3.1.0.5D"},
        {"Bronze", "2.7.3.1.0.5D-Bronze"},
        {"silver", "2.7.3.1.0.5D-silver"},
        {"", "2.7.3.1.0.5D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.expected), text(qumo::getVersionString(false, c.medal))) << c.medal;
    EXPECT_EQ("2.7.3.1.0.5D", text(qumo::getVersionString(false)));
    std::string dated = qumo::getVersionString(true).data();
    EXPECT_TRUE(std::regex_match(
        dated, std::regex("2\\.7\\.3\\.1\\.0\\.5D \\(Build Date & Time: "
                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}, "
                          "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\)")))
        << dated;
}

TEST(QumoStartup, SizesAndTimeouts)
{
    struct Case {
        const char* text;
        uint64_t expected;
    } sizes[] = {
        {"1000", 1000}, {"0", 0}, {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 3864000}, {"12k", 3864000}, {"-5", 3864000}, {"", 3864000},
        {" 7", 3864000},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(c.expected, parseLogSize(c.text, 3864000)) << "'" << c.text << "'";
    EXPECT_EQ(600u, startWatchdogTimeout(0));
    EXPECT_EQ(600u, startWatchdogTimeout(300));
    EXPECT_EQ(600u, startWatchdogTimeout(600));
    EXPECT_EQ(601u, startWatchdogTimeout(601));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(QumoStartup, LockFileKeepsASecondServerOut)
{
    char dirTemplate[] = "/tmp/qumo-lock-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    cimomtest::setSetting("QUMO", "BaseDir", dirTemplate);
    cimomtest::setSetting("Log", "LogDir", "logs");
    std::string logDir = std::string(dirTemplate) + "/logs";
    std::filesystem::create_directory(logDir);
    WXNString path = qumoLockFilePath();
    ASSERT_EQ(logDir + "/QUMO.lock", std::string(path.data()));

    // The first server is a child process: closing any descriptor of the
    // file in the process that holds the lock would drop it, so this
    // process only reads and the second server is another child.
    int ready[2];
    int release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        close(release[1]);
        char c = takeQumoLockFile(path) ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // Holds the lock until released, at most a minute.
        pollfd wait = {release[0], POLLIN, 0};
        (void)poll(&wait, 1, 60000);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char locked = 0;
    ASSERT_EQ(1, read(ready[0], &locked, 1));
    ASSERT_EQ('y', locked);
    std::string expected = "PID = " + std::to_string(first);
    expected.resize(30, ' ');
    expected += "\n";
    std::string content = readFile(path.data());
    EXPECT_EQ(expected, content);
    EXPECT_EQ(31u, content.size());

    pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0)
        _exit(takeQumoLockFile(path) ? 0 : 3);
    int status = 0;
    ASSERT_EQ(second, waitpid(second, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(3, WEXITSTATUS(status)) << "the second server is refused";
    EXPECT_EQ(expected, readFile(path.data())) << "and leaves the file alone";
    EXPECT_EQ(static_cast<long>(first), qumoLockHolder(path)) << "the holder is named";

    close(release[1]);
    ASSERT_EQ(first, waitpid(first, &status, 0));
    EXPECT_EQ(0, qumoLockHolder(path)) << "nobody holds it any more";
    ASSERT_TRUE(takeQumoLockFile(path)) << "free again once the first server ended";

    EXPECT_FALSE(takeQumoLockFile((std::string(dirTemplate) + "/missing/QUMO.lock").c_str()));
    std::filesystem::remove_all(dirTemplate);
}

}  // namespace
