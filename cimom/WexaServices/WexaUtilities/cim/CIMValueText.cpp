#include "CIMValueText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CIMDatetimeText.h"
#include "CIMUtil.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNXMLError.h"
#include "WXNdatetime.h"

namespace {

typedef CIMValueText T;
typedef WXNSmrPtr<IWexaValue> Value;

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isXmlForm(T::Form form)
{
    return form == T::cimXml || form == T::xmlSchema;
}

// The text without the XML white space at its ends; JSON's tokens carry
// none, and a JSON string keeps what it holds.
void trim(const char*& p, const char*& end, T::Form form)
{
    if (!isXmlForm(form))
        return;
    while (p != end && isXmlSpace(*p))
        ++p;
    while (end != p && isXmlSpace(end[-1]))
        --end;
}

bool equals(const char* p, const char* end, const char* word)
{
    for (; p != end; ++p, ++word) {
        if (*word == '\0' || *p != *word)
            return false;
    }
    return *word == '\0';
}

bool equalsIgnoringCase(const char* p, const char* end, const char* word)
{
    for (; p != end; ++p, ++word) {
        const char a = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (*word == '\0' || a != *word)
            return false;
    }
    return *word == '\0';
}

Value own(IWexaValue* value)
{
    return Value(value);
}

T::Verdict refused(T::Verdict why, T::Verdict* verdict)
{
    if (verdict != nullptr)
        *verdict = why;
    return why;
}

// ---- integers

struct IntegerType {
    T::Type type;
    bool isSigned;
    uint64_t max;  // the largest value; a signed type reaches -(max + 1)
    const char* lowest;
    const char* highest;
};

const IntegerType INTEGERS[] = {
    {T::uint8, false, UINT8_MAX, "0", "255"},
    {T::sint8, true, INT8_MAX, "-128", "127"},
    {T::uint16, false, UINT16_MAX, "0", "65535"},
    {T::sint16, true, INT16_MAX, "-32768", "32767"},
    {T::uint32, false, UINT32_MAX, "0", "4294967295"},
    {T::sint32, true, INT32_MAX, "-2147483648", "2147483647"},
    {T::uint64, false, UINT64_MAX, "0", "18446744073709551615"},
    {T::sint64, true, INT64_MAX, "-9223372036854775808", "9223372036854775807"},
};

const IntegerType* integerType(T::Type type)
{
    for (const IntegerType& t : INTEGERS) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digits of an integer in the form; a sign only where the type is
// signed. A magnitude past 64 bits is out of range, as is a negative number
// of an unsigned type.
T::Verdict integerText(const char* p, const char* end, T::Form form, bool isSigned, bool& negative,
                       uint64_t& magnitude)
{
    negative = false;
    magnitude = 0;
    if (form != T::cimXml && form != T::xmlSchema && form != T::jsonNumber)
        return T::malformed;
    bool signed_ = false;
    if (p != end && (*p == '-' || (*p == '+' && form != T::jsonNumber))) {
        negative = *p == '-';
        signed_ = true;
        ++p;
    }
    unsigned base = 10;
    if (form == T::cimXml && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == end)
        return T::malformed;
    // JSON writes no leading zero.
    if (form == T::jsonNumber && *p == '0' && end - p > 1)
        return T::malformed;
    bool overflow = false;
    for (; p != end; ++p) {
        const int digit = base == 16 ? hexDigit(*p) : (isDigit(*p) ? *p - '0' : -1);
        if (digit < 0)
            return T::malformed;
        if (magnitude > (UINT64_MAX - static_cast<unsigned>(digit)) / base)
            overflow = true;
        else
            magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    if (signed_ && !isSigned) {
        if (negative && magnitude != 0)
            return T::outOfRange;
        // DSP0004's decimal and hexadecimal forms, which CIM-XML's values
        // take, and XML Schema's unsigned types take a plus sign; XML Schema
        // also a minus sign before zero. JSON takes neither.
        if (negative && form != T::xmlSchema)
            return T::malformed;
    }
    return overflow ? T::outOfRange : T::accepted;
}

Value integerOf(const IntegerType& type, const char* p, const char* end, T::Form form, T::Verdict* verdict)
{
    bool negative = false;
    uint64_t magnitude = 0;
    const T::Verdict v = integerText(p, end, form, type.isSigned, negative, magnitude);
    if (v != T::accepted) {
        refused(v, verdict);
        return Value();
    }
    if (magnitude > type.max + (negative && type.isSigned ? 1 : 0)) {
        refused(T::outOfRange, verdict);
        return Value();
    }
    // -(max + 1) of sint64 is the one magnitude that does not fit int64.
    const int64_t s = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    switch (type.type) {
    case T::uint8:
        return own(new CWexaValue(static_cast<unsigned char>(magnitude), CWexaType::uint8));
    case T::sint8:
        // Held in the 8-bit slot the sint8 getters read.
        return own(new CWexaValue(static_cast<char>(s), CWexaType::sint8));
    case T::uint16:
        return own(new CWexaValue(static_cast<unsigned short>(magnitude), CWexaType::uint16));
    case T::sint16:
        return own(new CWexaValue(static_cast<short>(s), CWexaType::sint16));
    case T::uint32:
        return own(new CWexaValue(static_cast<unsigned int>(magnitude), CWexaType::uint32));
    case T::sint32:
        return own(new CWexaValue(static_cast<int>(s), CWexaType::sint32));
    case T::uint64:
        return own(new CWexaValue(static_cast<WXNuint64>(magnitude), CWexaType::uint64));
    default:
        return own(new CWexaValue(static_cast<WXNsint64>(s), CWexaType::sint64));
    }
}

// ---- reals

size_t digitsAt(const char*& p, const char* end)
{
    const char* start = p;
    while (p != end && isDigit(*p))
        ++p;
    return static_cast<size_t>(p - start);
}

// XML Schema's and DSP0201's decimal form: [+-] (digits [. digits] | .
// digits) [(e|E) [+-] digits]. JSON's: [-] (0 | [1-9] digits) [. digits]
// [(e|E) [+-] digits].
bool isRealText(const char* p, const char* end, bool json)
{
    if (p != end && (*p == '-' || (*p == '+' && !json)))
        ++p;
    const char* integer = p;
    size_t digits = digitsAt(p, end);
    if (json && (digits == 0 || (digits > 1 && *integer == '0')))
        return false;
    if (p != end && *p == '.') {
        ++p;
        const size_t fraction = digitsAt(p, end);
        if (json && fraction == 0)
            return false;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (digitsAt(p, end) == 0)
            return false;
    }
    return p == end;
}

// INF, -INF and NaN: as XML Schema writes them, and in any letter case in a
// JSON string, where this server's JSON writer puts them.
bool specialReal(const char* p, const char* end, T::Form form, double& value)
{
    static const struct {
        const char* text;
        double value;
    } SPECIAL[] = {{"INF", HUGE_VAL}, {"+INF", HUGE_VAL}, {"-INF", -HUGE_VAL}, {"NaN", NAN}};
    static const char* const LOWER[] = {"inf", "+inf", "-inf", "nan"};
    for (size_t i = 0; i < sizeof SPECIAL / sizeof SPECIAL[0]; ++i) {
        const bool match = form == T::jsonString ? equalsIgnoringCase(p, end, LOWER[i])
                                                 : isXmlForm(form) && equals(p, end, SPECIAL[i].text);
        if (match) {
            value = SPECIAL[i].value;
            return true;
        }
    }
    return false;
}

Value realOf(bool single, const char* p, const char* end, T::Form form, T::Verdict* verdict)
{
    double value = 0;
    if (!specialReal(p, end, form, value)) {
        if (!(isXmlForm(form) || form == T::jsonNumber) || !isRealText(p, end, form == T::jsonNumber)) {
            refused(T::malformed, verdict);
            return Value();
        }
        // strtod reads the checked text; only the C locale's point is in it.
        const std::string text(p, end);
        errno = 0;
        value = std::strtod(text.c_str(), nullptr);
        // A magnitude too small for the type comes back as its nearest value.
        if ((errno == ERANGE && std::isinf(value)) || (single && std::fabs(value) > FLT_MAX)) {
            refused(T::outOfRange, verdict);
            return Value();
        }
    }
    if (single)
        return own(new CWexaValue(static_cast<float>(value), CWexaType::real32));
    return own(new CWexaValue(value, CWexaType::real64));
}

// ---- booleans, characters, strings

Value booleanOf(const char* p, const char* end, T::Form form, T::Verdict* verdict)
{
    int flag = -1;
    switch (form) {
    case T::cimXml:
        flag = equalsIgnoringCase(p, end, "true") ? 1 : equalsIgnoringCase(p, end, "false") ? 0 : -1;
        break;
    case T::xmlSchema:
        // Clients wrote TRUE and FALSE before XML Schema's own words.
        flag = equalsIgnoringCase(p, end, "true") || equals(p, end, "1")    ? 1
               : equalsIgnoringCase(p, end, "false") || equals(p, end, "0") ? 0
                                                                            : -1;
        break;
    case T::jsonLiteral:
        flag = equals(p, end, "true") ? 1 : equals(p, end, "false") ? 0 : -1;
        break;
    default:
        break;
    }
    if (flag < 0) {
        refused(T::malformed, verdict);
        return Value();
    }
    return own(new CWexaValue(flag == 1, CWexaType::boolean));
}

// Exactly one character of the Basic Multilingual Plane, in UTF-8.
bool isOneCharacter(const char* p, const char* end)
{
    const size_t n = static_cast<size_t>(end - p);
    if (n == 0)
        return false;
    const unsigned char lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x80)
        return n == 1;
    const size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (length == 0 || n != length)
        return false;
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return false;
    }
    if (length == 3) {
        const unsigned code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 6) |
                              (static_cast<unsigned char>(p[2]) & 0x3Fu);
        // Neither overlong nor a surrogate half.
        return code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
    }
    return true;
}

