// The facade's destination plug-in: loading by the setting LogDestination,
// what the entry is given, and the fall-backs to the built-in file log.
// The set-up runs once per process, so each case runs in a child process.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "WXNLog.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

std::string makeDir()
{
    const char* base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/wxnlogplugXXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        return "";
    return buf.data();
}

void removeDir(const std::string& dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
}

// Ends the child: 0 when every check held, else 1 after naming the fault.
[[noreturn]] void finish(const std::string& dir, const std::string& fault)
{
    removeDir(dir);
    if (!fault.empty()) {
        fprintf(stderr, "FAULT: %s\n", fault.c_str());
        exit(1);
    }
    exit(0);
}

void registerServerLog(const std::string& dir, const char* severity)
{
    QumoConfigManager::getInstance();
    WXNLog::Initialize(WXNLog::CIMOMLOG, dir.c_str(), "cimomlog.txt", "ENABLED", "TRACE_FILE",
                       severity, "WEXA_DEBUG_HIGH", 1000, 3);
}

void pluginIsUsed()
{
    std::string dir = makeDir();
    QumoConfigManager::getInstance()->setString("Log", "LogDestination", "wxnlogtestdest");
    registerServerLog(dir, "VERBOSE");
    WXNLog::log("Src", "100% done", qumo::log::ILogDestination::LOGSEV_TRACE, 7,
                WXNLog::CIMOMLOG);

    std::string settings = readFile(dir + "/plugin-settings.txt");
    std::string expected = "dir=" + dir + "\nfilename=cimomlog.txt\nmaxSize=1000\nmaxVersions=3\n";
    if (settings != expected)
        finish(dir, "settings: " + settings);
    // An unknown severity name reaches a plug-in as critical.
    if (readFile(dir + "/plugin-severity.txt") != "0\n")
        finish(dir, "severity: " + readFile(dir + "/plugin-severity.txt"));
    if (readFile(dir + "/cimomlog.txt") != "Src|4|7|100%% done\n")
        finish(dir, "line: " + readFile(dir + "/cimomlog.txt"));
    WXNLog::close(WXNLog::CIMOMLOG);
    finish(dir, "");
}

// Falls back: the built-in destination writes the file itself.
void builtInIsUsed(const char* destination)
{
    std::string dir = makeDir();
    if (destination != nullptr)
        QumoConfigManager::getInstance()->setString("Log", "LogDestination", destination);
    registerServerLog(dir, "WEXA_TRACE");
    WXNLog::log("Src", "100% done", qumo::log::ILogDestination::LOGSEV_ERROR, 0,
                WXNLog::CIMOMLOG);
    std::string text = readFile(dir + "/cimomlog.txt");
    if (text.find("-E- Src: 100% done\n") == std::string::npos)
        finish(dir, "line: " + text);
    if (!readFile(dir + "/plugin-settings.txt").empty())
        finish(dir, "plug-in was called");
    WXNLog::close(WXNLog::CIMOMLOG);
    finish(dir, "");
}

class WxnLogPlugin : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WxnLogPlugin, ConfiguredPluginCreatesTheDestination)
{
    EXPECT_EXIT(pluginIsUsed(), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(WxnLogPlugin, MissingOrBuiltInSettingUsesTheFileLog)
{
    EXPECT_EXIT(builtInIsUsed(nullptr), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(builtInIsUsed("WexaTraceLogDestination"), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(WxnLogPlugin, UnloadableLibraryFallsBack)
{
    EXPECT_EXIT(builtInIsUsed("wxnlognosuchdest"), ::testing::ExitedWithCode(0),
                "^-W- Failed to load Log Destination \"wxnlognosuchdest\"\\. Falling back to "
                "WexaTraceLogDestination\\.\n$");
}

TEST_F(WxnLogPlugin, LibraryWithoutTheEntryFallsBack)
{
    EXPECT_EXIT(builtInIsUsed("wxnlogtestnoentry"), ::testing::ExitedWithCode(0),
                "^-W- Couldn't find symbol \"getLogDestination\" for Log Destination "
                "\"wxnlogtestnoentry\"\\. Falling back to WexaTraceLogDestination\\.\n$");
}

} // namespace
