#include "CIMDatetimeText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

typedef CIMDatetimeText D;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ---- the CIM forms

// The twenty digit places of either form, most significant first.
const int PLACES[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20};
// The places (indexes into PLACES) where a field begins; each place of the
// microseconds is a field of its own for asterisks.
const bool STAMP_FIELD_START[20] = {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};
const bool INTERVAL_FIELD_START[20] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};

enum Fault { none, shape, stars, offsetStars, range };

struct Cim {
    bool interval = false;
    long long days = 0;  // an interval's
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int micro = 0;    // the known digits, the others as zeros
    int known = 20;   // the digit places known, from the most significant
    int offset = 0;   // minutes east of UTC, for a time stamp
};

// The number in n characters; -1 when they are asterisks.
long long number(const char* p, size_t n)
{
    if (*p == '*')
        return -1;
    long long v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool isLeapYear(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(long long year, int month)
{
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

std::string twoDigits(long long v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", v);
    return buffer;
}

// The calendar and the clock: a known field within its range, in words
// when it is not.
bool inRange(const Cim& c, std::string& reason)
{
    // The calendar's years are counted from 1, as XML Schema and DSP0004's
    // clients count them.
    if (!c.interval && c.year == 0) {
        reason = "there is no year 0000";
        return false;
    }
    if (!c.interval && c.month >= 0 && (c.month < 1 || c.month > 12)) {
        reason = "there is no month " + twoDigits(c.month);
        return false;
    }
    if (!c.interval && c.day >= 0 && (c.day < 1 || c.day > 31)) {
        reason = "there is no day " + twoDigits(c.day);
        return false;
    }
    if (!c.interval && c.day >= 0 && c.month > 0 && c.day > daysInMonth(c.year, c.month)) {
        reason = "there is no day " + twoDigits(c.day) + " in month " + twoDigits(c.month) + " of " +
                 std::to_string(c.year);
        return false;
    }
    if (c.hour > 23) {
        reason = "the hour " + twoDigits(c.hour) + " is past 23";
        return false;
    }
    if (c.minute > 59) {
        reason = "the minute " + twoDigits(c.minute) + " is past 59";
        return false;
    }
    if (c.second > 59) {
        reason = "the second " + twoDigits(c.second) + " is past 59";
        return false;
    }
    return true;
}

Fault parseCim(const char* p, size_t n, Cim& c, std::string& reason)
{
    if (n != 25 || p[14] != '.')
        return shape;
    c.interval = p[21] == ':';
    if (!c.interval && p[21] != '+' && p[21] != '-')
        return shape;
    bool starredOffset = false;
    for (int i = 22; i < 25; ++i) {
        if (c.interval ? p[i] != '0' : !(isDigit(p[i]) || p[i] == '*'))
            return shape;
        starredOffset = starredOffset || p[i] == '*';
    }
    c.known = 20;
    bool outOfPlace = false;
    for (int i = 0; i < 20; ++i) {
        const char ch = p[PLACES[i]];
        if (ch == '*') {
            if (c.known == 20)
                c.known = i;
        } else if (!isDigit(ch)) {
            return shape;
        } else if (c.known < 20) {
            outOfPlace = true;
        }
    }
    if (starredOffset) {
        reason = "the offset from UTC has no asterisks";
        return offsetStars;
    }
    const bool* starts = c.interval ? INTERVAL_FIELD_START : STAMP_FIELD_START;
    if (outOfPlace || (c.known < 20 && !starts[c.known])) {
        reason = "asterisks stand only for whole fields (or the last digits of the microseconds), in one run that "
                 "ends with the microseconds";
        return stars;
    }
    if (c.interval) {
        c.days = number(p, 8);
    } else {
        c.year = static_cast<int>(number(p, 4));
        c.month = static_cast<int>(number(p + 4, 2));
        c.day = static_cast<int>(number(p + 6, 2));
        c.offset = static_cast<int>(number(p + 22, 3)) * (p[21] == '-' ? -1 : 1);
    }
    c.hour = static_cast<int>(number(p + 8, 2));
    c.minute = static_cast<int>(number(p + 10, 2));
    c.second = static_cast<int>(number(p + 12, 2));
    c.micro = 0;
    for (int i = 15; i < 21; ++i)
        c.micro = c.micro * 10 + (p[i] == '*' ? 0 : p[i] - '0');
    return inRange(c, reason) ? none : range;
}

// ---- XML Schema's forms

// n digits at p, into v.
bool digits(const char*& p, const char* end, size_t n, int& v)
{
    v = 0;
    for (size_t i = 0; i < n; ++i, ++p) {
        if (p == end || !isDigit(*p))
            return false;
        v = v * 10 + (*p - '0');
    }
    return true;
}

bool literal(const char*& p, const char* end, char c)
{
    if (p == end || *p != c)
        return false;
    ++p;
    return true;
}

// Z, (+|-)hh:mm or nothing, to the end of the text.
bool zone(const char*& p, const char* end, D::SchemaDateTime& t, std::string& reason)
{
    if (p == end)
        return true;
    if (*p == 'Z') {
        t.zoned = t.utc = true;
        return ++p == end;
    }
    if (*p != '+' && *p != '-')
        return false;
    const bool east = *p++ == '+';
    int h = 0, m = 0;
    if (!digits(p, end, 2, h) || !literal(p, end, ':') || !digits(p, end, 2, m) || p != end)
        return false;
    if (m > 59 || h * 60 + m > 14 * 60) {
        reason = "an offset from UTC is at most 14:00";
        return false;
    }
    t.zoned = true;
    t.east = east;
    t.offset = (east ? 1 : -1) * (h * 60 + m);
    return true;
}

// hh:mm:ss[.s+] at p, the fraction cut to microseconds.
bool schemaClock(const char*& p, const char* end, D::SchemaDateTime& t, bool& fraction)
{
    if (!digits(p, end, 2, t.hour) || !literal(p, end, ':') || !digits(p, end, 2, t.minute) ||
        !literal(p, end, ':') || !digits(p, end, 2, t.second))
        return false;
    t.micro = 0;
    fraction = false;
    if (p != end && *p == '.') {
        ++p;
        int places = 0;
        const char* first = p;
        for (; p != end && isDigit(*p); ++p, ++places) {
            fraction = fraction || *p != '0';
            if (places < 6)
                t.micro = t.micro * 10 + (*p - '0');
        }
        if (p == first)
            return false;
        for (; places < 6; ++places)
            t.micro *= 10;
    }
    return true;
}

// hh:mm:ss[.s+][zone]: a time of day, which names no date.
bool isSchemaTime(const char* p, const char* end)
{
    D::SchemaDateTime t;
    bool fraction = false;
    std::string ignored;
    return schemaClock(p, end, t, fraction) && zone(p, end, t, ignored);
}

// The CIM offset of a zone; Z and no zone give -000.
std::string offsetText(const D::SchemaDateTime& t)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%03d", t.zoned && !t.utc && t.east ? '+' : '-',
                  t.offset < 0 ? -t.offset : t.offset);
    return buffer;
}

D::Verdict schemaStamp(const char* p, const char* end, bool dateOnly, std::string& cim, std::string& reason)
{
    D::SchemaDateTime t;
    const D::Verdict v = D::schemaDateTime(p, end, dateOnly, t, reason);
    if (v != D::accepted)
        return v;
    char buffer[32];
    if (dateOnly)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d******.******", t.year, t.month, t.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d.%06d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second, t.micro);
    cim = std::string(buffer) + offsetText(t);
    return D::accepted;
}

D::Verdict schemaInterval(const char* p, const char* end, std::string& cim, std::string& reason)
{
    D::SchemaDuration d;
    const D::Verdict v = D::schemaDuration(p, end, d);
    if (v == D::malformed)
        return v;
    const unsigned long long MAX_DAYS = 99999999ULL;
    // Months count 30 days and years 365; the clock carries into the days.
    const bool fits = v == D::accepted && d.years <= MAX_DAYS && d.months <= MAX_DAYS && d.days <= MAX_DAYS &&
                      d.hours <= MAX_DAYS * 24 && d.minutes <= MAX_DAYS * 1440 && d.seconds <= MAX_DAYS * 86400;
    const unsigned long long clock = fits ? d.hours * 3600 + d.minutes * 60 + d.seconds : 0;
    const unsigned long long total = fits ? d.years * 365 + d.months * 30 + d.days + clock / 86400 : 0;
    if (!fits || total > MAX_DAYS) {
        reason = "an interval is at most 99999999 days long";
        return D::outOfRange;
    }
    if (d.negative && (total != 0 || clock != 0 || d.micro != 0)) {
        reason = "an interval is never negative";
        return D::malformed;
    }
    const unsigned long long rest = clock % 86400;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08llu%02llu%02llu%02llu.%06d:000", total, rest / 3600, rest / 60 % 60,
                  rest % 60, d.micro);
    cim = buffer;
    return D::accepted;
}

