// Server shutdown internals for the layer's start-up.
#ifndef SI_SHUTDOWN_INTERNAL_H
#define SI_SHUTDOWN_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Registers the exit handler by which exit() claims the end of the process
// (dv_si_process_exit): a signal's shutdown that comes later does not start.
void si_shutdown_watch_exit(void);

// A stop asked for from outside (SIGTERM), in two parts. The first claims
// the end, unless another end owns it, and begins it: from here on a thread
// taking part (dv_si_stop_point) stops at its next point. The second runs
// the server shutdown once the steps in progress of such threads have ended
// (or the calling thread waits for the other end), and the exit waits for
// those threads to stop.
void si_stop_begin(void);
void si_stop_finish(int code) __attribute__((noreturn));

DV_EXTERN_C_END

#endif
