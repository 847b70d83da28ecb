// The program qumo's early start-up as a user sees it: the version banner,
// the usage text and the messages and exit codes of the start-up failures
// that come before the server object exists.
#include <sys/stat.h>

#include <fstream>

#include "CimomTestSupport.h"
#include "QumoServerEnd.h"
#include "QumoStartup.h"
#include "wxn_child_process.h"

namespace {

const char* const TERMINATING = "QUMO terminating ...\n";

using cimomtest::setting;
using cimomtest::writeFile;
using cimomtest::writeSettings;

// A configuration directory <dir>/conf with the base directory dir, logs in
// <dir>/logs and the given further settings files (category, body).
std::string writeConfig(const std::string& dir,
                        const std::vector<std::pair<std::string, std::string>>& more = {})
{
    std::string conf = dir + "/conf";
    mkdir(conf.c_str(), 0700);
    mkdir((dir + "/logs").c_str(), 0700);
    writeSettings(conf, "QUMO", setting("BaseDir", "string", dir));
    writeSettings(conf, "Log", setting("LogDir", "string", "logs"));
    for (const auto& file : more)
        writeSettings(conf, file.first, file.second);
    return conf;
}

TEST(QumoProgram, EarlyExitsAndTheirMessages)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::string broken = dir + "/broken";
    std::string noBase = dir + "/nobase";
    for (const std::string& d : {broken, noBase})
        ASSERT_EQ(0, mkdir(d.c_str(), 0700));
    writeFile(broken + "/QUMO_settings.xml", "<QumoSettings><QumoSetting");
    writeSettings(noBase, "QUMO", setting("CimomDir", "string", "cimom"));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* envDir;  // PELK_QUMO_DIR_CONFIG, "" unsets it
        int status;
        std::string out;  // expected start of standard output
    } cases[] = {
        {"version", {"-v"}, "", 0, "QUMO Version 2.7.3.1.0.5D (Build Date & Time: "},
        {"version with another option", {"-v", "-d"}, "", 1, "Usage:  QUMO [options...]\n"},
        {"unknown option", {"-q"}, "", 1, "Usage:  QUMO [options...]\n"},
        {"no configuration",
         {},
         "",
         1,
         "-E- Cannot continue execution. No configuration information could be loaded\n"
         "Please specify the directory where config files can be found either on the command line or\n"
         "by setting PELK_QUMO_DIR_CONFIG environment variable\n" +
             std::string(TERMINATING)},
        {"malformed settings file", {"-c", broken}, "", 1, "-I- Loading configuration files from " + broken + "\n"},
        {"missing directory", {"-c", dir + "/absent"}, "", 1, "-I- Loading configuration files from "},
        {"no base directory",
         {},
         noBase.c_str(),
         1,
         "-I- Loading configuration files from " + noBase +
             "\n-E- Could not get the value of config parameter: Category=QUMO ,Property=BaseDir\n" +
             TERMINATING},
        {"-c overrides the environment",
         {"-c", noBase},
         broken.c_str(),
         1,
         "-I- Loading configuration files from " + noBase + "\n-E- Could not get the value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {wxn_test::helperProgram("qumo")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        wxn_test::ChildResult r =
            wxn_test::runChild(args, dir, {{"PELK_QUMO_DIR_CONFIG", c.envDir}}, 120);
        EXPECT_EQ(c.status, r.status) << c.name << "\n" << r.out << r.err;
        qumo_test::expectNoSanitizerReports(c.name, r.err);
        EXPECT_EQ(0u, r.out.find(c.out)) << c.name << ": " << r.out;
    }
}

TEST(QumoProgram, SecondServerOnTheSameLogDirectoryIsRefused)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::string conf = writeConfig(dir);
    std::string lock = dir + "/logs/QUMO.lock";
    // This process is the first server as far as the lock is concerned. It
    // must not open the file again while it holds the lock: closing any
    // descriptor of the file would drop the process's record lock.
    ASSERT_TRUE(takeQumoLockFile(lock.c_str()));
    std::string before = "PID = " + std::to_string(getpid());
    before.resize(30, ' ');
    before += "\n";

    wxn_test::ChildResult r =
        wxn_test::runChild({wxn_test::helperProgram("qumo"), "-c", conf}, dir, {}, 120);
    EXPECT_EQ(1, r.status) << r.out << r.err;
    qumo_test::expectNoSanitizerReports("qumo", r.err);
    EXPECT_NE(std::string::npos,
              r.out.find("-I- Base directory set to " + dir + "/\n-E- Failed to lock file \"" + lock +
                         "\"\n-E- Another QUMO server (process " + std::to_string(getpid()) +
                         ") holds the lock: one server runs on a run directory at a time.\n" +
                         TERMINATING))
        << r.out;
    EXPECT_EQ(before, wxn_test::readFile(lock));
}

TEST(QumoProgram, NoPortEntryEndsStartupBeforeProviders)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::string conf =
        writeConfig(dir, {{"QumoContextManager", setting("PluginName", "string", "context_handler")},
                          {"Port", setting("HostName", "string", "h")}});

    wxn_test::ChildResult r =
        wxn_test::runChild({wxn_test::helperProgram("qumo"), "-c", conf}, dir, {}, 120);
    EXPECT_EQ(1, r.status) << r.out << r.err;
    qumo_test::expectNoSanitizerReports("qumo", r.err);
    EXPECT_NE(std::string::npos,
              r.out.find("-E- QUMO cannot read any port data entry from Port_settings.xml. Please "
                         "check for any errors in this file. Aborting...\n"))
        << r.out;
    std::string log = wxn_test::readFile(dir + "/logs/cimomlog.txt");
    EXPECT_NE(std::string::npos, log.find("Initialize Called.")) << log;
    EXPECT_EQ(std::string::npos, log.find("Initialize Leaving.")) << log;
}

}  // namespace
