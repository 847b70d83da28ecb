// HTTP dates: the three forms read, the RFC 1123 form written, ordering,
// and dates made from the clock and from broken-down times.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "WXNHTTPDate.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

}  // namespace

TEST(WxnHTTPDate, ReadsTheThreeForms)
{
    struct {
        const char* text;
        WXNHTTPDate::HTTP_DATE_TYPE type;
        const char* written;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", WXNHTTPDate::HTTP_DATE_1123, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"Sun, 06 Nov 1994 08:49:37", WXNHTTPDate::HTTP_DATE_1123, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"sun, 06 nov 1994 08:49:37 GMT", WXNHTTPDate::HTTP_DATE_1123, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"Sunday, 06-Nov-94 08:49:37 GMT", WXNHTTPDate::HTTP_DATE_850, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"Saturday, 05-Nov-05 08:49:37 GMT", WXNHTTPDate::HTTP_DATE_850, "Sat, 05 Nov 1905 08:49:37 GMT"},
        {"Sun Nov  6 08:49:37 1994", WXNHTTPDate::HTTP_DATE_ANSI, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"Tue Feb 29 23:59:60 2000", WXNHTTPDate::HTTP_DATE_ANSI, "Tue, 29 Feb 2000 23:59:60 GMT"},
        // Names must be in the tables; the zone must be exactly GMT.
        {"Sun, 06 Nov 1994 08:49:37 UTC", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Sun, 06 Nov 1994 08:49:37 gmt", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Sun, 06 Nvm 1994 08:49:37 GMT", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Xyz, 06 Nov 1994 08:49:37 GMT", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Sun, 06-Nov-94 08:49:37 GMT", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Sun, 06 Nov 1994 08:49", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"Sun Nov  6 08:49:37", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
        {"yesterday", WXNHTTPDate::UNSUPPORTED_HTTP_DATE, ""},
    };
    for (const auto& c : cases) {
        WXNHTTPDate date{WXNString(c.text)};
        EXPECT_EQ(date.getDateType(), c.type) << c.text;
        EXPECT_EQ(date.isValid(), c.type != WXNHTTPDate::UNSUPPORTED_HTTP_DATE) << c.text;
        EXPECT_EQ(str(date.getString()), c.written) << c.text;
    }
    // The three forms name the same moment.
    WXNHTTPDate a{WXNString("Sun, 06 Nov 1994 08:49:37 GMT")};
    WXNHTTPDate b{WXNString("Sunday, 06-Nov-94 08:49:37 GMT")};
    WXNHTTPDate c{WXNString("Sun Nov  6 08:49:37 1994")};
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
}

TEST(WxnHTTPDate, OrdersByFieldsFromTheYearDown)
{
    struct {
        const char* left;
        const char* right;
        int order;  // -1 less, 0 equal, 1 greater
    } cases[] = {
        {"Sun, 06 Nov 1994 10:04:30 GMT", "Sun, 06 Nov 1994 10:05:00 GMT", -1},
        {"Sun, 06 Nov 1994 10:05:00 GMT", "Sun, 06 Nov 1994 10:04:30 GMT", 1},
        {"Mon, 07 Nov 1994 00:00:00 GMT", "Sun, 06 Nov 1994 23:59:59 GMT", 1},
        {"Sun, 06 Nov 1994 08:49:37 GMT", "Thu, 01 Dec 1994 00:00:00 GMT", -1},
        {"Sat, 31 Dec 1994 23:59:59 GMT", "Sun, 01 Jan 1995 00:00:00 GMT", -1},
        // The weekday is not compared.
        {"Mon, 06 Nov 1994 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", 0},
    };
    for (const auto& c : cases) {
        WXNHTTPDate l{WXNString(c.left)}, r{WXNString(c.right)};
        EXPECT_EQ(l < r, c.order < 0) << c.left << " < " << c.right;
        EXPECT_EQ(l > r, c.order > 0) << c.left << " > " << c.right;
        EXPECT_EQ(l == r, c.order == 0) << c.left << " == " << c.right;
        EXPECT_EQ(l <= r, c.order <= 0) << c.left << " <= " << c.right;
        EXPECT_EQ(l >= r, c.order >= 0) << c.left << " >= " << c.right;
    }
}

TEST(WxnHTTPDate, MadeFromTimesAndTheClock)
{
    const time_t moment = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    WXNHTTPDate fromTime(moment);
    EXPECT_EQ(fromTime.getDateType(), WXNHTTPDate::HTTP_DATE_1123);
    EXPECT_EQ(str(fromTime.getString()), "Sun, 06 Nov 1994 08:49:37 GMT");

    tm fields = {};
    fields.tm_year = 100;
    fields.tm_mon = 1;
    fields.tm_mday = 29;
    fields.tm_wday = 2;
    fields.tm_hour = 7;
    fields.tm_min = 5;
    fields.tm_sec = 9;
    EXPECT_EQ(str(WXNHTTPDate(fields).getString()), "Tue, 29 Feb 2000 07:05:09 GMT");
    // A broken-down time with names out of range writes nothing.
    fields.tm_wday = 9;
    EXPECT_EQ(str(WXNHTTPDate(fields).getString()), "");

    const time_t before = std::time(nullptr);
    WXNHTTPDate now;
    WXNHTTPDate current{WXNHTTPDate::getCurrentDate()};
    const time_t after = std::time(nullptr);
    EXPECT_TRUE(now.isValid());
    EXPECT_TRUE(WXNHTTPDate(before) <= now);
    EXPECT_TRUE(now <= WXNHTTPDate(after));
    EXPECT_TRUE(WXNHTTPDate(before) <= current);
    EXPECT_TRUE(current <= WXNHTTPDate(after));
}