D::Verdict cimText(const char* p, const char* end, int kinds, std::string& cim, std::string& reason)
{
    Cim c;
    const size_t n = static_cast<size_t>(end - p);
    const Fault f = parseCim(p, n, c, reason);
    if (f == shape)
        return D::malformed;
    // A time stamp where an interval is asked for, or the other way round.
    if ((c.interval && !(kinds & 2)) || (!c.interval && !(kinds & 1))) {
        reason.clear();
        return D::malformed;
    }
    if (f != none)
        return D::malformed;
    cim.assign(p, n);
    return D::accepted;
}

}  // namespace

CIMDatetimeText::Verdict CIMDatetimeText::read(const char* p, const char* end, Forms forms, std::string& cim,
                                               std::string& reason)
{
    reason.clear();
    const int STAMP = 1, INTERVAL = 2;
    switch (forms) {
    case cimOnly:
        return cimText(p, end, STAMP | INTERVAL, cim, reason);
    case cimOrSchema: {
        const Verdict v = cimText(p, end, STAMP | INTERVAL, cim, reason);
        if (v == accepted || !reason.empty())
            return v;
        const Verdict stamp = schemaStamp(p, end, false, cim, reason);
        if (stamp == accepted || !reason.empty())
            return stamp;
        return schemaInterval(p, end, cim, reason);
    }
    case stampOrSchema: {
        const Verdict v = cimText(p, end, STAMP, cim, reason);
        if (v == accepted || !reason.empty())
            return v;
        return schemaStamp(p, end, false, cim, reason);
    }
    case intervalOrSchema: {
        const Verdict v = cimText(p, end, INTERVAL, cim, reason);
        if (v == accepted || !reason.empty())
            return v;
        return schemaInterval(p, end, cim, reason);
    }
    case schemaDate:
        return schemaStamp(p, end, true, cim, reason);
    case schemaTime:
        if (isSchemaTime(p, end))
            reason = "a time of day alone names no date, and a CIM date and time needs one";
        return malformed;
    }
    return malformed;
}

