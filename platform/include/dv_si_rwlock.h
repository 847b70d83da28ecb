// Reader-writer locks: a first-in-first-out queue of waiters with writer
// preference, and an upgrade from read to write that goes to the head of the
// queue. Every grant is recorded in the holder's lock table under the address
// of its si_rwlock_t handle.
//
// The handle belongs to the caller; initialise it from
// dv_si_rwlock_empty_lock_extern (or zero it) before dv_si_rw_init. All
// operations are safe between threads; only one upgrade may be pending.
#ifndef DV_SI_RWLOCK_H
#define DV_SI_RWLOCK_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

struct irwlock;

#define SI_RWLOCK_MAGIC 0x57524C4A

typedef struct si_rwlock {
    struct irwlock *val;
    int magic;
} si_rwlock_t;

// The empty (all-zero) handle.
extern const si_rwlock_t dv_si_rwlock_empty_lock_extern;

#define SI_RWLOCK_EMPTY_INITIALIZER { 0, 0 }

// dummy must be null. EEXIST when the handle is already initialised.
dv_err_t dv_si_rw_init(si_rwlock_t *lock, void *dummy);
// EBUSY while held, pending or waited on.
dv_err_t dv_si_rw_destroy(si_rwlock_t *lock);
dv_err_t dv_si_rw_rdlock(si_rwlock_t *lock);
dv_err_t dv_si_rw_wrlock(si_rwlock_t *lock);
// The caller holds a read lock; EBUSY when another upgrade is pending (the
// caller keeps its read lock and should release it).
dv_err_t dv_si_rw_upgrade(si_rwlock_t *lock);
dv_err_t dv_si_rw_unlock(si_rwlock_t *lock);

dv_err_t dv_si_rwlock_component_init(void);

DV_EXTERN_C_END

#endif
