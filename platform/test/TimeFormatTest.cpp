// Time formats, the sub-second and interval formatters, the locale lock and
// the clock wrappers.
#include <gtest/gtest.h>

#include <errno.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "dv_si_thread.h"
#include "dv_si_time.h"
#include "misc/si_time_internal.h"

namespace {

class TimeEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Normally done by the layer's start-up; each call is idempotent.
        ASSERT_EQ(0, si_time_formats_init());
        ASSERT_EQ(0, si_locale_init());
    }
};
testing::Environment *const time_env = testing::AddGlobalTestEnvironment(new TimeEnvironment);

const char *const FORMAT_VARS[] = {"DV_FORMAT_DATE",     "DV_FORMAT_TIME",
                                   "DV_FORMAT_DATETIME", "DV_FORMAT_HPTIME",
                                   "DV_FORMAT_INTERVAL", "DV_FORMAT_HPINTERVAL"};

class FormatsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *v : FORMAT_VARS)
            unsetenv(v);
    }
    void TearDown() override
    {
        for (const char *v : FORMAT_VARS)
            unsetenv(v);
    }
};

TEST_F(FormatsTest, Defaults)
{
    dv_time_formats_t *f = nullptr;
    ASSERT_EQ(0, si_time_formats_make(&f));
    EXPECT_STREQ("%d-%b-%Y", f->date);
    EXPECT_STREQ("%X%. %Z", f->time);
    EXPECT_STREQ("%d-%b-%Y %X%. %Z", f->datetime);
    EXPECT_STREQ("+%0mms", f->hptime);
    EXPECT_STREQ("%d %h:%m:%s%.", f->interval);
    EXPECT_STREQ("%s", f->hpinterval);

    std::string dt = f->datetime;
    dv_si_substitute_hp_format(&dt[0], '\0');
    EXPECT_STREQ("%d-%b-%Y %X %Z", dt.c_str());
    si_time_formats_free(f);
}

TEST_F(FormatsTest, EnvironmentOverridesEvenWhenEmpty)
{
    setenv("DV_FORMAT_DATE", "%Y", 1);
    setenv("DV_FORMAT_TIME", "", 1);
    setenv("DV_FORMAT_HPTIME", "%6u", 1);
    dv_time_formats_t *f = nullptr;
    ASSERT_EQ(0, si_time_formats_make(&f));
    EXPECT_STREQ("%Y", f->date);
    EXPECT_STREQ("", f->time);
    EXPECT_STREQ("%Y ", f->datetime);
    EXPECT_STREQ("%6u", f->hptime);
    EXPECT_STREQ("%s", f->hpinterval);
    si_time_formats_free(f);

    setenv("DV_FORMAT_DATETIME", "%c", 1);
    setenv("DV_FORMAT_INTERVAL", "%S", 1);
    setenv("DV_FORMAT_HPINTERVAL", "%m", 1);
    ASSERT_EQ(0, si_time_formats_make(&f));
    EXPECT_STREQ("%c", f->datetime);
    EXPECT_STREQ("%S", f->interval);
    EXPECT_STREQ("%m", f->hpinterval);
    si_time_formats_free(f);
}

TEST_F(FormatsTest, StandardSetIsPublished)
{
    ASSERT_NE(nullptr, dv_std_time_formats);
    EXPECT_NE(nullptr, dv_std_time_formats->datetime);
    EXPECT_NE(nullptr, dv_std_time_formats->hpinterval);
    // A second start-up keeps the set it has.
    dv_time_formats_t *before = dv_std_time_formats;
    EXPECT_EQ(0, si_time_formats_init());
    EXPECT_EQ(before, dv_std_time_formats);
}

TEST(SubstituteTest, Table)
{
    struct Case {
        const char *fmt;
        char sub;
        const char *expected;
    } cases[] = {
        {"%X%. %Z", '#', "%X# %Z"},
        {"%X%. %Z", '\0', "%X %Z"},
        {"%%.", '#', "%%."},
        {"%%%.", '#', "%%#"},
        {"a%.b%.", '\0', "ab"},
        {"%.%.", '\x03', "\x03\x03"},
        {"%", '#', "%"},
        {"x%", '#', "x%"},
        {".%", '#', ".%"},
        {"", '#', ""},
    };
    for (const Case &c : cases) {
        std::string buf = c.fmt;
        dv_si_substitute_hp_format(&buf[0], c.sub);
        EXPECT_STREQ(c.expected, buf.c_str()) << "format [" << c.fmt << "]";
    }
}

