// Orderly server shutdown, running commands to completion, replacing the
// process, and quoting for a POSIX shell.
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_module.h"
#include "dv_si_shutdown.h"
#include "dv_si_syslog.h"
#include "main/si_shutdown_internal.h"

namespace {

// The process ends once: the first thread that begins to end it owns the
// end, and any other that tries later (a signal's shutdown while main
// returns, an exit while the shutdown module runs) waits for it. Two ends
// at once would run exit handlers and static destructors beside the
// module's loading, which builds statics again.
pthread_mutex_t endLock = PTHREAD_MUTEX_INITIALIZER;
bool endClaimed = false;
pthread_t endOwner;

bool claimEnd()
{
    pthread_mutex_lock(&endLock);
    if (!endClaimed) {
        endClaimed = true;
        endOwner = pthread_self();
    }
    const bool mine = pthread_equal(endOwner, pthread_self()) != 0;
    pthread_mutex_unlock(&endLock);
    return mine;
}

// The threads that take part in the end (dv_si_stop_point). Static
// initialisers only: the lock and the condition must outlive every static
// destructor the end's exit runs.
enum StopState { OUTSIDE, WORKING, ASIDE, STOPPED };
thread_local StopState stopState = OUTSIDE;
pthread_mutex_t stopLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t stopChange = PTHREAD_COND_INITIALIZER;
bool ending = false;      // an end has begun: the threads stop at their next point
bool stopAsked = false;   // it is a stop asked for from outside, which waits for them
unsigned working = 0;     // taking part, at work a stop waits for
unsigned running = 0;     // taking part and not stopped
unsigned stopBound = 0;   // seconds the end may take; 0: no bound
struct timespec endBegan; // CLOCK_MONOTONIC, once ending
bool workLeft = false;    // a shutdown task left work: no exit handler may run

// Under stopLock: milliseconds left of the end's deadline, 0 once passed;
// -1 before the end or without a bound.
long long timeLeft()
{
    if (!ending || stopBound == 0)
        return -1;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long spent = (now.tv_sec - endBegan.tv_sec) * 1000LL +
                            (now.tv_nsec - endBegan.tv_nsec) / 1000000;
    const long long left = stopBound * 1000LL - spent;
    return left > 0 ? left : 0;
}

// Under stopLock.
void enterState(StopState to)
{
    if (stopState == WORKING)
        --working;
    if (stopState == WORKING || stopState == ASIDE)
        --running;
    stopState = to;
    if (to == WORKING)
        ++working;
    if (to == WORKING || to == ASIDE)
        ++running;
    pthread_cond_broadcast(&stopChange);
}

// Under stopLock, which it releases: the thread waits for the end.
[[noreturn]] void stopHere()
{
    enterState(STOPPED);
    pthread_mutex_unlock(&stopLock);
    for (;;)
        pause();
}

// Under stopLock: the end begins on the calling thread, whose own work is
// over with that.
void beginEnd()
{
    if (!ending)
        clock_gettime(CLOCK_MONOTONIC, &endBegan);
    ending = true;
    if (stopState == WORKING || stopState == ASIDE)
        enterState(STOPPED);
}

// Under stopLock: waits while count is above 0, at most
// DV_SI_STOP_WAIT_SECONDS and not past the end's deadline; true when it
// came to 0.
bool awaitNone(const unsigned &count)
{
    long long wait = DV_SI_STOP_WAIT_SECONDS * 1000LL;
    const long long left = timeLeft();
    if (left >= 0 && left < wait)
        wait = left;
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += wait / 1000;
    deadline.tv_nsec += (wait % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000;
    }
    while (count > 0) {
        if (pthread_cond_timedwait(&stopChange, &stopLock, &deadline) == ETIMEDOUT)
            break;
    }
    return count == 0;
}

// A thread that lost the end to another does no more work: one taking part
// counts as stopped.
[[noreturn]] void awaitTheOtherEnd()
{
    pthread_mutex_lock(&stopLock);
    stopHere();
}

// exit(code); after a stop asked for from outside, once every thread taking
// part has stopped: one still at work after the wait would have statics
// destroyed under it, so the process then ends without exit handlers, as it
// does when a shutdown task left work running or the end's deadline has
// passed. An end the program decided on itself (a watchdog, a failed start)
// waits for nobody: the work it ends may be what hangs.
[[noreturn]] void endProcess(int code)
{
    pthread_mutex_lock(&stopLock);
    beginEnd();
    const bool left = workLeft;
    const bool stopped = left || !stopAsked || awaitNone(running);
    const bool late = timeLeft() == 0;
    pthread_mutex_unlock(&stopLock);
    if (left) {
        dv_si_syslog(SI_LOG_ERR, "Work was left running; ending without exit handlers");
        _exit(code);
    }
    if (!stopped) {
        dv_si_syslog(SI_LOG_ERR,
                     "A thread at work did not stop within %d seconds; ending without exit handlers",
                     DV_SI_STOP_WAIT_SECONDS);
        _exit(code);
    }
    if (late) {
        dv_si_syslog(SI_LOG_ERR, "The stop took its whole time-out; ending without exit handlers");
        _exit(code);
    }
    exit(code);
}

// Runs the shutdown module; the process ends with code in any case.
[[noreturn]] void runShutdownModule(int code)
{
    si_program_entrypoint_t entry = nullptr;
    if (dv_si_program_load("shutdown", nullptr, &entry) != 0) {
        dv_si_syslog(SI_LOG_WARNING, "Server shutdown module not found");
        endProcess(code);
    }
    char text[16];
    snprintf(text, sizeof text, "%d", code);
    char *argv[2] = {text, nullptr};
    entry(argv);
    dv_si_syslog(SI_LOG_ERR, "Server shutdown module did not terminate process");
    endProcess(code);
}

// Runs when exit() reaches the handlers registered before the layer's
// start-up ended; later ones (the shutdown registry's) have run by then.
void claimAtExit()
{
    if (!claimEnd())
        awaitTheOtherEnd();
}

// Counts every character and stores those that fit, leaving room for the NUL.
struct si_quote_writer {
    char *buf;
    size_t size;
    size_t len = 0;

