// Threads over POSIX threads: start, end, the live-thread count, keys with
// destructors run by the layer, and the thread component's start-up.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "thread/si_signal_internal.h"
#include "thread/si_thread_internal.h"
#include "thread/si_thread_private.h"

namespace {

struct si_thread_destructor_t {
    si_thread_key_t key;
    si_thread_key_destructor_fn destructor;
    si_thread_destructor_t *next;
};

struct si_thread_entry_t {
    si_thread_entry_fn entrypoint;
    void *arg;
};

const size_t kDefaultStackSize = 2097152;

si_thread_destructor_t *destructorList = nullptr;
si_mutex_untracked_t destructorLock;

si_thread_key_t lockTableKey;
bool lockTableKeyReady = false;

int threadCount = 0;
si_mutex_untracked_t countLock;
si_cond_t exitCond;

pthread_t mainThread;
bool mainThreadKnown = false;

pthread_attr_t sharedAttr;

si_thread_t lowBits(pthread_t t)
{
    return (si_thread_t)(uint32_t)(uintptr_t)t;
}

void lockOrPanic(si_mutex_untracked_t *m, const char *file, unsigned line)
{
    if (pthread_mutex_lock(m) != 0)
        dv_si_panic_internal(file, line);
}

void unlockOrPanic(si_mutex_untracked_t *m, const char *file, unsigned line)
{
    if (pthread_mutex_unlock(m) != 0)
        dv_si_panic_internal(file, line);
}

#define LOCK_OR_PANIC(m) lockOrPanic((m), __FILE__, (unsigned)__LINE__)
#define UNLOCK_OR_PANIC(m) unlockOrPanic((m), __FILE__, (unsigned)__LINE__)

void lockTableDestructor(void *value)
{
    si_lockTable_t *t = static_cast<si_lockTable_t *>(value);
    t->magic = SI_LOCKTABLE_DEAD_MAGIC;
    free(t);
}

void createLockTable(void)
{
    si_lockTable_t *t = static_cast<si_lockTable_t *>(malloc(sizeof *t));
    if (t == nullptr)
        DV_SI_PANIC();
    memset(t, 0, sizeof *t);
    t->magic = SI_LOCKTABLE_MAGIC;
    t->id = dv_si_thread_self();
    t->osid = (int)t->id;
    t->last = -1;
    if (pthread_setspecific((pthread_key_t)lockTableKey, t) != 0) {
        fputs("UNABLE TO SET KEY", stdout);
        fflush(stdout);
        free(t);
    }
}

void *threadStart(void *p)
{
    createLockTable();
    si_thread_entry_t *block = static_cast<si_thread_entry_t *>(p);
    si_thread_entry_fn entrypoint = block->entrypoint;
    void *arg = block->arg;
    free(block);
    dv_si_thread_exit(entrypoint(arg));
}

void runKeyDestructors(void)
{
    LOCK_OR_PANIC(&destructorLock);
    for (si_thread_destructor_t *d = destructorList; d != nullptr; d = d->next) {
        pthread_key_t key = (pthread_key_t)d->key;
        void *value = pthread_getspecific(key);
        if (value != nullptr && d->destructor != nullptr) {
            // Cleared first so nothing later in the thread's end finds a
            // value that has been freed.
            pthread_setspecific(key, nullptr);
            d->destructor(value);
        }
    }
    UNLOCK_OR_PANIC(&destructorLock);
}

// Stack size step of the start-up; 0 or the error that ends it.
dv_err_t setStackSize(void)
{
    pthread_attr_setstacksize(&sharedAttr, kDefaultStackSize);

    const char *minText = getenv("DV_STACK_MIN");
    bool minSet = minText != nullptr;
    long long wanted = minSet ? strtoll(minText, nullptr, 10) * 1024LL : 0;

    size_t current = 0;
    int rc = pthread_attr_getstacksize(&sharedAttr, &current);
    if (rc == ENOSYS || (rc == 0 && current == 0)) {
        if (minSet)
            dv_si_syslog(SI_LOG_WARNING, "%s",
                         dv_si_strerror(THREAD_ENOSETSTACKSIZE));
        return 0;
    }
    if (rc != 0)
        return rc;

    size_t size = current;
    if (minSet) {
        if (wanted <= 0 || (unsigned long long)wanted < current) {
            char text[500];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
            snprintf(text, sizeof text, dv_si_strerror(THREAD_EDEFAULTBIGGER),
                     (int)wanted, (int)current);
#pragma GCC diagnostic pop
            dv_si_syslog(SI_LOG_WARNING, "%s", text);
        } else {
            size = (size_t)wanted;
        }
    }
    if (size > current)
        return pthread_attr_setstacksize(&sharedAttr, size);
    return 0;
}

} // namespace

