// Start of the layer in a process: the component sequence, the class-library
// load and hooks, detaching as a daemon, and small process-wide helpers.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_module.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "main/si_init_internal.h"
#include "main/si_logroll_internal.h"
#include "main/si_shutdown_internal.h"
#include "thread/si_signal_internal.h"

namespace {

// Plain flags: start-up runs on the loading thread before any other exists.
// Each is set before its work starts, so a failed start is not retried.
dv_bool_t init_only_done = 0;
dv_bool_t init_done = 0;

// Written again by the signal-waiting thread each time it starts, read by
// any thread.
std::atomic<pid_t> linux_pid{0};

dv_err_t dummy_ci_initializer(void)
{
    return 0;
}

dv_err_t dummy_ci_auth_initializer(int, int, char *, int, int, char *)
{
    return 0;
}

void dummy_ci_excdump_initializer(void) {}

void dummy_ci_dumpLocks(void) {}

pf_ci_initializer ci_initializer = dummy_ci_initializer;
pf_ci_auth_initializer ci_auth_initializer = dummy_ci_auth_initializer;
pf_ci_excdump_initializer ci_excdump_initializer = dummy_ci_excdump_initializer;
pf_ci_dumpLocks ci_dumpLocks = dummy_ci_dumpLocks;

// MAIN and MISC are registered here as one step; failures are logged by the
// registration itself and do not stop the start.
dv_err_t register_main_and_misc(void)
{
    (void)_dv_MAIN_error_table_init();
    (void)_dv_MISC_error_table_init();
    return 0;
}

void blank_variable(const char *name, const char *assignment)
{
    if (getenv(name) == nullptr)
        return;
    // putenv keeps the string: it must stay allocated.
    char *copy = strdup(assignment);
    if (copy != nullptr && putenv(copy) != 0)
        free(copy);
}

} // namespace

