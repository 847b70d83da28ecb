// Mutex-component internals, exposed for the component's own tests.
#ifndef SI_MUTEX_INTERNAL_H
#define SI_MUTEX_INTERNAL_H

#include "dv_si_mutex.h"

DV_EXTERN_C_BEGIN

// Index of the shared slot a tiny mutex at this address uses.
unsigned si_tiny_mutex_slot(const si_tiny_mutex_t *mutex);

DV_EXTERN_C_END

#endif
