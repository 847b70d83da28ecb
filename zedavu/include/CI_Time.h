// Points in time, intervals and periodic times of the class library.
//
// CI_Time holds 32-bit seconds and nanoseconds; CI_AbsTime counts from the
// Epoch, CI_RelTime is a signed interval, CI_PrdTime is a periodic time (a
// clock, a test on the clock's value and an offset within the matching tick).
// Seconds never wrap: sums and differences saturate, so the last point in
// time is endOfTime() (2038-01-19 03:14:07.999999999 UTC).
//
// Every timed wait of the library takes a CI_Time and turns it into a
// deadline with asAbsTime(); the conversion to si_timespec_t is the time
// remaining from now (a relative timeout, never negative).
//
// Values are plain and unlocked: one object belongs to one thread at a time.
// Local-time conversions and texts go through the platform's locale lock, so
// they may run on any thread. clone() returns a heap copy the caller owns.
#ifndef CI_TIME_H
#define CI_TIME_H

#include <cstdint>
#include <ctime>
#include <initializer_list>

#include "CI_String.h"
#include "dv_si_time.h"
#include "dv_si_types.h"

class CI_AbsTime;
class CI_RelTime;

class CI_Time {
public:
    enum Zone : int32_t { Local = -99999, GMT = -88888, UTC = -88888 };
    enum Class { absTime = 0, relTime = 1, prdTime = 2 };

    virtual CI_Time* clone() const = 0;
    virtual ~CI_Time();
    virtual CI_AbsTime asAbsTime() const = 0;
    virtual CI_RelTime asRelTime() const = 0;
    // Zone must be Local or UTC (GMT); otherwise CI_ExFatal CI_EPRECONDFAIL.
    virtual struct tm asTimeStruct(Zone zone = Local) const = 0;
    // The time remaining from now; 0 s 0 ns when it is past.
    virtual operator si_timespec_t() const = 0;
    // formats null means the process-wide dv_std_time_formats.
    virtual CI_String asString(dv_bool_t full = 0,
                               const dv_time_formats_t* formats = nullptr) const = 0;
    virtual CI_Time& operator+=(const CI_RelTime& rt) = 0;
    virtual CI_Time& operator-=(const CI_RelTime& rt) = 0;
    virtual Class getClass() const = 0;

    int32_t seconds() const { return _seconds; }
    int32_t nanoseconds() const { return _nanoseconds; }

    // The Epoch (0 s, 0 ns) and the last representable point in time.
    static const CI_AbsTime& startOfTime();
    static const CI_AbsTime& endOfTime();

    // Sleeps until the time this object stands for; restarts after signals.
    // Throws CI_ExError with the platform's error number on failure.
    void sleep() const;

protected:
    CI_Time(int32_t seconds, int32_t nanoseconds);
    CI_Time();
    CI_Time(const CI_Time&) = default;
    CI_Time& operator=(const CI_Time&) = default;

    // Carries whole seconds out of the nanoseconds and gives both one sign.
    void normalize();

    int32_t _seconds;
    int32_t _nanoseconds;
};

class CI_AbsTime : public CI_Time {
public:
    // Now.
    CI_AbsTime();
    CI_AbsTime(int32_t seconds, int32_t nanoseconds);
    // Broken-down local time; CI_ExError CI_EINVALIDTIME when unconvertible.
    explicit CI_AbsTime(const struct tm& bt);
    // Now plus the timeout.
    explicit CI_AbsTime(const si_timespec_t& timeout);
    // Now plus the interval.
    explicit CI_AbsTime(const CI_RelTime& rt);
    CI_AbsTime(const CI_AbsTime& other);
    CI_AbsTime& operator=(const CI_AbsTime& other);

    CI_Time* clone() const override;
    CI_AbsTime asAbsTime() const override;
    CI_RelTime asRelTime() const override;
    struct tm asTimeStruct(Zone zone = Local) const override;
    operator si_timespec_t() const override;
    // Local time in the set's datetime format; "The Epoch", "End of time" and
    // "Invalid time value" for the special and unconvertible values.
    CI_String asString(dv_bool_t full = 0,
                       const dv_time_formats_t* formats = nullptr) const override;
    CI_AbsTime& operator+=(const CI_RelTime& rt) override;
    CI_AbsTime& operator-=(const CI_RelTime& rt) override;
    Class getClass() const override;

    virtual bool operator==(const CI_AbsTime& t) const;
    virtual bool operator!=(const CI_AbsTime& t) const;
    virtual bool operator<(const CI_AbsTime& t) const;
    virtual bool operator<=(const CI_AbsTime& t) const;
    virtual bool operator>(const CI_AbsTime& t) const;
    virtual bool operator>=(const CI_AbsTime& t) const;

private:
    friend CI_AbsTime operator+(const CI_AbsTime& a, unsigned int secs);
    friend CI_AbsTime operator-(const CI_AbsTime& a, unsigned int secs);
};

class CI_RelTime : public CI_Time {
public:
    CI_RelTime(int32_t seconds, int32_t nanoseconds);
    // Truncated toward zero; not normalised further. Beyond the 32-bit range
    // it saturates; not-a-number gives 0.
    CI_RelTime(double seconds);
    explicit CI_RelTime(const si_timespec_t& ts);
    // That time minus now.
    explicit CI_RelTime(const CI_AbsTime& at);
    // Broken-down local time minus now; CI_ExError CI_EINVALIDTIME when
    // unconvertible.
    explicit CI_RelTime(const struct tm& bt);
    CI_RelTime(const CI_RelTime& other);
    CI_RelTime& operator=(const CI_RelTime& other);