bool takesText(T::Form form)
{
    return isXmlForm(form) || form == T::jsonString;
}

// ---- date-times

Value datetimeOf(const char* p, const char* end, CIMDatetimeText::Forms forms, T::Verdict* verdict)
{
    std::string cim;
    std::string reason;
    const CIMDatetimeText::Verdict v = CIMDatetimeText::read(p, end, forms, cim, reason);
    if (v != CIMDatetimeText::accepted) {
        refused(v == CIMDatetimeText::outOfRange ? T::outOfRange : T::malformed, verdict);
        return Value();
    }
    return own(new CWexaValue(WXNdatetime(cim.data(), cim.size())));
}

CIMDatetimeText::Forms datetimeForms(T::Form form)
{
    return form == T::cimXml ? CIMDatetimeText::cimOnly : CIMDatetimeText::cimOrSchema;
}

// ---- what a refused value's type takes, in words

const char* const REAL_WORDS = "a decimal number such as 1.5 or 2.5E3";

std::string datetimeWords(T::Form form)
{
    const std::string cim = "a date and time such as 20240131120000.000000+000, or an interval such as "
                            "00000001020304.000000:000";
    if (form == T::cimXml)
        return cim;
    return "a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, or an interval such as "
           "P1DT2H3M4S or 00000001020304.000000:000";
}

