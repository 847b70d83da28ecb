// The standard options: scanning argv, the messages for bad values, the
// callback's order of work and the help text. The settings are process-wide
// and some steps cannot be undone (user switch, log name lock, redirected
// output), so each scenario runs in a forked child that reports back.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_logroll.h"
#include "dv_si_privopen.h"
#include "dv_si_security.h"
#include "dv_si_stdopt.h"
#include "dv_si_syslog.h"
#include "dv_si_version.h"

namespace {

const char kUsage[] =
    "\n"
    "Standard Options:\n"
    "    --help                  Print help and exit.\n"
    "    --version               Print program version and exit.\n"
    "    --daemon                Run process as a daemon.\n"
    "    --logname=<name>        Use <name> to identify sender in the system log.\n"
    "                            Default: The program's name.\n"
    "    --loglevel=<level>      Minimum system logging level.  Default: Error.\n"
    "    --errlevel=<level>      Minimum error printing level.  Default: Warning.\n"
    "    --tracelevel=<level>    Minimum stack trace level. Default: Fatal.\n"
    "                            <level>:  One of None, Emergency, Alert,\n"
    "                            Critical, Error, Warning, Notice, Informational,\n"
    "                            or Debug.  Fatal is a synonym for Critical.\n"
    "    --output[=<file>]       Redirect server output (stdout and stderr).  The \n"
    "                            file name is <file>, or the --logname value if \n"
    "                            <file> is omitted.  Log files are always placed \n"
    "                            in $DV_LOGFILES or $DV_WRITEABLE/logs.\n"
    "    --accept=<host-list>    Accept connections only from hosts on\n"
    "                            <host-list>, a comma-separated list of host\n"
    "                            names and IP addresses.  --accept=any allows\n"
    "                            any host to connect.  Default: --accept=any.\n"
    "    --useif=<ip-address>    Use this IP address as the source/destination\n"
    "                            interface address.\n"
    "    --                      Stop scanning for options.\n"
    "    --predebug              Stall for debugger before loading program.\n"
    "                            Undocumented in optimized compiles, and appears\n"
    "                            as --DVpredebug.\n";

const char kNoDaemon[] = "MAIN-W-Program cannot daemonize; --daemon ignored\n";

std::string badValueLine(const char *option)
{
    return std::string("MAIN-F-Option ") + option +
           " has a missing, invalid, or ambiguous argument value\n";
}

// ---- running a scenario in a child ------------------------------------------

void putField(std::string &out, const std::string &field)
{
    size_t n = field.size();
    out.append(reinterpret_cast<const char *>(&n), sizeof n);
    out += field;
}

bool takeField(const std::string &in, size_t &pos, std::string &field)
{
    size_t n;
    if (in.size() - pos < sizeof n)
        return false;
    memcpy(&n, in.data() + pos, sizeof n);
    pos += sizeof n;
    if (in.size() - pos < n)
        return false;
    field = in.substr(pos, n);
    pos += n;
    return true;
}

std::string readAll(int fd)
{
    std::string out;
    char chunk[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    return out;
}

std::string join(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

struct Outcome {
    std::string failure;  // a problem of the child itself
    dv_err_t result = -1;
    std::string words;    // argv after parsing, joined by blanks
    std::string out;      // standard output
    std::string err;      // standard error
    std::string state;    // what the scenario's own check reported
};

// In a child: standard output and error go to files, the words are parsed,
// then after() runs (it may call the callback) and describes what it saw.
Outcome runParse(const std::vector<std::string> &args,
                 const std::function<std::string(dv_err_t)> &after = nullptr)
{
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) {
        o.failure = "pipe failed";
        return o;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        FILE *out = tmpfile();
        FILE *err = tmpfile();
        int saved_err = dup(STDERR_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);

        std::vector<std::string> texts(args);
        std::vector<char *> argv;
        for (std::string &t : texts)
            argv.push_back(&t[0]);
        argv.push_back(nullptr);
        std::vector<char *> original(argv);

        dv_err_t result = dv_si_parse_main_opts(argv.data());
        std::vector<std::string> words;
        for (char **w = argv.data(); *w; ++w)
            words.push_back(*w);
        std::string state = after ? after(result) : "";
        fflush(stdout);
        fflush(stderr);

        std::string failure;
        for (size_t i = 0; i < args.size(); ++i)
            if (args[i] != original[i])
                failure = "argv text changed: " + args[i] + " -> " + original[i];
        std::string reply;
        putField(reply, failure);
        putField(reply, std::to_string(result));
        putField(reply, join(words));
        putField(reply, readAll(fileno(out)));
        putField(reply, readAll(fileno(err)));
        putField(reply, state);
        if (write(fds[1], reply.data(), reply.size()) < 0)
            (void)!write(saved_err, "reply lost\n", 11);
        _exit(0);
    }
    close(fds[1]);
    std::string reply = readAll(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t pos = 0;
    std::string result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !takeField(reply, pos, o.failure) || !takeField(reply, pos, result) ||
        !takeField(reply, pos, o.words) || !takeField(reply, pos, o.out) ||
        !takeField(reply, pos, o.err) || !takeField(reply, pos, o.state)) {
        o.failure += " child did not report (status " + std::to_string(status) + ")";
        return o;
    }
    o.result = static_cast<dv_err_t>(std::stol(result));
    return o;
}

std::string masks()
{
    return "log=" + std::to_string(dv_si_logmask) + " err=" +
           std::to_string(dv_si_errmask) + " trace=" +
           std::to_string(dv_si_main_tracelevel_extern) +
           " debug=" + std::to_string(dv_si_main_debug_opt_extern);
}

// The callback reveals a pending --daemon through its warning.
std::string masksThenCallback(dv_err_t)
{
    std::string state = masks();
    dv_si_main_callback(DV_SI_MAIN_NODAEMON);
    return state;
}

class TempDir {
public:
    TempDir()
    {
        const char *base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/dv_stdopt_XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir()
    {
        if (!path_.empty())
            nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string &path() const { return path_; }

private:
    static int removeEntry(const char *p, const struct stat *, int, struct FTW *)
    {
        remove(p);
        return 0;
    }
    std::string path_;
};

void writeFile(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "w");
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
}

std::string readFile(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    std::string text = readAll(fd);
    close(fd);
    return text;
}

// ---- scanning -----------------------------------------------------------------

TEST(StdOptionsTest, ScanningKeepsTheProgramsWords)
{
    struct Case {
        std::vector<std::string> args;
        std::string words;
        std::string err;
        std::string masks;
    } cases[] = {
        {{"prog", "--daemon", "--loglevel=debug", "-x", "5", "file"}, "prog -x 5 file",
         kNoDaemon, "log=255 err=31 trace=7 debug=0"},
        {{"prog", "file", "--daemon"}, "prog file --daemon", "",
         "log=15 err=31 trace=7 debug=0"},
        {{"prog", "--foo", "--daemon"}, "prog --foo", kNoDaemon,
         "log=15 err=31 trace=7 debug=0"},
        {{"prog", "--", "--daemon"}, "prog -- --daemon", "",
         "log=15 err=31 trace=7 debug=0"},
        {{"prog", "-x", "--daemon", "5", "file", "--errlevel=notice"},
         "prog -x 5 file --errlevel=notice", kNoDaemon, "log=15 err=31 trace=7 debug=0"},
        {{"prog", "--errlevel=Notice", "--tracelevel=warn", "--predebug"}, "prog", "",
         "log=15 err=63 trace=31 debug=1"},
        {{"prog", "--loglevel=none", "--", "-x"}, "prog -- -x", "",
         "log=0 err=31 trace=7 debug=0"},
        {{"prog", "-", "--daemon", "x", "y"}, "prog - x y", kNoDaemon,
         "log=15 err=31 trace=7 debug=0"},
        {{"prog", "---privopen=none", "x"}, "prog x", "", "log=15 err=31 trace=7 debug=0"},
        {{"prog"}, "prog", "", "log=15 err=31 trace=7 debug=0"},
    };
    for (const Case &c : cases) {
        Outcome o = runParse(c.args, masksThenCallback);
        std::string what = join(c.args);
        ASSERT_EQ("", o.failure) << what;
        EXPECT_EQ(0, o.result) << what;
        EXPECT_EQ(c.words, o.words) << what;
        EXPECT_EQ(c.err, o.err) << what;
        EXPECT_EQ(c.masks, o.state) << what;
        EXPECT_EQ("", o.out) << what;
    }
}

TEST(StdOptionsTest, BadValuesPrintTheirMessageAndLeaveArgvAlone)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
        bool usage;
    } cases[] = {
        {{"prog", "--loglevel=E"}, badValueLine("loglevel"), false},
        {{"prog", "--errlevel"}, badValueLine("errlevel"), false},
        {{"prog", "--tracelevel=loud"}, badValueLine("tracelevel"), false},
        {{"prog", "--logname"}, badValueLine("logname"), false},
        {{"prog", "--accept"}, badValueLine("accept"), false},
        {{"prog", "--useif"}, badValueLine("useif"), false},
        {{"prog", "--daemon=yes"}, "", true},
        {{"prog", "--predebug=1"}, "", true},
        {{"prog", "---user"}, "", true},
        {{"prog", "---privopen"}, "", true},
        {{"prog", "---privopen=SCTP:80"},
         "Option -privopen has a missing, invalid, or ambiguous argument value\n", true},
        {{"prog", "---auth=x"}, "", true},
        {{"prog", "---ident=1"}, "", true},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args(c.args);
        args.push_back("-x");
        Outcome o = runParse(args, [](dv_err_t) { return masks(); });
        std::string what = join(c.args);
        ASSERT_EQ("", o.failure) << what;
        EXPECT_EQ(EINVAL, o.result) << what;
        EXPECT_EQ(join(args), o.words) << what;
        EXPECT_EQ(c.err, o.err) << what;
        EXPECT_EQ(c.usage ? kUsage : "", o.out) << what;
        EXPECT_EQ("log=15 err=31 trace=7 debug=0", o.state) << what;
    }
}

TEST(StdOptionsTest, VersionPrintsAndStops)
{
    Outcome o = runParse({"/opt/bin/prog", "--version", "--daemon"});
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(4, o.result);
    ASSERT_GE(std::count(o.out.begin(), o.out.end(), '\n'), 2) << o.out;
    EXPECT_EQ("prog:\n", o.out.substr(0, 6));

    o = runParse({"prog", "--version=n"});
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(4, o.result);
    ASSERT_EQ(23u, o.out.size()) << o.out;
    EXPECT_EQ(std::string::npos, o.out.substr(0, 22).find_first_not_of("0123456789")) << o.out;
    EXPECT_EQ('\n', o.out[22]);
}

TEST(StdOptionsTest, OutputNameLastOneWins)
{
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"prog", "--output=first", "--output"}, "<logname>"},
        {{"prog", "--output", "--output=second"}, "second"},
        {{"prog", "--logname=a", "--logname=b"}, "<none>"},
    };
    for (const Case &c : cases) {
        Outcome o = runParse(c.args, [](dv_err_t) -> std::string {
            if (dv_si_output_name == dv_si_output_use_logname)
                return "<logname>";
            return dv_si_output_name ? dv_si_output_name : "<none>";
        });
        ASSERT_EQ("", o.failure) << join(c.args);
        EXPECT_EQ("prog", o.words) << join(c.args);
        EXPECT_EQ(c.output, o.state) << join(c.args);
    }
}

