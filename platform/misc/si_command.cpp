// Starting a program as a child process connected by pipes.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char **environ;

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_option.h"
#include "dv_si_syslog.h"
#include "misc/si_command_internal.h"

extern "C" const char *const dv_si_current_user_extern = "<current user>";

namespace {

enum si_mode { SI_MODE_NONE, SI_MODE_READ, SI_MODE_WRITE, SI_MODE_BOTH, SI_MODE_SILENT };

struct si_options {
    si_mode mode = SI_MODE_NONE;
    bool cloexec = true;
    bool env = false;
    bool keepfds = false;
    bool path = false;
    bool program = false;
    bool directory = false;
};

// The further arguments a start takes after the handle, in this order.
struct si_extra {
    char *const *env = nullptr;
    const char *program = nullptr;
    const char *directory = nullptr;
};

dv_err_t si_parse_options(const char *options, si_options *o)
{
    for (const char *p = options; *p != '\0'; ++p) {
        si_mode m = SI_MODE_NONE;
        switch (*p) {
        case 'r': m = SI_MODE_READ; break;
        case 'w': m = SI_MODE_WRITE; break;
        case 'b': m = SI_MODE_BOTH; break;
        case 's': m = SI_MODE_SILENT; break;
        case 'c': o->cloexec = true; continue;
        case 'C': o->cloexec = false; continue;
        case 'n': o->keepfds = true; continue;
        case 'p': o->path = true; continue;
        case 'e':
            if (o->env)
                return EINVAL;
            o->env = true;
            continue;
        case 'X':
            if (o->program)
                return EINVAL;
            o->program = true;
            continue;
        case 'd':
            if (o->directory)
                return EINVAL;
            o->directory = true;
            continue;
        default:
            return EINVAL;
        }
        if (o->mode != SI_MODE_NONE)
            return EINVAL;
        o->mode = m;
    }
    if (o->path && o->env)
        return EINVAL;
    return 0;
}

void si_close_fd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

int si_dup2(int from, int to)
{
    // The end may already sit on the target; dup2 would then leave its
    // close-on-exec flag set.
    if (from == to)
        return fcntl(to, F_SETFD, 0);
    int r;
    do {
        r = dup2(from, to);
    } while (r < 0 && errno == EINTR);
    return r;
}

// The child of a threaded parent may find the log lock held by a thread that
// no longer exists there; only take it when the message would go anywhere.
bool si_child_log_wanted(int level)
{
    int bit = 1 << level;
    return ((dv_si_logmask | dv_si_errmask) & bit) != 0;
}

// In the child, only while it is still single-threaded before the exec.
void si_close_from_3()
{
    struct rlimit rl;
    unsigned long limit = 1024;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0)
        limit = rl.rlim_cur == RLIM_INFINITY ? ~0UL : static_cast<unsigned long>(rl.rlim_cur);
    if (limit <= 3)
        return;
#ifdef SYS_close_range
    unsigned int last = limit - 1 > 0xFFFFFFFFUL ? 0xFFFFFFFFu : static_cast<unsigned int>(limit - 1);
    if (syscall(SYS_close_range, 3u, last, 0u) == 0)
        return;
#endif
    for (unsigned long fd = 3; fd < limit && fd <= 0x7FFFFFFFUL; ++fd)
        close(static_cast<int>(fd));
}

// Calls dup(from, to) for each pipe end the mode puts on the child's
// standard streams.
template <typename Dup>
void si_for_each_std_end(const si_options &o, const int p[2], const int q[2], Dup &&dup)
{
    switch (o.mode) {
    case SI_MODE_READ:
        dup(p[1], STDOUT_FILENO);
        dup(p[1], STDERR_FILENO);
        break;
    case SI_MODE_WRITE:
        dup(p[0], STDIN_FILENO);
        break;
    case SI_MODE_BOTH:
        dup(q[0], STDIN_FILENO);
        dup(p[1], STDOUT_FILENO);
        dup(p[1], STDERR_FILENO);
        break;
    default:
        break;
    }
}