std::string words(const IWexaType& type, T::Form form)
{
    const WXNString name = type.getName();
    const std::string typeName(name.isNull() ? "" : name.data(), name.length());
    if (type.isReference())
        return "a reference to an instance of " + typeName + " (reference)";
    const T::Type t = T::typeOf(name);
    if (const IntegerType* integer = integerType(t))
        return std::string("a whole number from ") + integer->lowest + " to " + integer->highest + " (" + typeName +
               ")";
    switch (t) {
    case T::real32:
    case T::real64:
        return std::string(REAL_WORDS) + " (" + typeName + ")";
    case T::boolean:
        return std::string(form == T::cimXml      ? "TRUE or FALSE"
                           : form == T::xmlSchema ? "true, false, 1 or 0"
                                                  : "true or false") +
               " (" + typeName + ")";
    case T::datetime:
        return datetimeWords(form) + " (" + typeName + ")";
    case T::char16:
        return "a single character (" + typeName + ")";
    case T::string:
        return "a text (" + typeName + ")";
    default:
        return "a value of the type " + typeName;
    }
}

// Enough of a refused value to recognise it, cut before a character's
// continuation bytes so that the text stays valid UTF-8.
std::string shown(const char* text, size_t length)
{
    const size_t limit = 64;
    size_t end = length;
    if (length > limit) {
        end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    // A NUL (a JSON string may hold one) is shown as \0: the refusal is
    // put together as C text, which would end at it.
    std::string out;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\0')
            out += "\\0";
        else
            out += text[i];
    }
    return end < length ? out + "..." : out;
}

}  // namespace

