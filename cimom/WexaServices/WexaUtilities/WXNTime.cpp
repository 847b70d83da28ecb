// Wall-clock seconds printed as the local time of day.
#include "WXNTime.h"

#include <ctime>
#include <iomanip>
#include <ostream>

#include "dv_si_time.h"

WXNTime::WXNTime() : _seconds(static_cast<int64_t>(time(nullptr))) {}

WXNTime::WXNTime(int64_t seconds) : _seconds(seconds) {}

std::ostream& operator<<(std::ostream& os, const WXNTime& time)
{
    struct tm local = {};
    // The platform's conversion takes the locale lock; TZ is process-wide.
    dv_si_localtime(static_cast<time_t>(time.seconds()), &local);
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return os << text;
}
