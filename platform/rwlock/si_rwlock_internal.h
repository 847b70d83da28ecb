// Reader-writer lock internals, exposed for the component's own tests.
#ifndef SI_RWLOCK_INTERNAL_H
#define SI_RWLOCK_INTERNAL_H

#include "dv_si_rwlock.h"

DV_EXTERN_C_BEGIN

typedef struct si_rw_state {
    int readers;
    dv_bool_t writer;
    dv_bool_t upgrader;
    int queued;
    int queuedWriters;
} si_rw_state_t;

// A consistent snapshot of the lock's counters and queue; EFAULT for a
// handle that is not initialised.
dv_err_t si_rw_get_state(si_rwlock_t *lock, si_rw_state_t *state);

DV_EXTERN_C_END

#endif