CIMValueText::Type CIMValueText::typeOf(const WXNString& name)
{
    static const struct {
        const char* name;
        Type type;
    } NAMES[] = {
        {"string", string},   {"boolean", boolean}, {"uint8", uint8},   {"sint8", sint8},
        {"uint16", uint16},   {"sint16", sint16},   {"uint32", uint32}, {"sint32", sint32},
        {"uint64", uint64},   {"sint64", sint64},   {"real32", real32}, {"real64", real64},
        {"char16", char16},   {"datetime", datetime},
    };
    for (const auto& row : NAMES) {
        if (name.compareTo(row.name, 0) == 0)
            return row.type;
    }
    return unknown;
}

WXNSmrPtr<IWexaValue> CIMValueText::read(Type type, const char* text, std::size_t length, Form form,
                                         Verdict* verdict)
{
    if (verdict != nullptr)
        *verdict = accepted;
    if (text == nullptr)
        text = "";
    const char* p = text;
    const char* end = text + length;
    switch (type) {
    case string:
        if (!takesText(form))
            break;
        return own(new CWexaValue(WXNString(text, length), CWexaType::string));
    case char16:
        if (!takesText(form) || !isOneCharacter(p, end))
            break;
        // Held as text: the object model's values give no text of a char16 cell.
        return own(new CWexaValue(WXNString(text, length), CWexaType::string));
    case unknown:
        break;
    default: {
        trim(p, end, form);
        if (const IntegerType* integer = integerType(type))
            return integerOf(*integer, p, end, form, verdict);
        if (type == real32 || type == real64)
            return realOf(type == real32, p, end, form, verdict);
        if (type == boolean)
            return booleanOf(p, end, form, verdict);
        if (!takesText(form))
            break;
        return datetimeOf(p, end, datetimeForms(form), verdict);
    }
    }
    refused(malformed, verdict);
    return Value();
}

WXNSmrPtr<IWexaValue> CIMValueText::read(const WXNString& typeName, const WXNString& text, Form form,
                                         Verdict* verdict)
{
    return read(typeOf(typeName), text.isNull() ? "" : text.data(), text.length(), form, verdict);
}

bool CIMValueText::bounds(Type type, const char*& lowest, const char*& highest)
{
    const IntegerType* integer = integerType(type);
    if (integer == nullptr)
        return false;
    lowest = integer->lowest;
    highest = integer->highest;
    return true;
}

