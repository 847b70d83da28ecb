#include "com/vantor/pelk/tirsa/api/DateTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;

const char* const DateTime::CLASS_NAME = "DateTime";
const char* const DateTimeFormat::CLASS_NAME = "DateTimeFormat";

namespace {

const char* const CIM_ZERO_DATETIME = "00000000000000.000000-000";
const char* const CIM_ZERO_INTERVAL = "00000000000000.000000:000";
const char* const ERR_BAD_OPERAND = "Not Supported: The operand must be a time interval";
const char* const ERR_BAD_COMPARE = "Type Mismatch: Cannot compare date time with time interval";
const char* const ERR_LENGTH = "Malformed DateTime Format: incorrect length";
const char* const ERR_SIGN = "Malformed DateTime Format: invalid sign character";
const char* const ERR_INTERVAL_OFFSET = "Malformed DateTime Format: non-zero interval UTC offset";
const char* const ERR_POINT = "Malformed DateTime Format: invalid decimal point";
const char* const ERR_DIGIT = "Malformed DateTime Format: non-decimal digit";
const char* const ERR_RANGE = "Malformed DateTime Format: Values are out of range";
const char* const ERR_OFFSET_RANGE =
    "Malformed DateTime Format: UTC offset is out of range - "
    "UTC offset must be less than 720 minutes";
const char* const ERR_FORMAT = "Malformed DateTime Format: invalid format";
const char* const ERR_BAD_OFFSET = "Invalid offset from UTC: out of range";

const int64_t MICROS = 1000000;
const int16_t MAX_OFFSET = 720;

int16_t localStandardOffset()
{
    tzset();
    return static_cast<int16_t>(-timezone / 60);
}

int16_t DEFAULT_OFFSET = localStandardOffset();

[[noreturn]] void fail(const char* op, const char* cls, unsigned int line, const char* message)
{
    StackTrack marker(op, cls, NAMESPACE_NAME, line);
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0, message);
}

void checkOffset(int16_t utc_offset, const char* op, unsigned int line)
{
    if (utc_offset < -MAX_OFFSET || utc_offset > MAX_OFFSET)
        fail(op, DateTimeFormat::CLASS_NAME, line, ERR_BAD_OFFSET);
}

unsigned int digits(const char* p, int n)
{
    unsigned int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + static_cast<unsigned int>(p[i] - '0');
    return v;
}

// Days from 1970-01-01 to the first of the month, proleptic Gregorian.
int64_t daysFromCivil(int64_t y, unsigned int m)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Right-aligned, zero-padded; wider numbers keep all their digits.
char* putNumber(char* out, uint64_t v, int width)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < width; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = tmp[--n];
    return out;
}

DateTime parseCIM(const std::string& input)
{
    const std::string text = bexl::type::StringOps::trimWS(input);
    if (text.size() != 25)
        fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_LENGTH);
    const char* s = text.data();
    const char sign = s[21];
    const bool interval = sign == ':';
    if (interval) {
        if (text.compare(21, 4, ":000") != 0)
            fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_INTERVAL_OFFSET);
    } else if (sign != '+' && sign != '-') {
        fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_SIGN);
    }
    if (s[14] != '.')
        fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_POINT);
    for (int i = 0; i < 25; ++i) {
        if (i == 14 || i == 21)
            continue;
        if (s[i] < '0' || s[i] > '9')
            fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_DIGIT);
    }
    const int64_t micros = digits(s + 15, 6);
    if (interval) {
        const int64_t days = digits(s, 8);
        const unsigned int hh = digits(s + 8, 2), mm = digits(s + 10, 2), ss = digits(s + 12, 2);
        if (hh > 23 || mm > 59 || ss > 60)
            fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
        const int64_t secs = days * 86400 + hh * 3600 + mm * 60 + ss;
        return DateTime(secs * MICROS + micros, true);
    }
    int64_t year = digits(s, 4);
    unsigned int month = digits(s + 4, 2);
    const unsigned int day = digits(s + 6, 2), hh = digits(s + 8, 2), mm = digits(s + 10, 2),
                       ss = digits(s + 12, 2);
    if (month > 12 || day > 31 || hh > 23 || mm > 59 || ss > 60)
        fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
    // Month 00 is December of the year before and day 00 the last day of
    // the month before, as the C library's calendar normalises them.
    if (month == 0) {
        month = 12;
        --year;
    }
    int64_t secs = (daysFromCivil(year, month) + day - 1) * 86400 + hh * 3600 + mm * 60 + ss;
    const unsigned int off = digits(s + 22, 3);
    if (off > static_cast<unsigned int>(MAX_OFFSET))
        fail("_parseCIM()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_OFFSET_RANGE);
    if (sign == '+')
        secs -= static_cast<int64_t>(off) * 60;
    else
        secs += static_cast<int64_t>(off) * 60;
    const int16_t offset = static_cast<int16_t>(sign == '+' ? off : -static_cast<int>(off));
    return DateTime(secs * MICROS + micros, offset);
}

