// Signal set-up steps that the thread component's start-up runs in order.
#ifndef SI_SIGNAL_INTERNAL_H
#define SI_SIGNAL_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Reads DV_DISABLE_SIGNAL_HANDLING and DV_DISABLE_EXTERNAL_SIGNAL_HANDLING.
void si_signal_read_switches(void);

// Saves the working directory and the real and effective ids for the reports.
void si_signal_save_initial_state(void);

// When both switches are on: blocks SIGTERM, SIGUSR1 and SIGUSR2 in the
// calling thread (threads created later inherit it) and starts the
// signal-waiting thread. Returns 0 or the error of either step.
dv_err_t si_signal_block_and_start_waiter(void);

// Marks the end of the layer's start-up. The signal-waiting thread, started
// in its middle, acts on no signal before this: what a signal makes it read
// (home directory, version list, stack-trace tool) is set up after it starts.
// Idempotent.
void si_signal_startup_over(void);

// When signal handling is on: installs the fatal-signal and ignore/default
// settings; a row that fails is logged and skipped.
void si_signal_install_settings(void);

DV_EXTERN_C_END

#endif