[[noreturn]] void si_run_child(const char **argv, const si_options &o,
                               const si_extra &x, int p[2], int q[2])
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGPIPE, &sa, nullptr) != 0 && si_child_log_wanted(SI_LOG_ERR)) {
        int e = errno;
        dv_si_syslog(SI_LOG_ERR, "Couldn't set sigaction for %d\n\t%s\n", SIGPIPE, strerror(e));
    }

    si_for_each_std_end(o, p, q, si_dup2);
    if (o.mode == SI_MODE_BOTH) {
        if (q[0] > STDERR_FILENO) close(q[0]);
        if (q[1] > STDERR_FILENO) close(q[1]);
    }
    // An end that landed on 0..2 has just been replaced; closing it would
    // take the standard stream away again.
    if (p[0] > STDERR_FILENO) close(p[0]);
    if (p[1] > STDERR_FILENO) close(p[1]);

    if (o.mode != SI_MODE_SILENT)
        setpgid(0, 0);

    // The layer blocks its control signals in every thread; the program
    // must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (!o.keepfds)
        si_close_from_3();

    if (x.directory != nullptr && chdir(x.directory) != 0) {
        int e = errno;
        if (si_child_log_wanted(SI_LOG_NOTICE))
            dv_si_syslog(SI_LOG_NOTICE, "%s: chdir failed: %s!\n", x.directory, strerror(e));
        _exit(e);
    }

    const char *prog = x.program != nullptr ? x.program : argv[0];
    char *const *cargv = const_cast<char *const *>(argv);
    if (o.env)
        execve(prog, cargv, x.env);
    else if (o.path)
        execvp(prog, cargv);
    else
        execv(prog, cargv);
    int e = errno;
    if (si_child_log_wanted(SI_LOG_NOTICE))
        dv_si_syslog(SI_LOG_NOTICE, "%s: exec failed: %s!\n", prog, strerror(e));
    _exit(e);
}