TEST(HptimeTest, Table)
{
    struct Case {
        const char *fmt;
        int32_t nsec;
        const char *expected;
    } cases[] = {
        {"%s", 5000000, ".005"},
        {"%1s", 5000000, ".0"},
        {"%s", 123456789, ".123"},
        {"%9s", 123456789, ".123456789"},
        {"%s", 999999999, ".000"},
        {"%s", 0, ".000"},
        {"%m", 123456789, "123.457"},
        {"%m", 5000000, "005.000"},
        {"%u", 1500, "000001.500"},
        {"%6u", 1500, "000001.500000"},
        {"+%0mms", 123400000, "+123ms"},
        {"+%0mms", 5200000, "+005ms"},
        {"+%0mms", 999600000, "+1000ms"},
        {"%0u", 123400, "000123"},
        {"%%", 0, "%"},
        {"abc%", 0, "abc%"},
        {"%x", 0, "%x"},
        {"%.", 0, "%."},
        {"%3x", 0, "%3x"},
        {"[%2s]", 250000000, "[.25]"},
        {"", 1, ""},
    };
    for (const Case &c : cases) {
        char buf[64];
        ASSERT_EQ(0, dv_si_format_hptime(buf, sizeof buf, c.fmt, c.nsec))
            << "format [" << c.fmt << "] " << c.nsec;
        EXPECT_STREQ(c.expected, buf) << "format [" << c.fmt << "] " << c.nsec;
    }
}

TEST(HptimeTest, OverflowNeverWritesPastBuffer)
{
    char buf[16];
    memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(ENOSPC, dv_si_format_hptime(buf, 4, ".%s", 5000000));
    for (size_t i = 4; i < sizeof buf; ++i)
        EXPECT_EQ('Z', buf[i]) << "byte " << i;

    // "..005" needs 6 bytes with its NUL.
    EXPECT_EQ(ENOSPC, dv_si_format_hptime(buf, 5, ".%s", 5000000));
    EXPECT_EQ(0, dv_si_format_hptime(buf, 6, ".%s", 5000000));
    EXPECT_STREQ("..005", buf);
    EXPECT_EQ(ENOSPC, dv_si_format_hptime(buf, 0, "%s", 0));
    EXPECT_EQ(ENOSPC, dv_si_format_hptime(buf, 1, "x", 0));
    EXPECT_EQ(0, dv_si_format_hptime(buf, 1, "", 0));
    EXPECT_STREQ("", buf);
}

TEST(IntervalTest, Table)
{
    struct Case {
        const char *fmt;
        uint32_t secs;
        const char *expected;
    } cases[] = {
        {"%H", 5400, "1.500"},
        {"%2M", 5400, "90.00"},
        {"%S", 5, "5.000"},
        {"%0H", 7200, "2"},
        {"%d %h:%m:%s", 86399, "0 23:59:59"},
        {"%d %h:%m:%s%.", 90061, "1 01:01:01%."},
        {"%d %h:%m:%s", 4294967295u, "49710 06:28:15"},
        {"%5d|%1h", 3600, "0|01"},
        {"100%%", 0, "100%"},
        {"x%", 0, "x%"},
        {"%q%2q", 0, "%q%2q"},
    };
    for (const Case &c : cases) {
        char buf[64];
        ASSERT_EQ(0, dv_si_format_interval(buf, sizeof buf, c.fmt, c.secs))
            << "format [" << c.fmt << "] " << c.secs;
        EXPECT_STREQ(c.expected, buf) << "format [" << c.fmt << "] " << c.secs;
    }
}

TEST(IntervalTest, Overflow)
{
    char buf[16];
    memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(ENOSPC, dv_si_format_interval(buf, 5, "%d %h", 864000));
    for (size_t i = 5; i < sizeof buf; ++i)
        EXPECT_EQ('Z', buf[i]) << "byte " << i;
    EXPECT_EQ(0, dv_si_format_interval(buf, 5, "%d %h", 3600));
    EXPECT_STREQ("0 01", buf);
    EXPECT_EQ(ENOSPC, dv_si_format_interval(buf, 0, "", 0));
}

