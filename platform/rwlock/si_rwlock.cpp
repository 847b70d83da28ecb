// Reader-writer locks over one mutex and an explicit FIFO queue of waiting
// threads: writer preference, and a read-to-write upgrade that goes to the
// head of the queue.
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

#include "dv_si_mutex.h"
#include "dv_si_rwlock.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "rwlock/si_rwlock_internal.h"

namespace {

// A thread's queue node; a thread waits on at most one lock at a time.
struct qlm_t {
    si_cond_t cond;
    qlm_t *next;
    dv_bool_t writer;
    dv_bool_t go;
};

} // namespace

struct irwlock {
    si_mutex_untracked_t busy;
    int readers;
    dv_bool_t writer;   // held, being granted, or waiting ahead
    dv_bool_t upgrader;
    qlm_t *head;
    qlm_t *tail;
};

extern "C" const si_rwlock_t dv_si_rwlock_empty_lock_extern = {nullptr, 0};

namespace {

si_thread_key_t qlm_key_static;
si_mutex_untracked_t init_static;

void qlmDestructor(void *value)
{
    qlm_t *q = static_cast<qlm_t *>(value);
    pthread_cond_destroy(&q->cond);
    free(q);
}

void lockBusy(irwlock *st)
{
    if (pthread_mutex_lock(&st->busy) != 0)
        DV_SI_PANIC();
}

void unlockBusy(irwlock *st)
{
    if (pthread_mutex_unlock(&st->busy) != 0)
        DV_SI_PANIC();
}

bool valid(const si_rwlock_t *lock)
{
    return lock != nullptr && lock->magic == SI_RWLOCK_MAGIC && lock->val != nullptr;
}

// The caller's node, created on first need; null when memory ran out.
qlm_t *selfNode(void)
{
    qlm_t *q = static_cast<qlm_t *>(dv_si_thread_getspecific(qlm_key_static));
    if (q == nullptr) {
        dv_si_rw_init(nullptr, nullptr);
        q = static_cast<qlm_t *>(dv_si_thread_getspecific(qlm_key_static));
    }
    return q;
}

void pushTail(irwlock *st, qlm_t *q)
{
    q->next = nullptr;
    if (st->tail != nullptr)
        st->tail->next = q;
    else
        st->head = q;
    st->tail = q;
}

void pushHead(irwlock *st, qlm_t *q)
{
    q->next = st->head;
    st->head = q;
    if (st->tail == nullptr)
        st->tail = q;
}

qlm_t *popHead(irwlock *st)
{
    qlm_t *q = st->head;
    st->head = q->next;
    if (st->head == nullptr)
        st->tail = nullptr;
    q->next = nullptr;
    return q;
}

// Sleeps with busy released until a granter sets go.
void awaitGrant(irwlock *st, qlm_t *q)
{
    while (!q->go) {
        if (dv_si_cond_wait(&q->cond, &st->busy) != 0)
            DV_SI_PANIC();
    }
}

} // namespace