TEST(StdOptionsTest, AcceptAndUseifReachTheNetworkSettings)
{
    Outcome o = runParse({"prog", "--accept=127.0.0.1,127.0.0.2", "--useif=127.0.0.1", "x"},
                         [](dv_err_t) {
        std::string state;
        for (const char *peer : {"127.0.0.1", "127.0.0.2", "10.0.0.3"}) {
            struct sockaddr_in a = {};
            a.sin_family = AF_INET;
            inet_pton(AF_INET, peer, &a.sin_addr);
            state += std::string(peer) + "=" +
                     (dv_si_address_is_acceptable(reinterpret_cast<sockaddr *>(&a)) ? "y " : "n ");
        }
        struct sockaddr_in ifaddr = {};
        char text[INET_ADDRSTRLEN] = "";
        if (dv_si_get_ifaddr(&ifaddr) == 0)
            inet_ntop(AF_INET, &ifaddr.sin_addr, text, sizeof text);
        return state + "useif=" + text;
    });
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(0, o.result);
    EXPECT_EQ("prog x", o.words);
    EXPECT_EQ("127.0.0.1=y 127.0.0.2=y 10.0.0.3=n useif=127.0.0.1", o.state);
    EXPECT_EQ(0u, o.err.find("MAIN-N-Using interface 127.0.0.1")) << o.err;
}

