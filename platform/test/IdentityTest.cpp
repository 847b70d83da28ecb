// Identity of the process, user switching, local authentication and terminal
// prompts. Switching users cannot be undone, so every switch runs in a child
// process; the accounts are throw-away ones created for the test (needs root).
#include <crypt.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <shadow.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QumoFreshProcess.h"
#include "core_test_util.h"

#include "dv_si_error.h"
#include "dv_si_security.h"

namespace {


int runProgram(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// useradd and userdel fail while another process holds the account files'
// lock (other tests run in parallel), so they are retried.
bool retryProgram(const std::vector<std::string> &args)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (runProgram(args) == 0)
            return true;
        struct timespec pause = {0, 100000000 + attempt * 5000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

std::string hashPassword(const char *password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting))
        return "";
    struct crypt_data data;
    memset(&data, 0, sizeof data);
    const char *hash = crypt_r(password, setting, &data);
    return hash && hash[0] != '*' ? hash : "";
}

struct TestAccount {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

const char kPassword[] = "Tr0ub4dor&3";

class IdentityAccountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (geteuid() != 0 || access("/usr/sbin/useradd", X_OK) != 0) {
            skip_reason = "needs root and useradd to create throw-away accounts";
            return;
        }
        std::string pid = std::to_string(getpid());
        password_hash = hashPassword(kPassword);
        plain.name = "dvid" + pid;
        longname.name = "dvid_long_account_" + pid;
        nopass.name = "dvide" + pid;
        if (password_hash.empty())
            skip_reason = "no password hash available";
        else if (!addAccount(plain, password_hash))
            skip_reason = "useradd failed";
    }

    static void TearDownTestSuite()
    {
        for (TestAccount *a : {&plain, &longname, &nopass}) {
            if (a->uid != 0)
                retryProgram({"/usr/sbin/userdel", a->name});
            a->uid = 0;
        }
    }

    void SetUp() override
    {
        if (!skip_reason.empty())
            GTEST_SKIP() << skip_reason;
        si_security_component_init();
    }

    // The accounts only some tests need are made on first use; adding
    // accounts is serialised among all the tests running in parallel.
    static bool need(TestAccount &account, const std::string &hash)
    {
        return account.uid != 0 || addAccount(account, hash);
    }

    static bool addAccount(TestAccount &account, const std::string &hash)
    {
        // An account of the same name left by an earlier, killed run.
        if (getpwnam(account.name.c_str()))
            retryProgram({"/usr/sbin/userdel", account.name});
        if (!retryProgram({"/usr/sbin/useradd", "-M", "-N", "-s", "/usr/sbin/nologin",
                           "-p", hash, account.name}))
            return false;
        struct passwd *pw = getpwnam(account.name.c_str());
        if (!pw)
            return false;
        account.uid = pw->pw_uid;
        account.gid = pw->pw_gid;
        return true;
    }

    static std::string skip_reason;
    static std::string password_hash;
    static TestAccount plain;
    static TestAccount longname;
    static TestAccount nopass;
};

std::string IdentityAccountsTest::skip_reason;
std::string IdentityAccountsTest::password_hash;
TestAccount IdentityAccountsTest::plain;
TestAccount IdentityAccountsTest::longname;
TestAccount IdentityAccountsTest::nopass;

std::string whoami()
{
    char buf[64];
    dv_err_t err = dv_si_whoami(buf, sizeof buf);
    return err ? "error " + std::to_string(err) : std::string(buf);
}

std::string idsOf(uid_t uid, gid_t gid)
{
    return "uid " + std::to_string(uid) + " gid " + std::to_string(gid);
}

std::string currentIds()
{
    if (getuid() != geteuid() || getgid() != getegid())
        return "real and effective ids differ";
    return idsOf(getuid(), getgid());
}

std::vector<gid_t> supplementaryGroups()
{
    int n = getgroups(0, nullptr);
    std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0)
        n = getgroups(n, groups.data());
    groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return groups;
}

std::string dropTo(uid_t uid, gid_t gid)
{
    gid_t groups[] = {gid};
    if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
        return "could not drop privileges";
    return "";
}

TEST(IdentityTest, WhoamiNeedsRoomForTheTerminator)
{
    si_security_component_init();
    char name[64];
    ASSERT_EQ(0, dv_si_whoami(name, sizeof name));
    size_t len = strlen(name);
    ASSERT_GT(len, 0u);

    std::vector<char> exact(len, '#');
    EXPECT_EQ(ERANGE, dv_si_whoami(exact.data(), exact.size()));
    EXPECT_EQ('#', exact[0]) << "a refused copy must leave the buffer alone";

    std::vector<char> room(len + 1);
    EXPECT_EQ(0, dv_si_whoami(room.data(), room.size()));
    EXPECT_STREQ(name, room.data());
}

