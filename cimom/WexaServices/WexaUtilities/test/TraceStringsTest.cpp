// The trace and log vocabulary.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

#include "WexaTraceStrings.h"

namespace {
std::string s(const WXNString& w)
{
    return std::string(w.data(), w.length());
}
}  // namespace

TEST(WxnTraceStrings, MonthsRunJanuaryToDecember)
{
    static_assert(sizeof(WexaTraceStrings::month) / sizeof(WexaTraceStrings::month[0]) == 12,
                  "twelve months");
    const char* want[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(s(WexaTraceStrings::month[i]), want[i]) << "month " << i;
}

TEST(WxnTraceStrings, DefaultMaximumSizeIsThreeMillionEightHundredSixtyFourThousand)
{
    EXPECT_EQ(s(WexaTraceStrings::MAXSIZE_STRING), "3864000");
    EXPECT_EQ(strtoull(WexaTraceStrings::MAXSIZE_STRING.data(), nullptr, 10), 3864000ull);
}

// The names the log parsers and the settings pages compare against.
TEST(WxnTraceStrings, ParsedNamesAreExact)
{
    struct Case {
        const WXNString& value;
        const char* want;
    };
    const Case cases[] = {
        {WexaTraceStrings::WEXA_NO_SEVERITY_STRING, "WEXA_NO_SEVERITY"},
        {WexaTraceStrings::WEXA_CRITICAL_STRING, "WEXA_CRITICAL"},
        {WexaTraceStrings::WEXA_ERROR_STRING, "WEXA_ERROR"},
        {WexaTraceStrings::WEXA_WARNING_STRING, "WEXA_WARNING"},
        {WexaTraceStrings::WEXA_INFORMATION_STRING, "WEXA_INFORMATION"},
        {WexaTraceStrings::WEXA_TRACE_STRING, "WEXA_TRACE"},
        {WexaTraceStrings::WEXA_NO_VERBOSITY_STRING, "WEXA_NO_VERBOSITY"},
        {WexaTraceStrings::WEXA_DEBUG_LOW_STRING, "WEXA_DEBUG_LOW"},
        {WexaTraceStrings::WEXA_DEBUG_MEDIUM_STRING, "WEXA_DEBUG_MEDIUM"},
        {WexaTraceStrings::WEXA_DEBUG_HIGH_STRING, "WEXA_DEBUG_HIGH"},
        {WexaTraceStrings::WEXA_TRACE_ENABLED, "ENABLED"},
        {WexaTraceStrings::WEXA_TRACE_DISABLED, "DISABLED"},
        {WexaTraceStrings::CONSOLE, "CONSOLE"},
        {WexaTraceStrings::TRACE_FILE, "TRACE_FILE"},
        {WexaTraceStrings::WEXATRACE, "WEXATRACE"},
        {WexaTraceStrings::MODE, "MODE"},
        {WexaTraceStrings::LOGGING_FACILITY, "LOGGING_FACILITY"},
        {WexaTraceStrings::SEVERITY, "SEVERITY"},
        {WexaTraceStrings::VERBOSITY, "VERBOSITY"},
        {WexaTraceStrings::CONFIGFILEEXT, ".xml"},
        {WexaTraceStrings::TRACEFILEEXT, ".txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(c.value), c.want);
}

TEST(WxnTraceStrings, PunctuationAndSeparator)
{
    EXPECT_EQ(s(WexaTraceStrings::WEXA_NEW_LINE), "\n");
    EXPECT_EQ(s(WexaTraceStrings::WEXA_SPACE), " ");
    EXPECT_EQ(WexaTraceStrings::WEXA_SPACE_BYTE, ' ');
    EXPECT_EQ(s(WexaTraceStrings::WEXA_LINE_SEPARATOR), std::string(54, '-'));
}
