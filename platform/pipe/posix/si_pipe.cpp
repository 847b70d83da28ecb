// Named pipes as Unix-domain stream sockets in the pipe directory.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_pipe.h"
#include "dv_si_syslog.h"
#include "pipe/si_pipe_internal.h"

namespace {

// The umask is process-wide: listens take turns so that one cannot restore
// the other's saved mask.
si_mutex_untracked_t umask_mutex = SI_MUTEX_INITIALIZER;

struct sockaddr *sa(si_pipe_conn_t *pipe)
{
    return reinterpret_cast<struct sockaddr *>(&pipe->address.pipeAddr);
}

void reset(si_pipe_conn_t *pipe)
{
    pipe->socket = -1;
    pipe->readHandle = -1;
    pipe->writeHandle = -1;
}

void connected(si_pipe_conn_t *pipe, si_sock_t s)
{
    pipe->socket = s;
    pipe->readHandle = s;
    pipe->writeHandle = s;
}

// Binds with no moment at which the file has wider permissions than 0600.
dv_err_t bind_private(si_pipe_conn_t *pipe)
{
    DV_SI_PANIC_IF(dv_si_mutex_untracked_lock(&umask_mutex) != 0);
    mode_t old = umask(077);
    dv_err_t err = dv_si_bind(pipe->socket, sa(pipe), sizeof pipe->address.pipeAddr);
    umask(old);
    DV_SI_PANIC_IF(dv_si_mutex_untracked_unlock(&umask_mutex) != 0);
    return err;
}

int64_t now_ms(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Deadline on the monotonic clock for a relative or absolute limit.
int64_t deadline_ms(const si_timespec_t *limit)
{
    int64_t ms = static_cast<int64_t>(limit->seconds) * 1000 + limit->nanoseconds / 1000000;
    if (limit->seconds > SI_TIMESPEC_RELATIVE_MAX)
        ms -= now_ms(CLOCK_REALTIME);
    if (ms < 0)
        ms = 0;
    return now_ms(CLOCK_MONOTONIC) + ms;
}

int remaining_ms(int64_t deadline)
{
    int64_t left = deadline - now_ms(CLOCK_MONOTONIC);
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool transfer_args_ok(const size_t *count, const si_pipe_conn_t *pipe,
                      const void *buffer, int flags)
{
    return count != nullptr && pipe != nullptr && buffer != nullptr && flags == 0;
}

size_t clamp_length(size_t length)
{
    return length > static_cast<size_t>(INT_MAX) ? static_cast<size_t>(INT_MAX) : length;
}

}  // namespace

extern "C" {

dv_err_t dv_si_pipe_init(si_pipe_conn_t *pipe, const char *name, int flags)
{
    if (pipe == nullptr || name == nullptr || flags != 0)
        return EINVAL;
    const char *prefix = si_pipe_name_prefix();
    size_t plen = strlen(prefix);
    size_t nlen = strlen(name);
    if (plen + nlen > DV_SI_PIPE_PATH_MAX)
        return PIPE_EPIPETOOLONG;
    memset(&pipe->address, 0, sizeof pipe->address);
    pipe->address.pipeAddr.sun_family = AF_UNIX;
    memcpy(pipe->address.pipeAddr.sun_path, prefix, plen);
    memcpy(pipe->address.pipeAddr.sun_path + plen, name, nlen);
    reset(pipe);
    pipe->initializedToAccept = 0;
    return 0;
}

dv_err_t dv_si_pipe_listen(si_pipe_conn_t *pipe, int backlog)
{
    if (pipe == nullptr)
        return EINVAL;
    const char *path = pipe->address.pipeAddr.sun_path;
    struct stat st;
    if (lstat(path, &st) == 0) {
        if (unlink(path) != 0)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }

    si_sock_t s = -1;
    dv_err_t err = dv_si_socket(&s, AF_UNIX, SOCK_STREAM, 0);
    if (s >= 0)
        pipe->socket = s;
    if (err == 0) {
        int one = 1;
        err = dv_si_setsockopt(s, SOL_SOCKET, SO_REUSEADDR,
                               reinterpret_cast<const char *>(&one), sizeof one);
    }
    if (err == 0)
        err = bind_private(pipe);
    if (err == 0 && chmod(path, 0600) != 0)
        err = errno;
    // Non-blocking, so that an accept that loses a client to another thread
    // goes back to waiting within its time-out instead of blocking.
    if (err == 0) {
        int fl = fcntl(s, F_GETFL);
        if (fl < 0 || fcntl(s, F_SETFL, fl | O_NONBLOCK) < 0)
            err = errno;
    }
    if (err == 0)
        err = dv_si_listen(s, backlog);
    if (err != 0) {
        (void)dv_si_pipe_close(pipe);
        return err;
    }
    pipe->initializedToAccept = 1;
    return 0;
}

dv_err_t dv_si_pipe_accept(si_pipe_conn_t *newpipe, si_pipe_conn_t *listenpipe,
                           const si_timespec_t *timeout)
{
    if (newpipe == nullptr || listenpipe == nullptr)
        return EINVAL;
    newpipe->address = listenpipe->address;
    reset(newpipe);
    newpipe->initializedToAccept = 0;
    if (listenpipe->socket < 0)
        return EBADF;

    int64_t deadline = timeout != nullptr ? deadline_ms(timeout) : 0;
    for (;;) {
        struct pollfd pfd;
        pfd.fd = listenpipe->socket;
        pfd.events = POLLIN;
        pfd.revents = 0;
        int rc = poll(&pfd, 1, timeout != nullptr ? remaining_ms(deadline) : -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (rc == 0)
            return ETIME;
        si_sock_t ns = -1;
        dv_err_t err = dv_si_accept(&ns, listenpipe->socket, nullptr, nullptr);
        if (err == EAGAIN || err == EWOULDBLOCK)
            continue;  // another thread took this client
        if (err != 0)
            return err;
        connected(newpipe, ns);
        return 0;
    }
}

dv_err_t dv_si_pipe_connect(si_pipe_conn_t *pipe, const si_timespec_t *timeout)
{
    (void)timeout;
    if (pipe == nullptr)
        return EINVAL;
    si_sock_t s = -1;
    dv_err_t err = dv_si_socket(&s, AF_UNIX, SOCK_STREAM, 0);
    if (err == 0)
        err = dv_si_connect(s, sa(pipe), sizeof pipe->address.pipeAddr);
    if (err != 0) {
        if (s >= 0)
            (void)dv_si_closesocket(s);
        return err;
    }
    connected(pipe, s);
    return 0;
}

dv_err_t dv_si_pipe_recv(size_t *count, si_pipe_conn_t *pipe, char *buffer,
                         size_t length, int flags)
{
    if (!transfer_args_ok(count, pipe, buffer, flags))
        return EINVAL;
    return dv_si_recv(count, pipe->readHandle, buffer, clamp_length(length), 0);
}

dv_err_t dv_si_pipe_peek(size_t *count, si_pipe_conn_t *pipe, char *buffer,
                         size_t length, int flags)
{
    if (!transfer_args_ok(count, pipe, buffer, flags))
        return EINVAL;
    return dv_si_recv(count, pipe->readHandle, buffer, clamp_length(length), MSG_PEEK);
}

dv_err_t dv_si_pipe_send(size_t *count, si_pipe_conn_t *pipe, const char *buffer,
                         size_t length, int flags)
{
    if (!transfer_args_ok(count, pipe, buffer, flags))
        return EINVAL;
    // A peer that has gone is an error, not a signal.
    return dv_si_send(count, pipe->writeHandle, buffer,
                      static_cast<int>(clamp_length(length)), MSG_NOSIGNAL);
}

dv_err_t dv_si_pipe_close(si_pipe_conn_t *pipe)
{
    if (pipe == nullptr)
        return EINVAL;
    dv_err_t err = 0;
    if (pipe->socket >= 0)
        err = dv_si_closesocket(pipe->socket);
    reset(pipe);
    return err;
}

dv_err_t dv_si_pipe_destroy(si_pipe_conn_t *pipe)
{
    if (pipe == nullptr)
        return EINVAL;
    (void)dv_si_pipe_close(pipe);
    if (pipe->initializedToAccept) {
        (void)unlink(pipe->address.pipeAddr.sun_path);
        pipe->initializedToAccept = 0;
    }
    return 0;
}

}  // extern "C"
