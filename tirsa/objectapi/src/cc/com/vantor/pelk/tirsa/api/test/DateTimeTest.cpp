#include "com/vantor/pelk/tirsa/api/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"

using namespace com::vantor::pelk::tirsa::api;

namespace {

const int64_t US = 1000000;
// 2024-01-31 00:00:00 UTC
const int64_t JAN31 = 1706659200;

std::string failure(const std::string& text)
{
    try {
        DateTime d(text);
        return "parsed";
    } catch (const LogicException& e) {
        EXPECT_EQ(ERROR_FAMILY_INVALID_PARAMETER, e.family());
        EXPECT_EQ(ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(ERROR_FLAG_LOGICAL, e.flags());
        EXPECT_EQ(std::string("com.vantor.pelk.tirsa.api.DateTimeFormat._parseCIM()"),
                  std::string(e.where()).substr(0, 52));
        return e.detail();
    }
}

struct ReadCase {
    const char* text;
    int64_t time;
    int16_t offset;
    bool interval;
    const char* utc;  // written back with offset 0
};

const ReadCase READS[] = {
    {"20240131120000.000000+060", (JAN31 + 11 * 3600) * US, 60, false, "20240131110000.000000+000"},
    {"20240131120000.000000-060", (JAN31 + 13 * 3600) * US, -60, false, "20240131130000.000000+000"},
    {"  20240131120000.000001+000\t\n", (JAN31 + 12 * 3600) * US + 1, 0, false,
     "20240131120000.000001+000"},
    {"00000001020304.000005:000", (86400 + 2 * 3600 + 3 * 60 + 4) * US + 5, 0, true,
     "00000001020304.000005:000"},
    {"19700101000000.000000+000", 0, 0, false, "19700101000000.000000+000"},
    // Month 00 is December of the year before; day 00 the month before's last.
    {"20240001000000.000000+000", (JAN31 - 61 * 86400) * US, 0, false, "20231201000000.000000+000"},
    {"20240300000000.000000+000", (JAN31 + 29 * 86400) * US, 0, false, "20240229000000.000000+000"},
    {"20240131235960.000000+000", (JAN31 + 86400) * US, 0, false, "20240201000000.000000+000"},
    {"20240131120000.000000+720", JAN31 * US, 720, false, "20240131000000.000000+000"},
    {"20240131120000.000000-720", (JAN31 + 86400) * US, -720, false, "20240201000000.000000+000"},
    {"99999999235960.999999:000", (99999999LL * 86400 + 86400) * US + 999999, 0, true,
     "100000000000000.999999:000"},
};

struct FailCase {
    const char* text;
    const char* message;
};

const FailCase FAILS[] = {
    {"20240131120000.000000+06", "Malformed DateTime Format: incorrect length"},
    {"20240131120000.000000+0600", "Malformed DateTime Format: incorrect length"},
    {"", "Malformed DateTime Format: incorrect length"},
    {"00000001020304.000005:001", "Malformed DateTime Format: non-zero interval UTC offset"},
    {"20240131120000.000000*060", "Malformed DateTime Format: invalid sign character"},
    {"20240131120000,000000+060", "Malformed DateTime Format: invalid decimal point"},
    {"2024013112000*.000000+060", "Malformed DateTime Format: non-decimal digit"},
    {"********120000.000000+060", "Malformed DateTime Format: non-decimal digit"},
    {"20240131120000.000000+06*", "Malformed DateTime Format: non-decimal digit"},
    {"20241331120000.000000+060", "Malformed DateTime Format: Values are out of range"},
    {"20240132120000.000000+060", "Malformed DateTime Format: Values are out of range"},
    {"20240131240000.000000+060", "Malformed DateTime Format: Values are out of range"},
    {"20240131126000.000000+060", "Malformed DateTime Format: Values are out of range"},
    {"20240131120061.000000+060", "Malformed DateTime Format: Values are out of range"},
    {"00000001240304.000005:000", "Malformed DateTime Format: Values are out of range"},
    {"00000001026004.000005:000", "Malformed DateTime Format: Values are out of range"},
    {"00000001020361.000005:000", "Malformed DateTime Format: Values are out of range"},
    {"20240131120000.000000+721",
     "Malformed DateTime Format: UTC offset is out of range - UTC offset must be less than 720 "
     "minutes"},
    {"20240131120000.000000-999",
     "Malformed DateTime Format: UTC offset is out of range - UTC offset must be less than 720 "
     "minutes"},
};

std::string message(void (*op)())
{
    try {
        op();
    } catch (const LogicException& e) {
        EXPECT_EQ(ERROR_FAMILY_INVALID_PARAMETER, e.family());
        return std::string(e.where()) + " " + e.detail();
    }
    return "no failure";
}

}  // namespace

TEST(DateTimeTest, ReadsAndWritesTheCimForm)
{
    for (const ReadCase& c : READS) {
        SCOPED_TRACE(c.text);
        const DateTime d(c.text);
        EXPECT_EQ(c.time, d.getTime());
        EXPECT_EQ(c.offset, d.getUtcOffset());
        EXPECT_EQ(c.interval, d.isInterval());
        EXPECT_EQ(c.utc, d.toString(0));
        EXPECT_EQ(d, DateTime::parse(c.text));
    }
    EXPECT_EQ("20240131120000.000000+060", DateTime(READS[0].text).toString(60));
    EXPECT_EQ("20240131120000.000000-060", DateTime(READS[1].text).toString(-60));
    EXPECT_EQ("00000001020304.000005:000", DateTime(READS[3].text).toString(721));
}

TEST(DateTimeTest, MalformedCimTexts)
{
    for (const FailCase& c : FAILS) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message, failure(c.text));
    }
}

