// Start of the layer: the once-only component sequence and its order, what
// start-up does to the process, the hooks, and the small helpers.
#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_module.h"
#include "dv_si_mutex.h"
#include "dv_si_sanitizer.h"
#include "dv_si_thread.h"
#include "main/si_init_internal.h"

using core_test::build_path;
using core_test::run;
using core_test::value_of;

namespace {

std::vector<int> calls;

template <int N, dv_err_t R>
dv_err_t step(void)
{
    calls.push_back(N);
    return R;
}

TEST(Startup, StepsStopAtFirstFailure)
{
    const si_init_step_t failing[] = {
        {"one", step<1, 0>}, {"two", step<2, 0>}, {"three", step<3, 5>}, {"four", step<4, 0>}};
    calls.clear();
    EXPECT_EQ(si_init_run_steps(failing, 4), 1);  // only 1, never the component's error
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    const si_init_step_t fine[] = {{"one", step<1, 0>}, {"two", step<2, 0>}, {"three", step<3, 0>}};
    calls.clear();
    EXPECT_EQ(si_init_run_steps(fine, 3), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(Startup, ComponentOrder)
{
    dv_err_t (*const expected[])(void) = {
        dv_si_condvar_component_init, dv_si_mutex_component_init,
        dv_si_thread_sys_key_init,    dv_si_misc_sys_component_init,
        dv_si_error_component_init,   nullptr,  // MAIN and MISC tables
        dv_si_atomic_component_init,  dv_si_thread_component_init,
        dv_si_rwlock_component_init,  dv_si_module_component_init,
        dv_si_net_component_init,     dv_si_pipe_component_init,
        dv_si_misc_component_init,    dv_si_fileio_component_init,
        si_security_component_init,   dv_si_stat_component_init,
        dv_si_netif_component_init,   dv_si_bignum_component_init,
        dv_si_crypto_component_init,  dv_si_random_component_init,
    };
    ASSERT_EQ(si_init_step_count, 20u);
    for (unsigned i = 0; i < si_init_step_count; ++i) {
        if (expected[i] == nullptr)
            EXPECT_STREQ(si_init_steps[i].name, "_dv_MAIN_error_table_init+_dv_MISC_error_table_init");
        else
            EXPECT_EQ(si_init_steps[i].init, expected[i]) << "step " << i + 1 << " is "
                                                          << si_init_steps[i].name;
    }
}

// The layer started when this program was loaded; neither a second call
// nor another library's start-up object starts it again.
TEST(Startup, RunsOnce)
{
    ASSERT_EQ(setenv("LD_PRELOAD", "x", 1), 0);
    EXPECT_EQ(dv_si_init_only_multithreaded(), 0);
    EXPECT_STREQ(getenv("LD_PRELOAD"), "x");

    const std::string lib = build_path("lib/libcore_start_probe.so");
    void *h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    EXPECT_NE(dlsym(h, "core_start_probe_loaded"), nullptr);
    EXPECT_STREQ(getenv("LD_PRELOAD"), "x");
    unsetenv("LD_PRELOAD");
}

TEST(Startup, RaisesCoreLimitToHard)
{
    struct rlimit lim;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &lim), 0);
    EXPECT_EQ(lim.rlim_cur, lim.rlim_max);
}

TEST(Startup, ErrorTablesRegisteredAtLoad)
{
    const char *tables[] = {"SI_ELOADERR", "SI_EAI_SYSTEM", "PIPE_EBAD_PIPE", "SI_DIVIDE_BY_ZERO",
                            "CRYPTO_EINTERNAL", "MAIN_EUSAGE", "MISC_EOF", "JVMI_ECREATE",
                            "SGNL_ESIGTERM"};
    for (const char *name : tables)
        EXPECT_NE(dv_si_error_number(name), MISC_ENOERRNUMBER) << name;
}

TEST(Startup, PreloadVariablesClearedAndHomeRecorded)
{
    const std::string probe = build_path("bin/dv_core_start_probe");
    auto r = run({probe, "env"},
                 {{"LD_PRELOAD", "x"}, {"DV_LIB_PRELOAD", "libsomething.so"}, {"DV_HOME", "/opt/dv"}});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "LD_PRELOAD"), "[");  // present, empty
    EXPECT_EQ(value_of(r.out, "LD_PRELOAD.end"), "]");
    EXPECT_EQ(value_of(r.out, "DV_LIB_PRELOAD"), "[");
    EXPECT_EQ(value_of(r.out, "home"), "[/opt/dv]");
    EXPECT_EQ(value_of(r.out, "pid_ok"), "1");

    r = run({probe, "env"}, {}, {"LD_PRELOAD", "DV_LIB_PRELOAD", "DV_HOME"});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "LD_PRELOAD"), "unset");  // never added
    EXPECT_EQ(value_of(r.out, "DV_LIB_PRELOAD"), "unset");
    EXPECT_EQ(value_of(r.out, "home"), "[]");
}