std::string CIMDatetimeText::fault(const char* p, std::size_t n)
{
    Cim c;
    std::string reason;
    const Fault f = parseCim(p, n, c, reason);
    if (f == shape)
        return "it is neither a CIM date and time (yyyymmddhhmmss.mmmmmmsutc) nor an interval "
               "(ddddddddhhmmss.mmmmmm:000)";
    return f == none ? std::string() : reason;
}

long long CIMDatetimeText::daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CIMDatetimeText::Verdict CIMDatetimeText::schemaDateTime(const char* p, const char* end, bool dateOnly,
                                                         SchemaDateTime& t, std::string& reason)
{
    t = SchemaDateTime();
    bool fraction = false;
    if (!digits(p, end, 4, t.year) || !literal(p, end, '-') || !digits(p, end, 2, t.month) ||
        !literal(p, end, '-') || !digits(p, end, 2, t.day) ||
        (!dateOnly && (!literal(p, end, 'T') || !schemaClock(p, end, t, fraction))) || !zone(p, end, t, reason))
        return malformed;
    if (t.year == 0) {
        reason = "XML Schema has no year 0000";
        return malformed;
    }
    // 24:00:00 is the end of the day, the start of the next.
    const bool midnight = !dateOnly && t.hour == 24 && t.minute == 0 && t.second == 0 && !fraction;
    Cim c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    c.hour = dateOnly ? -1 : midnight ? 0 : t.hour;
    c.minute = dateOnly ? -1 : t.minute;
    c.second = dateOnly ? -1 : t.second;
    if (!inRange(c, reason))
        return malformed;
    if (!midnight)
        return accepted;
    t.hour = 0;
    if (++t.day <= daysInMonth(t.year, t.month))
        return accepted;
    t.day = 1;
    if (++t.month <= 12)
        return accepted;
    t.month = 1;
    if (++t.year <= 9999)
        return accepted;
    reason = "a CIM date is at most of the year 9999";
    return outOfRange;
}