namespace {

// The shared descriptor of a CIM type's values; null for an unknown type.
// char16 is held as string, as read.
const WXNSmrPtr<IWexaType>* descriptorOf(T::Type type)
{
    static const struct {
        T::Type type;
        const WXNSmrPtr<IWexaType>* descriptor;
    } DESCRIPTORS[] = {
        {T::boolean, &CWexaType::boolean}, {T::uint8, &CWexaType::uint8},   {T::sint8, &CWexaType::sint8},
        {T::uint16, &CWexaType::uint16},   {T::sint16, &CWexaType::sint16}, {T::uint32, &CWexaType::uint32},
        {T::sint32, &CWexaType::sint32},   {T::uint64, &CWexaType::uint64}, {T::sint64, &CWexaType::sint64},
        {T::real32, &CWexaType::real32},   {T::real64, &CWexaType::real64}, {T::char16, &CWexaType::string},
        {T::string, &CWexaType::string},   {T::datetime, &CWexaType::datetime},
    };
    for (const auto& row : DESCRIPTORS) {
        if (row.type == type)
            return row.descriptor;
    }
    return nullptr;
}

}  // namespace

WXNSmrPtr<IWexaValue> CIMValueText::nullOf(const IWexaType& type, bool embedded)
{
    const WXNString name = type.getName();
    if (embedded || type.isObject())
        return own(new CWexaValue(WXNSmrPtr<IWexaType>(new CWexaType(name, false, false, false, false, true))));
    if (type.isReference() || name.equalsIgnoreCase("reference"))
        return own(new CWexaValue(WXNSmrPtr<IWexaType>(new CWexaType(name, false, true, false, false, false))));
    if (const WXNSmrPtr<IWexaType>* shared = descriptorOf(typeOf(name)))
        return own(new CWexaValue(*shared));
    if (name.length() == 0)
        return own(new CWexaValue(CWexaType::string));
    return own(new CWexaValue(WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, false, false, false))));
}

const char* const CIMValueText::XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";

bool CIMValueText::readNil(const char* text, std::size_t length, const char* what, const WXNString& name, bool& nil,
                           WXNString& refusal)
{
    const Value flag = read(boolean, text, length, xmlSchema);
    if (flag.IsNull()) {
        const WXNString given = "xsi:nil=" + quoted(text, length);
        refusal = CIMValueText::refusal(what, name, given.data(), WXNString("an xsi:nil of true, false, 1 or 0"));
        return false;
    }
    nil = flag->getAsBool();
    return true;
}

WXNSmrPtr<IWexaValue> CIMValueText::readReference(const WXNString& text)
{
    try {
        return CIMUtil::parseEmbeddedInstanceName(text);
    } catch (const WXNXMLError&) {
        return Value();
    }
}

namespace {

WXNString wxn(const std::string& text)
{
    return WXNString(text.data(), text.size());
}

// What an array takes, from what each of its elements takes.
WXNString arrayOr(bool array, const std::string& each)
{
    return wxn(array ? "an array, each element " + each : each);
}

}  // namespace

WXNString CIMValueText::refusal(const char* what, const WXNString& name, const IWexaType& type, const char* text,
                                std::size_t length, Form form, std::size_t index)
{
    const WXNString given = quoted(text, length) + at(index);
    const WXNString whatItTakes = takes(type, form);
    if (typeOf(type.getName()) == datetime && !type.isReference() && !type.isObject() && text != nullptr) {
        // A date and time near its form is told what rule it breaks.
        const char* p = text;
        const char* end = text + length;
        trim(p, end, form);
        std::string cim;
        std::string reason;
        CIMDatetimeText::read(p, end, datetimeForms(form), cim, reason);
        if (!reason.empty())
            return refusal(what, name, (std::string(given.data(), given.length()) + ": " + reason).c_str(),
                           whatItTakes, ";");
    }
    return refusal(what, name, given.data(), whatItTakes);
}

WXNString CIMValueText::quoted(const char* text, std::size_t length)
{
    return wxn("\"" + shown(text == nullptr ? "" : text, text == nullptr ? 0 : length) + "\"");
}

