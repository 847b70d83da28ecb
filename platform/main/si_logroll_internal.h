// The lock of the current output name, shared by the log roll, the standard
// options and the daemonizing fork.
#ifndef SI_LOGROLL_INTERNAL_H
#define SI_LOGROLL_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Guards dv_si_output_name: every roll holds it for its whole phase, and
// every other read or change of the name takes it, since the
// signal-waiting thread rolls on SIGUSR1 while the main thread may be
// parsing --output or rolling at start-up. Not recursive: a holder must not
// call dv_si_roll_err_file.
void si_output_name_lock(void);
void si_output_name_unlock(void);

DV_EXTERN_C_END

#endif
