// CIMValueText: the one reader of a CIM value's text. Every protocol reads
// the values of its requests here, in the lexical forms its own standard
// gives (Form), and a value it refuses is told to the client in one text.
//
// What each type takes, in every form:
// - integers: decimal digits, the number within the type's width; a signed
//   type may have a sign before them (JSON: a minus sign only), an unsigned
//   type a plus sign (CIM-XML, as DSP0004 writes it, and XML Schema; not
//   JSON) and, in XML Schema only, a minus sign before zero. CIM-XML
//   (DSP0201) also takes 0x and hexadecimal digits, a sign before them;
//   JSON writes no leading zero.
// - reals: digits with an optional fraction and exponent, and the special
//   values INF, -INF and NaN; nothing beyond the type's range. JSON: a JSON
//   number, or a JSON string holding a special value in any letter case.
// - boolean: CIM-XML TRUE or FALSE in any letter case; XML Schema true,
//   false (in any letter case), 1 or 0; JSON its literals true and false.
// - datetime: a CIM time stamp (its date checked) or interval as DSP0004
//   gives them: fields not known are asterisks in one run of whole fields
//   (single digits of the microseconds) that ends with the microseconds,
//   and the offset has none; XML Schema and JSON strings also an XML
//   Schema dateTime or duration, given back in the CIM form (a dateTime in
//   Z or with no zone has the offset -000). DSP0230's elements
//   (readDatetime) each take their own XML Schema type.
// - char16: one character of the Basic Multilingual Plane.
// - string: any text (JSON: a JSON string).
// - a reference given as text: an instance path's CIM-XML (readReference).
// The XML forms allow white space around a number, a flag or a date-time;
// JSON tokens have none. Values are new, of the shared type descriptors;
// char16 is held as text, typed string.
//
// Static functions only, no state: safe from any thread.
#ifndef CIM_VALUE_TEXT_H
#define CIM_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>

