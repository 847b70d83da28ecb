// Condition-variable internals, exposed for the component's own tests.
#ifndef SI_CONDVAR_INTERNAL_H
#define SI_CONDVAR_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// The absolute limit of a relative one, counted from now (32-bit seconds;
// an overflow gives the latest representable second).
void si_cond_abs_limit(const si_timespec_t *now, const si_timespec_t *limit,
                       si_timespec_t *out);

DV_EXTERN_C_END

#endif