TEST(IdentityTest, UnknownAccountIsNotAuthenticatedAndChangesNothing)
{
    const char *nobody_here = "dv-no-such-account-q";
    uid_t uid = 12345;
    gid_t gid = 12345;
    EXPECT_EQ(AUTX_ENOTAUTHENTICATED, dv_si_getuserids(nobody_here, &uid, &gid));
    EXPECT_EQ(12345u, uid);

    std::string before = currentIds();
    std::vector<gid_t> groups = supplementaryGroups();
    EXPECT_EQ(AUTX_ENOTAUTHENTICATED, dv_si_setuser(nobody_here));
    EXPECT_EQ(before, currentIds());
    EXPECT_EQ(groups, supplementaryGroups());
    EXPECT_EQ(AUTX_ENOTAUTHENTICATED, dv_si_local_authenticate(nobody_here, "x"));
}

TEST(IdentityTest, GetUserIdsOfRoot)
{
    uid_t uid = 99;
    gid_t gid = 99;
    ASSERT_EQ(0, dv_si_getuserids("root", &uid, &gid));
    EXPECT_EQ(0u, uid);
    EXPECT_EQ(0u, gid);
    EXPECT_EQ(0, dv_si_getuserids("root", nullptr, nullptr));
}

TEST_F(IdentityAccountsTest, SetUserSwitchesIdsAndReplacesRootsGroups)
{
    std::string failure = core_test::in_child([] {
        // Groups a root process might carry that the account must not keep.
        gid_t inherited[] = {0, 4, 27};
        if (setgroups(3, inherited) != 0)
            return std::string("setgroups failed");
        dv_err_t err = dv_si_setuser(plain.name.c_str());
        if (err)
            return "dv_si_setuser returned " + std::to_string(err);
        if (currentIds() != idsOf(plain.uid, plain.gid))
            return "ids after switch: " + currentIds();
        for (gid_t g : supplementaryGroups())
            if (g != plain.gid)
                return "kept supplementary group " + std::to_string(g);
        if (setuid(0) == 0)
            return std::string("could regain root");
        if (whoami() != plain.name)
            return "whoami gives " + whoami();
        return std::string();
    });
    EXPECT_EQ("", failure);
}

TEST_F(IdentityAccountsTest, SetUserWithOverlongNameSwitchesButKeepsOldName)
{
    ASSERT_TRUE(need(longname, password_hash));
    ASSERT_GT(longname.name.size(), static_cast<size_t>(DV_SI_USERNAME_MAX));
    std::string failure = core_test::in_child([] {
        std::string before = whoami();
        dv_err_t err = dv_si_setuser(longname.name.c_str());
        if (err != ERANGE)
            return "dv_si_setuser returned " + std::to_string(err);
        if (currentIds() != idsOf(longname.uid, longname.gid))
            return "ids after switch: " + currentIds();
        if (whoami() != before)
            return "whoami changed to " + whoami();
        return std::string();
    });
    EXPECT_EQ("", failure);
}

TEST_F(IdentityAccountsTest, SetUserWithoutPrivilegesFailsAndKeepsIds)
{
    std::string failure = core_test::in_child([] {
        struct passwd *nobody = getpwnam("nobody");
        if (!nobody)
            return std::string();
        uid_t uid = nobody->pw_uid;
        gid_t gid = nobody->pw_gid;
        std::string dropped = dropTo(uid, gid);
        if (!dropped.empty())
            return dropped;
        dv_err_t err = dv_si_setuser(plain.name.c_str());
        if (err != EPERM)
            return "dv_si_setuser returned " + std::to_string(err);
        if (currentIds() != idsOf(uid, gid))
            return "ids changed to " + currentIds();
        return std::string();
    });
    EXPECT_EQ("", failure);
}