// ---- the callback --------------------------------------------------------------

struct HookCall {
    int calls = 0;
    std::string args;
    uid_t uid = 0;
    std::string logname;
};
HookCall hook_call;

dv_err_t recordingAuthHook(int ifd_in, int ifd_out, char *iprog, int ofd_in, int ofd_out,
                           char *aprog)
{
    ++hook_call.calls;
    hook_call.args = std::to_string(ifd_in) + "," + std::to_string(ifd_out) + "," +
                     (iprog ? iprog : "null") + " " + std::to_string(ofd_in) + "," +
                     std::to_string(ofd_out) + "," + (aprog ? aprog : "null");
    hook_call.uid = getuid();
    hook_call.logname = dv_si_logname_extern ? dv_si_logname_extern : "";
    return 0;
}

TEST(StdOptionsTest, AuthorityHookRunsOnceWithBothDescriptors)
{
    Outcome o = runParse({"prog", "---ident=3,4,identprog", "---auth=5,6"}, [](dv_err_t) {
        dv__set_ci_auth_initializer(recordingAuthHook);
        dv_si_main_callback(0);
        dv_si_main_callback(0);
        return std::to_string(hook_call.calls) + " " + hook_call.args + " flags=" +
               std::to_string(dv_si_main_callback_flags_extern);
    });
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(0, o.result);
    EXPECT_EQ("prog", o.words);
    EXPECT_EQ("1 3,4,identprog 5,6,null flags=0", o.state);
}

