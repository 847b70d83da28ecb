/*
 * Named pipes: local, two-way connections between processes of one host.
 *
 * A named pipe is a Unix-domain stream socket whose file lies in the pipe
 * directory. The directory comes from DV_PIPEDIR, is chosen once at start-up
 * and falls back to "/tmp/"; a server listens on a name, clients connect to
 * the same name. The socket file is created with permissions 0600 (it never
 * exists with wider ones), but the directory is shared: any process of the
 * same user can connect, and a second listener on a name replaces the first
 * one's file. Peers are not authenticated.
 *
 * Ownership: the caller owns each si_pipe_conn_t and ends it with
 * dv_si_pipe_destroy. Thread-safety: a pipe is used by one thread at a time;
 * several threads may accept on one listening pipe.
 */
#ifndef DV_SI_PIPE_H
#define DV_SI_PIPE_H

#include <stddef.h>
#include <sys/un.h>

#include "dv_si_net.h"
#include "dv_si_types.h"

/* Longest path of a pipe, without its terminator. */
#define DV_SI_PIPE_PATH_MAX 107

DV_EXTERN_C_BEGIN

typedef struct si_pipe_addr {
    struct sockaddr_un pipeAddr;
} si_pipe_addr_t;

typedef struct si_pipe_conn {
    si_pipe_addr_t address;         /* pipe directory followed by the name */
    si_sock_t socket;               /* connected or listening socket, or -1 */
    int readHandle;                 /* both equal to socket once connected */
    int writeHandle;
    dv_bool_t initializedToAccept;  /* listening: destroy removes the file */
} si_pipe_conn_t;

/* Registers the PIPE table and chooses the pipe directory. Non-zero only
 * when DV_NEED_PIPEDIR is true and not even "/tmp/" is usable. */
dv_err_t dv_si_pipe_component_init(void);

/* EINVAL for a null pipe or name or non-zero flags; PIPE_EPIPETOOLONG when
 * directory and name exceed DV_SI_PIPE_PATH_MAX characters. */
dv_err_t dv_si_pipe_init(si_pipe_conn_t *pipe, const char *name, int flags);
/* Replaces any file at the pipe's path by a listening socket (0600). */
dv_err_t dv_si_pipe_listen(si_pipe_conn_t *pipe, int backlog);
/* Initialises newpipe with the listener's address and accepts a client into
 * it. timeout null: wait as long as it takes; otherwise ETIME when no client
 * came within it (relative, or absolute above SI_TIMESPEC_RELATIVE_MAX). */
dv_err_t dv_si_pipe_accept(si_pipe_conn_t *newpipe, si_pipe_conn_t *listenpipe,
                           const si_timespec_t *timeout);
/* Connects to the pipe's address; timeout is not used. */
dv_err_t dv_si_pipe_connect(si_pipe_conn_t *pipe, const si_timespec_t *timeout);
/* Byte transfers; EINVAL unless count, pipe and buffer are given and flags
 * is 0. *count is 0 on failure, and 0 from recv when the peer has closed.
 * Lengths above INT_MAX are cut to INT_MAX. */
dv_err_t dv_si_pipe_recv(size_t *count, si_pipe_conn_t *pipe, char *buffer,
                         size_t length, int flags);
/* As recv, leaving the data for the next receive. */
dv_err_t dv_si_pipe_peek(size_t *count, si_pipe_conn_t *pipe, char *buffer,
                         size_t length, int flags);
dv_err_t dv_si_pipe_send(size_t *count, si_pipe_conn_t *pipe, const char *buffer,
                         size_t length, int flags);
/* Closes the socket (if any); returns the close result. */
dv_err_t dv_si_pipe_close(si_pipe_conn_t *pipe);
/* Closes and, for a listening pipe, removes its file; 0. */
dv_err_t dv_si_pipe_destroy(si_pipe_conn_t *pipe);

DV_EXTERN_C_END

#endif /* DV_SI_PIPE_H */
