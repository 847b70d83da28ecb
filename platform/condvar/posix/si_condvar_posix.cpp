// Condition variables: interruptions are ordinary wake-ups, and one limit
// type carries both relative and absolute time limits.
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include "condvar/si_condvar_internal.h"
#include "dv_si_mutex.h"
#include "dv_si_time.h"

extern "C" {

void si_cond_abs_limit(const si_timespec_t *now, const si_timespec_t *limit,
                       si_timespec_t *out)
{
    // 32-bit wrap-around is the overflow signal, so add unsigned.
    int32_t seconds = (int32_t)((uint32_t)now->seconds + (uint32_t)limit->seconds);
    int32_t nanoseconds =
        (int32_t)((uint32_t)now->nanoseconds + (uint32_t)limit->nanoseconds);
    if (nanoseconds > 999999999) {
        seconds = (int32_t)((uint32_t)seconds + 1u);
        nanoseconds -= 1000000000;
    }
    if (seconds < 0)
        seconds = INT32_MAX;
    out->seconds = seconds;
    out->nanoseconds = nanoseconds;
}

dv_err_t dv_si_condvar_component_init(void)
{
    return 0;
}

dv_err_t dv_si_cond_init(si_cond_t *cond, void *reserved)
{
    if (reserved != nullptr)
        return EFAULT;
    return pthread_cond_init(cond, nullptr);
}

dv_err_t dv_si_cond_destroy(si_cond_t *cond)
{
    return pthread_cond_destroy(cond);
}

dv_err_t dv_si_cond_signal(si_cond_t *cond)
{
    return pthread_cond_signal(cond);
}

dv_err_t dv_si_cond_broadcast(si_cond_t *cond)
{
    return pthread_cond_broadcast(cond);
}

dv_err_t dv_si_cond_wait(si_cond_t *cond, si_mutex_t *mutex)
{
    int rc = pthread_cond_wait(cond, mutex);
    return rc == EINTR ? 0 : rc;
}

dv_err_t dv_si_cond_timedwait(si_cond_t *cond, si_mutex_t *mutex,
                              const si_timespec_t *limit)
{
    si_timespec_t until = *limit;
    if (limit->seconds <= SI_TIMESPEC_RELATIVE_MAX) {
        si_timespec_t now;
        dv_err_t rc = dv_si_gettime(&now);
        if (rc != 0)
            return rc;
        si_cond_abs_limit(&now, limit, &until);
    }
    struct timespec ts;
    ts.tv_sec = until.seconds;
    ts.tv_nsec = until.nanoseconds;
    int rc = pthread_cond_timedwait(cond, mutex, &ts);
    if (rc == ETIMEDOUT) {
        // Pass on a wake-up that may have arrived just as the limit passed.
        pthread_cond_signal(cond);
        return ETIME;
    }
    return rc == EINTR ? 0 : rc;
}

} // extern "C"