TEST_F(IdentityAccountsTest, LocalAuthenticateAgainstShadow)
{
    ASSERT_TRUE(need(nopass, ""));
    struct spwd *empty = getspnam(nopass.name.c_str());
    ASSERT_TRUE(empty && empty->sp_pwdp && empty->sp_pwdp[0] == '\0')
        << "the account must really have no password hash";
    struct Case {
        const char *what;
        std::string user;
        const char *password;
        dv_err_t expected;
    } cases[] = {
        {"right password", plain.name, kPassword, 0},
        {"wrong password", plain.name, "Tr0ub4dor&4", AUTX_ENOTAUTHENTICATED},
        {"password prefix", plain.name, "Tr0ub4dor", AUTX_ENOTAUTHENTICATED},
        {"empty password", plain.name, "", AUTX_ENOTAUTHENTICATED},
        {"another account", "root", kPassword, AUTX_ENOTAUTHENTICATED},
        {"account without password, empty given", nopass.name, "", AUTX_ENOTAUTHENTICATED},
        {"account without password, some given", nopass.name, "x", AUTX_ENOTAUTHENTICATED},
        {"no such account", "dv-no-such-account-q", kPassword, AUTX_ENOTAUTHENTICATED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, dv_si_local_authenticate(c.user.c_str(), c.password))
            << c.what;
}

TEST_F(IdentityAccountsTest, LocalAuthenticateWithoutShadowAccessRefuses)
{
    std::string failure = core_test::in_child([] {
        std::string dropped = dropTo(plain.uid, plain.gid);
        if (!dropped.empty())
            return dropped;
        // The password file holds only a placeholder, never the hash.
        dv_err_t err = dv_si_local_authenticate(plain.name.c_str(), kPassword);
        if (err != AUTX_ENOTAUTHENTICATED)
            return "dv_si_local_authenticate returned " + std::to_string(err);
        return std::string();
    });
    EXPECT_EQ("", failure);
}

TEST_F(IdentityAccountsTest, LoginNameFollowsRealUserAndLogname)
{
    struct Case {
        const char *what;
        bool as_account;    // run as the test account, else as root
        const char *logname; // null: unset
        std::string expected;
    } cases[] = {
        {"root ignores LOGNAME of another account", false, "ACCOUNT", "root"},
        {"LOGNAME naming the real user", true, "ACCOUNT", plain.name},
        {"LOGNAME naming another account", true, "root", plain.name},
        {"LOGNAME unset", true, nullptr, plain.name},
    };
    for (const Case &c : cases) {
        std::string failure = core_test::in_child([&c] {
            if (c.logname == nullptr)
                unsetenv("LOGNAME");
            else if (strcmp(c.logname, "ACCOUNT") == 0)
                setenv("LOGNAME", plain.name.c_str(), 1);
            else
                setenv("LOGNAME", c.logname, 1);
            if (c.as_account) {
                std::string dropped = dropTo(plain.uid, plain.gid);
                if (!dropped.empty())
                    return dropped;
            }
            si_security_component_init();
            std::string name = whoami();
            return name == c.expected ? std::string() : "login name " + name;
        });
        EXPECT_EQ("", failure) << c.what;
    }
}

TEST_F(IdentityAccountsTest, LoginNameOfUidWithoutAccountIsQuestionMark)
{
    std::string failure = core_test::in_child([] {
        uid_t orphan = 60999;
        while (getpwuid(orphan))
            ++orphan;
        unsetenv("LOGNAME");
        std::string dropped = dropTo(orphan, orphan);
        if (!dropped.empty())
            return dropped;
        si_security_component_init();
        std::string name = whoami();
        return name == "?" ? std::string() : "login name " + name;
    });
    EXPECT_EQ("", failure);
}

// A prompt run in a child whose standard input and output are a pseudo
// terminal; the test plays the person at the keyboard.
struct PromptResult {
    std::string failure;
    dv_err_t err = -1;
    std::string entered;
    std::string screen;
    bool restored = false;
};

bool waitForRawMode(int master)
{
    for (int i = 0; i < 1000; ++i) {
        struct termios t;
        if (tcgetattr(master, &t) == 0 && !(t.c_lflag & ECHO) && !(t.c_lflag & ICANON))
            return true;
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

std::string drain(int fd)
{
    std::string out;
    char chunk[256];
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            break;
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;  // EIO once the child has closed the terminal
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

// The child's part: the prompt on its standard input and output, what it
// answered written to result; ends the process.
[[noreturn]] void promptAndReport(bool secret, size_t size, int result)
{
    std::vector<char> buf(size + 1, '\0');
    dv_err_t err = secret ? dv_si_ask4password("Password: ", buf.data(), size)
                          : dv_si_ask4user("User: ", buf.data(), size);
    std::string out(reinterpret_cast<const char *>(&err), sizeof err);
    out += buf.data();
    ssize_t ignored = write(result, out.data(), out.size());
    (void)ignored;
    _exit(0);
}

PromptResult runPrompt(bool secret, size_t size, const std::string &typed,
                       bool interrupt = false)
{
    // The interrupted prompt runs in the test program started again (its
    // handler must run as in any program, under every sanitizer): its
    // child only execs, and there this is the child, on the terminal.
    const qumo_test::FreshCall fresh = interrupt ? qumo_test::nextFreshCall() : qumo_test::FreshCall();
    if (fresh.here)
        promptAndReport(secret, size, -1);
    PromptResult r;
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        r.failure = "openpty failed";
        return r;
    }
    int result[2];
    if (pipe(result) != 0) {
        r.failure = "pipe failed";
        return r;
    }
    const std::vector<char*> freshArgv = fresh.command.argv();
    const std::vector<char*> freshEnv = fresh.command.envp();
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(result[0]);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(slave);
        // As in an interactive program, whatever the test runner inherited.
        signal(SIGINT, SIG_DFL);
        if (interrupt) {
            execve(freshArgv[0], freshArgv.data(), freshEnv.data());
            _exit(127);
        }
        promptAndReport(secret, size, result[1]);
    }
    close(slave);
    close(result[1]);
    if (!waitForRawMode(master)) {
        r.failure = "prompt never switched the terminal to raw mode";
        kill(pid, SIGKILL);
    } else if (interrupt) {
        kill(pid, SIGINT);
    } else if (write(master, typed.data(), typed.size()) !=
               static_cast<ssize_t>(typed.size())) {
        r.failure = "typing failed";
    }
    r.screen = drain(master);
    int status = 0;
    for (int i = 0; waitpid(pid, &status, WNOHANG) == 0; ++i) {
        if (i == 500) {
            r.failure = "prompt did not return";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
    }
    std::string out = drain(result[0]);
    close(result[0]);
    struct termios t;
    r.restored = tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
    close(master);
    if (interrupt) {
        if (r.failure.empty() && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT))
            r.failure = "child was not ended by SIGINT";
        return r;
    }
    if (!r.failure.empty() || !WIFEXITED(status) || out.size() < sizeof r.err) {
        if (r.failure.empty())
            r.failure = "child failed";
        return r;
    }
    memcpy(&r.err, out.data(), sizeof r.err);
    r.entered = out.substr(sizeof r.err);
    return r;
}

TEST(IdentityPromptTest, EntryEditingEchoAndMasking)
{
    struct Case {
        const char *what;
        bool secret;
        size_t size;
        std::string typed;
        std::string entered;
        std::string screen; // the terminal turns "\n" into "\r\n"
    } cases[] = {
        {"user name echoes", false, 32, "alice\n", "alice", "User: alice\r\n"},
        {"short password shows ten X", true, 32, "abc\n", "abc",
         "Password: XXXXXXXXXX\r\n"},
        {"long password rounds to five", true, 32, "abcdefghijkl\n", "abcdefghijkl",
         "Password: XXXXXXXXXXXXXXX\r\n"},
        {"empty password still shows ten X", true, 32, "\n", "",
         "Password: XXXXXXXXXX\r\n"},
        {"backspace at start rings, then erases", false, 32, "\bab\x7f\n", "a",
         "User: \aab\b \b\r\n"},
        {"password backspace erases an X", true, 32, "ab\b\n", "a",
         "Password: XX\b \bXXXXXXXXX\r\n"},
        {"overlong entry keeps size - 1 and rings", false, 4, "abcdef\n", "abc",
         "User: abc\a\a\a\r\n"},
        {"control characters ring", false, 32, "a\x01" "b\n", "ab", "User: a\ab\r\n"},
        {"byte 0xFF ends the entry", false, 32, "ab\xff" "cd\n", "ab", "User: ab\r\n"},
    };
    for (const Case &c : cases) {
        PromptResult r = runPrompt(c.secret, c.size, c.typed);
        ASSERT_EQ("", r.failure) << c.what;
        EXPECT_EQ(0, r.err) << c.what;
        EXPECT_EQ(c.entered, r.entered) << c.what;
        EXPECT_EQ(c.screen, r.screen) << c.what;
        EXPECT_TRUE(r.restored) << c.what << ": terminal left without echo";
    }
}

TEST(IdentityPromptTest, InterruptRestoresTerminalAndEndsProcess)
{
    PromptResult r = runPrompt(true, 32, "", true);
    EXPECT_EQ("", r.failure);
    EXPECT_TRUE(r.restored);
}

TEST(IdentityPromptTest, NotATerminal)
{
    char path[] = "/tmp/dv_prompt_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    dup2(fd, STDIN_FILENO);
    char buf[16] = "unchanged";
    dv_err_t user_err = dv_si_ask4user("User: ", buf, sizeof buf);
    dv_err_t pass_err = dv_si_ask4password("Password: ", buf, sizeof buf);
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(fd);
    EXPECT_EQ(AUTX_ENOTTTY, user_err);
    EXPECT_EQ(AUTX_ENOTTTY, pass_err);
    EXPECT_STREQ("unchanged", buf);
}

} // namespace