TEST(Startup, HomeIsFixedAtStart)
{
    const char *before = dv_si_gethome();
    ASSERT_NE(before, nullptr);
    const std::string saved = before;
    setenv("DV_HOME", "/somewhere/else", 1);
    EXPECT_EQ(std::string(dv_si_gethome()), saved);
    unsetenv("DV_HOME");
    EXPECT_EQ(std::string(dv_si_gethome()), saved);
}

TEST(Startup, ClassLibraryLoadSwitch)
{
    const std::string probe = build_path("bin/dv_core_start_probe");
    auto r = run({probe, "init"}, {{"DV_NO_ZEDAVU_LOAD", "yes"}});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "init"), "0");
    EXPECT_EQ(value_of(r.out, "again"), "0");
    EXPECT_EQ(r.err.find("Couldn't load clsapi"), std::string::npos) << r.err;

    r = run({probe, "init"}, {{"DV_NO_ZEDAVU_LOAD", "0"}});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "again"), "0");  // a failed start is not retried
    struct stat st;
    if (stat(build_path("lib/libdv_zedavu.so").c_str(), &st) != 0) {
        EXPECT_EQ(value_of(r.out, "init"), "1");
        EXPECT_NE(r.err.find("Couldn't load clsapi:  "), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err.find("Couldn't load clsapi"), std::string::npos) << r.err;
    }
}

TEST(Startup, Daemonize)
{
    core_test::TempDir dir;
    const std::string report = dir.file("daemon");
    const std::string probe = build_path("bin/dv_core_start_probe");
    std::map<std::string, std::string> env;
#ifdef DV_SI_UNDER_TSAN
    // The daemon starts the signal-waiting thread again after forking from
    // a threaded process, which ThreadSanitizer refuses unless told to go
    // on; its reports go to a file, its standard error being /dev/null.
    const char *options = getenv("TSAN_OPTIONS");
    env["TSAN_OPTIONS"] = std::string(options != nullptr ? options : "") +
                          ":die_after_fork=0:log_path=" + dir.file("sanitizer");
#endif
    auto r = run({probe, "daemonize", report}, env);
    ASSERT_TRUE(r.exited_ok()) << r.err;  // the original process leaves with 0
    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = core_test::read_file(report);
    }
    ASSERT_FALSE(text.empty()) << "the daemon never reported";
    EXPECT_EQ(value_of(text, "new_pid"), "1");
    EXPECT_EQ(value_of(text, "new_session"), "1");
    EXPECT_EQ(value_of(text, "session_leader"), "0");  // second fork: not a leader
    EXPECT_EQ(value_of(text, "group_leader"), "0");
    EXPECT_EQ(value_of(text, "fd0"), "/dev/null r");
    EXPECT_EQ(value_of(text, "fd1"), "/dev/null w");
    EXPECT_EQ(value_of(text, "fd2"), "/dev/null w");
    // A sanitizer's report of the daemon fails the case, shown.
    if (DIR *d = opendir(dir.path().c_str())) {
        while (const struct dirent *e = readdir(d))
            if (strncmp(e->d_name, "sanitizer", 9) == 0)
                ADD_FAILURE() << core_test::read_file(dir.file(e->d_name));
        closedir(d);
    }
}

TEST(OptionValue, Table)
{
    struct {
        const char *value;  // null: unset
        long expected;
    } cases[] = {
        {nullptr, 0}, {"", 0},     {"t", 1},     {"T", 1},    {"yes", 1},  {"Y", 1},
        {"True", 1},  {"1", 1},    {"0x10", 16}, {"010", 8},  {"abc", 0},  {"no", 0},
        {"false", 0}, {"12abc", 0}, {"0", 0},    {"-5", -5},  {"42", 42},  {"1 ", 0},
    };
    const char *var = "CORE_START_TEST_OPTION";
    for (const auto &c : cases) {
        if (c.value != nullptr)
            setenv(var, c.value, 1);
        else
            unsetenv(var);
        EXPECT_EQ(dv_si_option_value(var), c.expected) << "'" << (c.value ? c.value : "(unset)") << "'";
    }
    unsetenv(var);
}

