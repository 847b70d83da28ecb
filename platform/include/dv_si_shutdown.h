/*
 * Orderly end of a server, and running other programs.
 *
 * A server ends in an orderly way by calling dv_si_server_shutdown with its
 * exit code: the layer loads the program module "shutdown" and runs its
 * si_main with the code, which runs every registered shutdown task and exits.
 * The module is loaded only then, so this layer does not depend on the class
 * library. Besides: running a command line to completion, replacing the
 * process by another program, and quoting arguments for a POSIX shell.
 *
 * A thread may take part in the end (dv_si_stop_point): the server's main
 * thread through its start-up, a test program's main thread through its
 * cases. Its work is then steps, and a stop asked for from outside (SIGTERM)
 * waits for the step in progress before it runs the shutdown tasks and
 * exits, instead of running beside it.
 *
 * Ownership: texts from dv_si_shquote and dv_si_shquotev are malloc'ed and
 * belong to the caller. Thread-safety: the end of the process is claimed once,
 * under a lock, and the threads taking part are counted under another; the
 * rest has no shared state.
 */
#ifndef DV_SI_SHUTDOWN_H
#define DV_SI_SHUTDOWN_H

#include <stddef.h>

#include "dv_si_types.h"

/* Bits of the options of dv_si_command_system. */
#define DV_SI_CMDSYS_MODE_MASK 3u  /* index into "brws": the child-process mode */
#define DV_SI_CMDSYS_NODRAIN   1u  /* clear: the command's output is read and discarded */
#define DV_SI_CMDSYS_ENV       4u  /* an environment (const char **) follows */

DV_EXTERN_C_BEGIN


/* The exit code of a server that ends in order to be started again (the
 * restart pages): a supervisor starts it again on this code and on no other
 * (sysexits' EX_TEMPFAIL). */
#define DV_SI_EXIT_RESTART 75

/* Runs the shutdown module with code; the process ends with code in any case.
 * When another thread has begun to end the process (dv_si_process_exit,
 * exit(), or a shutdown of its own), the shutdown does not start: the
 * calling thread waits for that end. */
void dv_si_server_shutdown(int code) __attribute__((noreturn));
/* exit(code), unless another thread has begun to end the process: then the
 * calling thread waits for that end. A program that ends on its own, not
 * through the shutdown module, ends through this, so that a SIGTERM that
 * comes meanwhile starts no shutdown beside its exit; the shutdown module
 * ends the process through it, after a stop once the threads taking part in
 * the end have stopped. */
void dv_si_process_exit(int code) __attribute__((noreturn));

/* How long a stop waits for the step in progress of a thread taking part,
 * and again, in the exit (dv_si_process_exit) once the shutdown tasks have
 * run, for such a thread to stop; less when the end's deadline
 * (dv_si_set_stop_bound) comes sooner. */
#define DV_SI_STOP_WAIT_SECONDS 30

/* A point between two steps of the calling thread's work; the first call
 * makes the thread take part in the end. Once an end has begun, the call does
 * not return: the thread stops and waits for the process to end. A stop
 * asked for from outside (SIGTERM) that comes while the thread is at work
 * after such a point waits, at most DV_SI_STOP_WAIT_SECONDS, for the thread
 * to reach its next point before the shutdown tasks run, and the process
 * exits only once every thread taking part has stopped; a thread that has not
 * stopped in time ends the process with _exit, so that no exit handler or
 * static destructor runs beside it. An end the program decides on itself (dv_si_server_shutdown,
 * dv_si_process_exit: a watchdog, a failed start) waits for nobody, as the
 * work it ends may be what hangs. A thread that takes part must live until
 * the process ends. */
void dv_si_stop_point(void);
/* A stop point after which the thread's work, up to its next point, may run
 * beside a stop's shutdown tasks (work those tasks end themselves, as the
 * server's shutdown ends the server's own start-up steps); the exit still
 * waits for the thread to stop. */
void dv_si_stop_aside(void);
/* The calling thread has nothing more to do: it waits for the process's end,
 * counted as stopped. */
void dv_si_await_end(void) __attribute__((noreturn));

/* One deadline bounds the whole end: seconds from the moment it begins (a
 * SIGTERM, or an end the program decides on), 0 (as at start) for none. The
 * wait for a thread's step, the shutdown tasks and the exit each have what
 * is left of it; once it has passed, the process ends with _exit and its
 * code, running no exit handler or static destructor. */
void dv_si_set_stop_bound(unsigned seconds);
/* Milliseconds left of the end's deadline, 0 once it has passed; -1 before
 * an end has begun or without a bound. */
long long dv_si_stop_time_left(void);
/* A shutdown task left work running, or not done, as the process ends (what
 * says which, for the system log): the process then ends with _exit and its
 * code, so that nothing is destroyed under that work. What the work had not
 * stored is the next start's to take up. */
void dv_si_stop_left(const char *what);

/* Runs cmdline (searched on the PATH unless an environment is given) as the
 * current user and waits for it; its exit status goes to *status. 0, EINVAL
 * for null arguments, or the error of starting or closing the command. */
dv_err_t dv_si_command_system(const char *cmdline, int *status, si_uint32_t options, ...);
/* execv(argv[0], argv); returns only on failure, with its errno (EINVAL for a
 * null argv or argv[0]). */
dv_err_t dv_si_command_execv(const char **argv);

/* Quote arg (or argv joined by blanks) for a POSIX shell into a new heap
 * text; 0, EFAULT for a null result pointer, ENOMEM. */
dv_err_t dv_si_shquote(char **cmdstr, const char *arg);
dv_err_t dv_si_shquotev(char **cmdstr, int argc, const char **argv);
/* The same into buf, cut to bufsize - 1 characters and a NUL (nothing for
 * bufsize 0); returns the length of the whole quoted text. */
size_t shquote(const char *arg, char *buf, size_t bufsize);
size_t shquotev(int argc, const char **argv, char *buf, size_t bufsize);

DV_EXTERN_C_END

#endif /* DV_SI_SHUTDOWN_H */
