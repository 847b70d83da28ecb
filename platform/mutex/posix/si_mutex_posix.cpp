// Tracked and untracked mutexes, and one-byte tiny mutexes that borrow one
// of 512 shared mutex/condition slots chosen by address.
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>

#include "dv_si_mutex.h"
#include "dv_si_thread.h"
#include "mutex/si_mutex_internal.h"

namespace {

pthread_mutexattr_t recursiveAttr;
bool recursiveAttrReady = false;

si_tiny_mutex_element_t tiny_mucv_table[SI_TINY_MUTEX_SLOTS];

si_tiny_mutex_element_t *tinySlot(si_tiny_mutex_t *mutex)
{
    return &tiny_mucv_table[si_tiny_mutex_slot(mutex)];
}

int initRecursive(si_mutex_t *mutex)
{
    if (recursiveAttrReady)
        return pthread_mutex_init(mutex, &recursiveAttr);
    // Before the component has started: a one-off attribute set.
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc != 0)
        return rc;
    rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0)
        rc = pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc;
}

} // namespace

extern "C" {

unsigned si_tiny_mutex_slot(const si_tiny_mutex_t *mutex)
{
    uintptr_t n = (uintptr_t)mutex;
    return (unsigned)((n ^ (n >> 9)) & (SI_TINY_MUTEX_SLOTS - 1));
}

dv_err_t dv_si_mutex_component_init(void)
{
    if (!recursiveAttrReady) {
        int rc = pthread_mutexattr_init(&recursiveAttr);
        if (rc != 0)
            return rc;
        rc = pthread_mutexattr_settype(&recursiveAttr, PTHREAD_MUTEX_RECURSIVE);
        if (rc != 0) {
            pthread_mutexattr_destroy(&recursiveAttr);
            return rc;
        }
        recursiveAttrReady = true;
    }
    for (int i = 0; i < SI_TINY_MUTEX_SLOTS; i++) {
        int rc = dv_si_mutex_untracked_init(&tiny_mucv_table[i].mutex, nullptr);
        if (rc != 0)
            return rc;
        rc = dv_si_cond_init(&tiny_mucv_table[i].cvar, nullptr);
        if (rc != 0)
            return rc;
    }
    return 0;
}

dv_err_t dv_si_mutex_init(si_mutex_t *mutex, const char *attr)
{
    if (mutex == nullptr)
        return EFAULT;
    if (attr == nullptr || attr[0] == '\0' || strcmp(attr, "r") == 0)
        return pthread_mutex_init(mutex, nullptr);
    if (strcmp(attr, "R") == 0)
        return initRecursive(mutex);
    return EINVAL;
}

dv_err_t dv_si_mutex_lock(si_mutex_t *mutex)
{
    int rc = pthread_mutex_lock(mutex);
    if (rc == 0)
        si_thread_recordLock(mutex, SI_MUTEX);
    return rc;
}

dv_err_t dv_si_mutex_trylock(si_mutex_t *mutex)
{
    int rc = pthread_mutex_trylock(mutex);
    if (rc == 0)
        si_thread_recordLock(mutex, SI_MUTEX);
    return rc;
}

dv_err_t dv_si_mutex_unlock(si_mutex_t *mutex)
{
    si_thread_releaseLock(mutex);
    return pthread_mutex_unlock(mutex);
}

dv_err_t dv_si_mutex_destroy(si_mutex_t *mutex)
{
    return pthread_mutex_destroy(mutex);
}

dv_err_t dv_si_mutex_untracked_init(si_mutex_untracked_t *mutex, void *reserved)
{
    if (reserved != nullptr)
        return EFAULT;
    return pthread_mutex_init(mutex, nullptr);
}

dv_err_t dv_si_mutex_untracked_destroy(si_mutex_untracked_t *mutex)
{
    return pthread_mutex_destroy(mutex);
}

dv_err_t dv_si_mutex_untracked_lock(si_mutex_untracked_t *mutex)
{
    return pthread_mutex_lock(mutex);
}

dv_err_t dv_si_mutex_untracked_unlock(si_mutex_untracked_t *mutex)
{
    return pthread_mutex_unlock(mutex);
}

dv_err_t dv_si_tiny_mutex_init(si_tiny_mutex_t *mutex, void *reserved)
{
    if (mutex == nullptr || reserved != nullptr)
        return EFAULT;
    *mutex = 0;
    return 0;
}

dv_err_t dv_si_tiny_mutex_destroy(si_tiny_mutex_t *mutex)
{
    if (mutex == nullptr)
        return EFAULT;
    *mutex = 0;
    return 0;
}

dv_err_t dv_si_tiny_mutex_lock(si_tiny_mutex_t *mutex)
{
    if (mutex == nullptr)
        return EFAULT;
    si_tiny_mutex_element_t *slot = tinySlot(mutex);
    int rc = pthread_mutex_lock(&slot->mutex);
    if (rc != 0)
        return rc;
    while (*mutex != 0) {
        rc = dv_si_cond_wait(&slot->cvar, &slot->mutex);
        if (rc != 0) {
            pthread_mutex_unlock(&slot->mutex);
            return rc;
        }
    }
    *mutex = 1;
    rc = pthread_mutex_unlock(&slot->mutex);
    if (rc == 0)
        si_thread_recordLock(mutex, SI_TINY_MUTEX);
    return rc;
}

dv_err_t dv_si_tiny_mutex_unlock(si_tiny_mutex_t *mutex)
{
    if (mutex == nullptr)
        return EFAULT;
    si_tiny_mutex_element_t *slot = tinySlot(mutex);
    int rc = pthread_mutex_lock(&slot->mutex);
    if (rc != 0)
        return rc;
    *mutex = 0;
    si_thread_releaseLock(mutex);
    // Waiters for other tiny mutexes may share the slot: wake them all.
    pthread_cond_broadcast(&slot->cvar);
    return pthread_mutex_unlock(&slot->mutex);
}

} // extern "C"
