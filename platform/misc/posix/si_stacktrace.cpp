// Stack traces through the stack-trace tool dv_logerror, a child that waits
// on a pipe and attaches a debugger to this process on request.
//
// A request may come from a fatal-signal handler on a thread that holds any
// lock, so requests use no lock of the layer: an atomic owner field
// serialises them with a bounded wait.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_option.h"
#include "dv_si_signal.h"
#include "dv_si_stacktrace.h"
#include "dv_si_syslog.h"

namespace {

constexpr size_t kBufSize = 4136;
constexpr size_t kDirMax = 4096;
constexpr size_t kJdkSize = 4097;
constexpr char kEndMarker[] = "endstacktrace\n";
constexpr size_t kEndMarkerLen = sizeof kEndMarker - 1;
constexpr char kExecFailed[] = "dv_logerror: Unable to execute ";
constexpr size_t kExecFailedLen = sizeof kExecFailed - 1;
// The text of MISC_ENOTRACEBACK; looking it up could take the error lock,
// which a faulting thread may hold.
constexpr char kNoTraceback[] = "Stack traceback unavailable, at %s:%d";
// How long a request waits for an earlier one; a trace under gdb takes
// seconds, and a fatal handler must still end.
constexpr int kBusyWaitMs = 120000;
constexpr int kBusyPollMs = 10;

bool init_done;
dv_bool_t inited;
int pstackout = -1;
si_pipe_t stream;
int reply_fd = -1;
int command_fd = -1;

char jdk_path[kJdkSize];
std::atomic<bool> jstack_available{false};

// Kernel id of the thread running a request; 0 when none runs.
std::atomic<long> busy_owner{0};

long current_tid()
{
    return static_cast<long>(syscall(SYS_gettid));
}

bool acquire_request()
{
    long self = current_tid();
    for (int waited = 0;; waited += kBusyPollMs) {
        long expected = 0;
        if (busy_owner.compare_exchange_strong(expected, self))
            return true;
        // A fault inside this thread's own request cannot wait for itself.
        if (expected == self || waited >= kBusyWaitMs)
            return false;
        struct timespec ts = {0, kBusyPollMs * 1000000L};
        nanosleep(&ts, nullptr);
    }
}

void release_request()
{
    busy_owner.store(0);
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

// Copies text to standard error without its leading zero bytes.
void copy_piece(const char *text, size_t len)
{
    size_t skip = 0;
    while (skip < len && text[skip] == '\0')
        ++skip;
    write_all(text + skip, len - skip);
}

void no_traceback(char *buf, int line, const char *file)
{
    write_stderr(buf, kBufSize, kNoTraceback, file != nullptr ? file : "?", line);
}

// Reads the tool's reply up to its end marker, copying its diagnostics to
// standard error. The marker is looked for at line starts: pieces of a fixed
// size would straddle it after a diagnostic of another length. When the
// debugger cannot be started, the tool's child ends its message with a
// marker of its own before the tool's usual one: both belong to this reply.
bool read_reply()
{
    char line[kBufSize];
    size_t used = 0;
    int markers = 1;
    for (;;) {
        char piece[kEndMarkerLen];
        ssize_t n = read(reply_fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (used > 0)
                copy_piece(line, used);
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            line[used++] = piece[i];
            if (piece[i] != '\n' && used < sizeof line)
                continue;
            if (used == kEndMarkerLen && memcmp(line, kEndMarker, kEndMarkerLen) == 0) {
                if (--markers == 0)
                    return true;
                used = 0;
                continue;
            }
            if (used > kExecFailedLen && memcmp(line, kExecFailed, kExecFailedLen) == 0)
                markers = 2;
            copy_piece(line, used);
            used = 0;
        }
    }
}

void copy_trace_file(char *buf)
{
    if (lseek(pstackout, 0, SEEK_SET) < 0)
        return;
    for (;;) {
        ssize_t n = read(pstackout, buf, kBufSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        size_t skip = 0;
        while (skip < static_cast<size_t>(n) && buf[skip] == '\0')
            ++skip;
        size_t len = static_cast<size_t>(n) - skip;
        if (len > 0 && write(2, buf + skip, len) != static_cast<ssize_t>(len))
            return;
    }
}

// The tool under DV_HOME when it is executable there, else under DV_DEF.
void tool_path(const char *home, char *path, size_t size)
{
    snprintf(path, size, "%.*s/bin/system/dv_logerror", static_cast<int>(kDirMax), home);
    if (access(path, X_OK) == 0)
        return;
    const char *def = getenv("DV_DEF");
    snprintf(path, size, "%.*s/bin/system/dv_logerror", static_cast<int>(kDirMax),
             def != nullptr ? def : "");
}

// The process environment without the file-search traces, which would
// otherwise flood the tool's output; null when it cannot be made.
char **child_environment()
{
    char **env = nullptr;
    dv_err_t err = dv_si_env_cloneMyEnv(&env);
    if (err != 0) {
        dv_si_syslog(SI_LOG_NOTICE, "Unable to create child environment for dv_logerror. %s\n",
                     dv_si_strerror(err));
        return nullptr;
    }
    err = si_env_put(&env, "DV_SHOW_FS_CANDIDATES", nullptr);
    if (err != 0) {
        dv_si_syslog(SI_LOG_NOTICE,
                     "Unable to remove DV_SHOW_FS_CANDIDATES from child environment for "
                     "dv_logerror. %s\n",
                     dv_si_strerror(err));
        dv_si_env_delete(env);
        return nullptr;
    }
    err = si_env_put(&env, "DV_SHOW_FS_MATCH", nullptr);
    if (err != 0) {
        dv_si_syslog(SI_LOG_NOTICE,
                     "Unable to remove DV_SHOW_FS_MATCH from child environment for "
                     "dv_logerror. %s\n",
                     dv_si_strerror(err));
        dv_si_env_delete(env);
        return nullptr;
    }
    return env;
}

} // namespace

extern "C" {

dv_err_t dv_POSIXstacktrace_init(void)
{
    if (init_done)
        return 0;
    init_done = true;

    const char *home = getenv("DV_HOME");
    if (home == nullptr || home[0] == '\0')
        return 0;

    const char *tmpdir = getenv("TMPDIR");
    if (tmpdir == nullptr)
        tmpdir = "/tmp";
    char name[kDirMax + 32];
    int len = snprintf(name, sizeof name, "%s/stackdump_XXXXXX", tmpdir);
    if (len < 0 || static_cast<size_t>(len) >= sizeof name) {
        dv_si_syslog(SI_LOG_NOTICE, "si_mktemp failed, %s, unable to pstack\n", name);
        return 0;
    }
    // mkstemp makes the name and creates the file in one step (0600,
    // exclusive), so nobody can slip a link in between in a shared /tmp.
    int fd = mkstemp(name);
    if (fd < 0) {
        if (errno == EEXIST || errno == EINVAL)
            dv_si_syslog(SI_LOG_NOTICE, "si_mktemp failed, %s, unable to pstack\n", name);
        else
            dv_si_syslog(SI_LOG_NOTICE, "open failed, %s, unable to pstack\n", name);
        return 0;
    }
    unlink(name);
    pstackout = fd;

    char path[kDirMax + 32];
    tool_path(home, path, sizeof path);
    char command[sizeof path + 16];
    snprintf(command, sizeof command, "%s %d", path, pstackout);

    char **env = child_environment();
    dv_err_t err;
    if (env != nullptr) {
        err = dv_si_command_open(command, "bne", dv_si_current_user_extern, &stream,
                                 const_cast<const char **>(env));
        dv_si_env_delete(env);
    } else {
        err = dv_si_command_open(command, "bn", dv_si_current_user_extern, &stream);
    }
    if (err != 0) {
        dv_si_syslog(SI_LOG_NOTICE, "%s: si_command_open failed: %s!\n", command,
                     dv_si_strerror(err));
        return err;
    }
    reply_fd = fileno(stream.f);
    command_fd = fileno(stream.fout);
    inited = 1;
    return 0;
}

void dv_POSIXstacktrace(dv_bool_t stdinfo, int line, const char *file)
{
    int saved_errno = errno;
    char buf[kBufSize];

    if (stdinfo)
        dv_si_standard_info(buf, sizeof buf, 0, 0);

    if (!inited) {
        write_stderr(buf, sizeof buf, "Invoking dv_logerror errno=%d", saved_errno);
        no_traceback(buf, line, file);
        return;
    }
    if (!acquire_request()) {
        no_traceback(buf, line, file);
        return;
    }

    int len;
    if (jstack_available.load())
        len = snprintf(buf, sizeof buf, "javastacktrace %s %d\n", jdk_path,
                       static_cast<int>(getpid()));
    else
        len = snprintf(buf, sizeof buf, "stacktrace %d\n", static_cast<int>(getpid()));
    ssize_t sent;
    do {
        sent = write(command_fd, buf, static_cast<size_t>(len));
    } while (sent < 0 && errno == EINTR);
    if (sent != len) {
        write_stderr(buf, sizeof buf, "stream.fout sending command errno=%d", errno);
        no_traceback(buf, line, file);
        release_request();
        return;
    }

    if (!read_reply()) {
        // The tool has gone.
        write_all("\n", 1);
        release_request();
        return;
    }

    copy_trace_file(buf);
    si_dumpLocks();
    // The tool's debugger shares the file offset with us: put it back to the
    // start too, or the next trace would follow a hole.
    if (ftruncate(pstackout, 0) == 0)
        lseek(pstackout, 0, SEEK_SET);
    release_request();
}

void si_stacktrace_set_jdk(const char *jdk_home)
{
    if (jdk_home == nullptr || jdk_home[0] == '\0') {
        jstack_available.store(false);
        return;
    }
    snprintf(jdk_path, sizeof jdk_path, "%s", jdk_home);
    jstack_available.store(true);
}

} // extern "C"