TEST(StdOptionsTest, OutputRollsIntoLognameLogOnce)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    setenv("DV_LOGFILES", dir.path().c_str(), 1);
    std::string log = dir.path() + "/srv.log";
    Outcome o = runParse({"prog", "--logname=srv", "--output"}, [&log](dv_err_t) {
        dv_si_main_callback(DV_SI_MAIN_NODAEMON);
        fprintf(stderr, "after the roll\n");
        // Same name again: no second roll, so no .bak appears.
        dv_si_main_callback(DV_SI_MAIN_NODAEMON);
        std::string state = access((log + ".bak").c_str(), F_OK) == 0 ? "rolled twice " : "";
        dv_si_setlogname("other", 0);
        return state + "logname=" + (dv_si_logname_extern ? dv_si_logname_extern : "");
    });
    unsetenv("DV_LOGFILES");
    ASSERT_EQ("", o.failure);
    EXPECT_EQ("logname=srv", o.state);
    EXPECT_EQ(0u, o.err.find("MAIN-N-Closing this log file at ")) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("continuing in\n    " + log + "\n")) << o.err;
    EXPECT_EQ("after the roll\n", readFile(log));
}

TEST(StdOptionsTest, OutputThatCannotBeOpenedIsAWarning)
{
    Outcome o = runParse({"prog", "--output=srv"}, [](dv_err_t) {
        unsetenv("DV_LOGFILES");
        unsetenv("DV_WRITEABLE");
        dv_si_main_callback(DV_SI_MAIN_NODAEMON);
        return std::string();
    });
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(0u, o.err.find("MAIN-W-Can't open output file srv; will write process default\n"
                             " <SYS>-"))
        << o.err;
}

// Everything the callback does, as root, checked for the order it happens in.
TEST(StdOptionsTest, CallbackOrder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to switch users and open a privileged port";
    struct passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nullptr, nobody);
    uid_t nobody_uid = nobody->pw_uid;

    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    chmod(dir.path().c_str(), 0777);
    setenv("DV_LOGFILES", dir.path().c_str(), 1);

    // A privileged port that is free right now.
    int port = 0;
    for (int p = 900; p < 1000 && port == 0; ++p) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(p));
        if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            port = p;
        close(s);
    }
    ASSERT_NE(0, port);

    std::string log = dir.path() + "/srvname.log";
    Outcome o = runParse(
        {"prog", "---ident=3,4", "---user=nobody", "---privopen=TCP:v4:" + std::to_string(port),
         "--logname=srvname", "--output", "--daemon"},
        [&](dv_err_t) {
            dv__set_ci_auth_initializer(recordingAuthHook);
            dv_si_main_callback(DV_SI_MAIN_NODAEMON);
            std::string state;
            if (hook_call.calls != 1 || hook_call.uid != 0 || hook_call.logname == "srvname")
                state += "hook ran late; ";
            dv_err_t err = -1;
            int fd = dv_si_isprivilege_open(DV_PO_INET4, 1, port, nullptr, &err);
            if (fd < 0 || err != 0)
                state += "privileged port not opened before the switch; ";
            if (getuid() != nobody_uid || geteuid() != nobody_uid)
                state += "not switched; ";
            char name[32] = "";
            dv_si_whoami(name, sizeof name);
            if (strcmp(name, "nobody") != 0)
                state += std::string("whoami ") + name + "; ";
            struct stat st;
            if (stat(log.c_str(), &st) != 0 || st.st_uid != nobody_uid)
                state += "log not created by the switched user; ";
            return state;
        });
    unsetenv("DV_LOGFILES");
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(0, o.result);
    EXPECT_EQ("", o.state);
    size_t warning = o.err.find(kNoDaemon);
    size_t closing = o.err.find("MAIN-N-Closing this log file");
    ASSERT_NE(std::string::npos, warning) << o.err;
    ASSERT_NE(std::string::npos, closing) << o.err;
    EXPECT_LT(warning, closing) << "output redirected before the daemon step";
}