// [-]P[nY][nM][nD][T[nH][nM][n[.n]S]], at least one part, one after T.
CIMDatetimeText::Verdict CIMDatetimeText::schemaDuration(const char* p, const char* end, SchemaDuration& d)
{
    d = SchemaDuration();
    d.negative = p != end && *p == '-';
    if (d.negative)
        ++p;
    if (!literal(p, end, 'P'))
        return malformed;
    unsigned long long* const FIELDS[] = {&d.years, &d.months, &d.days, &d.hours, &d.minutes, &d.seconds};
    const char* const UNITS = "YMDHMS";
    int next = 0;
    bool time = false, any = false, timeAny = false, overflow = false;
    while (p != end) {
        if (*p == 'T' && !time) {
            time = true;
            next = 3;
            ++p;
            continue;
        }
        unsigned long long v = 0;
        const char* first = p;
        for (; p != end && isDigit(*p); ++p) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (v > (~0ULL - digit) / 10)
                overflow = true;
            else
                v = v * 10 + digit;
        }
        if (p == first || p == end)
            return malformed;
        const bool point = *p == '.';
        int micro = 0;
        bool fraction = false;
        if (point) {
            ++p;
            int places = 0;
            const char* firstFraction = p;
            for (; p != end && isDigit(*p); ++p, ++places) {
                fraction = fraction || *p != '0';
                if (places < 6)
                    micro = micro * 10 + (*p - '0');
            }
            if (p == firstFraction || p == end)
                return malformed;
            for (; places < 6; ++places)
                micro *= 10;
        }
        int unit = next;
        while (unit < 6 && (UNITS[unit] != *p || (unit >= 3) != time))
            ++unit;
        if (unit == 6 || (point && UNITS[unit] != 'S'))
            return malformed;
        *FIELDS[unit] = v;
        if (point) {
            d.micro = micro;
            d.fraction = fraction;
        }
        next = unit + 1;
        any = true;
        timeAny = timeAny || time;
        ++p;
    }
    if (!any || (time && !timeAny))
        return malformed;
    return overflow ? outOfRange : accepted;
}

bool CIMDatetimeText::same(const char* a, std::size_t an, const char* b, std::size_t bn)
{
    Cim x, y;
    std::string ignored;
    if (parseCim(a, an, x, ignored) != none || parseCim(b, bn, y, ignored) != none)
        return an == bn && std::memcmp(a, b, an) == 0;
    if (x.interval != y.interval || x.known != y.known)
        return false;
    if (x.interval)
        return x.days == y.days && x.hour == y.hour && x.minute == y.minute && x.second == y.second &&
               x.micro == y.micro;
    // Known to the minute, a time stamp is a point of UTC time; above
    // that, its fields and offset are all there is to compare.
    if (x.minute < 0)
        return x.year == y.year && x.month == y.month && x.day == y.day && x.hour == y.hour &&
               x.offset == y.offset;
    const long long mx = (CIMDatetimeText::daysFromCivil(x.year, x.month, x.day) * 24 + x.hour) * 60 + x.minute - x.offset;
    const long long my = (CIMDatetimeText::daysFromCivil(y.year, y.month, y.day) * 24 + y.hour) * 60 + y.minute - y.offset;
    return mx == my && x.second == y.second && x.micro == y.micro;
}