#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CIMValueText {
public:
    enum Form {
        cimXml,       // a VALUE's text (DSP0201)
        xmlSchema,    // XML Schema's lexical forms (WS-Management, Atom)
        jsonString,   // the text of a JSON string
        jsonNumber,   // a JSON number as the body wrote it
        jsonLiteral,  // JSON's true or false
    };

    // Why a text was refused: not of the type's form, or a number of the
    // right form that the type cannot hold.
    enum Verdict { accepted, malformed, outOfRange };

    enum Type {
        unknown,
        boolean,
        uint8,
        sint8,
        uint16,
        sint16,
        uint32,
        sint32,
        uint64,
        sint64,
        real32,
        real64,
        char16,
        string,
        datetime,
    };

    // The type of a CIM type name, letter case aside; unknown for any other
    // name (a class, "reference", the empty name).
    static Type typeOf(const WXNString& name);

    // The value of text in the type; null when the form gives the type no
    // such text, or the type cannot hold its number (verdict, when given,
    // says which). An unknown type reads nothing.
    static WXNSmrPtr<IWexaValue> read(Type type, const char* text, std::size_t length, Form form,
                                      Verdict* verdict = nullptr);
    static WXNSmrPtr<IWexaValue> read(const WXNString& typeName, const WXNString& text, Form form,
                                      Verdict* verdict = nullptr);

    // The smallest and largest number of an integer type, as text; false
    // for any other type.
    static bool bounds(Type type, const char*& lowest, const char*& highest);

    // The elements of DSP0230's cimDateTime, which hold a datetime in a
    // WS-Management body.
    enum DatetimeElement { noElement, cimDateTimeElement, intervalElement, dateElement, timeElement, datetimeElement };
    // The element of a local name; noElement for any other name.
    static DatetimeElement datetimeElementOf(const char* name, std::size_t length);
    // The datetime an element's text gives, in the CIM form: CIM_DateTime
    // a CIM text, Interval a duration or an interval, Date a date (its time
    // not known), Datetime a dateTime or a time stamp; a Time, which names
    // no date, none. noElement reads the text as read does (xmlSchema).
    static WXNSmrPtr<IWexaValue> readDatetime(DatetimeElement element, const char* text, std::size_t length,
                                              Verdict* verdict = nullptr);
    // The refusal of an element's text, as refusal words it (index: the
    // place in an array of the value that element holds).
    static WXNString datetimeRefusal(const char* what, const WXNString& name, DatetimeElement element,
                                     const char* text, std::size_t length, std::size_t index = whole);

    // Whether two datetime texts are the same: the same point in time at
    // any offset from UTC (known to the same fields), or the same
    // interval; texts of no CIM form are the same as text.
    static bool sameDatetime(const WXNString& a, const WXNString& b);
    // Why a CIM datetime text (a value already stored) is none a client
    // can read, in words; empty when it is one.
    static WXNString datetimeFault(const WXNString& text);

    // The CIM NULL of type's scalar form (an element's, for an array type):
    // an unassigned value typed by the shared descriptor of a CIM type name
    // (char16 held as string, as read; the empty name a string's), else by
    // the type's name and kind; embedded makes it an embedded object's. A
    // null element of an array keeps its place as one.
    static WXNSmrPtr<IWexaValue> nullOf(const IWexaType& type, bool embedded = false);

    // The XML Schema instance namespace: its attribute nil (xsi:nil) makes
    // an element of a WS-Management or Atom body a NULL.
    static const char* const XSI_NAMESPACE;
    // Reads the text of an xsi:nil, an XML Schema boolean, into nil; false
    // when it is none, with what a client is told of what ("Property",
    // "Parameter") name in refusal.
    static bool readNil(const char* text, std::size_t length, const char* what, const WXNString& name, bool& nil,
                        WXNString& refusal);

    // A reference given as the CIM-XML text of an instance path
    // (INSTANCENAME, INSTANCEPATH and the like); null when the text is none.
    static WXNSmrPtr<IWexaValue> readReference(const WXNString& text);

    // The place of an element in an array, counted from 0, as the refusals
    // below take it; whole is the value itself.
    static constexpr std::size_t whole = static_cast<std::size_t>(-1);

    // What a client is told of a refused value, whatever carried it:
    //   <what> '<name>' cannot take "<text>": it takes <what the type takes>.
    // A datetime that breaks a rule of its form names the rule:
    //   ... cannot take "<text>": <the rule>; it takes ...
    // An element of an array is named by its place, and type is then the
    // array's, so that the client reads what every element takes:
    //   ... cannot take "<text>" at index <index>: it takes an array, each element ...
    // what is "Property" or "Parameter"; a long text is shown cut.
    static WXNString refusal(const char* what, const WXNString& name, const IWexaType& type, const char* text,
                             std::size_t length, Form form, std::size_t index = whole);
    static WXNString refusal(const char* what, const WXNString& name, const IWexaType& type,
                             const WXNString& text, Form form, std::size_t index = whole);
    // The same for a value given in a shape the declaration does not take
    // (given: "an array", "a reference", ...).
    static WXNString refusal(const char* what, const WXNString& name, const char* given, const WXNString& takes);
    // The same, the reason given (before) a separator before "it takes".
    static WXNString refusal(const char* what, const WXNString& name, const char* given, const WXNString& takes,
                             const char* before);
    // A refused text as a refusal shows it: in double quotes, a long one cut.
    static WXNString quoted(const char* text, std::size_t length);
    // The place of a refused element as a refusal shows it after what was
    // given (" at index 2"); empty for whole.
    static WXNString at(std::size_t index);
    // What a type takes, in words: "a whole number from 0 to 255 (uint8)";
    // for an array type, what each of its elements takes.
    static WXNString takes(const IWexaType& type, Form form);

    CIMValueText() = delete;

    // ---- a request's own numbers and times (counts, sizes, expiries)

    // A whole number in XML Schema's form (digits, a sign before them, XML
    // white space around): accepted when it lies from lowest to highest;
    // outOfRange when it is a number beyond them, value then the bound it
    // passes (a number past 64 bits passes any highest); malformed for any
    // other text.
    static Verdict readWhole(const char* text, std::size_t length, uint64_t lowest, uint64_t highest,
                             uint64_t& value);

    // An XML Schema duration (xs:duration, white space around) in whole
    // seconds: a year counts 365 days, a month 30, and what a fraction of a
    // second adds counts as a whole second. outOfRange for a negative
    // duration or one past the largest 64-bit count; malformed for any
    // other text.
    static Verdict readDuration(const char* text, std::size_t length, uint64_t& seconds);

    // An XML Schema dateTime (xs:dateTime, a year of four digits and no
    // sign, white space around; 24:00:00 is the next day's start) as the
    // seconds since 1970-01-01T00:00:00Z of the instant it names, its date
    // checked. zoned tells whether it gave a time zone (Z or an offset);
    // without one the fields are read as UTC and the caller decides.
    // malformed for any other text.
    static Verdict readDateTime(const char* text, std::size_t length, int64_t& seconds, bool& zoned);
};

#endif
