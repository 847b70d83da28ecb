// CIM datetime text and its XML Schema forms.
#include "WXNdatetime.h"

#include <cstring>
#include <ctime>

#include "CI_Time.h"
#include "UtilityException.h"
#include "WXNRegExp.h"
#include "WXNTokenizer.h"
#include "WXNValSlist.h"

const char* const WXNdatetime::CIM_DATETIME_REGEXP =
    "^[0-9]{14}[.][0-9]{6}[+-][0-9]{3}$";
const char* const WXNdatetime::CIM_INTERVAL_REGEXP =
    "^[0-9]{14}[.][0-9]{6}:000$";
const char* const WXNdatetime::XS_DATETIME_REGEXP =
    "^([-]?)([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(([.]?[0-9]+))?"
    "(Z|([+-]([0-9]{2}):([0-9]{2}))?)$";
const char* const WXNdatetime::XS_DURATION_REGEXP =
    "^P([0-9]+Y)?([0-9]+M)?([0-9]+D)?(T([0-9]+H)?([0-9]+M)?([0-9]+S)?)?$";

namespace {

// The number in the characters [pos, pos + n) of text.
int32_t numberAt(const WXNString& text, size_t pos, size_t n)
{
    return WXNString(text.data() + pos, n).atoi();
}

int32_t leading(const WXNString& text, size_t n)
{
    return text.left(n).atoi();
}

[[noreturn]] void invalid(const char* where, const WXNString& text, const WXNString& reason)
{
    throw UtilityException(where, WXNString("Invalid CimDatetime - ") + text + " - " + reason, 0);
}

} // namespace

// Compiled once; matching only reads the compiled form.
bool WXNdatetime::isCimDatetime() const
{
    static const qumo::WXNRegExp re(CIM_DATETIME_REGEXP);
    return re.match(*this);
}

bool WXNdatetime::isCimDuration() const
{
    static const qumo::WXNRegExp re(CIM_INTERVAL_REGEXP);
    return re.match(*this);
}

bool WXNdatetime::isXSDatetime() const
{
    static const qumo::WXNRegExp re(XS_DATETIME_REGEXP);
    return re.match(*this);
}

bool WXNdatetime::isXSDuration() const
{
    static const qumo::WXNRegExp re(XS_DURATION_REGEXP);
    return re.match(*this);
}

WXNdatetime::DurationDateTime WXNdatetime::parseCimDatetime() const
{
    DurationDateTime dt = {};
    dt.isDuration = false;
    dt.year = numberAt(*this, 0, 4);
    dt.month = numberAt(*this, 4, 2);
    dt.day = numberAt(*this, 6, 2);
    dt.hour = numberAt(*this, 8, 2);
    dt.minute = numberAt(*this, 10, 2);
    dt.sec = numberAt(*this, 12, 2);
    dt.fracSeconds = numberAt(*this, 15, 6);
    dt.positiveUtc = (*this)[21] == '+';
    int32_t offset = numberAt(*this, 22, 3);
    dt.hourUtc = offset / 60;
    dt.minuteUtc = offset % 60;
    return dt;
}

WXNdatetime::DurationDateTime WXNdatetime::parseCimDuration() const
{
    DurationDateTime dt = {};
    dt.isDuration = true;
    dt.day = numberAt(*this, 0, 8);
    dt.hour = numberAt(*this, 8, 2);
    dt.minute = numberAt(*this, 10, 2);
    dt.sec = numberAt(*this, 12, 2);
    dt.fracSeconds = numberAt(*this, 15, 6);
    return dt;
}

WXNValSlist<WXNString> WXNdatetime::extractIndividualTokens(const WXNString& text)
{
    WXNValSlist<WXNString> tokens;
    WXNTokenizer tokenizer(text);
    while (!tokenizer.endOfString()) {
        WXNString token = tokenizer("-T:Z+.");
        if (!token.isNull())
            tokens.append(token);
    }
    return tokens;
}

WXNdatetime::DurationDateTime WXNdatetime::parseXsDatetime() const
{
    DurationDateTime dt = {};
    dt.isDuration = false;
    WXNValSlist<WXNString> tokens = extractIndividualTokens(*this);
    dt.year = tokens[0].atoi();
    dt.month = tokens[1].atoi();
    dt.day = tokens[2].atoi();
    dt.hour = tokens[3].atoi();
    dt.minute = tokens[4].atoi();
    dt.sec = tokens[5].atoi();
    dt.positiveUtc = false;
    dt.hasUtcShift = false;
    dt.hourUtc = dt.minuteUtc = dt.fracSeconds = 0;
    if (tokens.entries() < 7)
        return dt;

    uint64_t next = 6;
    WXNString zonePart = *this;
    int point = find('.');
    if (point >= 0) {
        // Six places: shorter fractions are padded on the right, longer cut.
        WXNString digits = tokens[6].left(6);
        while (digits.length() < 6)
            digits += '0';
        dt.fracSeconds = digits.atoi();
        next = 7;
        zonePart = WXNString(data() + point);
    }
    dt.hasUtcShift = zonePart.contains("+") || zonePart.contains("-");
    dt.positiveUtc = zonePart.contains("+");
    if (dt.hasUtcShift) {
        if (next < tokens.entries())
            dt.hourUtc = leading(tokens[next], 2);
        if (next + 1 < tokens.entries())
            dt.minuteUtc = leading(tokens[next + 1], 2);
    }
    return dt;
}