extern "C" {

dv_err_t dv_si_rwlock_component_init(void)
{
    dv_err_t rc1 = dv_si_thread_keycreate(&qlm_key_static, qlmDestructor);
    dv_err_t rc2 = dv_si_mutex_untracked_init(&init_static, nullptr);
    return (rc1 != 0 || rc2 != 0) ? 1 : 0;
}

dv_err_t dv_si_rw_init(si_rwlock_t *lock, void *dummy)
{
    if (pthread_mutex_lock(&init_static) != 0)
        DV_SI_PANIC();

    dv_err_t result = 0;
    if (dv_si_thread_getspecific(qlm_key_static) == nullptr) {
        qlm_t *q = static_cast<qlm_t *>(malloc(sizeof *q));
        if (q == nullptr) {
            result = ENOMEM;
        } else {
            if (dv_si_cond_init(&q->cond, nullptr) != 0)
                DV_SI_PANIC();
            q->next = nullptr;
            q->writer = 0;
            q->go = 0;
            int rc = dv_si_thread_setspecific(qlm_key_static, q);
            if (rc != 0) {
                if (rc != ENOMEM)
                    DV_SI_PANIC();
                pthread_cond_destroy(&q->cond);
                free(q);
                result = ENOMEM;
            }
        }
    }

    if (result != 0) {
        // out of memory for the node
    } else if (dummy != nullptr || lock == nullptr) {
        result = EFAULT;
    } else if (lock->magic == SI_RWLOCK_MAGIC && lock->val != nullptr) {
        result = EEXIST;
    } else {
        *lock = dv_si_rwlock_empty_lock_extern;
        irwlock *st = static_cast<irwlock *>(malloc(sizeof *st));
        if (st == nullptr) {
            result = ENOMEM;
        } else {
            int rc = dv_si_mutex_untracked_init(&st->busy, nullptr);
            if (rc != 0) {
                free(st);
                if (rc != EAGAIN && rc != ENOMEM)
                    DV_SI_PANIC();
                result = ENOMEM;
            } else {
                st->readers = 0;
                st->writer = 0;
                st->upgrader = 0;
                st->head = nullptr;
                st->tail = nullptr;
                lock->val = st;
                lock->magic = SI_RWLOCK_MAGIC;
            }
        }
    }

    if (pthread_mutex_unlock(&init_static) != 0)
        DV_SI_PANIC();
    return result;
}

dv_err_t dv_si_rw_destroy(si_rwlock_t *lock)
{
    if (!valid(lock))
        return EFAULT;
    irwlock *st = lock->val;
    lockBusy(st);
    bool busy = st->readers != 0 || st->writer || st->upgrader || st->head != nullptr;
    unlockBusy(st);
    if (busy)
        return EBUSY;
    *lock = dv_si_rwlock_empty_lock_extern;
    pthread_mutex_destroy(&st->busy);
    free(st);
    return 0;
}

dv_err_t dv_si_rw_rdlock(si_rwlock_t *lock)
{
    if (!valid(lock))
        return EFAULT;
    irwlock *st = lock->val;
    lockBusy(st);
    if (!st->writer) {
        st->readers++;
    } else {
        qlm_t *q = selfNode();
        if (q == nullptr) {
            unlockBusy(st);
            return ENOMEM;
        }
        q->writer = 0;
        pushTail(st, q);
        q->go = 0;
        awaitGrant(st, q);   // the granter has counted us
    }
    si_thread_recordLock(lock, SI_READLOCK);
    unlockBusy(st);
    return 0;
}

dv_err_t dv_si_rw_wrlock(si_rwlock_t *lock)
{
    if (!valid(lock))
        return EFAULT;
    irwlock *st = lock->val;
    lockBusy(st);
    dv_bool_t wasWriter = st->writer;
    st->writer = 1;
    if (wasWriter || st->readers > 0) {
        qlm_t *q = selfNode();
        if (q == nullptr) {
            st->writer = wasWriter;
            unlockBusy(st);
            return ENOMEM;
        }
        q->writer = 1;
        pushTail(st, q);
        q->go = 0;
        awaitGrant(st, q);
    }
    si_thread_recordLock(lock, SI_WRITELOCK);
    unlockBusy(st);
    return 0;
}

dv_err_t dv_si_rw_upgrade(si_rwlock_t *lock)
{
    if (!valid(lock))
        return EFAULT;
    irwlock *st = lock->val;
    lockBusy(st);
    if (st->upgrader) {
        unlockBusy(st);
        return EBUSY;
    }
    dv_bool_t wasWriter = st->writer;
    st->upgrader = 1;
    st->writer = 1;
    st->readers--;
    if (st->readers <= 0) {
        st->upgrader = 0;
    } else {
        qlm_t *q = selfNode();
        if (q == nullptr) {
            st->readers++;
            st->writer = wasWriter;
            st->upgrader = 0;
            unlockBusy(st);
            return ENOMEM;
        }
        q->writer = 1;
        pushHead(st, q);
        q->go = 0;
        awaitGrant(st, q);
    }
    si_thread_upgradeLock(lock, SI_WRITELOCK);
    unlockBusy(st);
    return 0;
}

dv_err_t dv_si_rw_unlock(si_rwlock_t *lock)
{
    if (!valid(lock))
        return EFAULT;
    si_thread_releaseLock(lock);
    irwlock *st = lock->val;
    lockBusy(st);
    if (st->readers <= 0)
        st->writer = 0;
    else
        st->readers--;

    while (st->head != nullptr) {
        qlm_t *q = popHead(st);
        if (q->writer) {
            st->writer = 1;
            if (st->readers > 0) {
                pushHead(st, q);
                break;
            }
            st->upgrader = 0;
        } else {
            st->readers++;
        }
        q->go = 1;
        pthread_cond_signal(&q->cond);
        if (st->writer)
            break;
    }
    unlockBusy(st);
    return 0;
}

dv_err_t si_rw_get_state(si_rwlock_t *lock, si_rw_state_t *state)
{
    if (!valid(lock) || state == nullptr)
        return EFAULT;
    irwlock *st = lock->val;
    lockBusy(st);
    state->readers = st->readers;
    state->writer = st->writer;
    state->upgrader = st->upgrader;
    state->queued = 0;
    state->queuedWriters = 0;
    for (qlm_t *q = st->head; q != nullptr; q = q->next) {
        state->queued++;
        if (q->writer)
            state->queuedWriters++;
    }
    unlockBusy(st);
    return 0;
}

} // extern "C"
