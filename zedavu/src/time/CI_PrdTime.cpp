// CI_PrdTime: a periodic time, the next occurrence of which is found by
// walking the clock's ticks.
#include <cstring>

#include "CI_Arith.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "time/ci_time_internal.h"

using namespace ci_time_internal;

namespace {

constexpr uint64_t setFormBit = static_cast<uint64_t>(1) << 63;
constexpr unsigned int maxSetValue = 62;
constexpr unsigned int maxModField = 0xFFFF;
constexpr int secondsPerDay = 86400;
// Ticks looked at before nextAfter gives up.
constexpr int searchLimit = 35000;

[[noreturn]] void preconditionFailed(unsigned line, const char* cond)
{
    CI_ExFatal(line, CI_String(location), CI_EPRECONDFAIL, CI_String(cond)).throwThis();
}

struct ClockInfo {
    int32_t tick;
    const char* word;
    // Values listed by asString in the set form are those below this limit.
    unsigned int listLimit;
};

const ClockInfo* clockInfo(CI_PrdTime::Clock clock)
{
    static const ClockInfo table[] = {
        {3600, "hour", 25},
        {86400, "day of the week", 7},
        {86400, "day of the month", 31},
        {86400, "zero-based day of the month", 31},
        {86400, "day of the year", 31},
        {86400, "day since the Epoch", 31},
        {60, "minute", 60},
        {1, "second", 60},
    };
    int c = static_cast<int>(clock);
    if (c < 0 || c >= static_cast<int>(sizeof table / sizeof table[0]))
        return nullptr;
    return &table[c];
}

// The clock's value at secs, read from the local broken-down time.
uint32_t clockValue(CI_PrdTime::Clock clock, int32_t secs, const struct tm& local)
{
    switch (clock) {
    case CI_PrdTime::hourOfDay:
        return static_cast<uint32_t>(local.tm_hour);
    case CI_PrdTime::dayOfWeek:
        return static_cast<uint32_t>(local.tm_wday);
    case CI_PrdTime::dayOfMonth:
        return static_cast<uint32_t>(local.tm_mday);
    case CI_PrdTime::dayOfMonth0:
        return static_cast<uint32_t>(local.tm_mday - 1);
    case CI_PrdTime::dayOfYear:
        return static_cast<uint32_t>(local.tm_yday);
    case CI_PrdTime::dayOfEpoch:
        return static_cast<uint32_t>(secs / secondsPerDay);
    case CI_PrdTime::minuteOfHour:
        return static_cast<uint32_t>(local.tm_min);
    case CI_PrdTime::secondOfMinute:
        return static_cast<uint32_t>(local.tm_sec);
    }
    return 0;
}

}  // namespace

CI_PrdTime::Test CI_PrdTime::Test::inSet(const unsigned int* values, unsigned int count)
{
    uint64_t word = setFormBit;
    for (unsigned int i = 0; i < count; ++i) {
        if (values[i] > maxSetValue)
            preconditionFailed(__LINE__, "value <= 62");
        word |= static_cast<uint64_t>(1) << values[i];
    }
    return Test(word);
}

CI_PrdTime::Test CI_PrdTime::Test::inSet(std::initializer_list<unsigned int> values)
{
    return inSet(values.begin(), static_cast<unsigned int>(values.size()));
}

CI_PrdTime::Test CI_PrdTime::Test::modulo(unsigned int modulus, unsigned int value)
{
    // A modulus of 0 would divide by zero in check.
    if (modulus == 0 || modulus > maxModField)
        preconditionFailed(__LINE__, "modulus > 0 && modulus <= 65535");
    if (value > maxModField)
        preconditionFailed(__LINE__, "value <= 65535");
    return Test((static_cast<uint64_t>(modulus) << 16) | value);
}

dv_bool_t CI_PrdTime::Test::check(uint32_t v) const
{
    if (isSet())
        return static_cast<dv_bool_t>((tval >> (v % 64)) & 1);
    return (v % mod()) == value();
}

CI_PrdTime::CI_PrdTime(Clock clock, const Test& test, int32_t hours, int32_t minutes,
                       int32_t seconds)
    : CI_Time(clampSeconds(static_cast<int64_t>(hours) * 3600 +
                           static_cast<int64_t>(minutes) * 60 + seconds),
              0),
      _clock(clock), _test(test)
{
    if (tickRate(clock) == 0)
        preconditionFailed(__LINE__, "tickRate(clock) != 0");
}

CI_PrdTime::CI_PrdTime(Clock clock, const Test& test, double offset)
    : CI_PrdTime(clock, test, CI_RelTime(offset))
{
}

CI_PrdTime::CI_PrdTime(Clock clock, const Test& test, const CI_RelTime& offset)
    : CI_Time(offset.seconds(), offset.nanoseconds()), _clock(clock), _test(test)
{
    if (tickRate(clock) == 0)
        preconditionFailed(__LINE__, "tickRate(clock) != 0");
}

