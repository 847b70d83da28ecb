// com::vantor::pelk::tirsa::api::DateTime: a point in time (microseconds
// since 1970-01-01 00:00:00 UTC, with the UTC offset in minutes that came
// with it) or an interval (a length in microseconds). DateTimeFormat writes
// and reads the CIM form, a log form and a short date form. Plain values;
// the process-wide default offset is read and written without a lock.
#ifndef COM_VANTOR_PELK_TIRSA_API_DATETIME_H
#define COM_VANTOR_PELK_TIRSA_API_DATETIME_H

#include <cstdint>
#include <string>

namespace com::vantor::pelk::tirsa::api {

class DateTime {
public:
    typedef std::string String;
    static const char* const CLASS_NAME;  // "DateTime"

    DateTime() : time_val(0), offset(0), is_interval(false) {}
    // true: now; false: time 0.
    explicit DateTime(bool current);
    DateTime(int64_t micros, bool interval) : time_val(micros), offset(0), is_interval(interval) {}
    DateTime(int64_t micros, int16_t utc_offset)
        : time_val(micros), offset(utc_offset), is_interval(false)
    {
    }
    // The CIM form; LogicException "Malformed DateTime Format: ..." otherwise.
    explicit DateTime(const String& text);
    // Keeps a literal from choosing the boolean form.
    explicit DateTime(const char* text) : DateTime(String(text != nullptr ? text : "")) {}
    DateTime(const DateTime& other) = default;
    DateTime& operator=(const DateTime& other) = default;

    static DateTime parse(const String& text) { return DateTime(text); }
    static DateTime getCurrentDateTime();
    // Time becomes now, the value a time stamp; the offset stays.
    DateTime& setCurrentDateTime();

    int64_t getTime() const { return time_val; }
    void setTime(int64_t micros) { time_val = micros; }
    int16_t getUtcOffset() const { return offset; }
    void setUtcOffset(int16_t utc_offset) { offset = utc_offset; }
    bool isInterval() const { return is_interval; }
    operator int64_t() const { return time_val; }

    void add(int64_t micros) { time_val += micros; }
    void substract(int64_t micros) { time_val -= micros; }

    // The right operand must be an interval: LogicException
    // "Not Supported: The operand must be a time interval" otherwise.
    DateTime& operator+=(const DateTime& other);
    DateTime& operator-=(const DateTime& other);
    DateTime operator+(const DateTime& other) const;
    DateTime operator-(const DateTime& other) const;

    // Same kind and same time; the offsets are not compared.
    bool operator==(const DateTime& other) const
    {
        return is_interval == other.is_interval && time_val == other.time_val;
    }
    bool operator!=(const DateTime& other) const { return !operator==(other); }
    // Both sides of one kind: LogicException
    // "Type Mismatch: Cannot compare date time with time interval" otherwise.
    bool operator<(const DateTime& other) const;
    bool operator<=(const DateTime& other) const;
    bool operator>(const DateTime& other) const;
    bool operator>=(const DateTime& other) const;
    // Never throws; a time stamp is greater than an interval.
    int compareTo(const DateTime& other) const;

    // The CIM form, the fields shown at the given UTC offset (minutes).
    String toString(int16_t utc_offset) const;
    // The CIM form in UTC that reads back to this time: every time stamp
    // of the years 0000 to 9999 (toString writes those before 1970 as the
    // zero form) and every interval below 100,000,000 days. Values beyond
    // those have no CIM form and are written as toString writes them.
    String toExactString() const;

private:
    int64_t time_val;
    int16_t offset;
    bool is_interval;
};

class DateTimeFormat {
public:
    typedef std::string String;
    static const char* const CLASS_NAME;  // "DateTimeFormat"

    enum FormatType : int { CIM_Format = 0, LOG_Format = 1, DATE_Format = 2 };

    explicit DateTimeFormat(FormatType format_type) : fmt(format_type) {}

    String format(const DateTime& value, int16_t utc_offset) const;
    DateTime parse(const String& text) const;
    // The local zone's standard-time offset (east positive) unless set.
    static int16_t getDefaultOffset();
    // LogicException "Invalid offset from UTC: out of range" outside
    // -720..720.
    static void setDefaultOffset(int16_t utc_offset);

private:
    FormatType fmt;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
