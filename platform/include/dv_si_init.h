/*
 * Start of the portability layer in a process.
 *
 * Every library and program of the system holds one static
 * si_init_initializer; the first one constructed starts the layer's
 * components in their fixed order, on the loading thread, before main.
 * A program's main then hands its own start-up function to dv_si_callmain.
 *
 * Thread-safety: start-up runs single-threaded at load time; the once-flags
 * and the class-library hooks are plain variables written then and only read
 * afterwards.
 */
#ifndef DV_SI_INIT_H
#define DV_SI_INIT_H

#include <stdio.h>
#include <sys/types.h>

#include "dv_si_types.h"

/* Shift of the address hash si_hashaddr. */
#define DV_HASH_BITS_SHIFT 5

DV_EXTERN_C_BEGIN

/* Starts every component once; 0, or 1 when a component failed. A second
 * call returns 0 at once, also after a failure. */
dv_err_t dv_si_init_only_multithreaded(void);
/* As above, then loads the class library (unless DV_NO_ZEDAVU_LOAD) and runs
 * its initialiser; 0 or 1. */
dv_err_t dv_si_init(void);
/* Runs f(argc, argv) on the calling thread and returns its result. */
int dv_si_callmain(int (*f)(int, char **), int argc, char **argv);
/* Detaches as a daemon (two forks, setsid, standard descriptors on
 * /dev/null). 0 in the daemon, or the errno of the fork or setsid that failed. */
dv_err_t dv_si_daemonize(void);

pid_t dv_si_getpid(void);
void si_set_linux_pid(pid_t p);
/* DV_HOME as it was at start-up, or an empty text; never null. */
const char *dv_si_gethome(void);
/* A flag-like environment variable: unset/empty 0; Y... or T... 1; else the
 * whole text as a strtol base-0 number, 0 when anything is left over. */
long dv_si_option_value(const char *optname);
/* This layer keeps no memory statistics; says so on f. */
void dv_si_memstats(const char *title, FILE *f, const void *snapshots, int flags);
unsigned long si_hashaddr(unsigned long addr);

/* Class-library hooks; each default does nothing. The setters store the
 * pointer as given, without locking or chaining. */
typedef dv_err_t (*pf_ci_initializer)(void);
typedef dv_err_t (*pf_ci_auth_initializer)(int ifd_in, int ifd_out, char *iprog,
                                           int ofd_in, int ofd_out, char *aprog);
typedef void (*pf_ci_excdump_initializer)(void);
typedef void (*pf_ci_dumpLocks)(void);

void dv__set_ci_initializer(pf_ci_initializer f);
dv_err_t dv__invoke_ci_initializer(void);
void dv__set_ci_auth_initializer(pf_ci_auth_initializer f);
dv_err_t dv__invoke_ci_auth_initializer(int ifd_in, int ifd_out, char *iprog,
                                        int ofd_in, int ofd_out, char *aprog);
void dv__set_ci_excdump_initializer(pf_ci_excdump_initializer f);
void si_exception_dump(void);
void dv__set_ci_dumpLocks(pf_ci_dumpLocks f);
void si_dumpLocks(void);

/* Component start-ups, in the order dv_si_init_only_multithreaded runs them.
 * Each returns 0 on success. */
dv_err_t dv_si_condvar_component_init(void);
dv_err_t dv_si_mutex_component_init(void);
dv_err_t dv_si_thread_sys_key_init(void);
dv_err_t dv_si_misc_sys_component_init(void);
dv_err_t dv_si_error_component_init(void);
/* _dv_MAIN_error_table_init and _dv_MISC_error_table_init: dv_si_error.h */
dv_err_t dv_si_atomic_component_init(void);
dv_err_t dv_si_thread_component_init(void);
dv_err_t dv_si_rwlock_component_init(void);
dv_err_t dv_si_module_component_init(void);
dv_err_t dv_si_net_component_init(void);
dv_err_t dv_si_pipe_component_init(void);
dv_err_t dv_si_misc_component_init(void);
dv_err_t dv_si_fileio_component_init(void);
dv_err_t si_security_component_init(void);
dv_err_t dv_si_stat_component_init(void);
dv_err_t dv_si_netif_component_init(void);
dv_err_t dv_si_bignum_component_init(void);
dv_err_t dv_si_crypto_component_init(void);
dv_err_t dv_si_random_component_init(void);

DV_EXTERN_C_END

#ifdef __cplusplus
/* Define one static instance per library or program: the first constructed
 * starts the layer, and a failed start ends the process. */
class si_init_initializer {
public:
    si_init_initializer();
};
#endif

#endif /* DV_SI_INIT_H */
