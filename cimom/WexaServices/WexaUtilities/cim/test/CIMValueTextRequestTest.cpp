// The shared reader's forms of a request's own numbers and times: whole
// numbers within bounds, XML Schema durations in seconds and XML Schema
// dateTimes as instants, each as a table of texts and what they give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CIMValueText.h"

namespace {

typedef CIMValueText T;

const char* verdictName(T::Verdict v)
{
    return v == T::accepted ? "accepted" : v == T::malformed ? "malformed" : "outOfRange";
}

TEST(CIMValueTextRequest, AWholeNumberIsReadWithinItsBoundsAndSaysWhichBoundItPasses)
{
    const struct {
        const char* text;
        uint64_t lowest;
        uint64_t highest;
        T::Verdict verdict;
        uint64_t value;  // when accepted or outOfRange
    } cases[] = {
        {"5", 1, 10, T::accepted, 5},
        {" \t+5\n", 1, 10, T::accepted, 5},
        {"0007", 1, 10, T::accepted, 7},
        {"-0", 0, 10, T::accepted, 0},
        {"+0", 0, 10, T::accepted, 0},
        {"0", 1, 10, T::outOfRange, 1},
        {"-0", 1, 10, T::outOfRange, 1},
        {"-2", 1, 10, T::outOfRange, 1},
        {"-99999999999999999999", 1, 10, T::outOfRange, 1},
        {"11", 1, 10, T::outOfRange, 10},
        {"18446744073709551615", 1, UINT64_MAX, T::accepted, UINT64_MAX},
        {"18446744073709551616", 1, UINT64_MAX, T::outOfRange, UINT64_MAX},
        {"99999999999999999999999999", 1, 100, T::outOfRange, 100},
        {"", 1, 10, T::malformed, 0},
        {" ", 1, 10, T::malformed, 0},
        {"5abc", 1, 10, T::malformed, 0},
        {"9000abc", 8192, 31457280, T::malformed, 0},
        {"5 5", 1, 10, T::malformed, 0},
        {"--5", 1, 10, T::malformed, 0},
        {"+-5", 1, 10, T::malformed, 0},
        {"0x10", 1, 100, T::malformed, 0},
        {"1.0", 1, 10, T::malformed, 0},
        {"1e3", 1, 10000, T::malformed, 0},
        {"\xef\xbc\x95", 1, 10, T::malformed, 0},  // a full-width digit five
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        uint64_t value = 12345;
        const T::Verdict verdict = T::readWhole(c.text, std::string(c.text).size(), c.lowest, c.highest, value);
        EXPECT_STREQ(verdictName(c.verdict), verdictName(verdict));
        EXPECT_EQ(c.verdict == T::malformed ? 12345 : c.value, value);
    }
    uint64_t value = 0;
    EXPECT_EQ(T::malformed, T::readWhole(nullptr, 0, 0, 10, value));
}

TEST(CIMValueTextRequest, ADurationIsItsWholeSeconds)
{
    const struct {
        const char* text;
        T::Verdict verdict;
        uint64_t seconds;
    } cases[] = {
        {"PT60S", T::accepted, 60},
        {" PT60S\r\n", T::accepted, 60},
        {"PT3600S", T::accepted, 3600},
        {"PT90M", T::accepted, 5400},
        {"PT1H30M", T::accepted, 5400},
        {"P1D", T::accepted, 86400},
        {"P0Y0M1DT0H0M0S", T::accepted, 86400},
        {"P1MT0S", T::accepted, 2592000},
        {"P1Y", T::accepted, 31536000},
        {"P1Y2M3DT4H5M6S", T::accepted, 31536000 + 2 * 2592000 + 3 * 86400 + 4 * 3600 + 5 * 60 + 6},
        {"PT0.5S", T::accepted, 1},
        {"PT1.000S", T::accepted, 1},
        {"PT1.001S", T::accepted, 2},
        {"PT0S", T::accepted, 0},
        {"-PT0S", T::accepted, 0},
        {"P00000000000000000000001D", T::accepted, 86400},
        {"-PT5S", T::outOfRange, 0},
        {"P99999999999999999999D", T::outOfRange, 0},
        {"PT18446744073709551615S", T::accepted, UINT64_MAX},
        {"PT18446744073709551615.5S", T::outOfRange, 0},
        {"P213503982334602Y", T::outOfRange, 0},
        {"", T::malformed, 0},
        {"P", T::malformed, 0},
        {"PT", T::malformed, 0},
        {"P1DT", T::malformed, 0},
        {"P1H", T::malformed, 0},
        {"PT1D", T::malformed, 0},
        {"P1M1Y", T::malformed, 0},
        {"PT1S1M", T::malformed, 0},
        {"P1D1D", T::malformed, 0},
        {"PT1.5M", T::malformed, 0},
        {"PT.5S", T::malformed, 0},
        {"PT5.S", T::malformed, 0},
        {"PTT5S", T::malformed, 0},
        {"P-1D", T::malformed, 0},
        {"+PT5S", T::malformed, 0},
        {"pt5s", T::malformed, 0},
        {"PT5 S", T::malformed, 0},
        {"5", T::malformed, 0},
        {"2026-01-02T03:04:05Z", T::malformed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        uint64_t seconds = 777;
        const T::Verdict verdict = T::readDuration(c.text, std::string(c.text).size(), seconds);
        EXPECT_STREQ(verdictName(c.verdict), verdictName(verdict));
        EXPECT_EQ(c.verdict == T::accepted ? c.seconds : 777, seconds);
    }
}

TEST(CIMValueTextRequest, ADateTimeIsTheInstantItNames)
{
    const struct {
        const char* text;
        bool accepted;
        int64_t seconds;
        bool zoned;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0, true},
        {"1970-01-01T00:00:00", true, 0, false},
        {" 2026-01-02T03:04:05Z\n", true, 1767323045, true},
        {"2026-01-02T03:04:05.999Z", true, 1767323045, true},
        {"2026-01-02T04:04:05+01:00", true, 1767323045, true},
        {"2026-01-02T02:04:05-01:00", true, 1767323045, true},
        {"2026-01-02T17:04:05+14:00", true, 1767323045, true},
        {"2024-02-29T00:00:00Z", true, 1709164800, true},
        {"2000-02-29T00:00:00Z", true, 951782400, true},
        {"2026-01-01T24:00:00Z", true, 1767312000, true},
        {"1969-12-31T23:59:59Z", true, -1, true},
        {"9999-12-31T23:59:59Z", true, 253402300799, true},
        {"2023-02-29T00:00:00Z", false, 0, false},
        {"1900-02-29T00:00:00Z", false, 0, false},
        {"2026-04-31T00:00:00Z", false, 0, false},
        {"2026-13-01T00:00:00Z", false, 0, false},
        {"2026-00-01T00:00:00Z", false, 0, false},
        {"2026-01-00T00:00:00Z", false, 0, false},
        {"0000-01-01T00:00:00Z", false, 0, false},
        {"2026-01-01T24:00:01Z", false, 0, false},
        {"2026-01-01T24:00:00.5Z", false, 0, false},
        {"2026-01-01T25:00:00Z", false, 0, false},
        {"2026-01-01T00:60:00Z", false, 0, false},
        {"2026-01-01T00:00:60Z", false, 0, false},
        {"2026-01-01T00:00:00+15:00", false, 0, false},
        {"2026-01-01T00:00:00+14:30", false, 0, false},
        {"2026-01-01T00:00:00+01:60", false, 0, false},
        {"2026-01-01T00:00:00+0100", false, 0, false},
        {"2026-01-01T00:00:00z", false, 0, false},
        {"2026-01-01T00:00:00ZZ", false, 0, false},
        {"2026-01-01T00:00:00.Z", false, 0, false},
        {"2026-01-01 00:00:00Z", false, 0, false},
        {"2026-1-01T00:00:00Z", false, 0, false},
        {"-2026-01-01T00:00:00Z", false, 0, false},
        {"20260101000000.000000+000", false, 0, false},
        {"PT5S", false, 0, false},
        {"", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int64_t seconds = 42;
        bool zoned = false;
        const T::Verdict verdict = T::readDateTime(c.text, std::string(c.text).size(), seconds, zoned);
        EXPECT_STREQ(c.accepted ? "accepted" : "malformed", verdictName(verdict));
        if (c.accepted) {
            EXPECT_EQ(c.seconds, seconds);
            EXPECT_EQ(c.zoned, zoned);
        } else {
            EXPECT_EQ(42, seconds);
        }
    }
}

}  // namespace
