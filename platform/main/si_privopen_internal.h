// Internal to the privileged-open settings: start-up of the accept list.
#ifndef SI_PRIVOPEN_INTERNAL_H
#define SI_PRIVOPEN_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Creates the accept list's mutex.
dv_err_t si_accept_component_init(void);

DV_EXTERN_C_END

#endif
