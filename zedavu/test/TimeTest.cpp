// Points in time, intervals and periodic times: normalisation, saturation,
// texts, broken-down times, timeouts, sleeping and the periodic search.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"
#include "CI_Time.h"
#include "dv_si_time.h"

namespace {

// 2026-12-15 12:07:47 UTC, a Tuesday.
constexpr int32_t kTue = 1797336467;
constexpr int32_t kTueNoon = 1797336000;
constexpr int32_t kTueMidnight = 1797292800;

using PTest = CI_PrdTime::Test;

const dv_time_formats_t kDefaults = {
    "%d-%b-%Y", "%X%. %Z", "%d-%b-%Y %X%. %Z", "+%0mms", "%d %h:%m:%s%.", "%s",
};

void setTz(const char* tz)
{
    setenv("TZ", tz, 1);
    tzset();
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { setTz("UTC0"); }
};

std::string str(const CI_String& s)
{
    return std::string(s.data(), s.length());
}

// Runs f, expects it to throw Ex, and returns the exception.
template <class Ex, class F>
Ex caught(F f)
{
    try {
        f();
    } catch (const Ex& e) {
        return e;
    }
    ADD_FAILURE() << "no exception thrown";
    return Ex();
}

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST_F(TimeTest, NormalisationCarriesAndAlignsSigns)
{
    struct Case {
        int32_t s, ns, wantS, wantNs;
    } cases[] = {
        {0, 1500000000, 1, 500000000},
        {1, -1, 0, 999999999},
        {-1, 1, 0, -999999999},
        {0, -1000000000, -1, 0},
        {5, -2000000000, 3, 0},
        {-3, 1500000000, -1, -500000000},
        {-1, 1500000000, 0, 500000000},
        {7, 999999999, 7, 999999999},
        {0, 0, 0, 0},
        {INT32_MAX, 1999999999, INT32_MAX, 999999999},
        {INT32_MIN, -1999999999, INT32_MIN, -999999999},
    };
    for (const Case& c : cases) {
        CI_RelTime r(c.s, c.ns);
        EXPECT_EQ(r.seconds(), c.wantS) << "rel " << c.s << " s " << c.ns << " ns";
        EXPECT_EQ(r.nanoseconds(), c.wantNs) << "rel " << c.s << " s " << c.ns << " ns";
        CI_AbsTime a(c.s, c.ns);
        EXPECT_EQ(a.seconds(), c.wantS) << "abs " << c.s << " s " << c.ns << " ns";
        EXPECT_EQ(a.nanoseconds(), c.wantNs) << "abs " << c.s << " s " << c.ns << " ns";
    }
}

TEST_F(TimeTest, DoubleSecondsTruncateTowardZero)
{
    struct Case {
        double d;
        int32_t wantS, wantNs;
    } cases[] = {
        {-0.5, 0, -500000000},
        {1.25, 1, 250000000},
        {-2.75, -2, -750000000},
        {0.0, 0, 0},
        {1e12, INT32_MAX, 999999999},
        {-1e12, -INT32_MAX, -999999999},
    };
    for (const Case& c : cases) {
        CI_RelTime r(c.d);
        EXPECT_EQ(r.seconds(), c.wantS) << c.d;
        EXPECT_EQ(r.nanoseconds(), c.wantNs) << c.d;
    }
}

TEST_F(TimeTest, ScalingGoesThroughDoubleSeconds)
{
    CI_RelTime r(1, 500000000);
    CI_RelTime returned = (r *= 2.0);
    EXPECT_EQ(r, CI_RelTime(3, 0));
    EXPECT_EQ(returned, CI_RelTime(3, 0));
    EXPECT_EQ(r / 4.0, CI_RelTime(0, 750000000));
    EXPECT_EQ(0.5 * CI_RelTime(-3, 0), CI_RelTime(-1, -500000000));
    EXPECT_EQ(CI_RelTime(-3, 0) * 0.5, CI_RelTime(-1, -500000000));
    CI_RelTime d(10, 0);
    d /= 4.0;
    EXPECT_EQ(d, CI_RelTime(2, 500000000));
}

TEST_F(TimeTest, ComparisonsOrderSecondsThenNanoseconds)
{
    struct Case {
        int32_t as, ans, bs, bns;
        bool eq, lt;
    } cases[] = {
        {5, 0, 5, 0, true, false},
        {5, 1, 5, 2, false, true},
        {5, 2, 5, 1, false, false},
        {4, 999999999, 5, 0, false, true},
        {6, 0, 5, 999999999, false, false},
        {-1, 0, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        CI_AbsTime a(c.as, c.ans), b(c.bs, c.bns);
        CI_RelTime ra(c.as, c.ans), rb(c.bs, c.bns);
        std::string name = std::to_string(c.as) + "." + std::to_string(c.ans) + " vs " +
                           std::to_string(c.bs) + "." + std::to_string(c.bns);
        EXPECT_EQ(a == b, c.eq) << name;
        EXPECT_EQ(a != b, !c.eq) << name;
        EXPECT_EQ(a < b, c.lt) << name;
        EXPECT_EQ(a <= b, c.lt || c.eq) << name;
        EXPECT_EQ(a > b, !c.lt && !c.eq) << name;
        EXPECT_EQ(a >= b, !c.lt) << name;
        EXPECT_EQ(ra == rb, c.eq) << name;
        EXPECT_EQ(ra < rb, c.lt) << name;
        EXPECT_EQ(ra <= rb, c.lt || c.eq) << name;
        EXPECT_EQ(ra > rb, !c.lt && !c.eq) << name;
        EXPECT_EQ(ra >= rb, !c.lt) << name;
        EXPECT_EQ(ra != rb, !c.eq) << name;
    }
}

TEST_F(TimeTest, ArithmeticSaturatesSeconds)
{
    EXPECT_EQ(CI_AbsTime(10, 200000000) - CI_AbsTime(4, 700000000), CI_RelTime(5, 500000000));
    EXPECT_EQ(CI_AbsTime(INT32_MIN, 0) - CI_AbsTime(1, 0), CI_RelTime(INT32_MIN, 0));
    EXPECT_EQ(CI_AbsTime(100, 0) + CI_RelTime(1, 600000000), CI_AbsTime(101, 600000000));
    EXPECT_EQ(CI_RelTime(1, 600000000) + CI_AbsTime(100, 500000000), CI_AbsTime(102, 100000000));
    EXPECT_EQ(CI_AbsTime(100, 0) - CI_RelTime(0, 1), CI_AbsTime(99, 999999999));
    EXPECT_EQ(CI_RelTime(1, 0) - CI_RelTime(2, 500000000), CI_RelTime(-1, -500000000));
    EXPECT_EQ(CI_RelTime(INT32_MAX, 0) + CI_RelTime(INT32_MAX, 0), CI_RelTime(INT32_MAX, 0));

    CI_AbsTime end = CI_Time::endOfTime() + CI_RelTime(10, 0);
    EXPECT_EQ(end, CI_Time::endOfTime());

    // Whole seconds keep the nanoseconds as they are.
    struct Case {
        int32_t s, ns;
        unsigned int secs;
        bool add;
        int32_t wantS;
    } cases[] = {
        {100, 7, 5, true, 105},
        {INT32_MAX - 1, 3, 10, true, INT32_MAX},
        {5, 7, 10, false, -5},
        {INT32_MIN, 0, 4000000000u, true, 1852516352},
        {0, 0, 4000000000u, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        CI_AbsTime a(c.s, c.ns);
        CI_AbsTime r = c.add ? a + c.secs : a - c.secs;
        EXPECT_EQ(r.seconds(), c.wantS) << c.s << (c.add ? " + " : " - ") << c.secs;
        EXPECT_EQ(r.nanoseconds(), c.ns) << c.s << (c.add ? " + " : " - ") << c.secs;
        if (c.add) {
            EXPECT_EQ(c.secs + a, r);
        }
    }
}

TEST_F(TimeTest, SharedPointsAndClasses)
{
    const CI_AbsTime& start = CI_Time::startOfTime();
    const CI_AbsTime& end = CI_Time::endOfTime();
    EXPECT_EQ(&start, &CI_Time::startOfTime());
    EXPECT_EQ(&end, &CI_Time::endOfTime());
    EXPECT_EQ(start.seconds(), 0);
    EXPECT_EQ(start.nanoseconds(), 0);
    EXPECT_EQ(end.seconds(), INT32_MAX);
    EXPECT_EQ(end.nanoseconds(), 999999999);

    CI_AbsTime a(5, 6);
    CI_RelTime r(7, 8);
    CI_PrdTime p(CI_PrdTime::hourOfDay, CI_PrdTime::Test::modulo(2, 0), 0, 30, 0);
    EXPECT_EQ(a.getClass(), CI_Time::absTime);
    EXPECT_EQ(r.getClass(), CI_Time::relTime);
    EXPECT_EQ(p.getClass(), CI_Time::prdTime);
    std::unique_ptr<CI_Time> ca(a.clone()), cr(r.clone()), cp(p.clone());
    ASSERT_EQ(ca->getClass(), CI_Time::absTime);
    EXPECT_EQ(*static_cast<CI_AbsTime*>(ca.get()), a);
    ASSERT_EQ(cr->getClass(), CI_Time::relTime);
    EXPECT_EQ(*static_cast<CI_RelTime*>(cr.get()), r);
    ASSERT_EQ(cp->getClass(), CI_Time::prdTime);
    EXPECT_EQ(*static_cast<CI_PrdTime*>(cp.get()), p);
    EXPECT_EQ(CI_Time::UTC, CI_Time::GMT);
}

TEST_F(TimeTest, NowAndTimeoutConstructors)
{
    int64_t before = nowUs();
    CI_AbsTime now;
    int64_t after = nowUs();
    int64_t t = int64_t(now.seconds()) * 1000000 + now.nanoseconds() / 1000;
    EXPECT_GE(t, before - 1000);
    EXPECT_LE(t, after + 1000);
    EXPECT_EQ(now.nanoseconds() % 1000, 0);

    // The timeout is normalised first: 2 s + 1.5e9 ns is 3.5 s.
    si_timespec_t timeout = {2, 1500000000};
    CI_AbsTime deadline(timeout);
    CI_RelTime left = deadline - CI_AbsTime();
    EXPECT_LE(left, CI_RelTime(3, 500000000));
    EXPECT_GT(left, CI_RelTime(3, 0));

    CI_AbsTime later{CI_RelTime(10, 0)};
    CI_RelTime rem(later);
    EXPECT_LE(rem, CI_RelTime(10, 0));
    EXPECT_GT(rem, CI_RelTime(9, 0));

    si_timespec_t ts = {3, -1};
    EXPECT_EQ(CI_RelTime(ts), CI_RelTime(2, 999999999));
}

TEST_F(TimeTest, TimeoutIsRemainingTimeNeverNegative)
{
    si_timespec_t past = CI_AbsTime(1000, 0);
    si_timespec_t negRel = CI_RelTime(-1, 0);
    si_timespec_t negNs = CI_RelTime(0, -5);
    si_timespec_t rel = CI_RelTime(3, 5);
    EXPECT_EQ(past.seconds, 0);
    EXPECT_EQ(past.nanoseconds, 0);
    EXPECT_EQ(negRel.seconds, 0);
    EXPECT_EQ(negRel.nanoseconds, 0);
    EXPECT_EQ(negNs.seconds, 0);
    EXPECT_EQ(negNs.nanoseconds, 0);
    EXPECT_EQ(rel.seconds, 3);
    EXPECT_EQ(rel.nanoseconds, 5);

    si_timespec_t future = CI_AbsTime() + CI_RelTime(10, 0);
    EXPECT_TRUE(future.seconds == 9 || future.seconds == 10) << future.seconds;
    EXPECT_GE(future.nanoseconds, 0);
    EXPECT_LE(future.nanoseconds, 999999999);
}

TEST_F(TimeTest, AbsoluteTextRoundsOnlyWithoutFullFlag)
{
    struct Case {
        int32_t s, ns;
        dv_bool_t full;
        const char* want;
    } cases[] = {
        {kTue, 123000000, 1, "15-Dec-2026 12:07:47+123ms UTC"},
        {kTue, 123000000, 0, "15-Dec-2026 12:07:47 UTC"},
        {kTueNoon, 500000000, 0, "15-Dec-2026 12:00:01 UTC"},
        {kTueNoon, 499999999, 0, "15-Dec-2026 12:00:00 UTC"},
        {kTueNoon, 500000000, 1, "15-Dec-2026 12:00:00+500ms UTC"},
        {kTueNoon, 999999999, 1, "15-Dec-2026 12:00:00+1000ms UTC"},
        {0, 0, 0, "The Epoch"},
        {0, 0, 1, "The Epoch"},
        {0, 600000000, 0, "01-Jan-1970 00:00:01 UTC"},
        {INT32_MAX, 999999999, 0, "End of time"},
        {INT32_MAX, 999999999, 1, "End of time"},
        {INT32_MAX, 0, 0, "19-Jan-2038 03:14:07 UTC"},
        {-5, 0, 0, "Invalid time value"},
        {-5, 0, 1, "Invalid time value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(CI_AbsTime(c.s, c.ns).asString(c.full, &kDefaults)), c.want)
            << c.s << " s " << c.ns << " ns full " << c.full;
    }
}

TEST_F(TimeTest, AbsoluteTextMarkersAndFailures)
{
    dv_time_formats_t twoMarkers = kDefaults;
    twoMarkers.datetime = "%H%.|%M%.|%%.";
    CI_AbsTime t(kTue, 123000000);
    EXPECT_EQ(str(t.asString(1, &twoMarkers)), "12+123ms|07+123ms|%.");
    EXPECT_EQ(str(t.asString(0, &twoMarkers)), "12|07|%.");

    // Longer than the 200 characters the buffer holds.
    std::string longFmt(250, 'x');
    dv_time_formats_t tooLong = kDefaults;
    tooLong.datetime = longFmt.c_str();
    EXPECT_EQ(str(t.asString(0, &tooLong)), "Invalid time value");

    dv_time_formats_t badHp = kDefaults;
    badHp.hptime = longFmt.c_str();
    EXPECT_EQ(str(t.asString(1, &badHp)), "15-Dec-2026 12:07:47.??? UTC");

    // Local time follows TZ.
    setTz("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(str(t.asString(0, &kDefaults)), "15-Dec-2026 07:07:47 EST");

    if (dv_std_time_formats != nullptr) {
        EXPECT_EQ(str(t.asString(1)), str(t.asString(1, dv_std_time_formats)));
    }
}

TEST_F(TimeTest, IntervalText)
{
    struct Case {
        int32_t s, ns;
        dv_bool_t full;
        const char* want;
    } cases[] = {
        {90061, 0, 0, "1 01:01:01"},
        {90061, 0, 1, "1 01:01:01.000"},
        {0, -500000000, 0, "-0 00:00:01"},
        {0, -500000000, 1, "-0 00:00:00.500"},
        {0, 500000001, 0, "0 00:00:01"},
        {0, 500000000, 1, "0 00:00:00.500"},
        {-90061, -600000000, 0, "-1 01:01:02"},
        {INT32_MIN, 0, 0, "-24855 03:14:08"},
        {INT32_MAX, 999999999, 0, "24855 03:14:08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(CI_RelTime(c.s, c.ns).asString(c.full, &kDefaults)), c.want)
            << c.s << " s " << c.ns << " ns full " << c.full;
    }
    EXPECT_EQ(str(CI_RelTime(-0.5).asString(1, &kDefaults)), "-0 00:00:00.500");
    EXPECT_EQ(str(CI_RelTime(-0.4).asString(0, &kDefaults)), "-0 00:00:00");

    std::string longFmt(250, 'x');
    dv_time_formats_t tooLong = kDefaults;
    tooLong.interval = longFmt.c_str();
    EXPECT_EQ(str(CI_RelTime(-5, 0).asString(0, &tooLong)), "-??? ?:?:?");
    dv_time_formats_t badHp = kDefaults;
    badHp.hpinterval = longFmt.c_str();
    EXPECT_EQ(str(CI_RelTime(5, 0).asString(1, &badHp)), "0 00:00:05.???");
}

TEST_F(TimeTest, BrokenDownTime)
{
    struct tm u = CI_AbsTime(kTue, 600000000).asTimeStruct(CI_Time::UTC);
    EXPECT_EQ(u.tm_year, 126);
    EXPECT_EQ(u.tm_mon, 11);
    EXPECT_EQ(u.tm_mday, 15);
    EXPECT_EQ(u.tm_hour, 12);
    EXPECT_EQ(u.tm_min, 7);
    EXPECT_EQ(u.tm_sec, 48);  // rounded
    EXPECT_EQ(u.tm_wday, 2);

    // Negative nanoseconds below half a second round down.
    struct tm neg = CI_AbsTime(0, -600000000).asTimeStruct(CI_Time::Local);
    EXPECT_EQ(neg.tm_year, 69);
    EXPECT_EQ(neg.tm_sec, 59);

    setTz("EST5EDT,M3.2.0,M11.1.0");
    struct tm l = CI_AbsTime(kTue, 0).asTimeStruct(CI_Time::Local);
    EXPECT_EQ(l.tm_hour, 7);
    struct tm g = CI_AbsTime(kTue, 0).asTimeStruct(CI_Time::GMT);
    EXPECT_EQ(g.tm_hour, 12);

    CI_ExFatal e = caught<CI_ExFatal>(
        [] { CI_AbsTime(kTue, 0).asTimeStruct(static_cast<CI_Time::Zone>(0)); });
    EXPECT_EQ(e.getCode(), CI_EPRECONDFAIL);
    EXPECT_EQ(str(e.getArg(1)), "zone == Local || zone == UTC");
    EXPECT_EQ(str(e.getFile()), "zedavu/ci_time");
    EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level);
}

TEST_F(TimeTest, FromBrokenDownLocalTime)
{
    setTz("EST5EDT,M3.2.0,M11.1.0");
    struct tm bt = {};
    bt.tm_year = 126;
    bt.tm_mon = 11;
    bt.tm_mday = 15;
    bt.tm_hour = 7;
    bt.tm_min = 7;
    bt.tm_sec = 47;
    bt.tm_isdst = -1;
    CI_AbsTime a(bt);
    EXPECT_EQ(a, CI_AbsTime(kTue, 0));
    EXPECT_EQ(bt.tm_wday, 0) << "the caller's record is not touched";

    CI_AbsTime soon = CI_AbsTime() + CI_RelTime(100, 0);
    struct tm sbt = soon.asTimeStruct(CI_Time::Local);
    sbt.tm_isdst = -1;
    CI_RelTime r(sbt);
    EXPECT_GT(r, CI_RelTime(98, 0));
    EXPECT_LE(r, CI_RelTime(101, 0));

    // One second before the Epoch converts to -1, which reads as a failure.
    struct tm bad = {};
    bad.tm_year = 69;
    bad.tm_mon = 11;
    bad.tm_mday = 31;
    bad.tm_hour = 18;
    bad.tm_min = 59;
    bad.tm_sec = 59;
    bad.tm_isdst = -1;
    CI_ExError e1 = caught<CI_ExError>([&] { CI_AbsTime x(bad); });
    EXPECT_EQ(e1.getCode(), CI_EINVALIDTIME);
    CI_ExError e2 = caught<CI_ExError>([&] { CI_RelTime x(bad); });
    EXPECT_EQ(e2.getCode(), CI_EINVALIDTIME);
}

TEST_F(TimeTest, BeforeComparesAbsoluteForms)
{
    CI_RelTime five(5, 0);
    CI_AbsTime tenFromNow = CI_AbsTime() + CI_RelTime(10, 0);
    EXPECT_TRUE(before(five, tenFromNow));
    EXPECT_FALSE(before(tenFromNow, five));
    EXPECT_TRUE(before(CI_Time::startOfTime(), five));
    CI_PrdTime everySecond(CI_PrdTime::secondOfMinute, CI_PrdTime::Test::modulo(1, 0));
    EXPECT_TRUE(before(everySecond, tenFromNow));
    EXPECT_FALSE(before(tenFromNow, everySecond));
}

TEST_F(TimeTest, SleepUntilPastReturnsAtOnceAndShortSleepLasts)
{
    int64_t t0 = steadyMs();
    CI_AbsTime(1000, 0).sleep();
    CI_RelTime(-3, 0).sleep();
    EXPECT_LT(steadyMs() - t0, 50);

    t0 = steadyMs();
    CI_RelTime(0, 30000000).sleep();
    EXPECT_GE(steadyMs() - t0, 29);

    t0 = steadyMs();
    (CI_AbsTime() + CI_RelTime(0, 30000000)).sleep();
    EXPECT_GE(steadyMs() - t0, 28);
}

std::atomic<int> gSignals{0};
void countSignal(int)
{
    gSignals.fetch_add(1);
}

TEST_F(TimeTest, SleepResumesAfterInterruptionUntilDeadline)
{
    const int sig = SIGRTMIN + 3;
    struct sigaction sa = {};
    sa.sa_handler = countSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the sleep must see EINTR
    ASSERT_EQ(sigaction(sig, &sa, nullptr), 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &set, nullptr), 0);

    pthread_t self = pthread_self();
    std::thread kicker([self, sig] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pthread_kill(self, sig);
        }
    });
    int64_t t0 = steadyMs();
    CI_RelTime(0, 300000000).sleep();
    int64_t slept = steadyMs() - t0;
    kicker.join();
    EXPECT_GE(slept, 299);
    EXPECT_GE(gSignals.load(), 1);
}

// A time whose timeout the platform refuses (nanoseconds out of range).
class BadTimeout : public CI_RelTime {
public:
    BadTimeout() : CI_RelTime(5, 0) {}
    operator si_timespec_t() const override { return si_timespec_t{0, 2000000000}; }
};

TEST_F(TimeTest, SleepReportsOtherErrors)
{
    BadTimeout bad;
    CI_ExError e = caught<CI_ExError>([&] { bad.sleep(); });
    EXPECT_EQ(e.getCode(), EINVAL);
}

// Periodic times.

TEST_F(TimeTest, PeriodicTestForms)
{
    PTest set = PTest::inSet({1, 3});
    EXPECT_TRUE(set.isSet());
    EXPECT_EQ(set.mask(), (uint64_t(1) << 1) | (uint64_t(1) << 3));
    struct Case {
        uint32_t v;
        bool want;
    } setCases[] = {{1, true}, {3, true}, {2, false}, {0, false}, {65, true}, {66, false},
                    {63, true}};  // bit 63 is the form's own marker
    for (const Case& c : setCases)
        EXPECT_EQ(bool(set.check(c.v)), c.want) << "set {1, 3} value " << c.v;

    PTest mod = PTest::modulo(7, 3);
    EXPECT_FALSE(mod.isSet());
    EXPECT_EQ(mod.mod(), 7u);
    EXPECT_EQ(mod.value(), 3u);
    Case modCases[] = {{3, true}, {10, true}, {4, false}, {0, false}, {4294967293u, false}};
    for (const Case& c : modCases)
        EXPECT_EQ(bool(mod.check(c.v)), c.want) << "3 mod 7 value " << c.v;

    EXPECT_TRUE(PTest::modulo(7, 3) == mod);
    EXPECT_TRUE(PTest::modulo(7, 4) != mod);
    EXPECT_TRUE(PTest::inSet({3, 1}) == set);

    struct Bad {
        const char* name;
        void (*f)();
        const char* cond;
    } bad[] = {
        {"set value 63", [] { PTest::inSet({63}); }, "value <= 62"},
        {"modulus 0", [] { PTest::modulo(0, 0); }, "modulus > 0 && modulus <= 65535"},
        {"modulus 65536", [] { PTest::modulo(65536, 0); }, "modulus > 0 && modulus <= 65535"},
        {"value 65536", [] { PTest::modulo(2, 65536); }, "value <= 65535"},
    };
    for (const Bad& b : bad) {
        CI_ExFatal e = caught<CI_ExFatal>(b.f);
        EXPECT_EQ(e.getCode(), CI_EPRECONDFAIL) << b.name;
        EXPECT_EQ(str(e.getArg(1)), b.cond) << b.name;
    }
}

// Reaches the protected clock to build what the constructors refuse.
class RawPrdTime : public CI_PrdTime {
public:
    RawPrdTime(int clock, const PTest& t) : CI_PrdTime(dayOfWeek, t)
    {
        _clock = static_cast<Clock>(clock);
    }
};

TEST_F(TimeTest, PeriodicText)
{
    struct Case {
        CI_PrdTime p;
        dv_bool_t full;
        const char* want;
    } cases[] = {
        {CI_PrdTime(CI_PrdTime::dayOfWeek, PTest::inSet({1, 3})), 0,
         "Every day of the week that's in {1, 3}"},
        {CI_PrdTime(CI_PrdTime::hourOfDay, PTest::modulo(2, 0)), 0,
         "Every hour that equals 0 mod 2"},
        {CI_PrdTime(CI_PrdTime::hourOfDay, PTest::inSet({0, 24, 25})), 0,
         "Every hour that's in {0, 24}"},
        {CI_PrdTime(CI_PrdTime::dayOfWeek, PTest::inSet({0, 6, 7})), 0,
         "Every day of the week that's in {0, 6}"},
        {CI_PrdTime(CI_PrdTime::dayOfMonth, PTest::inSet({30, 31})), 0,
         "Every day of the month that's in {30}"},
        {CI_PrdTime(CI_PrdTime::dayOfMonth0, PTest::inSet({})), 0,
         "Every zero-based day of the month that's in {}"},
        {CI_PrdTime(CI_PrdTime::dayOfYear, PTest::modulo(100, 7)), 0,
         "Every day of the year that equals 7 mod 100"},
        {CI_PrdTime(CI_PrdTime::dayOfEpoch, PTest::modulo(7, 0)), 0,
         "Every day since the Epoch that equals 0 mod 7"},
        {CI_PrdTime(CI_PrdTime::minuteOfHour, PTest::inSet({59, 60})), 0,
         "Every minute that's in {59}"},
        {CI_PrdTime(CI_PrdTime::secondOfMinute, PTest::inSet({0, 30})), 0,
         "Every second that's in {0, 30}"},
        {RawPrdTime(9, PTest::inSet({30, 31})), 0,
         "Every <<invalid clock value 9>> that's in {30}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.p.asString(c.full, &kDefaults)), c.want);

    if (std::getenv("DV_FORMAT_INTERVAL") == nullptr &&
        std::getenv("DV_FORMAT_HPINTERVAL") == nullptr) {
        CI_PrdTime withOffset(CI_PrdTime::dayOfWeek, PTest::inSet({1}), 1, 30, 0);
        EXPECT_EQ(str(withOffset.asString(0, &kDefaults)),
                  "Every day of the week that's in {1} + 0 01:30:00");
        EXPECT_EQ(str(withOffset.asString(1, &kDefaults)),
                  "Every day of the week that's in {1} + 0 01:30:00.000");
        CI_PrdTime negative(CI_PrdTime::hourOfDay, PTest::modulo(1, 0), -0.5);
        EXPECT_EQ(str(negative.asString(1)), "Every hour that equals 0 mod 1 + -0 00:00:00.500");
    }
}

TEST_F(TimeTest, PeriodicConstructionAndEquality)
{
    CI_PrdTime hms(CI_PrdTime::hourOfDay, PTest::modulo(2, 0), 1, 2, 3);
    EXPECT_EQ(hms.seconds(), 3723);
    EXPECT_EQ(hms.nanoseconds(), 0);
    CI_PrdTime dbl(CI_PrdTime::hourOfDay, PTest::modulo(2, 0), 3723.25);
    EXPECT_EQ(dbl.seconds(), 3723);
    EXPECT_EQ(dbl.nanoseconds(), 250000000);
    CI_PrdTime rel(CI_PrdTime::hourOfDay, PTest::modulo(2, 0), CI_RelTime(3723, 0));
    EXPECT_TRUE(rel == hms);
    EXPECT_TRUE(rel != dbl);
    EXPECT_TRUE(rel != CI_PrdTime(CI_PrdTime::minuteOfHour, PTest::modulo(2, 0), 1, 2, 3));
    EXPECT_TRUE(rel != CI_PrdTime(CI_PrdTime::hourOfDay, PTest::modulo(2, 1), 1, 2, 3));
    rel += CI_RelTime(0, 250000000);
    EXPECT_TRUE(rel == dbl);
    rel -= CI_RelTime(3724, 0);
    EXPECT_EQ(rel.seconds(), 0);
    EXPECT_EQ(rel.nanoseconds(), -750000000);
    CI_PrdTime copy = hms;
    EXPECT_TRUE(copy == hms);
    EXPECT_EQ(copy.getClock(), CI_PrdTime::hourOfDay);
    EXPECT_TRUE(copy.getTest() == PTest::modulo(2, 0));

    CI_ExFatal e = caught<CI_ExFatal>(
        [] { CI_PrdTime p(static_cast<CI_PrdTime::Clock>(8), PTest::modulo(2, 0)); });
    EXPECT_EQ(e.getCode(), CI_EPRECONDFAIL);
    EXPECT_EQ(str(e.getArg(1)), "tickRate(clock) != 0");
    EXPECT_EQ(str(e.getFile()), "zedavu/ci_time");

    RawPrdTime raw(-1, PTest::modulo(2, 0));
    CI_ExFatal a = caught<CI_ExFatal>([&] { raw.nextAfter(CI_AbsTime(kTue, 0)); });
    EXPECT_EQ(a.getCode(), CI_EASSERTFAIL);
    EXPECT_EQ(str(a.getArg(1)), "tick != 0");
}

TEST_F(TimeTest, NextAfterInUtc)
{
    const CI_PrdTime kDailyAtTwo(CI_PrdTime::dayOfWeek, PTest::inSet({0, 1, 2, 3, 4, 5, 6}), 2, 0,
                                 0);
    struct Case {
        const char* name;
        CI_PrdTime p;
        CI_AbsTime base;
        CI_AbsTime want;
    } cases[] = {
        {"every second from a boundary", CI_PrdTime(CI_PrdTime::secondOfMinute, PTest::modulo(1, 0)),
         CI_AbsTime(1000, 0), CI_AbsTime(1001, 0)},
        {"every second below half", CI_PrdTime(CI_PrdTime::secondOfMinute, PTest::modulo(1, 0)),
         CI_AbsTime(1000, 400000000), CI_AbsTime(1001, 0)},
        {"every second above half", CI_PrdTime(CI_PrdTime::secondOfMinute, PTest::modulo(1, 0)),
         CI_AbsTime(1000, 600000000), CI_AbsTime(1001, 0)},
        {"sub-second offset later in the same second",
         CI_PrdTime(CI_PrdTime::secondOfMinute, PTest::modulo(1, 0), 0.7),
         CI_AbsTime(1000, 600000000), CI_AbsTime(1000, 700000000)},
        {"full hour", CI_PrdTime(CI_PrdTime::minuteOfHour, PTest::inSet({0})),
         CI_AbsTime(kTue, 0), CI_AbsTime(1797339600, 0)},
        {"later in the same tick", CI_PrdTime(CI_PrdTime::hourOfDay, PTest::inSet({12}), 0, 30, 0),
         CI_AbsTime(kTue, 0), CI_AbsTime(kTueNoon + 1800, 0)},
        {"earlier in the same tick gives the next day's",
         CI_PrdTime(CI_PrdTime::hourOfDay, PTest::inSet({12}), 0, 5, 0), CI_AbsTime(kTue, 0),
         CI_AbsTime(kTueNoon + 86400 + 300, 0)},
        {"daily at 02:00 asked at 01:00 gives today's", kDailyAtTwo,
         CI_AbsTime(kTueMidnight + 3600, 0), CI_AbsTime(kTueMidnight + 7200, 0)},
        {"daily at 02:00 asked at 02:00 gives tomorrow's", kDailyAtTwo,
         CI_AbsTime(kTueMidnight + 7200, 0), CI_AbsTime(kTueMidnight + 86400 + 7200, 0)},
        {"Monday", CI_PrdTime(CI_PrdTime::dayOfWeek, PTest::inSet({1})), CI_AbsTime(kTue, 0),
         CI_AbsTime(1797811200, 0)},
        {"Monday midnight gives the next Monday",
         CI_PrdTime(CI_PrdTime::dayOfWeek, PTest::inSet({1})), CI_AbsTime(1797811200, 0),
         CI_AbsTime(1798416000, 0)},
        {"first of the month", CI_PrdTime(CI_PrdTime::dayOfMonth, PTest::inSet({1})),
         CI_AbsTime(kTue, 0), CI_AbsTime(1798761600, 0)},
        {"zero-based first", CI_PrdTime(CI_PrdTime::dayOfMonth0, PTest::inSet({0})),
         CI_AbsTime(kTue, 0), CI_AbsTime(1798761600, 0)},
        {"first of the year", CI_PrdTime(CI_PrdTime::dayOfYear, PTest::inSet({0})),
         CI_AbsTime(kTue, 0), CI_AbsTime(1798761600, 0)},
        {"epoch day mod 7", CI_PrdTime(CI_PrdTime::dayOfEpoch, PTest::modulo(7, 0)),
         CI_AbsTime(kTue, 0), CI_AbsTime(1797465600, 0)},
        {"offset with nanoseconds", CI_PrdTime(CI_PrdTime::hourOfDay, PTest::modulo(1, 0), 0.25),
         CI_AbsTime(1000, 0), CI_AbsTime(3600, 250000000)},
        {"never matches", CI_PrdTime(CI_PrdTime::dayOfWeek, PTest::inSet({10})),
         CI_AbsTime(kTue, 0), CI_Time::endOfTime()},
    };
    for (const Case& c : cases) {
        CI_AbsTime got = c.p.nextAfter(c.base);
        EXPECT_EQ(got.seconds(), c.want.seconds()) << c.name;
        EXPECT_EQ(got.nanoseconds(), c.want.nanoseconds()) << c.name;
    }
}

TEST_F(TimeTest, NextAfterFindsLocalMidnightAcrossSummerTime)
{
    setTz("EST5EDT,M3.2.0,M11.1.0");
    CI_PrdTime sunday(CI_PrdTime::dayOfWeek, PTest::inSet({0}));
    // Saturday noon before the spring change: Sunday starts at 00:00 EST.
    EXPECT_EQ(sunday.nextAfter(CI_AbsTime(1772902800, 0)), CI_AbsTime(1772946000, 0));
    // Saturday noon before the autumn change: Sunday starts at 00:00 EDT.
    EXPECT_EQ(sunday.nextAfter(CI_AbsTime(1793462400, 0)), CI_AbsTime(1793505600, 0));
    // Local hours: 12:00 EST is 17:00 UTC.
    CI_PrdTime noon(CI_PrdTime::hourOfDay, PTest::inSet({12}));
    EXPECT_EQ(noon.nextAfter(CI_AbsTime(kTue, 0)), CI_AbsTime(kTueNoon + 5 * 3600, 0));
}

TEST_F(TimeTest, NextAfterKeepsTheLocalDayEastOfUtc)
{
    // 06:00 in a zone five and a half hours east is 00:30 UTC: the day's
    // 08:00 lies later in the UTC day that holds the question.
    setTz("IST-5:30");
    CI_PrdTime dailyAtEight(CI_PrdTime::dayOfMonth, PTest::modulo(1, 0), 8, 0, 0);
    EXPECT_EQ(dailyAtEight.nextAfter(CI_AbsTime(kTueMidnight + 1800, 0)).seconds(),
              kTueMidnight + 9000);
}

TEST_F(TimeTest, PeriodicConversionsLookAhead)
{
    CI_PrdTime everySecond(CI_PrdTime::secondOfMinute, PTest::modulo(1, 0));
    CI_AbsTime now;
    CI_AbsTime next = everySecond.asAbsTime();
    EXPECT_GT(next, now);
    EXPECT_LE(next, now + 3u);
    EXPECT_EQ(next.nanoseconds(), 0);
    CI_RelTime rel = everySecond.asRelTime();
    EXPECT_GE(rel, CI_RelTime(0, 0));
    EXPECT_LE(rel, CI_RelTime(3, 0));
    si_timespec_t ts = everySecond;
    EXPECT_LE(ts.seconds, 3);
    struct tm bt = everySecond.asTimeStruct(CI_Time::UTC);
    EXPECT_GE(bt.tm_year, 125);
    int64_t t0 = steadyMs();
    everySecond.sleep();
    EXPECT_LE(steadyMs() - t0, 2500);
}

}  // namespace
