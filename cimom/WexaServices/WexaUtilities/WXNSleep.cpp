#include "WXNSleep.h"

#include "dv_si_time.h"

void WXNSleep(int32_t milliseconds)
{
    si_timespec_t duration;
    if (milliseconds < 1000) {
        duration.seconds = 0;
        duration.nanoseconds = static_cast<int32_t>(static_cast<int64_t>(milliseconds) * 1000000);
    } else {
        duration.seconds = milliseconds / 1000;
        duration.nanoseconds = (milliseconds % 1000) * 1000000;
    }
    // One sleep; an interrupted one is not resumed.
    dv_si_nanosleep(&duration, nullptr);
}
