// Basic locks of the portability layer: tracked mutexes (recorded in the
// holder's lock table), untracked mutexes for the layer's own bookkeeping,
// one-byte tiny mutexes sharing a table of 512 mutex/condition slots,
// condition variables with relative or absolute time limits, and atomics.
//
// All of them may be used from any thread once the mutex component has
// started. The objects belong to their owners, who initialise and destroy
// them; a tiny mutex is not recursive and any thread may unlock it.
#ifndef DV_SI_MUTEX_H
#define DV_SI_MUTEX_H

#include <pthread.h>
#include <stdint.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef pthread_mutex_t si_mutex_t;
// A plain system mutex, never recorded in a lock table.
typedef pthread_mutex_t si_mutex_untracked_t;
// 0 free, 1 held.
typedef uint8_t si_tiny_mutex_t;
typedef pthread_cond_t si_cond_t;
typedef int32_t si_atomic_t;
typedef intptr_t si_atomic_ptr_t;

typedef struct si_tiny_mutex_element {
    si_mutex_untracked_t mutex;
    si_cond_t cvar;
} si_tiny_mutex_element_t;

#define SI_TINY_MUTEX_SLOTS 512

// Static initialisers for plain (non-recursive) mutexes and conditions.
#define SI_MUTEX_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#define SI_COND_INITIALIZER PTHREAD_COND_INITIALIZER

// attr: null, "" or "r" plain; "R" recursive; anything else EINVAL.
dv_err_t dv_si_mutex_init(si_mutex_t *mutex, const char *attr);
dv_err_t dv_si_mutex_lock(si_mutex_t *mutex);
// EBUSY when held elsewhere.
dv_err_t dv_si_mutex_trylock(si_mutex_t *mutex);
dv_err_t dv_si_mutex_unlock(si_mutex_t *mutex);
dv_err_t dv_si_mutex_destroy(si_mutex_t *mutex);

dv_err_t dv_si_mutex_untracked_init(si_mutex_untracked_t *mutex, void *reserved);
dv_err_t dv_si_mutex_untracked_destroy(si_mutex_untracked_t *mutex);
// Lock and unlock without any lock-table record.
dv_err_t dv_si_mutex_untracked_lock(si_mutex_untracked_t *mutex);
dv_err_t dv_si_mutex_untracked_unlock(si_mutex_untracked_t *mutex);

dv_err_t dv_si_tiny_mutex_init(si_tiny_mutex_t *mutex, void *reserved);
dv_err_t dv_si_tiny_mutex_destroy(si_tiny_mutex_t *mutex);
dv_err_t dv_si_tiny_mutex_lock(si_tiny_mutex_t *mutex);
dv_err_t dv_si_tiny_mutex_unlock(si_tiny_mutex_t *mutex);

dv_err_t dv_si_cond_init(si_cond_t *cond, void *reserved);
dv_err_t dv_si_cond_destroy(si_cond_t *cond);
dv_err_t dv_si_cond_signal(si_cond_t *cond);
dv_err_t dv_si_cond_broadcast(si_cond_t *cond);
// An interrupted wait returns 0 (a spurious wake-up: callers re-check).
dv_err_t dv_si_cond_wait(si_cond_t *cond, si_mutex_t *mutex);
// limit: relative when seconds <= SI_TIMESPEC_RELATIVE_MAX, else absolute.
// ETIME when the limit passes.
dv_err_t dv_si_cond_timedwait(si_cond_t *cond, si_mutex_t *mutex,
                              const si_timespec_t *limit);

// Full barriers; return the new value.
si_atomic_t dv_si_atomic_increment(si_atomic_t *value);
si_atomic_t dv_si_atomic_decrement(si_atomic_t *value);
// If *ref == *old, stores newval in *ref and returns true; otherwise stores
// the current *ref in *old and returns false.
dv_bool_t dv_si_atomic_cmpxchg(si_atomic_ptr_t *ref, si_atomic_ptr_t *old,
                               si_atomic_ptr_t newval);

// Start-up hooks.
dv_err_t dv_si_mutex_component_init(void);
dv_err_t dv_si_condvar_component_init(void);
dv_err_t dv_si_atomic_component_init(void);

DV_EXTERN_C_END

#endif