    void put(char c)
    {
        if (buf != nullptr && size > 0 && len < size - 1)
            buf[len] = c;
        ++len;
    }
    void finish()
    {
        if (buf != nullptr && size > 0)
            buf[len < size - 1 ? len : size - 1] = '\0';
    }
};

void si_quote_into(si_quote_writer &w, const char *arg)
{
    const size_t start = w.len;
    const char *p = arg;
    if (*p != '\'')
        w.put('\'');
    while (*p != '\0') {
        if (*p != '\'') {
            w.put(*p++);
            continue;
        }
        if (w.len != start)
            w.put('\'');
        while (*p == '\'') {
            w.put('\\');
            w.put('\'');
            ++p;
        }
        if (*p != '\0')
            w.put('\'');
    }
    if (p == arg || p[-1] != '\'')
        w.put('\'');
}

}  // namespace

extern "C" void si_shutdown_watch_exit(void)
{
    atexit(&claimAtExit);
}

extern "C" void dv_si_stop_point(void)
{
    pthread_mutex_lock(&stopLock);
    if (ending)
        stopHere();
    enterState(WORKING);
    pthread_mutex_unlock(&stopLock);
}

extern "C" void dv_si_stop_aside(void)
{
    pthread_mutex_lock(&stopLock);
    if (ending)
        stopHere();
    enterState(ASIDE);
    pthread_mutex_unlock(&stopLock);
}

extern "C" void dv_si_await_end(void)
{
    pthread_mutex_lock(&stopLock);
    stopHere();
}

extern "C" void dv_si_set_stop_bound(unsigned seconds)
{
    pthread_mutex_lock(&stopLock);
    stopBound = seconds;
    pthread_mutex_unlock(&stopLock);
}

extern "C" long long dv_si_stop_time_left(void)
{
    pthread_mutex_lock(&stopLock);
    const long long left = timeLeft();
    pthread_mutex_unlock(&stopLock);
    return left;
}

extern "C" void dv_si_stop_left(const char *what)
{
    pthread_mutex_lock(&stopLock);
    workLeft = true;
    pthread_mutex_unlock(&stopLock);
    dv_si_syslog(SI_LOG_ERR, "Left as the process ends: %s", what != nullptr ? what : "work");
}

