// CI_Time: the common base, the free operators and the helpers the time
// classes share.
#include "CI_Time.h"

#include <cerrno>
#include <cstring>

#include "CI_Arith.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "dv_si_error.h"
#include "time/ci_time_internal.h"

namespace ci_time_internal {

const char* const location = "zedavu/ci_time";

si_timespec_t now()
{
    si_timespec_t ts = {0, 0};
    CI_Check(dv_si_gettime(&ts));
    return ts;
}

const dv_time_formats_t* formatsOrStandard(const dv_time_formats_t* formats)
{
    if (formats != nullptr)
        return formats;
    if (dv_std_time_formats != nullptr)
        return dv_std_time_formats;
    static const dv_time_formats_t defaults = {
        DV_TIME_FORMAT_DATE_DEFAULT,
        DV_TIME_FORMAT_TIME_DEFAULT,
        DV_TIME_FORMAT_DATE_DEFAULT " " DV_TIME_FORMAT_TIME_DEFAULT,
        DV_TIME_FORMAT_HPTIME_DEFAULT,
        DV_TIME_FORMAT_INTERVAL_DEFAULT,
        DV_TIME_FORMAT_HPINTERVAL_DEFAULT,
    };
    return &defaults;
}

FormatCopy markedFormatCopy(const char* fmt)
{
    FormatCopy copy(strdup(fmt != nullptr ? fmt : ""));
    if (!copy)
        CI_ExFatal(ENOMEM).throwThis();
    dv_si_substitute_hp_format(copy.get(), hpMarker);
    return copy;
}

CI_String replaceMarkers(const char* text, const char* sub)
{
    CI_String result("");
    const char* run = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != hpMarker)
            continue;
        result += CI_String(run, static_cast<size_t>(p - run));
        if (sub != nullptr)
            result += sub;
        run = p + 1;
    }
    result += run;
    return result;
}

CI_String subSecondText(const char* hpfmt, int32_t nsec)
{
    char buf[textBufferSize];
    if (dv_si_format_hptime(buf, sizeof buf, hpfmt != nullptr ? hpfmt : "", nsec) != 0)
        return CI_String(".???");
    return CI_String(buf);
}

int32_t clampSeconds(int64_t secs)
{
    if (secs > INT32_MAX)
        return INT32_MAX;
    if (secs < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(secs);
}

CI_String message(dv_err_t code)
{
    return CI_String(dv_si_strerror(code));
}

}  // namespace ci_time_internal

using namespace ci_time_internal;

CI_Time::CI_Time(int32_t seconds, int32_t nanoseconds)
    : _seconds(seconds), _nanoseconds(nanoseconds)
{
    normalize();
}

CI_Time::CI_Time() : _seconds(0), _nanoseconds(0) {}

CI_Time::~CI_Time() = default;

void CI_Time::normalize()
{
    if (_nanoseconds > 0) {
        while (_nanoseconds > nsPerSecond - 1) {
            _nanoseconds -= nsPerSecond;
            _seconds = CI_Arith::sum(_seconds, 1);
        }
        if (_seconds < 0) {
            _nanoseconds -= nsPerSecond;
            _seconds = CI_Arith::sum(_seconds, 1);
        }
    } else {
        while (_nanoseconds <= -nsPerSecond) {
            _nanoseconds += nsPerSecond;
            _seconds = CI_Arith::diff(_seconds, 1);
        }
        if (_seconds > 0 && _nanoseconds < 0) {
            _nanoseconds += nsPerSecond;
            _seconds = CI_Arith::diff(_seconds, 1);
        }
    }
}

const CI_AbsTime& CI_Time::startOfTime()
{
    // Never destroyed: threads that outlive the static objects at exit
    // still wait up to these bounds.
    static const CI_AbsTime* start = new CI_AbsTime(0, 0);
    return *start;
}

const CI_AbsTime& CI_Time::endOfTime()
{
    static const CI_AbsTime* end = new CI_AbsTime(INT32_MAX, nsPerSecond - 1);
    return *end;
}

void CI_Time::sleep() const
{
    si_timespec_t timeout = *this;
    const CI_AbsTime deadline = asAbsTime();
    for (;;) {
        dv_err_t err = dv_si_nanosleep(&timeout, nullptr);
        if (err == 0)
            return;
        if (CI_AbsTime() >= deadline)
            return;
        if (err != EINTR)
            CI_ExError(err).throwThis();
        // A signal cut the sleep short: sleep for what is left of it.
        timeout = deadline;
    }
}

CI_RelTime operator-(const CI_AbsTime& a, const CI_AbsTime& b)
{
    return CI_RelTime(CI_Arith::diff(a.seconds(), b.seconds()),
                      a.nanoseconds() - b.nanoseconds());
}

CI_AbsTime operator+(const CI_AbsTime& a, const CI_RelTime& b)
{
    CI_AbsTime r(a);
    r += b;
    return r;
}

CI_AbsTime operator-(const CI_AbsTime& a, const CI_RelTime& b)
{
    CI_AbsTime r(a);
    r -= b;
    return r;
}

CI_AbsTime operator+(const CI_RelTime& a, const CI_AbsTime& b)
{
    CI_AbsTime r(b);
    r += a;
    return r;
}

CI_RelTime operator+(const CI_RelTime& a, const CI_RelTime& b)
{
    CI_RelTime r(a);
    r += b;
    return r;
}

CI_RelTime operator-(const CI_RelTime& a, const CI_RelTime& b)
{
    CI_RelTime r(a);
    r -= b;
    return r;
}

CI_AbsTime operator+(const CI_AbsTime& a, unsigned int secs)
{
    CI_AbsTime r(a);
    r._seconds = clampSeconds(static_cast<int64_t>(a._seconds) + secs);
    return r;
}

CI_AbsTime operator-(const CI_AbsTime& a, unsigned int secs)
{
    CI_AbsTime r(a);
    r._seconds = clampSeconds(static_cast<int64_t>(a._seconds) - secs);
    return r;
}

CI_AbsTime operator+(unsigned int secs, const CI_AbsTime& a)
{
    return a + secs;
}

CI_RelTime operator*(const CI_RelTime& a, double factor)
{
    CI_RelTime r(a);
    r *= factor;
    return r;
}

CI_RelTime operator*(double factor, const CI_RelTime& a)
{
    CI_RelTime r(a);
    r *= factor;
    return r;
}

CI_RelTime operator/(const CI_RelTime& a, double factor)
{
    CI_RelTime r(a);
    r /= factor;
    return r;
}

bool before(const CI_Time& a, const CI_Time& b)
{
    return a.asAbsTime() < b.asAbsTime();
}