void civilFromDays(int64_t z, int64_t& y, unsigned int& m, unsigned int& d);

size_t formatCIM(const DateTime& value, int16_t utc_offset, char* out)
{
    const int64_t t = value.getTime();
    char* p = out;
    if (value.isInterval()) {
        if (t <= 0) {
            std::memcpy(out, CIM_ZERO_INTERVAL, 25);
            return 25;
        }
        const int64_t secs = t / MICROS;
        p = putNumber(p, static_cast<uint64_t>(secs / 86400), 8);
        p = putNumber(p, static_cast<uint64_t>(secs / 3600 % 24), 2);
        p = putNumber(p, static_cast<uint64_t>(secs / 60 % 60), 2);
        p = putNumber(p, static_cast<uint64_t>(secs % 60), 2);
        *p++ = '.';
        p = putNumber(p, static_cast<uint64_t>(t % MICROS), 6);
        std::memcpy(p, ":000", 4);
        return static_cast<size_t>(p + 4 - out);
    }
    if (t < 0) {
        std::memcpy(out, CIM_ZERO_DATETIME, 25);
        return 25;
    }
    checkOffset(utc_offset, "format()", __LINE__);
    const time_t secs = static_cast<time_t>(t / MICROS + static_cast<int64_t>(utc_offset) * 60);
    // Four-digit years, as the C library writes them, without its broken-down
    // time: instances carry date-times by the thousand. Others go through it.
    int64_t year = 0;
    unsigned int month = 0;
    unsigned int day = 0;
    if (secs >= 0)
        civilFromDays(secs / 86400, year, month, day);
    if (secs >= 0 && year <= 9999) {
        p = putNumber(p, static_cast<uint64_t>(year), 4);
        p = putNumber(p, month, 2);
        p = putNumber(p, day, 2);
        p = putNumber(p, static_cast<uint64_t>(secs / 3600 % 24), 2);
        p = putNumber(p, static_cast<uint64_t>(secs / 60 % 60), 2);
        p = putNumber(p, static_cast<uint64_t>(secs % 60), 2);
    } else {
        struct tm tmv;
        if (gmtime_r(&secs, &tmv) == nullptr)
            fail("format()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
        p += strftime(p, 32, "%Y%m%d%H%M%S", &tmv);
    }
    *p++ = '.';
    p = putNumber(p, static_cast<uint64_t>(t % MICROS), 6);
    *p++ = utc_offset < 0 ? '-' : '+';
    p = putNumber(p, static_cast<uint64_t>(utc_offset < 0 ? -utc_offset : utc_offset), 3);
    return static_cast<size_t>(p - out);
}

// Year, month (1-12) and day (1-31) of a day counted from 1970-01-01,
// proleptic Gregorian; the inverse of daysFromCivil.
void civilFromDays(int64_t z, int64_t& y, unsigned int& m, unsigned int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Floor division and its non-negative remainder.
int64_t floorDiv(int64_t a, int64_t b, int64_t& rem)
{
    int64_t q = a / b;
    rem = a % b;
    if (rem < 0) {
        rem += b;
        --q;
    }
    return q;
}

// The CIM form in UTC of a time stamp of any year from 0000 to 9999,
// false beyond them.
bool formatStampAnyYear(const DateTime& value, char* out, size_t& length)
{
    const int64_t t = value.getTime();
    // Four million days each way reach beyond the years 0000 to 9999.
    const int64_t reach = 4000000LL * 86400 * MICROS;
    if (t < -reach || t > reach)
        return false;
    int64_t micros = 0;
    const int64_t secs = floorDiv(t, MICROS, micros);
    int64_t daySecs = 0;
    const int64_t days = floorDiv(secs, 86400, daySecs);
    int64_t year = 0;
    unsigned int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    if (year < 0 || year > 9999)
        return false;
    char* p = out;
    p = putNumber(p, static_cast<uint64_t>(year), 4);
    p = putNumber(p, month, 2);
    p = putNumber(p, day, 2);
    p = putNumber(p, static_cast<uint64_t>(daySecs / 3600), 2);
    p = putNumber(p, static_cast<uint64_t>(daySecs / 60 % 60), 2);
    p = putNumber(p, static_cast<uint64_t>(daySecs % 60), 2);
    *p++ = '.';
    p = putNumber(p, static_cast<uint64_t>(micros), 6);
    std::memcpy(p, "+000", 4);
    length = static_cast<size_t>(p + 4 - out);
    return true;
}

std::string formatBrokenDown(const DateTime& value, int16_t utc_offset, const char* pattern)
{
    checkOffset(utc_offset, "format()", __LINE__);
    const time_t secs =
        static_cast<time_t>(value.getTime() / MICROS + static_cast<int64_t>(utc_offset) * 60);
    struct tm tmv;
    char buf[64];
    if (gmtime_r(&secs, &tmv) == nullptr)
        fail("format()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
    return std::string(buf, strftime(buf, sizeof(buf), pattern, &tmv));
}

// Local standard time, daylight saving off; offset 0.
DateTime localStandard(unsigned int y, unsigned int mo, unsigned int d, unsigned int h,
                       unsigned int mi, unsigned int s)
{
    struct tm tmv = {};
    tmv.tm_year = static_cast<int>(y) - 1900;
    tmv.tm_mon = static_cast<int>(mo) - 1;
    tmv.tm_mday = static_cast<int>(d);
    tmv.tm_hour = static_cast<int>(h);
    tmv.tm_min = static_cast<int>(mi);
    tmv.tm_sec = static_cast<int>(s);
    tmv.tm_isdst = 0;
    const time_t secs = mktime(&tmv);
    return DateTime(static_cast<int64_t>(secs) * MICROS, static_cast<int16_t>(0));
}

DateTime parseLOG(const std::string& text)
{
    unsigned int y, mo, d, h, mi, s;
    if (sscanf(text.c_str(), "%4u.%2u.%2u at %2u:%2u:%2u", &y, &mo, &d, &h, &mi, &s) != 6)
        fail("_parseLOG()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_FORMAT);
    if (mo > 12 || d > 31 || h > 23 || mi > 59 || s > 60)
        fail("_parseLOG()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
    return localStandard(y, mo, d, h, mi, s);
}

DateTime parseDATE(const std::string& text)
{
    unsigned int y, mo, d;
    if (sscanf(text.c_str(), "%4u-%2u-%2u", &y, &mo, &d) != 3)
        fail("_parseLOG()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_FORMAT);
    if (mo > 12 || d > 31)
        fail("_parseLOG()", DateTimeFormat::CLASS_NAME, __LINE__, ERR_RANGE);
    return localStandard(y, mo, d, 0, 0, 0);
}

}  // namespace

DateTime::DateTime(bool current)
    : time_val(current ? static_cast<int64_t>(bexl::sys::System::timeMicros()) : 0), offset(0),
      is_interval(false)
{
}

DateTime::DateTime(const String& text) : DateTime(parseCIM(text)) {}

DateTime DateTime::getCurrentDateTime() { return DateTime(true); }

DateTime& DateTime::setCurrentDateTime()
{
    time_val = static_cast<int64_t>(bexl::sys::System::timeMicros());
    is_interval = false;
    return *this;
}

DateTime& DateTime::operator+=(const DateTime& other)
{
    if (!other.is_interval)
        fail("operator+=()", CLASS_NAME, __LINE__, ERR_BAD_OPERAND);
    time_val += other.time_val;
    return *this;
}

DateTime& DateTime::operator-=(const DateTime& other)
{
    if (!other.is_interval)
        fail("operator-=()", CLASS_NAME, __LINE__, ERR_BAD_OPERAND);
    time_val -= other.time_val;
    return *this;
}

DateTime DateTime::operator+(const DateTime& other) const
{
    if (!other.is_interval)
        fail("operator+()", CLASS_NAME, __LINE__, ERR_BAD_OPERAND);
    return DateTime(time_val + other.time_val, is_interval);
}

DateTime DateTime::operator-(const DateTime& other) const
{
    if (!other.is_interval)
        fail("operator-()", CLASS_NAME, __LINE__, ERR_BAD_OPERAND);
    return DateTime(time_val - other.time_val, is_interval);
}

bool DateTime::operator<(const DateTime& other) const
{
    if (is_interval != other.is_interval)
        fail("operator<()", CLASS_NAME, __LINE__, ERR_BAD_COMPARE);
    return time_val < other.time_val;
}

bool DateTime::operator<=(const DateTime& other) const
{
    if (is_interval != other.is_interval)
        fail("operator<=()", CLASS_NAME, __LINE__, ERR_BAD_COMPARE);
    return time_val <= other.time_val;
}

bool DateTime::operator>(const DateTime& other) const
{
    if (is_interval != other.is_interval)
        fail("operator>()", CLASS_NAME, __LINE__, ERR_BAD_COMPARE);
    return time_val > other.time_val;
}

bool DateTime::operator>=(const DateTime& other) const
{
    if (is_interval != other.is_interval)
        fail("operator>=()", CLASS_NAME, __LINE__, ERR_BAD_COMPARE);
    return time_val >= other.time_val;
}

int DateTime::compareTo(const DateTime& other) const
{
    if (is_interval != other.is_interval)
        return is_interval ? -1 : 1;
    return time_val < other.time_val ? -1 : (time_val > other.time_val ? 1 : 0);
}

DateTime::String DateTime::toString(int16_t utc_offset) const
{
    char buf[48];
    return String(buf, formatCIM(*this, utc_offset, buf));
}

DateTime::String DateTime::toExactString() const
{
    char buf[48];
    if (is_interval) {
        // Eight digits of days at most.
        if (time_val >= 0 && time_val / MICROS / 86400 <= 99999999)
            return String(buf, formatCIM(*this, 0, buf));
        return toString(0);
    }
    size_t length = 0;
    if (formatStampAnyYear(*this, buf, length))
        return String(buf, length);
    return toString(0);
}

DateTimeFormat::String DateTimeFormat::format(const DateTime& value, int16_t utc_offset) const
{
    switch (fmt) {
    case CIM_Format:
        return value.toString(utc_offset);
    case LOG_Format:
        return formatBrokenDown(value, utc_offset, "%Y.%m.%d at %H:%M:%S");
    case DATE_Format:
        return formatBrokenDown(value, utc_offset, "%Y%m%d");
    }
    return String();
}

DateTime DateTimeFormat::parse(const String& text) const
{
    switch (fmt) {
    case CIM_Format:
        return parseCIM(text);
    case LOG_Format:
        return parseLOG(text);
    case DATE_Format:
        return parseDATE(text);
    }
    return DateTime();
}

int16_t DateTimeFormat::getDefaultOffset() { return DEFAULT_OFFSET; }

void DateTimeFormat::setDefaultOffset(int16_t utc_offset)
{
    checkOffset(utc_offset, "setDefaultOffset()", __LINE__);
    DEFAULT_OFFSET = utc_offset;
}

}  // namespace com::vantor::pelk::tirsa::api
