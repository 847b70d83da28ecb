// WXNHTTPDate: an HTTP date. Parses the three forms of HTTP/1.1 (RFC 1123,
// RFC 850 and the C library's asctime form), always writes the RFC 1123
// form, and orders dates by their fields. Times are UTC.
//
// A plain copyable value; all operations are re-entrant.
#ifndef WXN_HTTP_DATE_H
#define WXN_HTTP_DATE_H

#include <ctime>

#include "WXNString.h"

class WXNHTTPDate {
public:
    enum HTTP_DATE_TYPE {
        UNSUPPORTED_HTTP_DATE = 0,  // not a valid date
        HTTP_DATE_1123 = 1,
        HTTP_DATE_850 = 2,
        HTTP_DATE_ANSI = 3  // asctime form
    };

    // Now.
    WXNHTTPDate();
    explicit WXNHTTPDate(const time_t& when);
    // The fields of the broken-down time, taken as UTC.
    explicit WXNHTTPDate(const tm& when);
    // Parses the text; a text that fits no form gives an invalid date.
    explicit WXNHTTPDate(const WXNString& text);

    bool isValid() const { return _dateType != UNSUPPORTED_HTTP_DATE; }
    HTTP_DATE_TYPE getDateType() const { return _dateType; }
    // "Sun, 06 Nov 1994 08:49:37 GMT" whatever form was parsed; empty for
    // an invalid date.
    WXNString getString() const;
    static WXNString getCurrentDate();

    // Year, month, day of month, hour, minute and second; not the weekday.
    bool operator==(const WXNHTTPDate& other) const;
    bool operator<(const WXNHTTPDate& other) const;
    bool operator>(const WXNHTTPDate& other) const;
    bool operator<=(const WXNHTTPDate& other) const;
    bool operator>=(const WXNHTTPDate& other) const;

    static const char* const _shortDayNames[7];
    static const char* const _fullDayNames[7];
    static const char* const _monthNames[12];

private:
    void _setFrom(const tm& when);
    void _parse(const char* text);

    HTTP_DATE_TYPE _dateType;
    int _year;
    int _month;  // 0 for January
    int _mday;
    int _wday;  // 0 for Sunday
    int _hour;
    int _min;
    int _sec;
};

#endif
