// Signal handling: the signal-waiting thread, the fatal-signal handler and
// the process report both it and SIGUSR2 write.
//
// Everything reachable from the fatal handler formats into stack buffers and
// writes with plain write(2): the faulting thread may hold any lock.
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_fsquery.h"
#include "dv_si_init.h"
#include "dv_si_logroll.h"
#include "dv_si_shutdown.h"
#include "dv_si_signal.h"
#include "dv_si_stacktrace.h"
#include "dv_si_syslog.h"
#include "dv_si_version.h"
#include "main/si_shutdown_internal.h"
#include "misc/si_time_internal.h"
#include "thread/si_signal_internal.h"
#include "thread/si_thread_internal.h"

extern char **environ;

namespace {

// Line buffer of the reports; the stack-trace request uses the same size.
constexpr size_t kReportBufSize = 4136;
constexpr size_t kCwdSize = 4097;
// Reports closer together than this are not repeated unless forced.
constexpr time_t kReportInterval = 3;

dv_bool_t HandleSignals;
dv_bool_t HandleExternSignals;

char saved_cwd[kCwdSize];
struct {
    uid_t uid;
    uid_t euid;
    gid_t gid;
    gid_t egid;
} initial_ids;

// Unguarded on purpose: two reports at the same moment may both be written.
time_t last_report;

// Opened once at the end of the layer's start-up (si_signal_startup_over).
pthread_mutex_t startup_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t startup_cond = PTHREAD_COND_INITIALIZER;
bool startup_over = false;

void awaitStartupOver()
{
    pthread_mutex_lock(&startup_lock);
    while (!startup_over)
        pthread_cond_wait(&startup_cond, &startup_lock);
    pthread_mutex_unlock(&startup_lock);
}

void fatalHandler(int sig, siginfo_t *info, void *context);

struct setting_t {
    int sig;
    int flags;
    void (*sh)(int);
    void (*fh)(int, siginfo_t *, void *);
    const sigset_t *set;
};

const setting_t kSettings[] = {
    {SIGPIPE, 0, SIG_IGN, nullptr, nullptr},
    {SIGILL, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGBUS, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGSEGV, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGFPE, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGTRAP, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGABRT, 0, SIG_DFL, nullptr, nullptr},
    {SIGSYS, 0, SIG_DFL, nullptr, nullptr},
    {SIGQUIT, 0, SIG_DFL, nullptr, nullptr},
    {SIGXFSZ, SA_SIGINFO, nullptr, fatalHandler, nullptr},
    {SIGXCPU, SA_SIGINFO, nullptr, fatalHandler, nullptr},
};

struct signal_name_t {
    int sig;
    const char *name;
};

const signal_name_t kSignalNames[] = {
    {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"}, {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},   {SIGSEGV, "SIGSEGV"}, {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"},
};

struct code_name_t {
    int sig;
    int code;
    const char *text;
};

const code_name_t kCodeNames[] = {
    {SIGFPE, FPE_INTDIV, "integer divide by zero"},
    {SIGFPE, FPE_INTOVF, "integer overflow"},
    {SIGFPE, FPE_FLTDIV, "float point divide by zero"},
    {SIGFPE, FPE_FLTOVF, "floating point overflow"},
    {SIGFPE, FPE_FLTUND, "floating point underflow"},
    {SIGFPE, FPE_FLTRES, "floating point inexact result"},
    {SIGFPE, FPE_FLTINV, "invalid floating point operation"},
    {SIGFPE, FPE_FLTSUB, "subscript out of range"},
    {SIGBUS, BUS_ADRALN, "invalid address alignment"},
    {SIGBUS, BUS_ADRERR, "non-existent physical address"},
    {SIGBUS, BUS_OBJERR, "object specific hardware error"},
    {SIGTRAP, TRAP_BRKPT, "process breakpoint"},
    {SIGTRAP, TRAP_TRACE, "process trace trap"},
};

const char *signal_name(int sig)
{
    for (const signal_name_t &n : kSignalNames)
        if (n.sig == sig)
            return n.name;
    return "UNKNOWN";
}

const char *code_name(int sig, int code)
{
    if (sig == SIGSEGV)
        return "";
    if (sig == SIGFPE || sig == SIGBUS || sig == SIGTRAP) {
        for (const code_name_t &c : kCodeNames)
            if (c.sig == sig && c.code == code)
                return c.text;
    }
    return "UNKNOWN";
}

void write_all(const char *text, size_t len)
{
    while (len > 0) {
        ssize_t n = write(2, text, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        len -= static_cast<size_t>(n);
    }
}

// Only the installation's own variables: the environment may carry secrets,
// and the report ends up in world-readable logs.
bool reported_variable(const char *entry)
{
    return strncmp(entry, "DV_", 3) == 0;
}

void fatalHandler(int sig, siginfo_t *info, void *)
{
    char buf[kReportBufSize];
    const char *name = signal_name(sig);
    const char *codename = info != nullptr ? code_name(sig, info->si_code) : "UNKNOWN";

    // A second fault of the same kind must end the process, not loop here.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    pthread_sigmask(SIG_UNBLOCK, &self, nullptr);

    dv_si_standard_info(buf, sizeof buf, 0, 1);
    write_stderr(buf, sizeof buf, "Process received signal %d (%s)", sig, name);
    if (info != nullptr) {
        write_stderr(buf, sizeof buf, "                 code   %d (%s)", info->si_code,
                     codename);
        write_stderr(buf, sizeof buf, "Signal data: errno=%d, fault addr=0x%lx",
                     info->si_errno, reinterpret_cast<unsigned long>(info->si_addr));
    } else {
        write_stderr(buf, sizeof buf, "                 code   UNKNOWN (no context)");
        write_stderr(buf, sizeof buf, "No info provided");
    }
    write_stderr(buf, sizeof buf, "No machine context");
    dv_POSIXstacktrace(0, __LINE__, __FILE__);
    si_exception_dump();
}

void *AwaitSIG(void *)
{
    sigset_t set;
    DV_SI_PANIC_IF(sigemptyset(&set) != 0 || sigaddset(&set, SIGTERM) != 0 ||
                   sigaddset(&set, SIGUSR1) != 0 || sigaddset(&set, SIGUSR2) != 0);
    si_set_linux_pid(getpid());

    bool ready = false;
    for (;;) {
        int sig = 0;
        int rc = sigwait(&set, &sig);
        if (rc == EINTR) {
            sleep(1);
            continue;
        }
        if (rc != 0) {
            dv_si_syslog(SI_LOG_ERR, "\nAsync signal handler:  Got error %d!\n", rc);
            sleep(1);
            continue;
        }
        if (!ready) {
            awaitStartupOver();
            ready = true;
        }
        switch (sig) {
        case SIGTERM: {
            // A stop from outside: begun before it is said, so that a thread
            // taking part (the server's start-up) goes no further than the
            // step in progress once the line is out.
            si_stop_begin();
            // A time a reader takes in at a glance, as the log lines give it.
            const time_t now = time(nullptr);
            struct tm local;
            char when[64] = "";
            if (localtime_r(&now, &local) == nullptr ||
                strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %Z", &local) == 0)
                snprintf(when, sizeof when, "%ld s after the epoch", static_cast<long>(now));
            dv_si_syslog(SI_LOG_ERR, "\nSIGTERM received at %s, shutting down...\n", when);
            // Keeps a main thread in dv_si_thread_waitexit from returning
            // while the shutdown runs.
            si_thread_count_hold();
            si_stop_finish(4);
        }
        case SIGUSR1: {
            dv_err_t err = dv_si_roll_err_file(nullptr, nullptr);
            if (err != 0)
                dv_si_syslog(SI_LOG_DEBUG, "SIGUSR1: log not rolled: %s\n",
                             dv_si_strerror(err));
            break;
        }
        case SIGUSR2:
            dv_POSIXstacktrace(1, __LINE__, __FILE__);
            break;
        default:
            dv_si_syslog(SI_LOG_WARNING, "\nAsync signal handler caught signal %d!\n", sig);
            sleep(1);
            break;
        }
    }
}

} // namespace

extern "C" {

void write_stderr(char *buf, size_t buflen, const char *format, ...)
{
    char local[128];
    if (buf == nullptr || buflen < sizeof local) {
        buf = local;
        buflen = sizeof local;
    }

    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, buflen, format, ap);
    va_end(ap);

    size_t len;
    if (n < 0) {
        buf[0] = '?';
        len = 1;
        for (const char *p = format; *p != '\0' && len < buflen - 1; ++p)
            buf[len++] = *p;
        buf[len] = '\0';
    } else if (static_cast<size_t>(n) >= buflen) {
        len = buflen - 1;
        memcpy(buf + len - 3, "...", 3);
    } else {
        len = static_cast<size_t>(n);
    }
    // len < buflen, so the newline takes the terminator's place.
    buf[len] = '\n';
    write_all(buf, len + 1);
}

void dv_si_standard_info(char *buf, size_t buflen, dv_bool_t force, dv_bool_t ishandler)
{
    char local[128];
    if (buf == nullptr || buflen < sizeof local) {
        buf = local;
        buflen = sizeof local;
    }

    time_t now = time(nullptr);
    if (!force && now - last_report < kReportInterval)
        return;
    last_report = now;

    write_stderr(buf, buflen, "%s %d: ", "Linux", dv_si_osversion());

    const char *suite = dv_si_get_suite_versions();
    if (suite != nullptr)
        write_all(suite, strlen(suite));

    // A handler walks without the version lock, which the faulting thread
    // may hold; elsewhere the lock keeps libraries that add or remove their
    // records from changing the list under the walk.
    if (!ishandler)
        si_version_list_lock();
    for (dv_version_info_t *vi = dv_platform_version; vi != nullptr; vi = vi->next) {
        if (dv_si_format_version(vi, 1, buf, buflen - 1) == nullptr)
            continue;
        size_t len = strlen(buf);
        buf[len] = '\n';
        write_all(buf, len + 1);
    }
    if (!ishandler)
        si_version_list_unlock();

    write_stderr(buf, buflen, "    time=%ld", static_cast<long>(now));
    write_stderr(buf, buflen, "    DV_HOME=%s", dv_si_gethome());
    if (!ishandler) {
        char cwd[kCwdSize];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            write_stderr(buf, buflen, "    CWD=%s", cwd);
    } else if (saved_cwd[0] != '\0') {
        write_stderr(buf, buflen, "    CWD(static)=%s", saved_cwd);
    }
    write_stderr(buf, buflen, "    Initial uid=%d euid=%d gid=%d egid=%d",
                 static_cast<int>(initial_ids.uid), static_cast<int>(initial_ids.euid),
                 static_cast<int>(initial_ids.gid), static_cast<int>(initial_ids.egid));
    write_stderr(buf, buflen, "    Current uid=%d euid=%d gid=%d egid=%d",
                 static_cast<int>(getuid()), static_cast<int>(geteuid()),
                 static_cast<int>(getgid()), static_cast<int>(getegid()));

    write_stderr(buf, buflen, "Environment:");
    for (char **e = environ; e != nullptr && *e != nullptr; ++e)
        if (reported_variable(*e))
            write_stderr(buf, buflen, "    %s", *e);

    struct rlimit core;
    if (getrlimit(RLIMIT_CORE, &core) != 0) {
        int err = errno;
        write_stderr(buf, buflen,
                     "Failed to get limit on CORE file size: getrlimit failed with errno=%d %s\n",
                     err, strerror(err));
    } else {
        write_stderr(buf, buflen, "\nCurrent limit on CORE file size: %lu\n",
                     static_cast<unsigned long>(core.rlim_cur));
    }
}

dv_err_t startSIGWaiter(void)
{
    pthread_t thread;
    return pthread_create(&thread, si_thread_shared_attr(), AwaitSIG, nullptr);
}

dv_err_t dv_si_thread_component_daemonized_init(void)
{
    if (!HandleSignals || !HandleExternSignals)
        return 0;
    return startSIGWaiter();
}

void si_signal_startup_over(void)
{
    pthread_mutex_lock(&startup_lock);
    startup_over = true;
    pthread_cond_broadcast(&startup_cond);
    pthread_mutex_unlock(&startup_lock);
}

void si_signal_read_switches(void)
{
    HandleSignals = dv_si_option_value("DV_DISABLE_SIGNAL_HANDLING") == 0;
    HandleExternSignals = dv_si_option_value("DV_DISABLE_EXTERNAL_SIGNAL_HANDLING") == 0;
}

void si_signal_save_initial_state(void)
{
    if (getcwd(saved_cwd, sizeof saved_cwd) == nullptr)
        saved_cwd[0] = '\0';
    initial_ids.uid = getuid();
    initial_ids.euid = geteuid();
    initial_ids.gid = getgid();
    initial_ids.egid = getegid();
}

dv_err_t si_signal_block_and_start_waiter(void)
{
    if (!HandleSignals || !HandleExternSignals)
        return 0;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (rc != 0)
        return rc;
    return startSIGWaiter();
}

void si_signal_install_settings(void)
{
    if (!HandleSignals)
        return;
    for (const setting_t &s : kSettings) {
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        if (s.set != nullptr)
            sa.sa_mask = *s.set;
        else
            sigemptyset(&sa.sa_mask);
        sa.sa_flags = s.flags;
        if (s.fh != nullptr)
            sa.sa_sigaction = s.fh;
        else
            sa.sa_handler = s.sh;
        if (sigaction(s.sig, &sa, nullptr) != 0) {
            int err = errno;
            dv_si_syslog(SI_LOG_ERR, "Couldn't set sigaction for %d\n\t%s\n", s.sig,
                         dv_si_strerror(err));
        }
    }
}

} // extern "C"