// The stamp's calendar fields agree with the C library's broken-down time
// wherever it writes them: across leap days, century rules, offsets that
// cross midnight at the epoch and the last second of year 9999, and past
// it (five digits, as the library writes them).
TEST(DateTimeTest, WrittenCalendarAgreesWithTheCLibrary)
{
    const int64_t stamps[] = {0,           59,          86399,       86400,       951782400,
                              951868799,   4107542399,  4107542400,  1706659200,  253402300799,
                              253402300800, 253433923199};
    const int16_t offsets[] = {0, 1, -1, 60, -720, 720};
    for (int64_t stamp : stamps) {
        for (int64_t shift : {int64_t(0), int64_t(1), int64_t(-1), int64_t(43200)}) {
            const int64_t seconds = stamp + shift;
            if (seconds < 0)
                continue;
            for (int16_t offset : offsets) {
                SCOPED_TRACE(std::to_string(seconds) + " " + std::to_string(offset));
                const time_t local = static_cast<time_t>(seconds + offset * 60);
                char buf[64];
                struct tm tmv;
                if (local >= 0 && gmtime_r(&local, &tmv) != nullptr) {
                    const size_t n = strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tmv);
                    std::string expected = std::string(buf, n) + ".000007" + (offset < 0 ? "-" : "+");
                    std::snprintf(buf, sizeof buf, "%03d", offset < 0 ? -offset : offset);
                    expected += buf;
                    EXPECT_EQ(expected, DateTime(seconds * US + 7, offset).toString(offset));
                }
            }
        }
    }
}

TEST(DateTimeTest, WritingLimits)
{
    EXPECT_EQ("19700101000000.000000+000", DateTime(int64_t(0), false).toString(0));
    EXPECT_EQ("00000000000000.000000-000", DateTime(int64_t(-1), false).toString(0));
    EXPECT_EQ("00000000000000.000000:000", DateTime(int64_t(0), true).toString(0));
    EXPECT_EQ("00000000000000.000000:000", DateTime(int64_t(-5), true).toString(60));
    const DateTime t(JAN31 * US, int16_t(0));
    EXPECT_EQ("20240130120000.000000-720", t.toString(-720));
    EXPECT_EQ("20240131120000.000000+720", t.toString(720));
    try {
        t.toString(721);
        FAIL() << "offset 721 written";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Invalid offset from UTC: out of range", e.detail());
    }
    EXPECT_THROW(t.toString(-721), LogicException);
}