extern "C" {

const si_init_step_t si_init_steps[] = {
    {"dv_si_condvar_component_init", dv_si_condvar_component_init},
    {"dv_si_mutex_component_init", dv_si_mutex_component_init},
    {"dv_si_thread_sys_key_init", dv_si_thread_sys_key_init},
    {"dv_si_misc_sys_component_init", dv_si_misc_sys_component_init},
    {"dv_si_error_component_init", dv_si_error_component_init},
    {"_dv_MAIN_error_table_init+_dv_MISC_error_table_init", register_main_and_misc},
    {"dv_si_atomic_component_init", dv_si_atomic_component_init},
    {"dv_si_thread_component_init", dv_si_thread_component_init},
    {"dv_si_rwlock_component_init", dv_si_rwlock_component_init},
    {"dv_si_module_component_init", dv_si_module_component_init},
    {"dv_si_net_component_init", dv_si_net_component_init},
    {"dv_si_pipe_component_init", dv_si_pipe_component_init},
    {"dv_si_misc_component_init", dv_si_misc_component_init},
    {"dv_si_fileio_component_init", dv_si_fileio_component_init},
    {"si_security_component_init", si_security_component_init},
    {"dv_si_stat_component_init", dv_si_stat_component_init},
    {"dv_si_netif_component_init", dv_si_netif_component_init},
    {"dv_si_bignum_component_init", dv_si_bignum_component_init},
    {"dv_si_crypto_component_init", dv_si_crypto_component_init},
    {"dv_si_random_component_init", dv_si_random_component_init},
};
const unsigned si_init_step_count = sizeof si_init_steps / sizeof si_init_steps[0];

dv_err_t si_init_run_steps(const si_init_step_t *steps, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (steps[i].init() != 0)
            return 1;
    return 0;
}

void si_init_raise_core_limit(void)
{
    struct rlimit lim;
    if (getrlimit(RLIMIT_CORE, &lim) != 0) {
        int e = errno;
        printf("Failed to get limit of CORE file size: In misc si_init() getrlimit failed "
               "with errno=%d %s\n",
               e, strerror(e));
        return;
    }
    const rlim_t soft = lim.rlim_cur;
    lim.rlim_cur = lim.rlim_max;
    if (setrlimit(RLIMIT_CORE, &lim) != 0) {
        int e = errno;
        printf("Failed to set soft limit of CORE file size to hard limit: In misc si_init() "
               "setrlimit failed with errno=%d %s. Current limit on CORE file size: %lu\n",
               e, strerror(e), static_cast<unsigned long>(soft));
    }
}

void si_init_clear_preload(void)
{
    // Children must never inherit a preload list.
    blank_variable("LD_PRELOAD", "LD_PRELOAD=");
    blank_variable("DV_LIB_PRELOAD", "DV_LIB_PRELOAD=");
}

dv_err_t dv_si_init_only_multithreaded(void)
{
    if (init_only_done)
        return 0;
    init_only_done = 1;
    si_shutdown_watch_exit();
    si_init_raise_core_limit();
    si_init_clear_preload();
    dv_err_t rc = si_init_run_steps(si_init_steps, si_init_step_count);
    // Whatever the outcome, the signal-waiting thread may act from here on.
    si_signal_startup_over();
    return rc;
}

dv_err_t dv_si_init(void)
{
    if (init_done)
        return 0;
    init_done = 1;
    if (dv_si_init_only_multithreaded() != 0)
        return 1;
    if (dv_si_option_value("DV_NO_ZEDAVU_LOAD") != 0)
        return 0;

    char *etext = nullptr;
    dv_err_t err = dv_si_library_load("dv_zedavu", &etext);
    if (err != 0) {
        char errtext[257];
        snprintf(errtext, sizeof errtext, "%s", dv_si_strerror(err));
        dv_si_syslog(SI_LOG_CRIT, dv_si_strerror(MISC_ENOLOADZEDAVU), errtext,
                     etext != nullptr ? etext : "");
        free(etext);
        return 1;
    }
    free(etext);
    return dv__invoke_ci_initializer() != 0 ? 1 : 0;
}

int dv_si_callmain(int (*f)(int, char **), int argc, char **argv)
{
    return f(argc, argv);
}

dv_err_t dv_si_daemonize(void)
{
    fflush(stdout);
    fflush(stderr);
    // No roll on SIGUSR1 may be half done in the copy the daemon gets: the
    // daemon rolls its output after detaching. Both sides release the lock,
    // the child its copy, as a fork handler would.
    si_output_name_lock();
    pid_t pid = fork();
    int fork_errno = errno;
    si_output_name_unlock();
    if (pid < 0)
        return fork_errno;
    if (pid > 0) {
        dv_si_command_destruct();
        exit(0);
    }
    if (setsid() < 0)
        return errno;
    pid = fork();
    if (pid < 0)
        return errno;
    if (pid > 0)
        exit(0);

    close(0);
    close(1);
    close(2);
    // Lowest free descriptors: 0, 1, then 2 through dup.
    (void)open("/dev/null", O_RDONLY);
    (void)open("/dev/null", O_WRONLY);
    (void)dup(1);

    if (dv_si_thread_component_daemonized_init() != 0)
        DV_SI_PANIC();
    if (dv_si_command_init(1) != 0)
        DV_SI_PANIC();
    return 0;
}

pid_t dv_si_getpid(void)
{
    return linux_pid.load(std::memory_order_relaxed);
}

void si_set_linux_pid(pid_t p)
{
    linux_pid.store(p, std::memory_order_relaxed);
}

long dv_si_option_value(const char *optname)
{
    const char *v = optname != nullptr ? getenv(optname) : nullptr;
    if (v == nullptr || v[0] == '\0')
        return 0;
    if (v[0] == 'Y' || v[0] == 'y' || v[0] == 'T' || v[0] == 't')
        return 1;
    char *end = nullptr;
    long n = strtol(v, &end, 0);
    return *end != '\0' ? 0 : n;
}

void dv_si_memstats(const char *, FILE *f, const void *, int)
{
    if (f != nullptr)
        fputs("This server doesn't keep memory statistics\n", f);
}

unsigned long si_hashaddr(unsigned long addr)
{
    return addr ^ (addr >> DV_HASH_BITS_SHIFT);
}

void dv__set_ci_initializer(pf_ci_initializer f)
{
    ci_initializer = f;
}

dv_err_t dv__invoke_ci_initializer(void)
{
    return ci_initializer();
}

void dv__set_ci_auth_initializer(pf_ci_auth_initializer f)
{
    ci_auth_initializer = f;
}

dv_err_t dv__invoke_ci_auth_initializer(int ifd_in, int ifd_out, char *iprog, int ofd_in,
                                        int ofd_out, char *aprog)
{
    return ci_auth_initializer(ifd_in, ifd_out, iprog, ofd_in, ofd_out, aprog);
}

void dv__set_ci_excdump_initializer(pf_ci_excdump_initializer f)
{
    ci_excdump_initializer = f;
}

void si_exception_dump(void)
{
    ci_excdump_initializer();
}

void dv__set_ci_dumpLocks(pf_ci_dumpLocks f)
{
    ci_dumpLocks = f;
}

void si_dumpLocks(void)
{
    ci_dumpLocks();
}

} // extern "C"

si_init_initializer::si_init_initializer()
{
    if (dv_si_init_only_multithreaded() != 0)
        dv_si_panic_internal(__FILE__, __LINE__);
}
