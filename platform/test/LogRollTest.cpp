// Log-file rolling: backup rotation, where the log goes, and the redirection
// of standard output and standard error (checked in child processes).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dv_si_logroll.h"
#include "misc/si_time_internal.h"

namespace fs = std::filesystem;

namespace {

class LogRollTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, si_time_formats_init());
        ASSERT_EQ(0, si_locale_init());
        std::string base = fs::temp_directory_path().string() + "/logroll-XXXXXX";
        std::vector<char> tmpl(base.begin(), base.end());
        tmpl.push_back('\0');
        ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
        dir_ = tmpl.data();
        setenv("DV_LOGFILES", dir_.c_str(), 1);
        unsetenv("DV_WRITEABLE");
        unsetenv("DV_BACKUP_FILE_LIMIT");
        old_umask_ = umask(022);
    }
    void TearDown() override
    {
        umask(old_umask_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        unsetenv("DV_LOGFILES");
        unsetenv("DV_BACKUP_FILE_LIMIT");
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void put(const std::string &name, const std::string &content) const
    {
        std::ofstream(path(name)) << content;
    }
    std::string get(const std::string &name) const
    {
        std::ifstream in(path(name));
        if (!in)
            return "<missing>";
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Every file in the directory with its content.
    std::map<std::string, std::string> files(const std::string &sub = "") const
    {
        std::map<std::string, std::string> out;
        for (const auto &e : fs::directory_iterator(dir_ + sub))
            if (e.is_regular_file())
                out[e.path().filename().string()] =
                    get((sub.empty() ? "" : sub.substr(1) + "/") + e.path().filename().string());
        return out;
    }
    mode_t mode(const std::string &name) const
    {
        struct stat st;
        if (stat(path(name).c_str(), &st) != 0)
            return 0;
        return st.st_mode & 0777;
    }

    // Runs body in a child whose standard output and error start out in
    // the file "terminal"; returns the child's exit status.
    template <typename F>
    int in_child(F body)
    {
        fflush(stdout);
        fflush(stderr);
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(path("terminal").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
                _exit(90);
            close(fd);
            int rc = body();
            fflush(stdout);
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }

    std::string dir_;
    mode_t old_umask_ = 022;
};

TEST_F(LogRollTest, RotatesBackupsTable)
{
    struct Case {
        const char *limit; // null: unset
        std::vector<int> backups;
        std::map<std::string, std::string> expected; // numbered backups only
    } cases[] = {
        {"3", {3, 4}, {{"srv.log.003", "b003"}, {"srv.log.004", "b004"}, {"srv.log.005", "bak"}}},
        {"1", {1, 2, 3, 4}, {{"srv.log.005", "bak"}}},
        {"3", {997, 998, 999}, {{"srv.log.001", "b998"}, {"srv.log.002", "b999"}, {"srv.log.003", "bak"}}},
        {"5", {1, 999}, {{"srv.log.001", "b001"}, {"srv.log.002", "b999"}, {"srv.log.003", "bak"}}},
        {"0", {1, 2}, {}},
        {nullptr, {}, {{"srv.log.001", "bak"}}},
        {"", {1, 2, 3}, {{"srv.log.002", "b002"}, {"srv.log.003", "b003"}, {"srv.log.004", "bak"}}},
        {"1000", {1, 2}, {{"srv.log.001", "b001"}, {"srv.log.002", "b002"}, {"srv.log.003", "bak"}}},
        {"2", {10, 20, 30}, {{"srv.log.030", "b030"}, {"srv.log.031", "bak"}}},
    };
    for (const Case &c : cases) {
        std::string label = std::string("limit ") + (c.limit ? c.limit : "<unset>") + " with " +
                            std::to_string(c.backups.size()) + " backups";
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(dir_))
            fs::remove(e.path(), ec);
        if (c.limit)
            setenv("DV_BACKUP_FILE_LIMIT", c.limit, 1);
        else
            unsetenv("DV_BACKUP_FILE_LIMIT");
        put("srv.log", "log");
        put("srv.log.bak", "bak");
        for (int n : c.backups) {
            char name[32];
            snprintf(name, sizeof name, "srv.log.%03d", n);
            put(name, std::string("b") + (name + 8));
        }
        // Names that only look like backups stay alone.
        put("srv.log.12", "x");
        put("srv.log.1234", "y");
        put("other.log.001", "z");

        ASSERT_EQ(0, si_roll_specific(path("srv.log").c_str())) << label;

        std::map<std::string, std::string> expected = c.expected;
        expected["srv.log"] = "";
        expected["srv.log.bak"] = "log";
        expected["srv.log.12"] = "x";
        expected["srv.log.1234"] = "y";
        expected["other.log.001"] = "z";
        EXPECT_EQ(expected, files()) << label;
    }
}

TEST_F(LogRollTest, BadLimitIsLoggedAndDefaultUsed)
{
    // Only digits make a count: no blanks, no sign.
    for (const char *bad : {"abc", "-1", "3x", " 3", "+3", "\t2", "-0", "3 "}) {
        setenv("DV_BACKUP_FILE_LIMIT", bad, 1);
        for (int n = 1; n <= 4; ++n)
            put("srv.log.00" + std::to_string(n), "old");
        put("srv.log.bak", "bak");
        testing::internal::CaptureStderr();
        ASSERT_EQ(0, si_roll_specific(path("srv.log").c_str()));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos,
                  err.find(std::string("MAIN-E-DV_BACKUP_FILE_LIMIT defined, but with illegal "
                                       "value; ignored -- ") +
                           bad))
            << err;
        std::map<std::string, std::string> f = files();
        // Three numbered backups: 003, 004 and the new 005.
        EXPECT_EQ(3, std::count_if(f.begin(), f.end(), [](const auto &kv) {
                      return kv.first.size() == 11 && kv.first.compare(0, 8, "srv.log.") == 0 &&
                             kv.first != "srv.log.bak";
                  })) << bad;
        EXPECT_EQ("bak", f["srv.log.005"]) << bad;
        for (const auto &kv : f)
            fs::remove(path(kv.first));
    }
}

TEST_F(LogRollTest, NewLogWithoutPreviousOne)
{
    ASSERT_EQ(0, si_roll_specific(path("fresh.log").c_str()));
    EXPECT_EQ((std::map<std::string, std::string>{{"fresh.log", ""}}), files());
    EXPECT_EQ(0640u, mode("fresh.log"));
    EXPECT_EQ(EFAULT, si_roll_specific(nullptr));
    EXPECT_EQ(ENOENT, si_roll_specific(path("missing/dir.log").c_str()));
}

TEST_F(LogRollTest, FirstPhaseLeavesContext)
{
    put("srv.log", "previous");
    dv_roll_ctx_t *ctx = nullptr;
    ASSERT_EQ(0, dv_si_roll_err_file("srv", &ctx));
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(-1, ctx->fileno);
    EXPECT_STREQ("srv", ctx->newname);
    EXPECT_EQ(path("srv.log"), ctx->filename);
    EXPECT_EQ("", get("srv.log"));
    EXPECT_EQ("previous", get("srv.log.bak"));
    EXPECT_EQ(0640u, mode("srv.log"));
    free(ctx->newname);
    free(ctx->filename);
    free(ctx);
}

TEST_F(LogRollTest, LogNameTakesTypeLog)
{
    dv_roll_ctx_t *ctx = nullptr;
    ASSERT_EQ(0, dv_si_roll_err_file("/some/where/server.txt", &ctx));
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(path("server.log"), ctx->filename);
    EXPECT_STREQ("/some/where/server.txt", ctx->newname);
    free(ctx->newname);
    free(ctx->filename);
    free(ctx);
}

TEST_F(LogRollTest, WriteableLogsWhenLogfilesUnset)
{
    unsetenv("DV_LOGFILES");
    setenv("DV_WRITEABLE", dir_.c_str(), 1);
    ASSERT_TRUE(fs::create_directory(dir_ + "/logs"));
    dv_roll_ctx_t *ctx = nullptr;
    ASSERT_EQ(0, dv_si_roll_err_file("srv", &ctx));
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(path("logs/srv.log"), ctx->filename);
    EXPECT_EQ((std::map<std::string, std::string>{{"srv.log", ""}}), files("/logs"));
    free(ctx->newname);
    free(ctx->filename);
    free(ctx);
    unsetenv("DV_WRITEABLE");
}

TEST_F(LogRollTest, NoDirectoryOrNoName)
{
    unsetenv("DV_LOGFILES");
    dv_roll_ctx_t *ctx = nullptr;
    EXPECT_EQ(EINVAL, dv_si_roll_err_file("srv", &ctx));
    EXPECT_EQ(nullptr, ctx);

    // A listed directory that does not exist does not qualify either.
    setenv("DV_LOGFILES", (dir_ + "/absent").c_str(), 1);
    setenv("DV_WRITEABLE", (dir_ + "/absent").c_str(), 1);
    EXPECT_EQ(ENOENT, dv_si_roll_err_file("srv", &ctx));
    EXPECT_EQ(nullptr, ctx);
    EXPECT_TRUE(files().empty());
    unsetenv("DV_WRITEABLE");

    ASSERT_EQ(nullptr, dv_si_output_name);
    EXPECT_EQ(EFAULT, dv_si_roll_err_file(nullptr, &ctx));
    EXPECT_EQ(EFAULT, dv_si_roll_err_file(nullptr, nullptr));
    EXPECT_EQ(nullptr, ctx);
}

TEST_F(LogRollTest, OldFormOpensInFirstPhase)
{
    dv_roll_ctx_t *ctx = nullptr;
    ASSERT_EQ(0, si_roll_err_file_old("srv", &ctx));
    ASSERT_NE(nullptr, ctx);
    EXPECT_GE(ctx->fileno, 0);
    EXPECT_EQ(path("srv.log"), ctx->filename);
    close(ctx->fileno);
    free(ctx->newname);
    free(ctx->filename);
    free(ctx);
}

TEST_F(LogRollTest, GeneralFormReturnsPath)
{
    char buffer[4097];
    ASSERT_EQ(0, si_roll_general("app", "$DV_LOGFILES", nullptr, ".out", buffer, sizeof buffer));
    EXPECT_EQ(path("app.out"), buffer);
    EXPECT_EQ("", get("app.out"));
}

const char NOTICE[] = "MAIN-N-Closing this log file at ([^;\n]+); continuing in\n    ";

TEST_F(LogRollTest, BothPhasesRedirectStreams)
{
    const std::string logpath = path("srv.log");
    int status = in_child([] {
        if (dv_si_roll_err_file("srv", nullptr) != 0)
            return 1;
        printf("to stdout\n");
        fprintf(stderr, "to stderr\n");
        printf("name=%s\n", dv_si_output_name ? dv_si_output_name : "<null>");
        return 0;
    });
    ASSERT_EQ(0, status);
    EXPECT_EQ("to stdout\nto stderr\nname=srv\n", get("srv.log"));
    std::string terminal = get("terminal");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(terminal, m, std::regex(std::string(NOTICE) + logpath + "\n")))
        << terminal;
    // The standard datetime format without its sub-second marker.
    EXPECT_TRUE(std::regex_match(m[1].str(),
                                 std::regex("[0-9]{2}-[A-Za-z]{3}-[0-9]{4} [0-9:]{8} .+")))
        << m[1];
}

