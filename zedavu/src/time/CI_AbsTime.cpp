// CI_AbsTime: a point in time counted from the Epoch.
#include <cstring>

#include "CI_Arith.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Time.h"
#include "time/ci_time_internal.h"

using namespace ci_time_internal;

CI_AbsTime::CI_AbsTime() : CI_Time()
{
    si_timespec_t t = now();
    _seconds = t.seconds;
    _nanoseconds = t.nanoseconds;
}

CI_AbsTime::CI_AbsTime(int32_t seconds, int32_t nanoseconds) : CI_Time(seconds, nanoseconds) {}

CI_AbsTime::CI_AbsTime(const struct tm& bt) : CI_Time()
{
    struct tm copy = bt;
    time_t t = dv_si_mktime(&copy);
    if (t == static_cast<time_t>(-1))
        CI_ExError(CI_EINVALIDTIME).throwThis();
    _seconds = clampSeconds(static_cast<int64_t>(t));
}

CI_AbsTime::CI_AbsTime(const si_timespec_t& timeout) : CI_Time()
{
    const CI_RelTime span(timeout);
    const si_timespec_t t = now();
    _seconds = CI_Arith::sum(t.seconds, span.seconds());
    _nanoseconds = t.nanoseconds + span.nanoseconds();
    normalize();
}

CI_AbsTime::CI_AbsTime(const CI_RelTime& rt) : CI_AbsTime()
{
    *this += rt;
}

CI_AbsTime::CI_AbsTime(const CI_AbsTime& other) = default;

CI_AbsTime& CI_AbsTime::operator=(const CI_AbsTime& other) = default;

CI_Time* CI_AbsTime::clone() const
{
    return new CI_AbsTime(*this);
}

CI_AbsTime CI_AbsTime::asAbsTime() const
{
    return *this;
}

CI_RelTime CI_AbsTime::asRelTime() const
{
    return *this - CI_AbsTime();
}

struct tm CI_AbsTime::asTimeStruct(Zone zone) const
{
    if (zone != Local && zone != UTC)
        CI_ExFatal(static_cast<unsigned>(__LINE__), CI_String(location), CI_EPRECONDFAIL,
                   CI_String("zone == Local || zone == UTC"))
            .throwThis();
    int32_t secs = _seconds;
    if (_nanoseconds > halfSecond)
        secs = CI_Arith::sum(secs, 1);
    else if (_nanoseconds < -halfSecond)
        secs = CI_Arith::diff(secs, 1);
    struct tm bt;
    std::memset(&bt, 0, sizeof bt);
    // A time the platform cannot convert (UTC before the Epoch) leaves the
    // record zeroed.
    if (zone == Local)
        dv_si_localtime(static_cast<time_t>(secs), &bt);
    else
        dv_si_gmtime(static_cast<time_t>(secs), &bt);
    return bt;
}

CI_AbsTime::operator si_timespec_t() const
{
    return static_cast<si_timespec_t>(*this - CI_AbsTime());
}

CI_String CI_AbsTime::asString(dv_bool_t full, const dv_time_formats_t* formats) const
{
    const dv_time_formats_t* f = formatsOrStandard(formats);
    FormatCopy fmt = markedFormatCopy(f->datetime);

    int32_t secs = _seconds;
    if (!full && _nanoseconds > halfSecond)
        secs = CI_Arith::sum(secs, 1);

    if (_seconds == 0 && _nanoseconds == 0)
        return message(CI_ETHEEPOCH);
    if (*this == endOfTime())
        return message(CI_EENDOFTIME);
    if (secs < 0)
        return message(CI_EINVALIDTIME);

    struct tm bt;
    if (dv_si_localtime(static_cast<time_t>(secs), &bt) != 0)
        return message(CI_EINVALIDTIME);
    char buf[textBufferSize];
    size_t n = dv_si_strftime(buf, sizeof buf, fmt.get(), &bt);
    // The platform answers 0 (and fills the buffer) when the text did not fit.
    if (n == 0 || n == static_cast<size_t>(-1))
        return message(CI_EINVALIDTIME);

    if (!full)
        return replaceMarkers(buf, nullptr);
    CI_String sub = subSecondText(f->hptime, _nanoseconds);
    return replaceMarkers(buf, sub.data());
}

CI_AbsTime& CI_AbsTime::operator+=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::sum(_seconds, rt.seconds());
    _nanoseconds += rt.nanoseconds();
    normalize();
    return *this;
}

CI_AbsTime& CI_AbsTime::operator-=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::diff(_seconds, rt.seconds());
    _nanoseconds -= rt.nanoseconds();
    normalize();
    return *this;
}

CI_Time::Class CI_AbsTime::getClass() const
{
    return absTime;
}

bool CI_AbsTime::operator==(const CI_AbsTime& t) const
{
    return _seconds == t._seconds && _nanoseconds == t._nanoseconds;
}

bool CI_AbsTime::operator!=(const CI_AbsTime& t) const
{
    return !(*this == t);
}

bool CI_AbsTime::operator<(const CI_AbsTime& t) const
{
    if (_seconds != t._seconds)
        return _seconds < t._seconds;
    return _nanoseconds < t._nanoseconds;
}

bool CI_AbsTime::operator<=(const CI_AbsTime& t) const
{
    if (_seconds != t._seconds)
        return _seconds < t._seconds;
    return _nanoseconds <= t._nanoseconds;
}

bool CI_AbsTime::operator>(const CI_AbsTime& t) const
{
    return !(*this <= t);
}

bool CI_AbsTime::operator>=(const CI_AbsTime& t) const
{
    return !(*this < t);
}
