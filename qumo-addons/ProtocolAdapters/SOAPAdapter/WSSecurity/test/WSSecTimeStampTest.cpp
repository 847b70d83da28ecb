// The timestamp check: the accepted texts, the ranges, the UTC reading of
// offsets against the server clock and the exact failure texts.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "WSSecTimeStamp.h"

using qumo::ws::security::WSSecTimeStamp;

namespace {

SOAPStringPtr text(const char* value) { return value ? makeNEW<SOAPString>(value) : SOAPStringPtr(); }

std::string utc(long offsetSeconds, const char* zone = "Z")
{
    const time_t at = time(nullptr) + offsetSeconds;
    struct tm fields;
    gmtime_r(&at, &fields);
    char out[40];
    strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &fields);
    return std::string(out) + zone;
}

// Valid or the failure text, for Created and Expires.
std::string check(const std::string& created, const char* expires)
{
    WSSecTimeStamp stamp(SOAPStringPtr(), text(created.c_str()), text(expires), WXNSmrPtr<SOAPElement>());
    std::string error = "stale";
    const bool valid = stamp.isValidTimestamp(error);
    return valid ? "valid" : error;
}

const std::string FUTURE = utc(3600);

}  // namespace

TEST(WSSecTimeStamp, CreatedValuesAndTheirFailureTexts)
{
    const std::string future = FUTURE;
    const struct {
        const char* created;
        const char* expected;
    } cases[] = {
        {"2010-02-29T10:00:00Z", "Invalid day of month"},
        {"2012-02-29T10:00:00Z", "valid"},
        {"2000-02-29T10:00:00Z", "valid"},
        {"1900-02-29T10:00:00Z", "Invalid day of month"},
        {"2010-04-31T10:00:00Z", "Invalid day of month"},
        {"2010-01-00T10:00:00Z", "Invalid day of month"},
        {"2010-01-01T24:00:00Z", "valid"},
        {"2010-01-01T24:59:00Z", "valid"},
        {"2010-01-01T25:00:00Z", "Invalid hour"},
        {"2010-01-01T10:60:00Z", "Invalid minutes"},
        {"2010-01-01T10:00:60Z", "Invalid seconds"},
        {"2010-13-01T10:00:00Z", "Invalid month"},
        {"2010-00-01T10:00:00Z", "Invalid month"},
        {"2010-01-01T10:00:00+24:00", "valid"},
        {"2010-01-01T10:00:00+25:00", "Invalid hour"},
        {"2010-01-01T10:00:00+05:60", "Invalid minutes"},
        {"2010-01-01T10:00:00-05:30", "valid"},
        {"2010-01-01T10:00:00", "valid"},
        {"2010-01-01T10:00:00.123Z", "Timestamp format error"},
        {"2010-01-01T10:00:00z", "Timestamp format error"},
        {"2010-01-01 10:00:00Z", "Timestamp format error"},
        {"2010-01-01t10:00:00Z", "Timestamp format error"},
        {"10-01-01T10:00:00Z", "Timestamp format error"},
        {" 2010-01-01T10:00:00Z", "Timestamp format error"},
        {"2010-01-01T10:00:00+0500", "Timestamp format error"},
        {"", "Timestamp format error"},
        {"2010-01-01T10:00:00Z<x/>", "Timestamp format error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, check(c.created, future.c_str())) << c.created;
    // Without Created the empty text is checked.
    WSSecTimeStamp none(SOAPStringPtr(), SOAPStringPtr(), text(future.c_str()), WXNSmrPtr<SOAPElement>());
    std::string error;
    EXPECT_FALSE(none.isValidTimestamp(error));
    EXPECT_EQ("Timestamp format error", error);
}

TEST(WSSecTimeStamp, FreshnessAgainstTheServerClock)
{
    const struct {
        std::string created;
        std::string expires;
        bool noExpires;
        const char* expected;
    } cases[] = {
        {utc(-60), utc(3600), false, "valid"},
        {utc(0), utc(3600), false, "valid"},
        {utc(600), utc(3600), false, "Creation time greather than server time"},
        {utc(-60), utc(-1), false, "Expiration time reached"},
        {utc(-60), utc(0), false, "Expiration time reached"},
        {utc(-60), utc(2), false, "valid"},
        {utc(-60), "", true, "Timestamp format error"},
        {utc(-60), "2010-13-01T10:00:00Z", false, "Invalid month"},
        // Read as UTC when no zone is given.
        {utc(-60, ""), utc(3600, ""), false, "valid"},
        // An offset states local time: +05:00 five hours ahead of UTC.
        {utc(5 * 3600 - 60, "+05:00"), utc(3600), false, "valid"},
        {utc(5 * 3600 + 600, "+05:00"), utc(3600), false, "Creation time greather than server time"},
        {utc(-5 * 3600 + 600, "-05:00"), utc(3600), false, "Creation time greather than server time"},
        {utc(-5 * 3600 - 60, "-05:00"), utc(3600), false, "valid"},
        {utc(-60), utc(3 * 3600 - 60, "+03:00"), false, "Expiration time reached"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, check(c.created, c.noExpires ? nullptr : c.expires.c_str()))
            << c.created << " / " << c.expires;
}

TEST(WSSecTimeStamp, ZonelessValueThatFailsLaterCarriesTheTimezoneText)
{
    // The zone text stays when the failure sets no text of its own; a
    // failure with a text of its own replaces it.
    EXPECT_EQ("Expiration time reached", check(utc(-60, ""), utc(-30, "").c_str()));
    WSSecTimeStamp stamp(SOAPStringPtr(), text(utc(-60, "").c_str()), text(utc(60, "").c_str()),
                         WXNSmrPtr<SOAPElement>());
    std::string error;
    EXPECT_TRUE(stamp.isValidTimestamp(error));
    EXPECT_EQ("No timezone information. Timezones must obay the format YYYY-MM-DDThh:mm:ss(Z|(+|-)hh:mm)", error);
}
