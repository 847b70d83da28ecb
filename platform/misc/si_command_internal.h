// Child-process internals shared by the start and the status/stop code.
#ifndef SI_COMMAND_INTERNAL_H
#define SI_COMMAND_INTERNAL_H

#include "dv_si_command.h"

DV_EXTERN_C_BEGIN

// The SGNL error number that stands for a signal (Linux numbering).
dv_err_t si_command_signal_error(int sig);
// Waits for the child unless its final status is known: blocking for close,
// otherwise a non-blocking check. Sets stat/stat_valid once it is final.
void si_command_collect(si_pipe_t *handle, dv_bool_t block);

DV_EXTERN_C_END

#endif