extern "C" void dv_si_process_exit(int code)
{
    if (!claimEnd())
        awaitTheOtherEnd();
    endProcess(code);
}

extern "C" void dv_si_server_shutdown(int code)
{
    if (!claimEnd())
        awaitTheOtherEnd();
    pthread_mutex_lock(&stopLock);
    beginEnd();
    pthread_mutex_unlock(&stopLock);
    runShutdownModule(code);
}

extern "C" void si_stop_begin(void)
{
    if (!claimEnd())
        return;
    pthread_mutex_lock(&stopLock);
    beginEnd();
    stopAsked = true;
    pthread_mutex_unlock(&stopLock);
}

extern "C" void si_stop_finish(int code)
{
    if (!claimEnd())
        awaitTheOtherEnd();
    pthread_mutex_lock(&stopLock);
    const bool ended = awaitNone(working);
    pthread_mutex_unlock(&stopLock);
    if (!ended)
        dv_si_syslog(SI_LOG_ERR, "A step did not end in the time the stop gives it; shutting down beside it");
    runShutdownModule(code);
}

extern "C" dv_err_t dv_si_command_system(const char *cmdline, int *status,
                                         si_uint32_t options, ...)
{
    if (cmdline == nullptr || status == nullptr)
        return EINVAL;
    const bool with_env = (options & DV_SI_CMDSYS_ENV) != 0;
    const char mode[3] = {"brws"[options & DV_SI_CMDSYS_MODE_MASK],
                          with_env ? 'e' : 'p', '\0'};
    const char **env = nullptr;
    if (with_env) {
        va_list ap;
        va_start(ap, options);
        env = va_arg(ap, const char **);
        va_end(ap);
    }

    si_pipe_t cmd;
    dv_err_t err = with_env
        ? dv_si_command_open(cmdline, mode, dv_si_current_user_extern, &cmd, env)
        : dv_si_command_open(cmdline, mode, dv_si_current_user_extern, &cmd);
    if (err != 0)
        return err;

    if ((options & DV_SI_CMDSYS_NODRAIN) == 0) {
        // Keeps a chatty command from blocking on a full pipe.
        char chunk[512];
        dv_err_t st;
        while (fread(chunk, 1, sizeof chunk, cmd.f) > 0) {
            if (dv_si_command_status(&cmd, &st) != EBUSY)
                break;
        }
    }
    dv_err_t st = 0;
    err = dv_si_command_close(&cmd, &st);
    *status = st;
    return err;
}

extern "C" dv_err_t dv_si_command_execv(const char **argv)
{
    if (argv == nullptr || argv[0] == nullptr)
        return EINVAL;
    execv(argv[0], const_cast<char *const *>(argv));
    int e = errno;
    dv_si_syslog(SI_LOG_NOTICE, "%s: exec failed: %s!\n", argv[0], strerror(e));
    return e;
}

extern "C" size_t shquote(const char *arg, char *buf, size_t bufsize)
{
    si_quote_writer w{buf, bufsize};
    si_quote_into(w, arg);
    w.finish();
    return w.len;
}

extern "C" size_t shquotev(int argc, const char **argv, char *buf, size_t bufsize)
{
    si_quote_writer w{buf, bufsize};
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            w.put(' ');
        si_quote_into(w, argv[i]);
    }
    w.finish();
    return w.len;
}

extern "C" dv_err_t dv_si_shquote(char **cmdstr, const char *arg)
{
    if (cmdstr == nullptr || arg == nullptr)
        return EFAULT;
    size_t len = shquote(arg, nullptr, 0);
    char *p = static_cast<char *>(malloc(len + 1));
    if (p == nullptr)
        return ENOMEM;
    shquote(arg, p, len + 1);
    *cmdstr = p;
    return 0;
}

extern "C" dv_err_t dv_si_shquotev(char **cmdstr, int argc, const char **argv)
{
    if (cmdstr == nullptr || (argc > 0 && argv == nullptr))
        return EFAULT;
    size_t len = shquotev(argc, argv, nullptr, 0);
    char *p = static_cast<char *>(malloc(len + 1));
    if (p == nullptr)
        return ENOMEM;
    shquotev(argc, argv, p, len + 1);
    *cmdstr = p;
    return 0;
}