CI_PrdTime::CI_PrdTime(const CI_PrdTime& other) = default;

CI_PrdTime& CI_PrdTime::operator=(const CI_PrdTime& other) = default;

int32_t CI_PrdTime::tickRate(Clock clock)
{
    const ClockInfo* info = clockInfo(clock);
    return info != nullptr ? info->tick : 0;
}

CI_Time* CI_PrdTime::clone() const
{
    return new CI_PrdTime(*this);
}

CI_AbsTime CI_PrdTime::asAbsTime() const
{
    return nextAfter(CI_AbsTime());
}

CI_RelTime CI_PrdTime::asRelTime() const
{
    return asAbsTime() - CI_AbsTime();
}

struct tm CI_PrdTime::asTimeStruct(Zone zone) const
{
    return asAbsTime().asTimeStruct(zone);
}

CI_PrdTime::operator si_timespec_t() const
{
    return static_cast<si_timespec_t>(asAbsTime());
}

CI_String CI_PrdTime::asString(dv_bool_t full, const dv_time_formats_t*) const
{
    CI_String text("Every ");
    const ClockInfo* info = clockInfo(_clock);
    if (info != nullptr) {
        text += info->word;
    } else {
        text += "<<invalid clock value ";
        text += CI_fmt(static_cast<int>(_clock));
        text += ">>";
    }

    if (_test.isSet()) {
        unsigned int limit = info != nullptr ? info->listLimit : 31;
        text += " that's in {";
        const char* sep = "";
        for (unsigned int v = 0; v < limit; ++v) {
            if (!_test.check(v))
                continue;
            text += sep;
            text += CI_fmt(v);
            sep = ", ";
        }
        text += "}";
    } else {
        text += " that equals ";
        text += CI_fmt(_test.value());
        text += " mod ";
        text += CI_fmt(_test.mod());
    }

    if (_seconds != 0 || _nanoseconds != 0) {
        // The offset is always written in the standard formats.
        text += " + ";
        text += CI_RelTime(_seconds, _nanoseconds).asString(full, dv_std_time_formats);
    }
    return text;
}

CI_PrdTime& CI_PrdTime::operator+=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::sum(_seconds, rt.seconds());
    _nanoseconds += rt.nanoseconds();
    normalize();
    return *this;
}

CI_PrdTime& CI_PrdTime::operator-=(const CI_RelTime& rt)
{
    _seconds = CI_Arith::diff(_seconds, rt.seconds());
    _nanoseconds -= rt.nanoseconds();
    normalize();
    return *this;
}

CI_Time::Class CI_PrdTime::getClass() const
{
    return prdTime;
}

bool CI_PrdTime::operator==(const CI_PrdTime& t) const
{
    return _seconds == t._seconds && _nanoseconds == t._nanoseconds && _clock == t._clock &&
           _test == t._test;
}

bool CI_PrdTime::operator!=(const CI_PrdTime& t) const
{
    return !(*this == t);
}

CI_AbsTime CI_PrdTime::nextAfter(const CI_Time& t) const
{
    const int32_t tick = tickRate(_clock);
    if (tick == 0)
        CI_ExFatal(static_cast<unsigned>(__LINE__), CI_String(location), CI_EASSERTFAIL,
                   CI_String("tick != 0"))
            .throwThis();

    // The search starts at the tick that holds base itself: an occurrence
    // later in that tick is the answer, and the later-than-base test below
    // passes over the earlier ones. Rounding base up first could step over
    // an occurrence with a sub-second offset in base's own second.
    const CI_AbsTime base = t.asAbsTime();
    int64_t whole = static_cast<int64_t>(base.seconds()) - (base.nanoseconds() < 0 ? 1 : 0);
    int32_t s = clampSeconds(whole - ((whole % tick) + tick) % tick);

    const CI_RelTime offset(_seconds, _nanoseconds);
    for (int i = 0; i < searchLimit; ++i) {
        struct tm local;
        std::memset(&local, 0, sizeof local);
        dv_si_localtime(static_cast<time_t>(s), &local);
        if (_test.check(clockValue(_clock, s, local))) {
            int32_t start = s;
            if (tick == secondsPerDay) {
                struct tm midnight = local;
                midnight.tm_hour = 0;
                midnight.tm_min = 0;
                midnight.tm_sec = 0;
                // Let the conversion find whether summer time applies at
                // midnight; it may differ from the time of day read above.
                midnight.tm_isdst = -1;
                start = clampSeconds(static_cast<int64_t>(dv_si_mktime(&midnight)));
                if (_clock == dayOfEpoch &&
                    !_test.check(static_cast<uint32_t>(start / secondsPerDay)))
                    start = CI_Arith::sum(start, secondsPerDay);
            }
            CI_AbsTime candidate = CI_AbsTime(start, 0) + offset;
            if (candidate > base)
                return candidate;
        }
        s = CI_Arith::sum(s, tick);
    }
    return endOfTime();
}
