// Threads of the portability layer: start and end, thread-specific data and
// the per-thread lock table in which every tracked lock a thread holds is
// recorded.
//
// A lock table belongs to its thread and is written only by it; the dump may
// read another thread's table without synchronisation. Thread creation, the
// thread count and the key-destructor list are safe to use from any thread.
#ifndef DV_SI_THREAD_H
#define DV_SI_THREAD_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Low 32 bits of the system thread handle; equal identifiers mean equal threads.
typedef int32_t si_thread_t;
// A system thread-specific-data key.
typedef uint32_t si_thread_key_t;

typedef enum si_locktype {
    SI_EMPTYLOCK = 0,   // free entry
    SI_MUTEX = 1,
    SI_READLOCK = 2,
    SI_WRITELOCK = 3,
    SI_TINY_MUTEX = 4
} si_locktype_t;

typedef struct si_lockTableElement {
    si_locktype_t type;
    void *lock;         // the lock object; for a reader-writer lock its handle
} si_lockTableElement_t;

#define SI_LOCKTABLE_ENTRIES 128
#define SI_LOCKTABLE_MAGIC 0x54544C00u
#define SI_LOCKTABLE_DEAD_MAGIC 0x74746C00u

// Entries at or below last may be free (holes); entries above last are free.
typedef struct si_lockTable {
    uint32_t magic;
    si_thread_t id;
    int osid;
    int last;           // highest entry in use, -1 when empty
    si_lockTableElement_t locks[SI_LOCKTABLE_ENTRIES];
} si_lockTable_t;

typedef void *(*si_thread_entry_fn)(void *);
typedef void (*si_thread_key_destructor_fn)(void *);

// Starts a detached thread; *thread is its identifier, or -1 on failure.
dv_err_t dv_si_thread_create(si_thread_t *thread, void *reserved,
                             si_thread_entry_fn entrypoint, void *arg);
// Ends the calling thread (or, on the main thread, the process with the
// status as exit code). Ends the process if the caller still holds locks.
void dv_si_thread_exit(void *status) __attribute__((noreturn));
// Waits until every thread started by dv_si_thread_create has ended through
// dv_si_thread_exit. A null time-out waits for ever; ETIME when it expires.
dv_err_t dv_si_thread_waitexit(const si_timespec_t *timeout);
si_thread_t dv_si_thread_self(void);
dv_bool_t dv_si_thread_equal(si_thread_t a, si_thread_t b);
dv_err_t dv_si_thread_yield(void);

// The destructor (may be null) runs when a thread ends through
// dv_si_thread_exit with a non-null value for the key.
dv_err_t dv_si_thread_keycreate(si_thread_key_t *key,
                                si_thread_key_destructor_fn destructor);
dv_err_t dv_si_thread_setspecific(si_thread_key_t key, const void *value);
void *dv_si_thread_getspecific(si_thread_key_t key);

// The caller's lock table, or null when it has none.
si_lockTable_t *dv_si_thread_getLockTable(void);
void si_thread_recordLock(void *lock, si_locktype_t type);
void si_thread_releaseLock(void *lock);
void si_thread_upgradeLock(void *lock, si_locktype_t type);
dv_bool_t si_thread_holdingLocks(void);
// Ends the process when the caller still holds a recorded lock.
void si_thread_lockExitCheck(void);
// Writes the table to standard error with plain writes; no allocation.
void dv_si_thread_dump_locktable(si_lockTable_t *table, const char *name);

// Start-up hooks.
dv_err_t dv_si_thread_sys_key_init(void);
dv_err_t dv_si_thread_component_init(void);
dv_err_t dv_si_thread_component_daemonized_init(void);

DV_EXTERN_C_END

#endif