WXNString CIMValueText::at(std::size_t index)
{
    return index == whole ? WXNString("") : wxn(" at index " + std::to_string(index));
}

WXNString CIMValueText::refusal(const char* what, const WXNString& name, const IWexaType& type,
                                const WXNString& text, Form form, std::size_t index)
{
    return refusal(what, name, type, text.isNull() ? "" : text.data(), text.length(), form, index);
}

WXNString CIMValueText::refusal(const char* what, const WXNString& name, const char* given, const WXNString& takes)
{
    return refusal(what, name, given, takes, ":");
}

WXNString CIMValueText::refusal(const char* what, const WXNString& name, const char* given, const WXNString& takes,
                                const char* before)
{
    return wxn(std::string(what) + " '" + std::string(name.isNull() ? "" : name.data(), name.length()) +
               "' cannot take " + given + before + " it takes " +
               std::string(takes.isNull() ? "" : takes.data(), takes.length()) + ".");
}

namespace {

const struct {
    const char* name;
    CIMValueText::DatetimeElement element;
    CIMDatetimeText::Forms forms;
    const char* takes;
} DATETIME_ELEMENTS[] = {
    {"CIM_DateTime", CIMValueText::cimDateTimeElement, CIMDatetimeText::cimOnly,
     "a date and time such as 20240131120000.000000+000, or an interval such as 00000001020304.000000:000"},
    {"Interval", CIMValueText::intervalElement, CIMDatetimeText::intervalOrSchema,
     "an interval such as P1DT2H3M4S or 00000001020304.000000:000"},
    {"Date", CIMValueText::dateElement, CIMDatetimeText::schemaDate, "a date such as 2024-01-31 or 2024-01-31+01:00"},
    {"Time", CIMValueText::timeElement, CIMDatetimeText::schemaTime, "a date and time (Datetime) in its place"},
    {"Datetime", CIMValueText::datetimeElement, CIMDatetimeText::stampOrSchema,
     "a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000"},
};

}  // namespace

CIMValueText::DatetimeElement CIMValueText::datetimeElementOf(const char* name, std::size_t length)
{
    for (const auto& row : DATETIME_ELEMENTS) {
        if (name != nullptr && equals(name, name + length, row.name))
            return row.element;
    }
    return noElement;
}

WXNSmrPtr<IWexaValue> CIMValueText::readDatetime(DatetimeElement element, const char* text, std::size_t length,
                                                 Verdict* verdict)
{
    if (verdict != nullptr)
        *verdict = accepted;
    for (const auto& row : DATETIME_ELEMENTS) {
        if (row.element != element)
            continue;
        const char* p = text == nullptr ? "" : text;
        const char* end = p + (text == nullptr ? 0 : length);
        trim(p, end, xmlSchema);
        return datetimeOf(p, end, row.forms, verdict);
    }
    return read(datetime, text, length, xmlSchema, verdict);
}

WXNString CIMValueText::datetimeRefusal(const char* what, const WXNString& name, DatetimeElement element,
                                        const char* text, std::size_t length, std::size_t index)
{
    for (const auto& row : DATETIME_ELEMENTS) {
        if (row.element != element)
            continue;
        const char* p = text == nullptr ? "" : text;
        const char* end = p + (text == nullptr ? 0 : length);
        trim(p, end, xmlSchema);
        std::string cim;
        std::string reason;
        CIMDatetimeText::read(p, end, row.forms, cim, reason);
        const std::string given = std::string(quoted(text, length).data()) + " in " + row.name + at(index).data();
        const WXNString takes = arrayOr(index != whole, std::string(row.takes) + " (datetime)");
        if (reason.empty())
            return refusal(what, name, given.c_str(), takes);
        return refusal(what, name, (given + ": " + reason).c_str(), takes, ";");
    }
    const CWexaType array("datetime", true, false, true, false, false);
    const IWexaType& type = index == whole ? *CWexaType::datetime : static_cast<const IWexaType&>(array);
    return refusal(what, name, type, text, length, xmlSchema, index);
}

