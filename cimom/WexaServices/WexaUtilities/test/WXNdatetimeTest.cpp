#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "CI_Time.h"
#include "UtilityException.h"
#include "WXNRegExp.h"
#include "WXNdatetime.h"

namespace {

struct Conversion {
    const char* input;
    const char* expected;
};

struct Refusal {
    const char* input;
    const char* reason;
};

} // namespace

TEST(WxnDatetime, ToCimDatetime)
{
    const Conversion cases[] = {
        // XML Schema dateTime
        {"2009-01-02T10:20:30.5+01:00", "20090102102030.500000+060"},
        {"2009-01-02T10:20:30Z", "20090102102030.000000-000"},
        {"2009-01-02T10:20:30", "20090102102030.000000-000"},
        {"2009-01-02T10:20:30-05:30", "20090102102030.000000-330"},
        {"2009-01-02T10:20:30+01:00", "20090102102030.000000+060"},
        {"2009-01-02T10:20:30.1234567-00:01", "20090102102030.123456-001"},
        {"2009-01-02T10:20:30.000001Z", "20090102102030.000001-000"},
        {"-2009-01-02T10:20:30", "20090102102030.000000-000"},  // the year's sign is lost
        {"2009-01-02T10:20:30+16:40", "20090102102030.000000+999"},  // capped
        {"2009-01-02T24:00:00", "20090102240000.000000-000"},
        {"2008-02-29T00:00:00", "20080229000000.000000-000"},
        {"2000-02-29T00:00:00", "20000229000000.000000-000"},
        // XML Schema duration: no carry, 365-day years, 30-day months
        {"P1Y2M3DT4H5M6S", "00000428040506.000000:000"},
        {"PT36H", "00000000360000.000000:000"},
        {"P", "00000000000000.000000:000"},
        {"PT", "00000000000000.000000:000"},
        {"P2M", "00000060000000.000000:000"},
        {"PT2M", "00000000000200.000000:000"},
        {"PT75S", "00000000000075.000000:000"},
        {"P300000D", "00300000000000.000000:000"},
        // CIM forms come back unchanged
        {"20090102102030.500000+060", "20090102102030.500000+060"},
        {"00000001020304.000000:000", "00000001020304.000000:000"},
        {"00000001990099.000000:000", "00000001990099.000000:000"},  // intervals unchecked
        // anything else comes back unchanged
        {"20090102102030,500000+060", "20090102102030,500000+060"},
        {"2009******2030.500000+060", "2009******2030.500000+060"},
        {"20090102102030.500000+06", "20090102102030.500000+06"},
        {"2009-01-02 10:20:30", "2009-01-02 10:20:30"},
        {"2009-01-02T10:20:30+0100", "2009-01-02T10:20:30+0100"},
        {"P1.5S", "P1.5S"},
        {"-P1D", "-P1D"},
        {"hello", "hello"},
    };
    for (const Conversion& c : cases) {
        try {
            WXNString got = WXNdatetime(c.input).toCimDatetime();
            EXPECT_STREQ(got.data(), c.expected) << "input " << c.input;
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << "input " << c.input << " raised " << e.getMessage().data();
        }
    }
}

TEST(WxnDatetime, ToXSDatetimeString)
{
    const Conversion cases[] = {
        {"20090102102030.500000+060", "2009-01-02T10:20:30.500000+01:00"},
        {"20090102102030.500000+000", "2009-01-02T10:20:30.500000"},
        {"20090102102030.500000-000", "2009-01-02T10:20:30.500000"},
        {"20090102102030.000000-330", "2009-01-02T10:20:30-05:30"},
        {"20090102102030.000001+999", "2009-01-02T10:20:30.000001+16:39"},
        {"00000001020304.000000:000", "P0Y0M1DT2H3M4S"},
        {"00000001020304.000250:000", "P0Y0M1DT2H3M4.000250S"},
        {"12345678999999.000000:000", "P0Y0M12345678DT99H99M99S"},
        // no conversion for other text
        {"2009-01-02T10:20:30", "2009-01-02T10:20:30"},
        {"P1D", "P1D"},
        {"20090102102030:500000+060", "20090102102030:500000+060"},
    };
    for (const Conversion& c : cases) {
        try {
            WXNString got = WXNdatetime(c.input).toXSDatetimeString();
            EXPECT_STREQ(got.data(), c.expected) << "input " << c.input;
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << "input " << c.input << " raised " << e.getMessage().data();
        }
    }
}

TEST(WxnDatetime, RoundTripsThroughXmlSchema)
{
    // A duration has no fraction of a second, so intervals round-trip only
    // without microseconds.
    for (const char* cim : {"20240229235959.999999+330", "19991231000000.000000-480",
                            "00012345235959.000000:000"}) {
        WXNString xs = WXNdatetime(cim).toXSDatetimeString();
        EXPECT_STREQ(WXNdatetime(xs).toCimDatetime().data(), cim) << "via " << xs.data();
    }
}

