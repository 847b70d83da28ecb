// Server shutdown internals for the layer's start-up.
#ifndef SI_SHUTDOWN_INTERNAL_H
#define SI_SHUTDOWN_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Registers the exit handler by which exit() claims the end of the process
// (dv_si_process_exit): a signal's shutdown that comes later does not start.
void si_shutdown_watch_exit(void);

// The server shutdown of a stop asked for from outside (SIGTERM): it waits
// for the steps in progress of the threads taking part (dv_si_stop_point)
// before the shutdown tasks run, and for those threads to stop before the
// exit.
void si_shutdown_on_stop(int code) __attribute__((noreturn));

DV_EXTERN_C_END

#endif
