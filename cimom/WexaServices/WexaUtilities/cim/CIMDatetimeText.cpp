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

struct Zone {
    bool given = false;
    bool east = false;
    int minutes = 0;
};

// Z, (+|-)hh:mm or nothing, to the end of the text.
bool zone(const char*& p, const char* end, Zone& z, std::string& reason)
{
    if (p == end)
        return true;
    if (*p == 'Z')
        return ++p == end;
    if (*p != '+' && *p != '-')
        return false;
    z.given = true;
    z.east = *p++ == '+';
    int h = 0, m = 0;
    if (!digits(p, end, 2, h) || !literal(p, end, ':') || !digits(p, end, 2, m) || p != end)
        return false;
    if (m > 59 || h * 60 + m > 14 * 60) {
        reason = "an offset from UTC is at most 14:00";
        return false;
    }
    z.minutes = h * 60 + m;
    return true;
}

// The CIM offset of a zone; Z and no zone give -000.
std::string offsetText(const Zone& z)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%c%03d", z.given && z.east ? '+' : '-', z.minutes);
    return buffer;
}

// yyyy-mm-dd at p, a year of four digits and no sign.
bool schemaDay(const char*& p, const char* end, Cim& c)
{
    return digits(p, end, 4, c.year) && literal(p, end, '-') && digits(p, end, 2, c.month) &&
           literal(p, end, '-') && digits(p, end, 2, c.day);
}

// hh:mm:ss[.s+] at p, the fraction cut to microseconds.
bool schemaClock(const char*& p, const char* end, Cim& c, bool& fractionZero)
{
    if (!digits(p, end, 2, c.hour) || !literal(p, end, ':') || !digits(p, end, 2, c.minute) ||
        !literal(p, end, ':') || !digits(p, end, 2, c.second))
        return false;
    c.micro = 0;
    fractionZero = true;
    if (p != end && *p == '.') {
        ++p;
        int places = 0;
        const char* first = p;
        for (; p != end && isDigit(*p); ++p, ++places) {
            fractionZero = fractionZero && *p == '0';
            if (places < 6)
                c.micro = c.micro * 10 + (*p - '0');
        }
        if (p == first)
            return false;
        for (; places < 6; ++places)
            c.micro *= 10;
    }
    return true;
}

// XML Schema's 24:00:00, the first moment of the next day.
void endOfDay(Cim& c)
{
    c.hour = 0;
    if (++c.day <= daysInMonth(c.year, c.month))
        return;
    c.day = 1;
    if (++c.month <= 12)
        return;
    c.month = 1;
    ++c.year;
}

D::Verdict schemaDateTime(const char* p, const char* end, bool dateOnly, std::string& cim, std::string& reason)
{
    Cim c;
    Zone z;
    bool fractionZero = true;
    if (!schemaDay(p, end, c) || (!dateOnly && (!literal(p, end, 'T') || !schemaClock(p, end, c, fractionZero))) ||
        !zone(p, end, z, reason))
        return D::malformed;
    if (dateOnly)
        c.hour = c.minute = c.second = -1;
    const bool midnight = c.hour == 24 && c.minute == 0 && c.second == 0 && fractionZero;
    if (midnight)
        c.hour = 0;
    if (!inRange(c, reason))
        return D::malformed;
    if (midnight) {
        endOfDay(c);
        if (c.year > 9999) {
            reason = "a CIM date is at most of the year 9999";
            return D::outOfRange;
        }
    }
    char buffer[32];
    if (dateOnly)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d******.******", c.year, c.month, c.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d.%06d", c.year, c.month, c.day, c.hour,
                      c.minute, c.second, c.micro);
    cim = std::string(buffer) + offsetText(z);
    return D::accepted;
}

// hh:mm:ss[.s+][zone]: a time of day, which names no date.
bool isSchemaTime(const char* p, const char* end)
{
    Cim c;
    Zone z;
    bool fractionZero = true;
    std::string ignored;
    return schemaClock(p, end, c, fractionZero) && zone(p, end, z, ignored);
}

// [-]P[nY][nM][nD][T[nH][nM][n[.n]S]], at least one part, one after T.
D::Verdict schemaDuration(const char* p, const char* end, std::string& cim, std::string& reason)
{
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    if (!literal(p, end, 'P'))
        return D::malformed;
    // A number past this cap is past any interval, and cannot overflow.
    const unsigned long long CAP = 1000000000000000ULL;
    unsigned long long years = 0, months = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
    int micro = 0;
    bool time = false, any = false, timeAny = false, capped = false;
    const char* units = "YMD";
    while (p != end) {
        if (*p == 'T' && !time) {
            time = true;
            units = "HMS";
            ++p;
            continue;
        }
        unsigned long long v = 0;
        const char* first = p;
        for (; p != end && isDigit(*p); ++p) {
            v = v * 10 + static_cast<unsigned>(*p - '0');
            if (v > CAP) {
                capped = true;
                v = CAP;
            }
        }
        if (p == first || p == end)
            return D::malformed;
        int fraction = 0;
        if (*p == '.' && time) {
            ++p;
            int places = 0;
            const char* firstFraction = p;
            for (; p != end && isDigit(*p); ++p, ++places) {
                if (places < 6)
                    fraction = fraction * 10 + (*p - '0');
            }
            if (p == firstFraction || p == end || *p != 'S')
                return D::malformed;
            for (; places < 6; ++places)
                fraction *= 10;
        }
        while (*units != '\0' && *units != *p)
            ++units;
        if (*units == '\0')
            return D::malformed;
        switch (*p) {
        case 'Y': years = v; break;
        case 'D': days = v; break;
        case 'H': hours = v; break;
        case 'S': seconds = v; micro = fraction; break;
        default: (time ? minutes : months) = v; break;
        }
        ++units;
        ++p;
        any = true;
        timeAny = timeAny || time;
    }
    if (!any || (time && !timeAny))
        return D::malformed;
    if (negative) {
        reason = "an interval is never negative";
        return D::malformed;
    }
    // Months count 30 days and years 365; the clock carries into the days.
    const unsigned long long clock = hours * 3600 + minutes * 60 + seconds;
    const unsigned long long total = years * 365 + months * 30 + days + clock / 86400;
    if (capped || total > 99999999ULL) {
        reason = "an interval is at most 99999999 days long";
        return D::outOfRange;
    }
    const unsigned long long rest = clock % 86400;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08llu%02llu%02llu%02llu.%06d:000", total, rest / 3600, rest / 60 % 60,
                  rest % 60, micro);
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

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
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
        const Verdict stamp = schemaDateTime(p, end, false, cim, reason);
        if (stamp == accepted || !reason.empty())
            return stamp;
        return schemaDuration(p, end, cim, reason);
    }
    case stampOrSchema: {
        const Verdict v = cimText(p, end, STAMP, cim, reason);
        if (v == accepted || !reason.empty())
            return v;
        return schemaDateTime(p, end, false, cim, reason);
    }
    case intervalOrSchema: {
        const Verdict v = cimText(p, end, INTERVAL, cim, reason);
        if (v == accepted || !reason.empty())
            return v;
        return schemaDuration(p, end, cim, reason);
    }
    case schemaDate:
        return schemaDateTime(p, end, true, cim, reason);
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
    const long long mx = (daysFromCivil(x.year, x.month, x.day) * 24 + x.hour) * 60 + x.minute - x.offset;
    const long long my = (daysFromCivil(y.year, y.month, y.day) * 24 + y.hour) * 60 + y.minute - y.offset;
    return mx == my && x.second == y.second && x.micro == y.micro;
}
