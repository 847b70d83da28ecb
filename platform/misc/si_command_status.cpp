// Status, stopping and collecting of child processes.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_syslog.h"
#include "dv_si_time.h"
#include "misc/si_command_internal.h"

namespace {

struct si_signal_error {
    int sig;
    dv_err_t err;
};

const si_signal_error si_signal_errors[] = {
    {0, SGNL_ESIG0},
    {SIGHUP, SGNL_ESIGHUP},
    {SIGINT, SGNL_ESIGINT},
    {SIGQUIT, SGNL_ESIGQUIT},
    {SIGILL, SGNL_ESIGILL},
    {SIGTRAP, SGNL_ESIGTRAP},
    {SIGABRT, SGNL_ESIGABRT},
    {SIGBUS, SGNL_ESIGBUS},
    {SIGFPE, SGNL_ESIGFPE},
    {SIGKILL, SGNL_ESIGKILL},
    {SIGUSR1, SGNL_ESIGUSR1},
    {SIGSEGV, SGNL_ESIGSEGV},
    {SIGUSR2, SGNL_ESIGUSR2},
    {SIGPIPE, SGNL_ESIGPIPE},
    {SIGALRM, SGNL_ESIGALRM},
    {SIGTERM, SGNL_ESIGTERM},
    {SIGXCPU, SGNL_ESIGXCPU},
    {SIGXFSZ, SGNL_ESIGXFSZ},
    {SIGSYS, SGNL_ESIGSYS},
};

bool si_is_open(const si_pipe_t *h)
{
    return h != nullptr && h->magic == SI_PIPE_MAGIC_OPEN;
}

// Never signal init or every process, whatever the handle holds.
void si_check_pid(const si_pipe_t *h)
{
    if (h->pid <= 1)
        dv_si_panic();
}

bool si_exists(pid_t target)
{
    return kill(target, 0) == 0;
}

// Once the child has been collected its pid may belong to someone else: from
// then on nothing is sent.
bool si_send(si_pipe_t *h, pid_t target, int sig)
{
    if (h->stat_valid)
        return false;
    return kill(target, sig) == 0;
}

void si_sleep_second()
{
    si_timespec_t one = {1, 0};
    dv_si_nanosleep(&one, nullptr);
}

dv_err_t si_stop(si_pipe_t *h, int sig)
{
    if (!si_is_open(h))
        return EINVAL;
    si_check_pid(h);
    if (h->stat_valid)
        return 0;
    if (kill(-h->pid, sig) == 0)
        return 0;
    if (kill(h->pid, sig) == 0)
        return 0;
    return errno;
}

}  // namespace

extern "C" dv_err_t si_command_signal_error(int sig)
{
    for (const si_signal_error &e : si_signal_errors) {
        if (e.sig == sig)
            return e.err;
    }
    return SGNL_EOTHER_SIG;
}

extern "C" void si_command_collect(si_pipe_t *h, dv_bool_t block)
{
    while (!h->stat_valid) {
        int st = 0;
        pid_t r = waitpid(h->pid, &st, block ? 0 : (WNOHANG | __WALL));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            h->stat = errno;
            h->stat_valid = 1;
            return;
        }
        if (r == 0)
            return;
        if (WIFEXITED(st)) {
            h->stat = WEXITSTATUS(st);
            h->stat_valid = 1;
        } else if (WIFSIGNALED(st)) {
            h->stat = si_command_signal_error(WTERMSIG(st));
            h->stat_valid = 1;
        }
        // A stopped child has no final status yet.
        if (!block)
            return;
    }
}

extern "C" dv_err_t dv_si_command_status(si_pipe_t *handle, dv_err_t *status)
{
    if (!si_is_open(handle) || status == nullptr)
        return EINVAL;
    si_command_collect(handle, 0);
    if (!handle->stat_valid)
        return EBUSY;
    *status = handle->stat;
    return 0;
}

extern "C" dv_err_t dv_si_command_close(si_pipe_t *handle, dv_err_t *status)
{
    if (!si_is_open(handle))
        return EINVAL;
    // Closing first lets a child blocked on its pipes see the end and go.
    if (handle->f != nullptr)
        fclose(handle->f);
    if (handle->fout != nullptr)
        fclose(handle->fout);
    handle->f = nullptr;
    handle->fout = nullptr;
    si_command_collect(handle, 1);
    if (status != nullptr)
        *status = handle->stat;
    handle->magic = SI_PIPE_MAGIC_CLOSED;
    return 0;
}

extern "C" dv_err_t dv_si_command_kill(si_pipe_t *handle, int grace)
{
    bool soft = grace < 0;
    if (soft)
        grace = -grace;
    if (!si_is_open(handle))
        return EINVAL;
    si_check_pid(handle);

    si_command_collect(handle, 0);
    if (handle->stat_valid)
        return 0;
    pid_t target;
    if (si_exists(-handle->pid)) {
        target = -handle->pid;
    } else if (si_exists(handle->pid)) {
        target = handle->pid;
    } else {
        return errno == ESRCH ? 0 : errno;
    }

    if (grace > 0) {
        si_send(handle, target, SIGTERM);
        si_command_collect(handle, 0);
        while (grace > 0 && si_exists(target)) {
            si_command_collect(handle, 0);
            if (!si_exists(target))
                break;
            si_sleep_second();
            --grace;
        }
    }
    si_command_collect(handle, 0);
    if (!soft) {
        si_send(handle, target, SIGKILL);
        return 0;
    }
    return si_exists(target) ? MISC_ENOTKILLED : 0;
}

extern "C" dv_err_t dv_si_command_stop_graceful(si_pipe_t *handle)
{
    return si_stop(handle, SIGTERM);
}

extern "C" dv_err_t dv_si_command_stop_forceful(si_pipe_t *handle)
{
    return si_stop(handle, SIGKILL);
}
