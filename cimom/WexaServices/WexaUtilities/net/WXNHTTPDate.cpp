#include "WXNHTTPDate.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// Position of name in the table ignoring case, -1 when absent.
template <size_t N>
int indexOf(const char* const (&table)[N], const char* name)
{
    for (size_t i = 0; i < N; ++i)
        if (::strcasecmp(table[i], name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Seven items, or eight when the eighth is exactly the zone "GMT".
bool acceptRead(int items, const char* zone)
{
    return items == 7 || (items == 8 && std::strcmp(zone, "GMT") == 0);
}

}  // namespace

const char* const WXNHTTPDate::_shortDayNames[7] = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
const char* const WXNHTTPDate::_fullDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
const char* const WXNHTTPDate::_monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

WXNHTTPDate::WXNHTTPDate() : WXNHTTPDate(std::time(nullptr)) {}

WXNHTTPDate::WXNHTTPDate(const time_t& when)
{
    tm fields;
    std::memset(&fields, 0, sizeof fields);
    // Workers make dates at the same time: the re-entrant conversion.
    gmtime_r(&when, &fields);
    _setFrom(fields);
}

WXNHTTPDate::WXNHTTPDate(const tm& when)
{
    _setFrom(when);
}

WXNHTTPDate::WXNHTTPDate(const WXNString& text)
    : _dateType(UNSUPPORTED_HTTP_DATE),
      _year(0),
      _month(0),
      _mday(0),
      _wday(0),
      _hour(0),
      _min(0),
      _sec(0)
{
    _parse(text.data());
}

void WXNHTTPDate::_setFrom(const tm& when)
{
    _dateType = HTTP_DATE_1123;
    _year = when.tm_year + 1900;
    _month = when.tm_mon;
    _mday = when.tm_mday;
    _wday = when.tm_wday;
    _hour = when.tm_hour;
    _min = when.tm_min;
    _sec = when.tm_sec;
}

void WXNHTTPDate::_parse(const char* text)
{
    char dayName[16] = {0};
    char monthName[4] = {0};
    char zone[4] = {0};
    HTTP_DATE_TYPE form;
    bool taken;
    const bool comma = std::strchr(text, ',') != nullptr;
    if (comma && std::strchr(text, '-') == nullptr) {
        form = HTTP_DATE_1123;
        int n = std::sscanf(text, "%3[^,], %2d %3s %4d %2d:%2d:%2d %3s", dayName, &_mday,
                            monthName, &_year, &_hour, &_min, &_sec, zone);
        taken = acceptRead(n, zone);
    } else if (comma) {
        form = HTTP_DATE_850;
        int n = std::sscanf(text, "%15[^,], %2d-%3[^-]-%2d %2d:%2d:%2d %3s", dayName, &_mday,
                            monthName, &_year, &_hour, &_min, &_sec, zone);
        taken = acceptRead(n, zone);
        if (taken)
            _year += 1900;
    } else {
        form = HTTP_DATE_ANSI;
        int n = std::sscanf(text, "%3s %3s %d %2d:%2d:%2d %4d", dayName, monthName, &_mday,
                            &_hour, &_min, &_sec, &_year);
        taken = n == 7;
    }
    if (!taken)
        return;
    int month = indexOf(_monthNames, monthName);
    int day = form == HTTP_DATE_850 ? indexOf(_fullDayNames, dayName)
                                    : indexOf(_shortDayNames, dayName);
    if (month < 0 || day < 0)
        return;
    _month = month;
    _wday = day;
    _dateType = form;
}

WXNString WXNHTTPDate::getString() const
{
    // A broken-down time given by a caller may hold names out of range.
    if (!isValid() || _wday < 0 || _wday > 6 || _month < 0 || _month > 11)
        return WXNString();
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d GMT",
                          _shortDayNames[_wday], _mday, _monthNames[_month], _year, _hour, _min,
                          _sec);
    return WXNString(text, static_cast<size_t>(n));
}

WXNString WXNHTTPDate::getCurrentDate()
{
    return WXNHTTPDate().getString();
}

bool WXNHTTPDate::operator==(const WXNHTTPDate& other) const
{
    return _year == other._year && _month == other._month && _mday == other._mday &&
           _hour == other._hour && _min == other._min && _sec == other._sec;
}

bool WXNHTTPDate::operator<(const WXNHTTPDate& other) const
{
    const int mine[] = {_year, _month, _mday, _hour, _min, _sec};
    const int theirs[] = {other._year, other._month, other._mday,
                          other._hour, other._min,   other._sec};
    for (size_t i = 0; i < 6; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    return false;
}

bool WXNHTTPDate::operator>(const WXNHTTPDate& other) const
{
    return !(*this < other) && !(*this == other);
}

bool WXNHTTPDate::operator<=(const WXNHTTPDate& other) const
{
    return *this < other || *this == other;
}

bool WXNHTTPDate::operator>=(const WXNHTTPDate& other) const
{
    return *this > other || *this == other;
}
