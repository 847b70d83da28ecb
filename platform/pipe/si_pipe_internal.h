// Internal to the named-pipe component: the pipe directory chosen at
// start-up.
#ifndef SI_PIPE_INTERNAL_H
#define SI_PIPE_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// The pipe directory with its trailing "/" ("/tmp/" until start-up chose
// one). Valid until the component is started again.
const char *si_pipe_name_prefix(void);

DV_EXTERN_C_END

#endif
