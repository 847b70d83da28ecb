// Tracked and untracked mutexes over the portability layer.
#include "CI_Mutex.h"

#include <errno.h>
#include <pthread.h>

#include "CI_Exception.h"

namespace {
char const kLocation[] = "zedavu/ci_mutex";

dv_bool_t tryAnswer(int rc, unsigned line)
{
    if (rc == 0)
        return 1;
    if (rc == EBUSY)
        return 0;
    CI_ExFatal(line, CI_String(kLocation), rc).throwThis();
}
} // namespace

CI_Mutex::CI_Mutex()
{
    CI_Check(dv_si_mutex_init(&_mutex, nullptr));
}

CI_Mutex::~CI_Mutex() noexcept(false)
{
    CI_Check(dv_si_mutex_destroy(&_mutex));
}

void CI_Mutex::lock() const
{
    CI_Check(dv_si_mutex_lock(&_mutex));
}

void CI_Mutex::unlock() const
{
    CI_Check(dv_si_mutex_unlock(&_mutex));
}

dv_bool_t CI_Mutex::tryLock() const
{
    return tryAnswer(dv_si_mutex_trylock(&_mutex), (unsigned)__LINE__);
}

CI_Mutex_Untracked::CI_Mutex_Untracked()
{
    CI_Check(dv_si_mutex_untracked_init(&_mutex, nullptr));
}

CI_Mutex_Untracked::~CI_Mutex_Untracked() noexcept(false)
{
    CI_Check(dv_si_mutex_untracked_destroy(&_mutex));
}

// Straight to POSIX: these locks must never reach a lock table.
void CI_Mutex_Untracked::lock() const
{
    CI_Check(pthread_mutex_lock(&_mutex));
}

void CI_Mutex_Untracked::unlock() const
{
    CI_Check(pthread_mutex_unlock(&_mutex));
}

dv_bool_t CI_Mutex_Untracked::tryLock() const
{
    return tryAnswer(pthread_mutex_trylock(&_mutex), (unsigned)__LINE__);
}