TEST(ConversionTest, StrftimeMarksTooSmallBuffer)
{
    struct tm tm;
    ASSERT_EQ(0, dv_si_gmtime(86400 * 365, &tm));
    char buf[8];
    memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(0u, dv_si_strftime(buf, 5, "%Y-%m-%d", &tm));
    EXPECT_STREQ("****", buf);
    EXPECT_EQ('Z', buf[5]);

    char big[32];
    EXPECT_EQ(10u, dv_si_strftime(big, sizeof big, "%Y-%m-%d", &tm));
    EXPECT_STREQ("1971-01-01", big);

    EXPECT_EQ(static_cast<size_t>(-1), dv_si_strftime(big, 1, "%Y", &tm));
    EXPECT_EQ(static_cast<size_t>(-1), dv_si_strftime(nullptr, 8, "%Y", &tm));
    EXPECT_EQ(static_cast<size_t>(-1), dv_si_strftime(big, 8, nullptr, &tm));
    EXPECT_EQ(static_cast<size_t>(-1), dv_si_strftime(big, 8, "%Y", nullptr));
}

TEST(ConversionTest, ArgumentChecks)
{
    struct tm tm;
    EXPECT_EQ(EINVAL, dv_si_gmtime(-1, &tm));
    EXPECT_EQ(EFAULT, dv_si_gmtime(0, nullptr));
    ASSERT_EQ(0, dv_si_gmtime(0, &tm));
    EXPECT_EQ(70, tm.tm_year);
    EXPECT_EQ(0, tm.tm_hour);
    EXPECT_EQ(EFAULT, dv_si_localtime(0, nullptr));
    EXPECT_EQ(static_cast<time_t>(-1), dv_si_mktime(nullptr));
}

TEST(ConversionTest, LocaltimeAndMktimeRoundTrip)
{
    time_t now = time(nullptr);
    struct tm tm;
    ASSERT_EQ(0, dv_si_localtime(now, &tm));
    EXPECT_EQ(now, dv_si_mktime(&tm));
}

// Runs body on a layer thread (whose end frees its locale record) and waits.
template <typename F>
void on_layer_thread(F body)
{
    struct Box {
        F *fn;
        static void *run(void *p)
        {
            (*static_cast<Box *>(p)->fn)();
            return nullptr;
        }
    } box{&body};
    si_thread_t t;
    ASSERT_EQ(0, dv_si_thread_create(&t, nullptr, &Box::run, &box));
    ASSERT_EQ(0, dv_si_thread_waitexit(nullptr));
}

int local_hour_of_epoch()
{
    struct tm tm;
    EXPECT_EQ(0, dv_si_localtime(0, &tm));
    return tm.tm_hour;
}

TEST(LocaleLockTest, SavedTimeZoneAppliesUnderTheLock)
{
    int hour_utc = -1, hour_jst = -1, hour_after_change = -1;
    on_layer_thread([&] {
        setenv("TZ", "UTC0", 1);
        dv_si_save_locale();
        hour_utc = local_hour_of_epoch();
        // Another zone set by someone else is overridden by the saved one.
        setenv("TZ", "JST-9", 1);
        tzset();
        hour_after_change = local_hour_of_epoch();
    });
    on_layer_thread([&] {
        setenv("TZ", "JST-9", 1);
        dv_si_save_locale();
        hour_jst = local_hour_of_epoch();
    });
    EXPECT_EQ(0, hour_utc);
    EXPECT_EQ(0, hour_after_change);
    EXPECT_EQ(9, hour_jst);
}

