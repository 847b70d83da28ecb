// Start-up of the time formats, the locale lock and the version lock; run by
// the misc component in this order. Each is idempotent: a later call
// returns 0 at once.
#ifndef SI_TIME_INTERNAL_H
#define SI_TIME_INTERNAL_H

#include "dv_si_time.h"

DV_EXTERN_C_BEGIN

// Builds dv_std_time_formats from DV_FORMAT_* and the defaults; 12 when out
// of memory.
dv_err_t si_time_formats_init(void);

// Creates the key of the per-thread locale records and the locale lock.
dv_err_t si_locale_init(void);

// Creates the lock of the version list.
dv_err_t si_version_lock_init(void);

// Take and release the version lock around a walk of the list from outside
// its source; never from a signal handler, whose thread may hold the lock.
void si_version_list_lock(void);
void si_version_list_unlock(void);

// Builds a format set from the current environment into *out (heap); the
// standard set is made this way. si_time_formats_free releases such a set.
dv_err_t si_time_formats_make(dv_time_formats_t **out);
void si_time_formats_free(dv_time_formats_t *f);

DV_EXTERN_C_END

#endif
