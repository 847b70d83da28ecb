// Weak fallbacks for start-up hooks whose components are still being written,
// so that the library links while they land. Each real definition overrides
// its fallback; this file is removed once all of them exist.
#include "dv_si_types.h"

#define DV_WEAK_INIT(name) \
    extern "C" __attribute__((weak)) dv_err_t name(void) { return 0; }

DV_WEAK_INIT(dv_si_condvar_component_init)
DV_WEAK_INIT(dv_si_mutex_component_init)
DV_WEAK_INIT(dv_si_thread_sys_key_init)
DV_WEAK_INIT(dv_si_atomic_component_init)
DV_WEAK_INIT(dv_si_thread_component_init)
DV_WEAK_INIT(dv_si_thread_component_daemonized_init)
DV_WEAK_INIT(dv_si_rwlock_component_init)
DV_WEAK_INIT(dv_si_module_component_init)
DV_WEAK_INIT(dv_si_net_component_init)
DV_WEAK_INIT(dv_si_fileio_component_init)
DV_WEAK_INIT(si_security_component_init)
DV_WEAK_INIT(dv_si_main_component_init)
DV_WEAK_INIT(dv_POSIXstacktrace_init)
DV_WEAK_INIT(dv_si_version_component_init)
DV_WEAK_INIT(dv_si_pathparse_init)
DV_WEAK_INIT(si_time_formats_init)
DV_WEAK_INIT(si_locale_init)
DV_WEAK_INIT(si_version_lock_init)
DV_WEAK_INIT(si_signal_block_and_start_waiter)

extern "C" __attribute__((weak)) dv_err_t dv_si_command_init(int) { return 0; }
extern "C" __attribute__((weak)) void si_signal_read_switches(void) {}
extern "C" __attribute__((weak)) void si_signal_save_initial_state(void) {}
extern "C" __attribute__((weak)) void si_signal_install_settings(void) {}
