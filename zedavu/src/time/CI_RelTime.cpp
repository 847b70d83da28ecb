// CI_RelTime: a signed interval.
#include <cmath>

#include "CI_Arith.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Time.h"
#include "time/ci_time_internal.h"

using namespace ci_time_internal;

CI_RelTime::CI_RelTime(int32_t seconds, int32_t nanoseconds) : CI_Time(seconds, nanoseconds) {}

CI_RelTime::CI_RelTime(double seconds) : CI_Time()
{
    double magnitude = std::fabs(seconds);
    // Out of the 32-bit range the interval saturates instead of invoking an
    // undefined conversion; not a number is taken as 0.
    if (std::isnan(magnitude))
        return;
    if (magnitude >= 2147483648.0) {
        _seconds = INT32_MAX;
        _nanoseconds = nsPerSecond - 1;
    } else {
        double whole = std::trunc(magnitude);
        _seconds = static_cast<int32_t>(whole);
        _nanoseconds = static_cast<int32_t>((magnitude - whole) * 1e9);
    }
    if (seconds < 0) {
        _seconds = -_seconds;
        _nanoseconds = -_nanoseconds;
    }
}

CI_RelTime::CI_RelTime(const si_timespec_t& ts) : CI_Time(ts.seconds, ts.nanoseconds) {}

CI_RelTime::CI_RelTime(const CI_AbsTime& at) : CI_RelTime(at - CI_AbsTime()) {}

CI_RelTime::CI_RelTime(const struct tm& bt) : CI_Time()
{
    struct tm copy = bt;
    time_t t = dv_si_mktime(&copy);
    if (t == static_cast<time_t>(-1))
        CI_ExError(CI_EINVALIDTIME).throwThis();
    const si_timespec_t n = now();
    _seconds = CI_Arith::diff(clampSeconds(static_cast<int64_t>(t)), n.seconds);
    _nanoseconds = 0 - n.nanoseconds;
    normalize();
}

CI_RelTime::CI_RelTime(const CI_RelTime& other) = default;

CI_RelTime& CI_RelTime::operator=(const CI_RelTime& other) = default;

CI_Time* CI_RelTime::clone() const
{
    return new CI_RelTime(*this);
}

CI_AbsTime CI_RelTime::asAbsTime() const
{
    return CI_AbsTime() + *this;
}

CI_RelTime CI_RelTime::asRelTime() const
{
    return *this;
}

struct tm CI_RelTime::asTimeStruct(Zone zone) const
{
    return asAbsTime().asTimeStruct(zone);
}

CI_RelTime::operator si_timespec_t() const
{
    si_timespec_t ts = {0, 0};
    if (_seconds < 0 || (_seconds == 0 && _nanoseconds < 0))
        return ts;
    ts.seconds = _seconds;
    ts.nanoseconds = _nanoseconds;
    return ts;
}

CI_String CI_RelTime::asString(dv_bool_t full, const dv_time_formats_t* formats) const
{
    const dv_time_formats_t* f = formatsOrStandard(formats);
    FormatCopy fmt = markedFormatCopy(f->interval);

    CI_String text("");
    // Magnitudes in unsigned arithmetic: -INT32_MIN does not fit an int32.
    uint32_t secs = static_cast<uint32_t>(_seconds);
    uint32_t nsec = static_cast<uint32_t>(_nanoseconds);
    if (_seconds < 0 || (_seconds == 0 && _nanoseconds < 0)) {
        text += "-";
        secs = 0u - secs;
        nsec = 0u - nsec;
    }
    if (!full && nsec > static_cast<uint32_t>(halfSecond))
        ++secs;

    char buf[textBufferSize];
    if (dv_si_format_interval(buf, sizeof buf, fmt.get(), secs) != 0)
        text += "??? ?:?:?";
    else
        text += buf;

    if (!full)
        return replaceMarkers(text.data(), nullptr);
    CI_String sub = subSecondText(f->hpinterval, static_cast<int32_t>(nsec));
    return replaceMarkers(text.data(), sub.data());
}

CI_RelTime& CI_RelTime::operator+=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::sum(_seconds, rt._seconds);
    _nanoseconds += rt._nanoseconds;
    normalize();
    return *this;
}

CI_RelTime& CI_RelTime::operator-=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::diff(_seconds, rt._seconds);
    _nanoseconds -= rt._nanoseconds;
    normalize();
    return *this;
}

CI_Time::Class CI_RelTime::getClass() const
{
    return relTime;
}

bool CI_RelTime::operator==(const CI_RelTime& t) const
{
    return _seconds == t._seconds && _nanoseconds == t._nanoseconds;
}

bool CI_RelTime::operator!=(const CI_RelTime& t) const
{
    return !(*this == t);
}

bool CI_RelTime::operator<(const CI_RelTime& t) const
{
    if (_seconds != t._seconds)
        return _seconds < t._seconds;
    return _nanoseconds < t._nanoseconds;
}

bool CI_RelTime::operator<=(const CI_RelTime& t) const
{
    if (_seconds != t._seconds)
        return _seconds < t._seconds;
    return _nanoseconds <= t._nanoseconds;
}

bool CI_RelTime::operator>(const CI_RelTime& t) const
{
    return !(*this <= t);
}

bool CI_RelTime::operator>=(const CI_RelTime& t) const
{
    return !(*this < t);
}

CI_RelTime CI_RelTime::operator*=(double factor)
{
    double secs = _seconds + _nanoseconds * 1e-9;
    *this = CI_RelTime(secs * factor);
    return *this;
}

CI_RelTime CI_RelTime::operator/=(double factor)
{
    double secs = _seconds + _nanoseconds * 1e-9;
    *this = CI_RelTime(secs / factor);
    return *this;
}
