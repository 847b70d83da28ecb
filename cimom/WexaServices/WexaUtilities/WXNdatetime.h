// WXNdatetime: the text of a CIM datetime value, with conversions between
// the CIM forms (time stamp yyyymmddhhmmss.mmmmmmsutc, interval
// ddddddddhhmmss.mmmmmm:000) and the XML Schema dateTime and duration.
// Construction neither parses nor checks the text; the conversions do, and
// an invalid time stamp or dateTime raises UtilityException with code 0.
#ifndef WXNDATETIME_H
#define WXNDATETIME_H

#include <cstdint>

#include "WXNString.h"

template <class T> class WXNValSlist;

class WXNdatetime : public WXNString {
public:
    using WXNString::WXNString;
    WXNdatetime() : WXNString() {}
    WXNdatetime(const WXNString& text) : WXNString(text) {}
    WXNdatetime(const WXNdatetime& other) : WXNString(other) {}
    WXNdatetime& operator=(const WXNdatetime& other)
    {
        WXNString::operator=(other);
        return *this;
    }

    // Whole-text patterns of the four forms.
    static const char* const CIM_DATETIME_REGEXP;
    static const char* const CIM_INTERVAL_REGEXP;
    static const char* const XS_DATETIME_REGEXP;
    static const char* const XS_DURATION_REGEXP;

    // Parsed form of either kind of text.
    struct DurationDateTime {
        bool isDuration;
        int32_t year;
        int32_t month;
        int32_t day;
        int32_t hour;
        int32_t minute;
        int32_t sec;
        int32_t fracSeconds;  // microseconds
        bool hasUtcShift;
        bool positiveUtc;
        int32_t hourUtc;
        int32_t minuteUtc;

        WXNString toXSDurationDatetimeString() const;
        WXNString toCimDurationDatetimeString() const;
    };

    // Time stamp to dateTime, interval to duration; other text unchanged.
    WXNString toXSDatetimeString() const;
    // dateTime and duration to the CIM forms; CIM text validated and
    // returned unchanged; any other text returned unchanged.
    WXNString toCimDatetime() const;
    // Now, as a local CIM time stamp with the offset from UTC.
    static WXNdatetime getAbsoluteTime();

private:
    bool isCimDatetime() const;
    bool isCimDuration() const;
    bool isXSDatetime() const;
    bool isXSDuration() const;
    DurationDateTime parseCimDatetime() const;
    DurationDateTime parseCimDuration() const;
    DurationDateTime parseXsDatetime() const;
    DurationDateTime parseXsDuration() const;
    static bool validateXSDatetime(const DurationDateTime& dt, WXNString& reason);
    static bool isValidDayOfMonth(int32_t year, int32_t month, int32_t day);
    static bool isLeapYear(int32_t year);
    // The non-empty pieces between the characters "-T:Z+.".
    static WXNValSlist<WXNString> extractIndividualTokens(const WXNString& text);
};

#endif // WXNDATETIME_H