WXNdatetime::DurationDateTime WXNdatetime::parseXsDuration() const
{
    DurationDateTime dt = {};
    dt.isDuration = true;
    dt.positiveUtc = false;
    bool timePart = false;
    size_t start = 1;
    for (size_t i = 1; i < length(); ++i) {
        char c = (*this)[i];
        if (std::strchr("PYMDHST", c) == nullptr)
            continue;
        int32_t value = numberAt(*this, start, i - start);
        start = i + 1;
        switch (c) {
        case 'Y': dt.year = value; break;
        case 'D': dt.day = value; break;
        case 'H': dt.hour = value; break;
        case 'S': dt.sec = value; break;
        case 'M':
            if (timePart)
                dt.minute = value;
            else
                dt.month = value;
            break;
        case 'T': timePart = true; break;
        default: break;
        }
    }
    return dt;
}

bool WXNdatetime::isLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool WXNdatetime::isValidDayOfMonth(int32_t year, int32_t month, int32_t day)
{
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return false;
    int32_t last = days[month - 1];
    if (month == 2 && isLeapYear(year))
        last = 29;
    return day >= 1 && day <= last;
}

bool WXNdatetime::validateXSDatetime(const DurationDateTime& dt, WXNString& reason)
{
    if (dt.month < 1 || dt.month > 12) {
        reason = "Invalid month";
        return false;
    }
    if (!isValidDayOfMonth(dt.year, dt.month, dt.day)) {
        reason = "Invalid day of month";
        return false;
    }
    if (dt.hour < 0 || dt.hour > 24 || dt.hourUtc < 0 || dt.hourUtc > 24) {
        reason = "Invalid hour";
        return false;
    }
    if (dt.minute < 0 || dt.minute > 59 || dt.minuteUtc < 0 || dt.minuteUtc > 59) {
        reason = "Invalid minutes";
        return false;
    }
    if (dt.sec < 0 || dt.sec > 59) {
        reason = "Invalid seconds";
        return false;
    }
    return true;
}

WXNString WXNdatetime::DurationDateTime::toXSDurationDatetimeString() const
{
    WXNString result;
    if (isDuration) {
        result = WXNString::sprintf("P%dY%dM%dDT%dH%dM%d", year, month, day, hour, minute, sec);
        if (fracSeconds > 0)
            result += WXNString::sprintf(".%06d", fracSeconds);
        result += "S";
        return result;
    }
    result = WXNString::sprintf("%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                                minute, sec);
    if (fracSeconds > 0)
        result += WXNString::sprintf(".%06d", fracSeconds);
    // A zero offset writes no zone at all.
    if (hourUtc > 0 || minuteUtc > 0)
        result += WXNString::sprintf("%c%02d:%02d", positiveUtc ? '+' : '-', hourUtc, minuteUtc);
    return result;
}

WXNString WXNdatetime::DurationDateTime::toCimDurationDatetimeString() const
{
    if (isDuration) {
        // No carry between fields; months count 30 days, years 365.
        long long days = static_cast<long long>(day) + 365LL * year + 30LL * month;
        return WXNString::sprintf("%08lld%02d%02d%02d.%06d:000", days, hour, minute, sec,
                                  fracSeconds);
    }
    long long offset = 60LL * hourUtc + minuteUtc;
    if (offset > 999)
        offset = 999;
    return WXNString::sprintf("%04d%02d%02d%02d%02d%02d.%06d%c%03lld", year, month, day, hour,
                              minute, sec, fracSeconds, positiveUtc ? '+' : '-', offset);
}

WXNString WXNdatetime::toXSDatetimeString() const
{
    WXNString result(*this);
    if (isNull())
        return result;
    if (isCimDatetime()) {
        DurationDateTime dt = parseCimDatetime();
        WXNString reason;
        if (!validateXSDatetime(dt, reason))
            invalid("WXNdatetime::toXSDatetimeString", *this, reason);
        result = dt.toXSDurationDatetimeString();
    } else if (isCimDuration()) {
        result = parseCimDuration().toXSDurationDatetimeString();
    }
    return result;
}

WXNString WXNdatetime::toCimDatetime() const
{
    WXNString result(*this);
    if (isNull())
        return result;
    WXNString reason;
    if (isCimDatetime()) {
        if (!validateXSDatetime(parseCimDatetime(), reason))
            invalid("WXNdatetime::toCimDatetime", *this, reason);
    } else if (isCimDuration()) {
        // Intervals are not validated.
    } else if (isXSDatetime()) {
        DurationDateTime dt = parseXsDatetime();
        if (!validateXSDatetime(dt, reason))
            invalid("WXNdatetime::toCimDatetime", *this, reason);
        result = dt.toCimDurationDatetimeString();
    } else if (isXSDuration()) {
        result = parseXsDuration().toCimDurationDatetimeString();
    }
    return result;
}

WXNdatetime WXNdatetime::getAbsoluteTime()
{
    CI_AbsTime now;
    // Both breakdowns from the truncated second, so the seconds and the
    // microseconds written describe the same instant.
    CI_AbsTime second(now.seconds(), 0);
    struct tm local = second.asTimeStruct(CI_Time::Local);
    struct tm utc = second.asTimeStruct(CI_Time::UTC);

    WXNString text = WXNString::sprintf("%04d%02d%02d%02d%02d%02d.%06d", local.tm_year + 1900,
                                        local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                        local.tm_min, local.tm_sec, now.nanoseconds() / 1000);

    // The UTC fields read as local time lie the zone's offset away.
    utc.tm_isdst = local.tm_isdst;
    CI_AbsTime utcAsLocal(utc);
    long long offset = (static_cast<long long>(now.seconds()) - utcAsLocal.seconds()) / 60;
    text += WXNString::sprintf("%c%03lld", offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
    return WXNdatetime(text);
}