int fake_main(int argc, char **argv)
{
    return argc * 100 + (int)strlen(argv[argc - 1]);
}

int negative_main(int, char **)
{
    return -17;
}

TEST(Startup, CallMainReturnsWhatMainReturns)
{
    char a0[] = "prog", a1[] = "abcde";
    char *argv[] = {a0, a1, nullptr};
    EXPECT_EQ(dv_si_callmain(fake_main, 2, argv), 205);
    EXPECT_EQ(dv_si_callmain(negative_main, 0, argv), -17);
}

TEST(Startup, RecordedProcessId)
{
    EXPECT_EQ(dv_si_getpid(), getpid());
    si_set_linux_pid(12345);
    EXPECT_EQ(dv_si_getpid(), 12345);
    si_set_linux_pid(getpid());
}

TEST(Startup, RecordedProcessIdWrittenByAnotherThread)
{
    // The signal-waiting thread records the id while others read it; a
    // build with ThreadSanitizer fails here if that is unsynchronised.
    const pid_t self = getpid();
    std::thread writer([self] {
        for (int i = 0; i < 1000; ++i)
            si_set_linux_pid(self);
    });
    int wrong = 0;
    for (int i = 0; i < 1000; ++i)
        wrong += dv_si_getpid() == self ? 0 : 1;
    writer.join();
    EXPECT_EQ(wrong, 0);
}

int auth_args[6];
std::string auth_progs;
dv_err_t fake_auth(int a, int b, char *p, int c, int d, char *q)
{
    int v[6] = {a, b, 0, c, d, 0};
    memcpy(auth_args, v, sizeof v);
    auth_progs = std::string(p ? p : "-") + "/" + (q ? q : "-");
    return 9;
}
int excdumps = 0, lockdumps = 0;
void fake_excdump(void) { ++excdumps; }
void fake_dumplocks(void) { ++lockdumps; }
dv_err_t fake_ci_init(void) { return 3; }
dv_err_t zero_ci_init(void) { return 0; }
dv_err_t zero_auth(int, int, char *, int, int, char *) { return 0; }
void no_dump(void) {}

TEST(Hooks, DefaultsThenInstalled)
{
    // Nothing in the test program installs hooks: the defaults answer.
    EXPECT_EQ(dv__invoke_ci_initializer(), 0);
    EXPECT_EQ(dv__invoke_ci_auth_initializer(1, 2, nullptr, 3, 4, nullptr), 0);
    si_exception_dump();
    si_dumpLocks();

    dv__set_ci_initializer(fake_ci_init);
    dv__set_ci_auth_initializer(fake_auth);
    dv__set_ci_excdump_initializer(fake_excdump);
    dv__set_ci_dumpLocks(fake_dumplocks);
    char ip[] = "ident", ap[] = "auth";
    EXPECT_EQ(dv__invoke_ci_initializer(), 3);
    EXPECT_EQ(dv__invoke_ci_auth_initializer(5, 6, ip, -1, 8, ap), 9);
    EXPECT_EQ(auth_args[0], 5);
    EXPECT_EQ(auth_args[1], 6);
    EXPECT_EQ(auth_args[3], -1);
    EXPECT_EQ(auth_args[4], 8);
    EXPECT_EQ(auth_progs, "ident/auth");
    si_exception_dump();
    si_dumpLocks();
    si_dumpLocks();
    EXPECT_EQ(excdumps, 1);
    EXPECT_EQ(lockdumps, 2);

    dv__set_ci_initializer(zero_ci_init);
    dv__set_ci_auth_initializer(zero_auth);
    dv__set_ci_excdump_initializer(no_dump);
    dv__set_ci_dumpLocks(no_dump);
}

TEST(Helpers, MemstatsAndAddressHash)
{
    core_test::TempDir dir;
    const std::string path = dir.file("mem");
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    dv_si_memstats("ignored", f, nullptr, 3);
    fclose(f);
    const std::string text = core_test::read_file(path);
    EXPECT_EQ(text, "This server doesn't keep memory statistics\n");
    EXPECT_EQ(text.size(), 43u);

    const unsigned long values[] = {0ul, 1ul, 32ul, 0x12345678ul, ~0ul};
    for (unsigned long v : values)
        EXPECT_EQ(si_hashaddr(v), v ^ (v >> 5)) << v;
    EXPECT_EQ(si_hashaddr(32), 33ul);
}

} // namespace
