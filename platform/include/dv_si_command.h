/*
 * Child processes connected to the caller by pipes.
 *
 * A start runs a program as a child process, normally in a process group of
 * its own so that stopping it reaches everything it started, and gives the
 * caller one or two standard-I/O streams to it. The caller asks for its
 * status, stops it and collects its exit through the same handle; a child is
 * reaped only by these calls.
 *
 * Options of a start, one letter each (at most one of r, w, b, s; "e", "X"
 * and "d" once each; not "p" with "e"):
 *   r  f reads the child's standard output and standard error
 *   w  f writes the child's standard input
 *   b  f reads its standard output and error, fout writes its standard input
 *   s  no pipe; the child stays in the caller's process group
 *   c  the caller's pipe ends are closed in programs started later (default)
 *   C  they stay open across later program starts
 *   e  an environment vector follows; the child gets exactly that environment
 *   n  the child keeps every inherited descriptor (default: 3 and up closed)
 *   p  the program is searched for on the PATH
 *   X  a program path follows; it is executed in place of argv[0], which
 *      stays the name the program sees
 *   d  a directory follows; the child changes to it before the exec and,
 *      when it cannot, ends as a failed exec does ("%s: chdir failed: %s!")
 *
 * The further arguments follow the handle in the order e, X, d, whatever
 * the order of the letters; a null one gives EINVAL.
 *
 * Ownership: the caller owns the handle; the streams belong to it until
 * dv_si_command_close. Thread-safety: one thread at a time per handle.
 */
#ifndef DV_SI_COMMAND_H
#define DV_SI_COMMAND_H

#include <stdio.h>
#include <sys/types.h>

#include "dv_si_types.h"

/* magic of a handle with a child attached, and of a cleared or closed one. */
#define SI_PIPE_MAGIC_OPEN   0x50495045u
#define SI_PIPE_MAGIC_CLOSED 0x70697065u

DV_EXTERN_C_BEGIN

typedef struct si_pipe {
    uint32_t magic;
    FILE *f;            /* reading for "r" and "b", writing for "w", null for "s" */
    FILE *fout;         /* "b": writes the child's standard input; else null */
    pid_t pid;
    dv_bool_t stat_valid;
    /* Exit code, the SGNL error of the signal that ended the child, or the
     * system error of a failed wait. */
    dv_err_t stat;
} si_pipe_t;

/* Stands for the current user; the only user value a start accepts (compared
 * by address). */
extern const char *const dv_si_current_user_extern;

/* Nothing to set up on this platform; 0. */
dv_err_t dv_si_command_init(int daemonize);
dv_err_t dv_si_command_destruct(void);

/* Splits command into an argument vector (shell-like quoting, no shell) and
 * starts it as dv_si_command_openv does. With "e" in options the environment
 * (const char **, null-terminated) follows handle. */
dv_err_t dv_si_command_open(const char *command, const char *options,
                            const char *user, si_pipe_t *handle, ...);
/* Starts argv[0] (or the "X" program) with argv. 0 once the child exists; EINVAL for bad
 * arguments or options, ENOSYS for another user, or the system error of the
 * pipe, fork or stream. A failing exec shows as the child's exit status. */
dv_err_t dv_si_command_openv(const char **argv, const char *options,
                             const char *user, si_pipe_t *handle, ...);
/* EBUSY while the child runs; otherwise 0 and its final status. Never blocks. */
dv_err_t dv_si_command_status(si_pipe_t *handle, dv_err_t *status);
/* Closes the streams, waits for the child unless its status is known, hands
 * out that status (status may be null) and marks the handle closed. */
dv_err_t dv_si_command_close(si_pipe_t *handle, dv_err_t *status);
/* SIGTERM, up to grace seconds for the child to go, then SIGKILL. A negative
 * grace sends no SIGKILL and gives MISC_ENOTKILLED when the child survives.
 * A child already collected is left alone (0). */
dv_err_t dv_si_command_kill(si_pipe_t *handle, int grace);
/* SIGTERM (graceful) or SIGKILL (forceful) to the child's process group, or
 * to the child when that fails. Nothing once the child has been collected. */
dv_err_t dv_si_command_stop_graceful(si_pipe_t *handle);
dv_err_t dv_si_command_stop_forceful(si_pipe_t *handle);

DV_EXTERN_C_END

#endif /* DV_SI_COMMAND_H */