// Starts the child si_run_child makes, without copying the parent: a fork
// copies the page tables of every object the server has mapped, and the
// parent then takes a fault on each page it writes until the child has
// exec'ed. False, with nothing left started, when any step fails, the exec
// included: the child is then forked as before and fails as it did.
bool si_spawn(const char **argv, const si_options &o, const si_extra &x, int p[2], int q[2],
              pid_t *pid)
{
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&fa) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return false;
    }
    bool ok = true;
    // The pipe ends are close-on-exec; a dup2 onto itself clears the flag.
    auto dup = [&](int from, int to) { ok = ok && posix_spawn_file_actions_adddup2(&fa, from, to) == 0; };
    si_for_each_std_end(o, p, q, dup);
    if (ok && !o.keepfds)
        ok = posix_spawn_file_actions_addclosefrom_np(&fa, 3) == 0;
    if (ok && x.directory != nullptr)
        ok = posix_spawn_file_actions_addchdir_np(&fa, x.directory) == 0;
    sigset_t none, pipe_default;
    sigemptyset(&none);
    sigemptyset(&pipe_default);
    sigaddset(&pipe_default, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (o.mode != SI_MODE_SILENT)
        flags |= POSIX_SPAWN_SETPGROUP;
    ok = ok && posix_spawnattr_setflags(&attr, flags) == 0 &&
         posix_spawnattr_setsigmask(&attr, &none) == 0 &&
         posix_spawnattr_setsigdefault(&attr, &pipe_default) == 0 &&
         posix_spawnattr_setpgroup(&attr, 0) == 0;
    if (ok) {
        const char *prog = x.program != nullptr ? x.program : argv[0];
        char *const *cargv = const_cast<char *const *>(argv);
        if (o.env)
            ok = posix_spawn(pid, prog, &fa, &attr, cargv, x.env) == 0;
        else if (o.path)
            ok = posix_spawnp(pid, prog, &fa, &attr, cargv, environ) == 0;
        else
            ok = posix_spawn(pid, prog, &fa, &attr, cargv, environ) == 0;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return ok;
}

// Parent side: wraps the end it keeps in a stream and drops the other.
dv_err_t si_keep_end(int pipefd[2], bool reading, bool cloexec, FILE **stream)
{
    int keep = reading ? 0 : 1;
    si_close_fd(pipefd[1 - keep]);
    if (!cloexec)
        fcntl(pipefd[keep], F_SETFD, 0);
    FILE *f = fdopen(pipefd[keep], reading ? "r" : "w");
    if (f == nullptr) {
        dv_err_t e = errno != 0 ? errno : ENOMEM;
        si_close_fd(pipefd[keep]);
        return e;
    }
    pipefd[keep] = -1;
    *stream = f;
    return 0;
}

dv_err_t si_start(const char **argv, const char *user,
                  si_pipe_t *handle, const si_extra &x, const si_options &o)
{
    if (user != dv_si_current_user_extern)
        return ENOSYS;

    // Created close-on-exec so that no program another thread starts
    // meanwhile inherits them; dup2 in the child clears the flag there.
    int p[2] = {-1, -1}, q[2] = {-1, -1};
    bool want_pipe = o.mode == SI_MODE_READ || o.mode == SI_MODE_WRITE ||
                     o.mode == SI_MODE_BOTH;
    if (want_pipe && pipe2(p, O_CLOEXEC) != 0)
        return errno;
    if (o.mode == SI_MODE_BOTH && pipe2(q, O_CLOEXEC) != 0) {
        dv_err_t e = errno;
        si_close_fd(p[0]);
        si_close_fd(p[1]);
        return e;
    }
    pid_t pid = -1;
    if (!si_spawn(argv, o, x, p, q, &pid)) {
        pid = fork();
        if (pid < 0) {
            dv_err_t e = errno;
            si_close_fd(p[0]); si_close_fd(p[1]);
            si_close_fd(q[0]); si_close_fd(q[1]);
            return e;
        }
        if (pid == 0)
            si_run_child(argv, o, x, p, q);
    }

    handle->pid = pid;
    handle->stat_valid = 0;
    handle->f = nullptr;
    handle->fout = nullptr;

    dv_err_t err = 0;
    switch (o.mode) {
    case SI_MODE_READ:
        err = si_keep_end(p, true, o.cloexec, &handle->f);
        break;
    case SI_MODE_WRITE:
        err = si_keep_end(p, false, o.cloexec, &handle->f);
        break;
    case SI_MODE_BOTH:
        err = si_keep_end(p, true, o.cloexec, &handle->f);
        if (err == 0) {
            err = si_keep_end(q, false, o.cloexec, &handle->fout);
            if (err != 0) {
                fclose(handle->f);
                handle->f = nullptr;
            }
        } else {
            si_close_fd(q[0]);
            si_close_fd(q[1]);
        }
        break;
    default:
        break;
    }
    if (err != 0)
        return err;
    handle->magic = SI_PIPE_MAGIC_OPEN;
    return 0;
}

dv_err_t si_openv(const char **argv, const char *options, const char *user,
                  si_pipe_t *handle, va_list ap)
{
    if (argv == nullptr || argv[0] == nullptr || options == nullptr ||
        handle == nullptr || user == nullptr)
        return EINVAL;
    memset(handle, 0, sizeof *handle);
    handle->magic = SI_PIPE_MAGIC_CLOSED;

    si_options o;
    dv_err_t err = si_parse_options(options, &o);
    if (err != 0)
        return err;
    si_extra x;
    if (o.env)
        x.env = va_arg(ap, char *const *);
    if (o.program && (x.program = va_arg(ap, const char *)) == nullptr)
        return EINVAL;
    if (o.directory && (x.directory = va_arg(ap, const char *)) == nullptr)
        return EINVAL;
    return si_start(argv, user, handle, x, o);
}

}  // namespace

extern "C" dv_err_t dv_si_command_init(int)
{
    return 0;
}

extern "C" dv_err_t dv_si_command_destruct(void)
{
    return 0;
}

extern "C" dv_err_t dv_si_command_openv(const char **argv, const char *options,
                                        const char *user, si_pipe_t *handle, ...)
{
    va_list ap;
    va_start(ap, handle);
    dv_err_t err = si_openv(argv, options, user, handle, ap);
    va_end(ap);
    return err;
}

extern "C" dv_err_t dv_si_command_open(const char *command, const char *options,
                                       const char *user, si_pipe_t *handle, ...)
{
    if (command == nullptr)
        return EINVAL;
    char **argv = nullptr;
    dv_err_t err = dv_si_argv_parse(&argv, command);
    if (err != 0)
        return err;
    va_list ap;
    va_start(ap, handle);
    err = si_openv(const_cast<const char **>(argv), options, user, handle, ap);
    va_end(ap);
    dv_si_argv_delete(argv);
    return err;
}