bool CIMValueText::sameDatetime(const WXNString& a, const WXNString& b)
{
    return CIMDatetimeText::same(a.isNull() ? "" : a.data(), a.length(), b.isNull() ? "" : b.data(), b.length());
}

WXNString CIMValueText::datetimeFault(const WXNString& text)
{
    return wxn(CIMDatetimeText::fault(text.isNull() ? "" : text.data(), text.length()));
}

WXNString CIMValueText::takes(const IWexaType& type, Form form)
{
    return arrayOr(type.isArray(), words(type, form));
}

// ---- a request's own numbers and times

CIMValueText::Verdict CIMValueText::readWhole(const char* text, std::size_t length, uint64_t lowest,
                                              uint64_t highest, uint64_t& value)
{
    const char* p = text == nullptr ? "" : text;
    const char* end = p + (text == nullptr ? 0 : length);
    trim(p, end, xmlSchema);
    bool negative = false;
    uint64_t magnitude = 0;
    const Verdict v = integerText(p, end, xmlSchema, true, negative, magnitude);
    if (v == malformed)
        return malformed;
    // "-0" is zero; any other negative number lies below every bound.
    if (negative && (magnitude != 0 || v == outOfRange)) {
        value = lowest;
        return outOfRange;
    }
    if (v == outOfRange || magnitude > highest) {
        value = highest;
        return outOfRange;
    }
    if (magnitude < lowest) {
        value = lowest;
        return outOfRange;
    }
    value = magnitude;
    return accepted;
}

namespace {

// a * b added to total within 64 bits; false when it passes them.
bool addProduct(uint64_t& total, uint64_t a, uint64_t b)
{
    if (a != 0 && b > UINT64_MAX / a)
        return false;
    const uint64_t product = a * b;
    if (total > UINT64_MAX - product)
        return false;
    total += product;
    return true;
}

}  // namespace

CIMValueText::Verdict CIMValueText::readDuration(const char* text, std::size_t length, uint64_t& seconds)
{
    const char* p = text == nullptr ? "" : text;
    const char* end = p + (text == nullptr ? 0 : length);
    trim(p, end, xmlSchema);
    CIMDatetimeText::SchemaDuration d;
    const CIMDatetimeText::Verdict v = CIMDatetimeText::schemaDuration(p, end, d);
    if (v == CIMDatetimeText::malformed)
        return malformed;
    // A year counts 365 days, a month 30; a fraction adds a whole second.
    uint64_t total = 0;
    const bool fits = v == CIMDatetimeText::accepted && addProduct(total, d.years, 365 * 86400ULL) &&
                      addProduct(total, d.months, 30 * 86400ULL) && addProduct(total, d.days, 86400) &&
                      addProduct(total, d.hours, 3600) && addProduct(total, d.minutes, 60) &&
                      addProduct(total, d.seconds, 1) && addProduct(total, d.fraction ? 1 : 0, 1);
    if (!fits || (d.negative && total != 0))
        return outOfRange;
    seconds = total;
    return accepted;
}

CIMValueText::Verdict CIMValueText::readDateTime(const char* text, std::size_t length, int64_t& seconds,
                                                 bool& zoned)
{
    const char* p = text == nullptr ? "" : text;
    const char* end = p + (text == nullptr ? 0 : length);
    trim(p, end, xmlSchema);
    CIMDatetimeText::SchemaDateTime t;
    std::string reason;
    if (CIMDatetimeText::schemaDateTime(p, end, false, t, reason) != CIMDatetimeText::accepted)
        return malformed;
    zoned = t.zoned;
    seconds = CIMDatetimeText::daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
              t.second - static_cast<int64_t>(t.offset) * 60;
    return accepted;
}