TEST(WxnDatetime, InvalidTimesRaiseUtilityException)
{
    const Refusal toCim[] = {
        {"2009-02-29T00:00:00", "Invalid day of month"},
        {"1900-02-29T00:00:00", "Invalid day of month"},
        {"2009-04-31T00:00:00", "Invalid day of month"},
        {"2009-01-00T00:00:00", "Invalid day of month"},
        {"2009-13-01T00:00:00", "Invalid month"},
        {"2009-00-01T00:00:00", "Invalid month"},
        {"2009-13-32T25:00:00", "Invalid month"},  // the first failing test wins
        {"2009-01-01T25:00:00", "Invalid hour"},
        {"2009-01-01T10:60:00", "Invalid minutes"},
        {"2009-01-01T10:00:60", "Invalid seconds"},
        {"2009-01-01T10:00:00+25:00", "Invalid hour"},
        {"2009-01-01T10:00:00+01:60", "Invalid minutes"},
        {"20091301000000.000000+000", "Invalid month"},
        {"20090230000000.000000+000", "Invalid day of month"},
        {"20090101250000.000000+000", "Invalid hour"},
        {"20090101006000.000000+000", "Invalid minutes"},
        {"20090101000060.000000+000", "Invalid seconds"},
    };
    for (const Refusal& c : toCim) {
        try {
            WXNdatetime(c.input).toCimDatetime();
            ADD_FAILURE() << c.input << " did not raise";
        } catch (const UtilityException& e) {
            std::string expected =
                std::string("Invalid CimDatetime - ") + c.input + " - " + c.reason;
            EXPECT_EQ(std::string(e.getMessage().data()), expected);
            EXPECT_EQ(std::string(e.getWho().data()), "WXNdatetime::toCimDatetime");
            EXPECT_EQ(e.getCode(), 0);
        }
    }

    try {
        WXNdatetime("20090229000000.000000+060").toXSDatetimeString();
        ADD_FAILURE() << "toXSDatetimeString did not raise";
    } catch (const UtilityException& e) {
        EXPECT_STREQ(e.getMessage().data(),
                     "Invalid CimDatetime - 20090229000000.000000+060 - Invalid day of month");
        EXPECT_STREQ(e.getWho().data(), "WXNdatetime::toXSDatetimeString");
        EXPECT_STREQ(e.getType().data(), "UtilityException");
    }
}

TEST(WxnDatetime, NullConvertsToNull)
{
    WXNdatetime none;
    EXPECT_TRUE(none.toCimDatetime().isNull());
    EXPECT_TRUE(none.toXSDatetimeString().isNull());
    EXPECT_TRUE(WXNdatetime("").toCimDatetime().isNull());
}

namespace {

int field(const std::string& s, size_t pos, size_t n)
{
    return std::atoi(s.substr(pos, n).c_str());
}

// Takes one stamp between two clock reads and checks that its fields and
// offset describe an instant between them; returns the stamp.
std::string checkedStamp(const qumo::WXNRegExp& cimForm)
{
    CI_AbsTime before;
    std::string stamp = WXNdatetime::getAbsoluteTime().data();
    CI_AbsTime after;
    EXPECT_EQ(stamp.size(), 25u) << stamp;
    EXPECT_TRUE(cimForm.match(stamp.c_str())) << stamp;
    if (stamp.size() != 25u)
        return stamp;

    struct tm bt = {};
    bt.tm_year = field(stamp, 0, 4) - 1900;
    bt.tm_mon = field(stamp, 4, 2) - 1;
    bt.tm_mday = field(stamp, 6, 2);
    bt.tm_hour = field(stamp, 8, 2);
    bt.tm_min = field(stamp, 10, 2);
    bt.tm_sec = field(stamp, 12, 2);
    int offset = field(stamp, 22, 3) * (stamp[21] == '-' ? -1 : 1);
    long long micros =
        (static_cast<long long>(timegm(&bt)) - offset * 60LL) * 1000000LL + field(stamp, 15, 6);
    long long lo = before.seconds() * 1000000LL + before.nanoseconds() / 1000;
    long long hi = after.seconds() * 1000000LL + after.nanoseconds() / 1000;
    // Seconds and microseconds describe one instant between the reads.
    EXPECT_GE(micros, lo) << stamp;
    EXPECT_LE(micros, hi) << stamp;

    time_t t = static_cast<time_t>(before.seconds());
    struct tm local = {};
    localtime_r(&t, &local);
    EXPECT_EQ(offset, local.tm_gmtoff / 60) << stamp;
    return stamp;
}

// Sets TZ for the life of the object and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz)
    {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

} // namespace

TEST(WxnDatetime, AbsoluteTimeIsNowInCimForm)
{
    qumo::WXNRegExp cimForm(WXNdatetime::CIM_DATETIME_REGEXP);
    // Sampled across a second, so both of its halves are seen.
    for (int i = 0; i < 12; ++i) {
        checkedStamp(cimForm);
        struct timespec pause = {0, 90 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

TEST(WxnDatetime, AbsoluteTimeOffsetInOtherZones)
{
    // POSIX zone rules, so no zone database is needed. The offset is the
    // zone's distance east of UTC in minutes, whatever the date.
    struct Zone {
        const char* tz;
        const char* offset;  // null: depends on the date, checked against the C library
    } const zones[] = {
        {"UTC0", "+000"},
        {"IST-5:30", "+330"},             // half an hour east
        {"EST5", "-300"},                 // west
        {"NST3:30", "-210"},              // half an hour west
        // Summer time all year round. The C library reads the rule for the
        // year of the UTC date, so a zone on UTC starts and ends it at the
        // year's bounds; one west of UTC is out of it for hours each New Year.
        {"GMT0BST-1,0/0,J365/25", "+060"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", nullptr},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", nullptr},  // summer time in the other half year
    };
    qumo::WXNRegExp cimForm(WXNdatetime::CIM_DATETIME_REGEXP);
    int summer = 0;
    for (const Zone& z : zones) {
        ZoneScope scope(z.tz);
        std::string stamp = checkedStamp(cimForm);
        if (z.offset != nullptr && stamp.size() == 25u) {
            EXPECT_EQ(stamp.substr(21), z.offset) << z.tz;
        }
        time_t now = std::time(nullptr);
        struct tm local = {};
        localtime_r(&now, &local);
        summer += local.tm_isdst > 0 ? 1 : 0;
    }
    // The all-year zone and one of the two rule-based ones keep summer time
    // at any date.
    EXPECT_GE(summer, 2);
}