TEST_F(LogRollTest, TwoPhasesAndRollAgainUnderCurrentName)
{
    const std::string logpath = path("srv.log");
    int status = in_child([] {
        dv_roll_ctx_t *ctx = nullptr;
        if (dv_si_roll_err_file("srv", &ctx) != 0 || ctx == nullptr)
            return 1;
        printf("between phases\n");
        fflush(stdout);
        if (dv_si_roll_err_file(nullptr, &ctx) != 0 || ctx != nullptr)
            return 2;
        printf("first log\n");
        // As on SIGUSR1: both phases, current name.
        if (dv_si_roll_err_file(nullptr, nullptr) != 0)
            return 3;
        printf("second log\n");
        return 0;
    });
    ASSERT_EQ(0, status);
    EXPECT_EQ("second log\n", get("srv.log"));
    std::string previous = get("srv.log.bak");
    EXPECT_TRUE(std::regex_match(previous,
                                 std::regex(std::string("first log\n") + NOTICE + logpath + "\n")))
        << previous;
    std::string terminal = get("terminal");
    EXPECT_TRUE(std::regex_match(
        terminal, std::regex(std::string("between phases\n") + NOTICE + logpath + "\n")))
        << terminal;
    EXPECT_EQ(0640u, mode("srv.log"));
}

TEST_F(LogRollTest, FailedRedirectionLeavesStreams)
{
    const std::string logpath = path("srv.log");
    int status = in_child([&logpath] {
        dv_roll_ctx_t *ctx = nullptr;
        if (dv_si_roll_err_file("srv", &ctx) != 0)
            return 1;
        // The log cannot be opened for writing any more.
        if (unlink(logpath.c_str()) != 0 || mkdir(logpath.c_str(), 0700) != 0)
            return 2;
        dv_err_t rc = dv_si_roll_err_file(nullptr, &ctx);
        printf("rc=%d ctx=%s name=%s\n", rc, ctx ? "set" : "null",
               dv_si_output_name ? dv_si_output_name : "<null>");
        return 0;
    });
    ASSERT_EQ(0, status);
    std::string terminal = get("terminal");
    EXPECT_TRUE(std::regex_match(
        terminal, std::regex(std::string(NOTICE) + logpath + "\nrc=9 ctx=null name=<null>\n")))
        << terminal;
}

} // namespace
