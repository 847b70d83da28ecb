#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "CI_String.h"
#include "CI_Time.h"
#include "WXNLogTimeStamp.h"
#include "dv_si_time.h"

namespace {

// The stamp as the class library writes it for a whole-millisecond time.
std::string libraryStamp(int32_t seconds, int32_t nanos)
{
    dv_time_formats_t formats = {nullptr, nullptr, "%d-%b-%Y %H:%M:%S.%.", "%0m", nullptr,
                                 nullptr};
    const CI_AbsTime ms(seconds, nanos / 1000000 * 1000000);
    const CI_String text = ms.asString(1, &formats);
    return std::string(text.data(), text.length());
}

std::string stamp(int32_t seconds, int32_t nanos)
{
    std::string out = "kept ";
    WXNLogTimeStamp::append(CI_AbsTime(seconds, nanos), out);
    return out.substr(5);
}

// Times in the order given, so that a second's text is reused, left and
// taken up again, and the sub-second part crosses its edges.
const struct {
    int32_t seconds;
    int32_t nanos;
} kTimes[] = {
    {1767225600, 0},         {1767225600, 1000000},   {1767225600, 999999},
    {1767225600, 499500000}, {1767225600, 500000000}, {1767225600, 999999999},
    {1767225601, 0},         {1767225600, 123456789}, {1767225661, 7000000},
    {1711846799, 999000000}, {1711846800, 0},         {1711846800, 1000000},
    {1730000000, 10000000},  {86400, 0},              {1, 0},
    {0, 0},                  {0, 5000000},            {-5, 0},
    {2147483647, 999999999}, {2147483647, 0},         {1767225600, 42000000},
};

void expectAsLibrary(const std::string& context)
{
    for (const auto& t : kTimes)
        EXPECT_EQ(stamp(t.seconds, t.nanos), libraryStamp(t.seconds, t.nanos))
            << context << ": " << t.seconds << " s " << t.nanos << " ns";
}

// Sets TZ for the life of the guard.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        const char* old = std::getenv("TZ");
        _had = old != nullptr;
        if (_had)
            _old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (_had)
            setenv("TZ", _old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool _had = false;
    std::string _old;
};

}  // namespace

TEST(WxnLogTimeStamp, EveryStampIsTheLibrarysText)
{
    expectAsLibrary("first pass");
    expectAsLibrary("second pass");
    std::thread other([] { expectAsLibrary("other thread"); });
    other.join();
}

TEST(WxnLogTimeStamp, StampsFollowTheLocalZoneAcrossItsChange)
{
    // 31 March 2024, 01:00 UTC: central Europe goes from +01 to +02.
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    expectAsLibrary("central European zone");
    EXPECT_EQ(stamp(1711846799, 999000000), "31-Mar-2024 01:59:59.999");
    EXPECT_EQ(stamp(1711846800, 0), "31-Mar-2024 03:00:00.000");
}

TEST(WxnLogTimeStamp, NowIsAppendedAfterWhatIsThere)
{
    const CI_AbsTime before;
    std::string out = "line: ";
    WXNLogTimeStamp::append(out);
    const CI_AbsTime after;
    ASSERT_EQ(out.compare(0, 6, "line: "), 0) << out;
    const std::string text = out.substr(6);
    // Some whole millisecond from the one before to the one after.
    bool found = false;
    for (CI_AbsTime t(before.seconds(), before.nanoseconds() / 1000000 * 1000000);
         !found && !(after < t); t += CI_RelTime(0, 1000000))
        found = text == libraryStamp(t.seconds(), t.nanoseconds());
    EXPECT_TRUE(found) << text;
}
