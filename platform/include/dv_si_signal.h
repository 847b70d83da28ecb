// Signal handling of the portability layer.
//
// SIGTERM, SIGUSR1 and SIGUSR2 are blocked in every thread and taken by one
// signal-waiting thread (shutdown with code 4, log roll, stack trace); fault
// and resource-limit signals get a report of the process on standard error.
// The environment switches DV_DISABLE_SIGNAL_HANDLING and
// DV_DISABLE_EXTERNAL_SIGNAL_HANDLING turn either part off.
//
// dv_si_standard_info and write_stderr use only the caller's buffer or the
// stack and plain writes to descriptor 2; they take no lock and allocate
// nothing, so a signal handler may call them.
#ifndef DV_SI_SIGNAL_H
#define DV_SI_SIGNAL_H

#include <stddef.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Writes the process report (versions, identity, DV_ environment, core limit)
// to standard error, formatting each line in buf. Unless force is set, a call
// within 3 seconds of the previous report writes nothing. ishandler says the
// caller is a signal handler (the working directory saved at start-up is shown
// instead of the current one).
void dv_si_standard_info(char *buf, size_t buflen, dv_bool_t force, dv_bool_t ishandler);

// Formats one line into buf (a 128-byte stack buffer when buf is null or
// shorter than that) and writes it with a newline in one write to descriptor
// 2. A line that does not fit ends in "...".
void write_stderr(char *buf, size_t buflen, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Starts the signal-waiting thread (detached, not counted, no lock table).
dv_err_t startSIGWaiter(void);

// After the daemonizing fork only the calling thread is left: starts the
// signal-waiting thread again when both signal switches are on.
dv_err_t dv_si_thread_component_daemonized_init(void);

DV_EXTERN_C_END

#endif