TEST(StdOptionsTest, UserSwitchReplacesGroups)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to switch users";
    struct passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nullptr, nobody);
    uid_t uid = nobody->pw_uid;
    gid_t gid = nobody->pw_gid;
    Outcome o = runParse({"prog", "---user=nobody"}, [](dv_err_t) {
        gid_t inherited[] = {0, 4};
        setgroups(2, inherited);
        dv_si_main_callback(DV_SI_MAIN_NODAEMON);
        gid_t groups[64];
        int n = getgroups(64, groups);
        std::string state = std::to_string(getuid()) + "/" + std::to_string(geteuid()) + " " +
                            std::to_string(getgid()) + "/" + std::to_string(getegid());
        for (int i = 0; i < n; ++i)
            if (groups[i] == 0 || groups[i] == 4)
                state += " kept " + std::to_string(groups[i]);
        return state;
    });
    ASSERT_EQ("", o.failure);
    EXPECT_EQ(std::to_string(uid) + "/" + std::to_string(uid) + " " + std::to_string(gid) + "/" +
                  std::to_string(gid),
              o.state);
}

// A switch that fails must end the program, not leave it running as it was.
void parseAndCallback(std::vector<std::string> args, bool drop_root_first)
{
    if (drop_root_first && geteuid() == 0) {
        struct passwd *daemon_user = getpwnam("daemon");
        if (!daemon_user)
            _exit(0);
        gid_t g = daemon_user->pw_gid;
        if (setgroups(1, &g) != 0 || setgid(g) != 0 || setuid(daemon_user->pw_uid) != 0)
            _exit(0);
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (dv_si_parse_main_opts(argv.data()) != 0)
        _exit(0);
    dv_si_main_callback(DV_SI_MAIN_NODAEMON);
    _exit(0);
}

TEST(StdOptionsDeathTest, FailedUserSwitchEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(parseAndCallback({"prog", "---user=dv-no-such-account-q"}, false),
                ::testing::ExitedWithCode(1),
                "MAIN-F-Runtime initialization failed\n MISC-Unable to authenticate");
    EXPECT_EXIT(parseAndCallback({"prog", "---user=nobody"}, true), ::testing::ExitedWithCode(1),
                "MAIN-F-Runtime initialization failed\n <SYS>-");
}

// ---- help text -------------------------------------------------------------------

std::string captureUsage(const char **program_lines)
{
    FILE *out = tmpfile();
    if (!out)
        return "<no tmpfile>";
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dv_si_main_usage(program_lines);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text = readAll(fileno(out));
    fclose(out);
    return text;
}

TEST(StdOptionsTest, UsageWithoutContactFile)
{
    unsetenv("DV_FIXED");
    const char *lines[] = {"Usage: prog [options] file", "  -x   something", nullptr};
    EXPECT_EQ(std::string("Usage: prog [options] file\n  -x   something\n") + kUsage,
              captureUsage(lines));
    EXPECT_EQ(kUsage, captureUsage(nullptr));
}

TEST(StdOptionsTest, UsageCopiesContactFileWithEscapes)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string missing = dir.path() + "/none";
    std::string fixed = dir.path() + "/fixed";
    mkdir(fixed.c_str(), 0755);
    mkdir((fixed + "/conf").c_str(), 0755);
    writeFile(fixed + "/conf/contact.txt", "Call %u.\nManual: %f\n100%% sure, %x%");
    // The first directory of the list that has the file is used.
    setenv("DV_FIXED", (missing + ":" + fixed).c_str(), 1);
    std::string text = captureUsage(nullptr);
    unsetenv("DV_FIXED");

    ASSERT_NE(nullptr, dv_platform_version);
    std::string home = dv_platform_version->homeurl ? dv_platform_version->homeurl : "";
    EXPECT_EQ(std::string(kUsage) + "Call " + home + ".\nManual: file:" + dir.path() +
                  "/fixed/doc/html/usage/index.html\n100% sure, x",
              text);
}

} // namespace