extern "C" {

si_lockTable_t *si_thread_current_locktable(void)
{
    if (!lockTableKeyReady)
        return nullptr;
    return static_cast<si_lockTable_t *>(
        pthread_getspecific((pthread_key_t)lockTableKey));
}

const pthread_attr_t *si_thread_shared_attr(void)
{
    return &sharedAttr;
}

void si_thread_count_hold(void)
{
    LOCK_OR_PANIC(&countLock);
    threadCount++;
    UNLOCK_OR_PANIC(&countLock);
}

dv_err_t dv_si_thread_create(si_thread_t *thread, void *reserved,
                             si_thread_entry_fn entrypoint, void *arg)
{
    if (thread != nullptr)
        *thread = -1;
    if (reserved != nullptr || thread == nullptr || entrypoint == nullptr)
        return EFAULT;

    si_thread_entry_t *block =
        static_cast<si_thread_entry_t *>(malloc(sizeof *block));
    if (block == nullptr)
        return ENOMEM;
    block->entrypoint = entrypoint;
    block->arg = arg;

    // Counted before the thread exists, so a waiter cannot miss it.
    LOCK_OR_PANIC(&countLock);
    threadCount++;
    pthread_t handle;
    int rc = pthread_create(&handle, &sharedAttr, threadStart, block);
    if (rc != 0) {
        threadCount--;
        free(block);
    } else {
        *thread = lowBits(handle);
    }
    UNLOCK_OR_PANIC(&countLock);
    return rc;
}

void dv_si_thread_exit(void *status)
{
    si_thread_lockExitCheck();
    if (mainThreadKnown && pthread_equal(pthread_self(), mainThread))
        exit((int)(intptr_t)status);

    runKeyDestructors();

    LOCK_OR_PANIC(&countLock);
    threadCount--;
    if (threadCount < 0)
        DV_SI_PANIC();
    if (threadCount == 0 && pthread_cond_broadcast(&exitCond) != 0)
        DV_SI_PANIC();
    UNLOCK_OR_PANIC(&countLock);
    pthread_exit(status);
}

dv_err_t dv_si_thread_waitexit(const si_timespec_t *timeout)
{
    dv_err_t err = 0;
    LOCK_OR_PANIC(&countLock);
    while (threadCount > 0) {
        dv_err_t rc = timeout != nullptr
                          ? dv_si_cond_timedwait(&exitCond, &countLock, timeout)
                          : dv_si_cond_wait(&exitCond, &countLock);
        if (rc != 0 && rc != EINTR) {
            err = rc;
            break;
        }
    }
    UNLOCK_OR_PANIC(&countLock);
    return err;
}

si_thread_t dv_si_thread_self(void)
{
    return lowBits(pthread_self());
}

dv_bool_t dv_si_thread_equal(si_thread_t a, si_thread_t b)
{
    return a == b;
}

dv_err_t dv_si_thread_yield(void)
{
    sched_yield();
    return 0;
}

dv_err_t dv_si_thread_keycreate(si_thread_key_t *key,
                                si_thread_key_destructor_fn destructor)
{
    if (key == nullptr)
        return EFAULT;
    pthread_key_t k;
    // The system runs the destructor too, for threads this layer did not
    // start (their values would leak otherwise); the layer's own threads
    // clear their values before they end, so nothing is freed twice.
    int rc = pthread_key_create(&k, destructor);
    if (rc != 0)
        return rc;
    *key = (si_thread_key_t)k;
    if (destructor == nullptr)
        return 0;

    si_thread_destructor_t *node =
        static_cast<si_thread_destructor_t *>(malloc(sizeof *node));
    if (node == nullptr)
        return ENOMEM;
    node->key = *key;
    node->destructor = destructor;
    LOCK_OR_PANIC(&destructorLock);
    node->next = destructorList;
    destructorList = node;
    UNLOCK_OR_PANIC(&destructorLock);
    return 0;
}

dv_err_t dv_si_thread_setspecific(si_thread_key_t key, const void *value)
{
    return pthread_setspecific((pthread_key_t)key, value);
}

void *dv_si_thread_getspecific(si_thread_key_t key)
{
    return pthread_getspecific((pthread_key_t)key);
}

dv_err_t dv_si_thread_sys_key_init(void)
{
    destructorList = nullptr;
    return dv_si_mutex_untracked_init(&destructorLock, nullptr);
}

dv_err_t dv_si_thread_component_init(void)
{
    dv_err_t rc = dv_si_thread_keycreate(&lockTableKey, lockTableDestructor);
    if (rc != 0)
        return rc;
    lockTableKeyReady = true;

    si_signal_read_switches();
    si_signal_save_initial_state();

    mainThread = pthread_self();
    mainThreadKnown = true;
    createLockTable();

    rc = dv_si_mutex_untracked_init(&countLock, nullptr);
    if (rc != 0)
        return rc;
    rc = dv_si_cond_init(&exitCond, nullptr);
    if (rc != 0)
        return rc;
    threadCount = 0;

    rc = pthread_attr_init(&sharedAttr);
    if (rc != 0)
        return rc;
    rc = pthread_setconcurrency(3);
    if (rc == 0)
        rc = pthread_attr_setdetachstate(&sharedAttr, PTHREAD_CREATE_DETACHED);
    if (rc != 0) {
        pthread_attr_destroy(&sharedAttr);
        return rc;
    }

    rc = si_signal_block_and_start_waiter();
    if (rc != 0)
        return rc;

    rc = setStackSize();
    if (rc != 0) {
        pthread_attr_destroy(&sharedAttr);
        return rc;
    }

    si_signal_install_settings();
    return 0;
}

} // extern "C"