// The exact form: every time stamp of the years 0000 to 9999 and every
// interval of eight digits of days, each read back to the same time; what
// has no CIM form is written as toString writes it.
TEST(DateTimeTest, TheExactFormReadsBackWhateverTheYear)
{
    struct Case {
        DateTime value;
        const char* text;
        bool readsBack;
    };
    const int64_t day = 86400 * US;
    const Case cases[] = {
        {DateTime(int64_t(0), false), "19700101000000.000000+000", true},
        {DateTime(int64_t(-1), false), "19691231235959.999999+000", true},
        {DateTime(-1000000 * US + 5, false), "19691220101320.000005+000", true},
        {DateTime(-719162 * day, false), "00010101000000.000000+000", true},
        {DateTime(-719528 * day, false), "00000101000000.000000+000", true},
        {DateTime(-719528 * day - 1, false), "00000000000000.000000-000", false},
        {DateTime(2932897 * day - 1, false), "99991231235959.999999+000", true},
        {DateTime(2932897 * day, false), "100000101000000.000000+000", false},
        {DateTime(INT64_MIN, false), "00000000000000.000000-000", false},
        {DateTime(JAN31 * US, int16_t(-300)), "20240131000000.000000+000", true},
        {DateTime(int64_t(0), true), "00000000000000.000000:000", true},
        {DateTime(int64_t(5), true), "00000000000000.000005:000", true},
        {DateTime(100000000 * day - 1, true), "99999999235959.999999:000", true},
        {DateTime(100000000 * day, true), "100000000000000.000000:000", false},
        {DateTime(int64_t(-5), true), "00000000000000.000000:000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, c.value.toExactString());
        if (c.readsBack) {
            const DateTime back(c.value.toExactString());
            EXPECT_EQ(c.value.getTime(), back.getTime());
            EXPECT_EQ(c.value.isInterval(), back.isInterval());
        }
    }
}

TEST(DateTimeTest, ArithmeticAndComparison)
{
    const DateTime stamp(1000 * US, int16_t(60));
    const DateTime span(10 * US, true);
    const DateTime sum = stamp + span;
    EXPECT_EQ(1010 * US, sum.getTime());
    EXPECT_FALSE(sum.isInterval());
    EXPECT_EQ(0, sum.getUtcOffset());
    EXPECT_EQ(990 * US, (stamp - span).getTime());
    DateTime moved = stamp;
    moved += span;
    EXPECT_EQ(1010 * US, moved.getTime());
    EXPECT_EQ(60, moved.getUtcOffset());
    moved -= span;
    moved -= span;
    EXPECT_EQ(990 * US, moved.getTime());
    moved.add(5);
    moved.substract(2);
    EXPECT_EQ(990 * US + 3, int64_t(moved));

    static DateTime s_stamp(1000 * US, int16_t(0));
    static DateTime s_span(10 * US, true);
    EXPECT_EQ("com.vantor.pelk.tirsa.api.DateTime.operator-():",
              message([] { (void)(s_span - s_stamp); }).substr(0, 47));
    EXPECT_NE(std::string::npos,
              message([] { (void)(s_span - s_stamp); })
                  .find(" Not Supported: The operand must be a time interval"));
    EXPECT_NE(std::string::npos, message([] { (void)(s_stamp + s_stamp); }).find("operator+()"));
    EXPECT_NE(std::string::npos, message([] { s_stamp += s_stamp; }).find("operator+=()"));
    EXPECT_NE(std::string::npos, message([] { s_stamp -= s_stamp; }).find("operator-=()"));
    const char* mismatch = " Type Mismatch: Cannot compare date time with time interval";
    EXPECT_NE(std::string::npos, message([] { (void)(s_stamp < s_span); }).find(mismatch));
    EXPECT_NE(std::string::npos, message([] { (void)(s_stamp <= s_span); }).find("operator<=()"));
    EXPECT_NE(std::string::npos, message([] { (void)(s_stamp > s_span); }).find("operator>()"));
    EXPECT_NE(std::string::npos, message([] { (void)(s_stamp >= s_span); }).find("operator>=()"));

    EXPECT_EQ(1, stamp.compareTo(span));
    EXPECT_EQ(-1, span.compareTo(stamp));
    EXPECT_EQ(0, stamp.compareTo(DateTime(1000 * US, int16_t(-300))));
    EXPECT_EQ(-1, span.compareTo(DateTime(11 * US, true)));
    EXPECT_TRUE(stamp == DateTime(1000 * US, int16_t(-300)));
    EXPECT_FALSE(DateTime(10 * US, false) == span);
    EXPECT_TRUE(DateTime(10 * US, false) != span);
    EXPECT_TRUE(span < DateTime(11 * US, true));
    EXPECT_TRUE(span <= span);
    EXPECT_FALSE(span > span);
    EXPECT_TRUE(stamp >= DateTime(999 * US, false));
}

TEST(DateTimeTest, ConstructionAndNow)
{
    const DateTime zero;
    EXPECT_EQ(0, zero.getTime());
    EXPECT_FALSE(zero.isInterval());
    EXPECT_EQ(0, DateTime(false).getTime());
    const int64_t before = DateTime::getCurrentDateTime().getTime();
    const DateTime now(true);
    EXPECT_GE(now.getTime(), before);
    EXPECT_GT(before, JAN31 * US);
    DateTime d(5, true);
    d.setUtcOffset(30);
    d.setCurrentDateTime();
    EXPECT_FALSE(d.isInterval());
    EXPECT_EQ(30, d.getUtcOffset());
    EXPECT_GE(d.getTime(), now.getTime());
    d.setTime(7);
    EXPECT_EQ(7, d.getTime());
}

TEST(DateTimeTest, LogAndDateForms)
{
    const int16_t local = DateTimeFormat::getDefaultOffset();
    const DateTimeFormat log(DateTimeFormat::LOG_Format);
    const DateTime read = log.parse("2024.01.31 at 12:00:00");
    EXPECT_EQ(0, read.getUtcOffset());
    EXPECT_EQ((JAN31 + 12 * 3600 - local * 60) * US, read.getTime());
    EXPECT_EQ("2024.01.31 at 12:00:00", log.format(read, local));
    EXPECT_EQ("2024.01.31 at 13:00:00", log.format(DateTime((JAN31 + 12 * 3600) * US, false), 60));

    const DateTimeFormat date(DateTimeFormat::DATE_Format);
    const DateTime day = date.parse("2024-01-31");
    EXPECT_EQ((JAN31 - local * 60) * US, day.getTime());
    EXPECT_EQ("20240131", date.format(day, local));
    EXPECT_EQ("20240131", date.format(DateTime(JAN31 * US, false), 0));

    const FailCase fails[] = {
        {"2024-01-31 12:00:00", "Malformed DateTime Format: invalid format"},
        {"2024.13.31 at 12:00:00", "Malformed DateTime Format: Values are out of range"},
        {"2024.01.31 at 12:00:61", "Malformed DateTime Format: Values are out of range"},
    };
    for (const FailCase& c : fails) {
        try {
            log.parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const LogicException& e) {
            EXPECT_STREQ(c.message, e.detail()) << c.text;
            EXPECT_NE(std::string::npos, std::string(e.where()).find("DateTimeFormat._parseLOG()"));
        }
    }
    EXPECT_THROW(date.parse("20240131"), LogicException);
    try {
        date.parse("2024-01-32");
        ADD_FAILURE() << "day 32";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Malformed DateTime Format: Values are out of range", e.detail());
    }
    EXPECT_THROW(log.format(read, 721), LogicException);
    EXPECT_THROW(date.format(read, -721), LogicException);

    const DateTimeFormat cim(DateTimeFormat::CIM_Format);
    EXPECT_EQ("20240131110000.000000+000", cim.format(cim.parse("20240131120000.000000+060"), 0));
    const DateTimeFormat other(static_cast<DateTimeFormat::FormatType>(7));
    EXPECT_EQ("", other.format(read, 0));
    EXPECT_EQ(DateTime(), other.parse("anything"));
}

TEST(DateTimeTest, DefaultOffset)
{
    const int16_t local = DateTimeFormat::getDefaultOffset();
    DateTimeFormat::setDefaultOffset(720);
    EXPECT_EQ(720, DateTimeFormat::getDefaultOffset());
    try {
        DateTimeFormat::setDefaultOffset(-721);
        ADD_FAILURE() << "-721 accepted";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Invalid offset from UTC: out of range", e.detail());
    }
    EXPECT_EQ(720, DateTimeFormat::getDefaultOffset());
    DateTimeFormat::setDefaultOffset(local);
}
