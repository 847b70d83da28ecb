// CIMDatetimeText: the CIM datetime forms as CIMValueText reads them. A CIM
// text is a time stamp yyyymmddhhmmss.mmmmmmsutc or an interval
// ddddddddhhmmss.mmmmmm:000; fields not known are asterisks, in one run of
// whole fields (single digits of the microseconds) that ends with the
// microseconds, and the offset from UTC never has any. XML Schema's
// dateTime, date and duration are given back in the CIM form.
//
// Static functions only, no state: safe from any thread.
#ifndef CIM_DATETIME_TEXT_H
#define CIM_DATETIME_TEXT_H

#include <cstddef>
#include <string>

class CIMDatetimeText {
public:
    // Which lexical forms a text may take.
    enum Forms {
        cimOnly,        // the CIM forms (DSP0201, DSP0230's CIM_DateTime)
        cimOrSchema,    // also XML Schema's dateTime and duration
        stampOrSchema,  // a time stamp, or an XML Schema dateTime (Datetime)
        intervalOrSchema,  // an interval, or an XML Schema duration (Interval)
        schemaDate,     // an XML Schema date (Date)
        schemaTime,     // an XML Schema time (Time)
    };

    enum Verdict { accepted, malformed, outOfRange };

    // The CIM text of [p, end) in cim; when refused, why in words in reason
    // (empty when the text is simply of no form given).
    static Verdict read(const char* p, const char* end, Forms forms, std::string& cim, std::string& reason);

    // Why a CIM text is none a client can read; empty when it is one.
    static std::string fault(const char* p, std::size_t n);

    // The same point in time (time stamps at any offset, known to the same
    // fields) or the same interval; texts of no CIM form equal as text.
    static bool same(const char* a, std::size_t an, const char* b, std::size_t bn);

    // XML Schema's dateTime (or date) as its fields, its date checked, a
    // year of four digits and no sign, 24:00:00 made the next day's start.
    struct SchemaDateTime {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        int micro = 0;         // the first six digits of the fraction
        bool zoned = false;    // Z or an offset was given
        bool utc = false;      // it was Z
        bool east = false;     // the offset was written with a plus sign
        int offset = 0;        // minutes east of UTC
    };
    static Verdict schemaDateTime(const char* p, const char* end, bool dateOnly, SchemaDateTime& out,
                                  std::string& reason);
    // XML Schema's duration as its parts; outOfRange when a part passes 64
    // bits.
    struct SchemaDuration {
        bool negative = false;
        unsigned long long years = 0, months = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
        int micro = 0;          // the first six digits of the seconds' fraction
        bool fraction = false;  // the fraction holds a digit other than 0
    };
    static Verdict schemaDuration(const char* p, const char* end, SchemaDuration& out);
    // Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
    static long long daysFromCivil(long long year, int month, int day);

    CIMDatetimeText() = delete;
};

#endif