TEST(LocaleLockTest, ThreadsKeepTheirOwnZones)
{
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::mutex env_mutex;
    auto worker = [&](const char *tz, int hour) {
        return [&, tz, hour] {
            {
                // The environment itself is not safe to change concurrently.
                std::lock_guard<std::mutex> guard(env_mutex);
                setenv("TZ", tz, 1);
                dv_si_save_locale();
            }
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i)
                if (local_hour_of_epoch() != hour)
                    ++wrong;
        };
    };
    struct Arg {
        std::function<void()> fn;
    };
    Arg a{worker("UTC0", 0)}, b{worker("JST-9", 9)};
    auto run = [](void *p) -> void * {
        static_cast<Arg *>(p)->fn();
        return nullptr;
    };
    si_thread_t ta, tb;
    ASSERT_EQ(0, dv_si_thread_create(&ta, nullptr, run, &a));
    ASSERT_EQ(0, dv_si_thread_create(&tb, nullptr, run, &b));
    ASSERT_EQ(0, dv_si_thread_waitexit(nullptr));
    EXPECT_EQ(0, wrong.load());
}

TEST(LocaleLockTest, SavedLocaleApplies)
{
    std::string saved, applied;
    on_layer_thread([&] {
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            return;
        dv_si_save_locale();
        saved = setlocale(LC_ALL, nullptr);
        setlocale(LC_ALL, "C");
        dv_si_lock_locale();
        applied = setlocale(LC_ALL, nullptr);
        dv_si_unlock_locale();
        setlocale(LC_ALL, "C");
    });
    if (saved.empty())
        GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(saved, applied);
}

TEST(LocaleLockTest, OverlongTimeZoneIsLoggedAndIgnored)
{
    std::string err;
    int hour = -1;
    on_layer_thread([&] {
        setenv("TZ", "JST-9", 1);
        dv_si_save_locale();
        std::string longtz(201, 'A');
        setenv("TZ", longtz.c_str(), 1);
        testing::internal::CaptureStderr();
        dv_si_save_locale();
        err = testing::internal::GetCapturedStderr();
        hour = local_hour_of_epoch();
    });
    EXPECT_NE(std::string::npos, err.find("Can't save TZ - more than 200 characters long"))
        << err;
    EXPECT_EQ(9, hour);
}

TEST(ClockTest, NanosleepCompletes)
{
    si_timespec_t req{0, 1000};
    si_timespec_t rem{7, 7};
    EXPECT_EQ(0, dv_si_nanosleep(&req, &rem));
    EXPECT_EQ(0, rem.seconds);
    EXPECT_EQ(0, rem.nanoseconds);
    EXPECT_EQ(0, dv_si_nanosleep(&req, nullptr));
    EXPECT_EQ(EFAULT, dv_si_nanosleep(nullptr, &rem));
    si_timespec_t bad{0, 1000000000};
    EXPECT_EQ(EINVAL, dv_si_nanosleep(&bad, &rem));
}

void ignore_signal(int) {}

TEST(ClockTest, NanosleepInterruptedGivesRemainder)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = ignore_signal;
    sigemptyset(&sa.sa_mask);
    struct sigaction old;
    ASSERT_EQ(0, sigaction(SIGALRM, &sa, &old));
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);

    std::atomic<bool> done{false};
    pthread_t self = pthread_self();
    std::thread poker([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done.load())
                pthread_kill(self, SIGALRM);
        }
    });
    si_timespec_t req{30, 0};
    si_timespec_t rem{0, 0};
    dv_err_t rc = dv_si_nanosleep(&req, &rem);
    done = true;
    poker.join();
    sigaction(SIGALRM, &old, nullptr);

    EXPECT_EQ(EINTR, rc);
    EXPECT_GT(rem.seconds, 20);
    EXPECT_LE(rem.seconds, 30);
}

TEST(ClockTest, GettimeHasMicrosecondSteps)
{
    si_timespec_t ts{0, 1};
    // time() may read a coarser clock that lags a second boundary.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t before = now.tv_sec;
    ASSERT_EQ(0, dv_si_gettime(&ts));
    clock_gettime(CLOCK_REALTIME, &now);
    time_t after = now.tv_sec;
    EXPECT_GE(ts.seconds, before);
    EXPECT_LE(ts.seconds, after);
    EXPECT_EQ(0, ts.nanoseconds % 1000);
    EXPECT_GE(ts.nanoseconds, 0);
    EXPECT_LT(ts.nanoseconds, 1000000000);
    EXPECT_EQ(EFAULT, dv_si_gettime(nullptr));
}

} // namespace