    CI_Time* clone() const override;
    CI_AbsTime asAbsTime() const override;
    CI_RelTime asRelTime() const override;
    struct tm asTimeStruct(Zone zone = Local) const override;
    operator si_timespec_t() const override;
    // The set's interval format, "-" in front of a negative interval.
    CI_String asString(dv_bool_t full = 0,
                       const dv_time_formats_t* formats = nullptr) const override;
    CI_RelTime& operator+=(const CI_RelTime& rt) override;
    CI_RelTime& operator-=(const CI_RelTime& rt) override;
    Class getClass() const override;

    virtual bool operator==(const CI_RelTime& t) const;
    virtual bool operator!=(const CI_RelTime& t) const;
    virtual bool operator<(const CI_RelTime& t) const;
    virtual bool operator<=(const CI_RelTime& t) const;
    virtual bool operator>(const CI_RelTime& t) const;
    virtual bool operator>=(const CI_RelTime& t) const;

    // Scale through a double number of seconds; the new value is returned.
    CI_RelTime operator*=(double factor);
    CI_RelTime operator/=(double factor);
};

class CI_PrdTime : public CI_Time {
public:
    // Values outside the enumeration are representable (and refused).
    enum Clock : int32_t {
        hourOfDay = 0,      // local hour, tick 3600 s
        dayOfWeek = 1,      // local weekday, 0 = Sunday
        dayOfMonth = 2,     // local day of month 1-31
        dayOfMonth0 = 3,    // local day of month minus 1
        dayOfYear = 4,      // local day of year 0-365
        dayOfEpoch = 5,     // whole UTC days since the Epoch
        minuteOfHour = 6,   // local minute, tick 60 s
        secondOfMinute = 7  // local second, tick 1 s
    };

    // Which clock values match: a set of values 0-62, or value mod modulus.
    class Test {
    public:
        // The set form; every value must lie in 0-62 (else CI_EPRECONDFAIL).
        static Test inSet(const unsigned int* values, unsigned int count);
        static Test inSet(std::initializer_list<unsigned int> values);
        // The modulus form: v matches when v % modulus == value. The modulus
        // must be 1-65535 and the value at most 65535 (else CI_EPRECONDFAIL).
        static Test modulo(unsigned int modulus, unsigned int value);

        Test(const Test&) = default;
        Test& operator=(const Test&) = default;
        virtual ~Test() = default;

        dv_bool_t check(uint32_t v) const;
        dv_bool_t isSet() const { return (tval >> 63) != 0; }
        unsigned int mod() const { return static_cast<unsigned int>((tval >> 16) & 0xFFFF); }
        unsigned int value() const { return static_cast<unsigned int>(tval & 0xFFFF); }
        // The value set of the set form (bits 0-62).
        uint64_t mask() const { return tval & ~(static_cast<uint64_t>(1) << 63); }

        virtual bool operator==(const Test& t) const { return tval == t.tval; }
        virtual bool operator!=(const Test& t) const { return tval != t.tval; }

        uint64_t tval;

    protected:
        explicit Test(uint64_t raw) : tval(raw) {}
    };

    // Offset of hours * 3600 + minutes * 60 + seconds.
    CI_PrdTime(Clock clock, const Test& test, int32_t hours, int32_t minutes, int32_t seconds);
    CI_PrdTime(Clock clock, const Test& test, double offset = 0.0);
    CI_PrdTime(Clock clock, const Test& test, const CI_RelTime& offset);
    CI_PrdTime(const CI_PrdTime& other);
    CI_PrdTime& operator=(const CI_PrdTime& other);

    CI_Time* clone() const override;
    // The next occurrence after now.
    CI_AbsTime asAbsTime() const override;
    CI_RelTime asRelTime() const override;
    struct tm asTimeStruct(Zone zone = Local) const override;
    operator si_timespec_t() const override;
    // "Every <clock> that's in {...}" or "... that equals v mod m", and
    // " + <offset>" when the offset is not zero.
    CI_String asString(dv_bool_t full = 0,
                       const dv_time_formats_t* formats = nullptr) const override;
    CI_PrdTime& operator+=(const CI_RelTime& rt) override;
    CI_PrdTime& operator-=(const CI_RelTime& rt) override;
    Class getClass() const override;

    virtual bool operator==(const CI_PrdTime& t) const;
    virtual bool operator!=(const CI_PrdTime& t) const;

    // The first occurrence strictly after t; endOfTime() when none is found
    // within 35000 ticks.
    CI_AbsTime nextAfter(const CI_Time& t) const;

    Clock getClock() const { return _clock; }
    const Test& getTest() const { return _test; }

protected:
    // Seconds per tick of the clock; 0 for a value outside the enumeration.
    static int32_t tickRate(Clock clock);

    Clock _clock;
    Test _test;
};

CI_RelTime operator-(const CI_AbsTime& a, const CI_AbsTime& b);
CI_AbsTime operator+(const CI_AbsTime& a, const CI_RelTime& b);
CI_AbsTime operator-(const CI_AbsTime& a, const CI_RelTime& b);
CI_AbsTime operator+(const CI_RelTime& a, const CI_AbsTime& b);
CI_RelTime operator+(const CI_RelTime& a, const CI_RelTime& b);
CI_RelTime operator-(const CI_RelTime& a, const CI_RelTime& b);
// Whole seconds, saturating; the nanoseconds are kept.
CI_AbsTime operator+(const CI_AbsTime& a, unsigned int secs);
CI_AbsTime operator-(const CI_AbsTime& a, unsigned int secs);
CI_AbsTime operator+(unsigned int secs, const CI_AbsTime& a);
CI_RelTime operator*(const CI_RelTime& a, double factor);
CI_RelTime operator*(double factor, const CI_RelTime& a);
CI_RelTime operator/(const CI_RelTime& a, double factor);

// True when a's absolute form is earlier than b's.
bool before(const CI_Time& a, const CI_Time& b);

#endif
