// libFuzzer entry for the shared reader of CIM value texts: the first byte
// of an input picks the type and the form, the rest is the text. Every
// type is read and every refusal worded, of a value and of an array's
// element; a value read is read again from its own text, which must give
// the same value (the canonical text of a number or a flag is one of the
// form's texts). A crash, a leak or a value that does not read back is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CIMValueText.h"
#include "CWexaType.h"
#include "IWexaType.h"

namespace {

typedef CIMValueText T;

const T::Type TYPES[] = {T::boolean, T::uint8,  T::sint8,  T::uint16, T::sint16, T::uint32, T::sint32, T::uint64,
                         T::sint64,  T::real32, T::real64, T::char16, T::string, T::datetime, T::unknown};
const T::Form FORMS[] = {T::cimXml, T::xmlSchema, T::jsonString, T::jsonNumber, T::jsonLiteral};

std::string text(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

bool isInteger(T::Type t)
{
    return t >= T::uint8 && t <= T::sint64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The low half of the first byte names the type, the high half the form.
    const T::Type type = TYPES[(data[0] & 0x0F) % (sizeof TYPES / sizeof TYPES[0])];
    const T::Form form = FORMS[(data[0] >> 4) % (sizeof FORMS / sizeof FORMS[0])];
    const char* given = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    T::Verdict verdict = T::accepted;
    const WXNSmrPtr<IWexaValue> value = T::read(type, given, length, form, &verdict);
    if (value.IsNull() == (verdict == T::accepted))
        abort();
    const CWexaType named(WXNString(type == T::unknown ? "CIM_Foo" : "uint64"), true, false, false, false, false);
    const WXNString refused = T::refusal("Property", WXNString("P"), named, given, length, form);
    if (refused.length() == 0)
        abort();
    // The same text as an array's element, at a place the first byte gives.
    const CWexaType array(named.getName(), true, false, true, false, false);
    const std::string element = text(T::refusal("Property", WXNString("P"), array, given, length, form, data[0]));
    if (element.find("\" at index " + std::to_string(data[0])) == std::string::npos ||
        element.find("it takes an array, each element ") == std::string::npos)
        abort();
    // A datetime in each of DSP0230's elements: a value read is one no
    // rule refuses, the same instant as itself; a refusal is worded.
    if (type == T::datetime) {
        static const T::DatetimeElement ELEMENTS[] = {T::noElement, T::cimDateTimeElement, T::intervalElement,
                                                      T::dateElement, T::timeElement, T::datetimeElement};
        const T::DatetimeElement element = ELEMENTS[(data[0] >> 4) % (sizeof ELEMENTS / sizeof ELEMENTS[0])];
        const WXNSmrPtr<IWexaValue> wrapped = T::readDatetime(element, given, length);
        if (wrapped.IsNull()) {
            if (T::datetimeRefusal("Parameter", WXNString("P"), element, given, length).length() == 0)
                abort();
        } else {
            const WXNString cim = wrapped->toString();
            if (T::datetimeFault(cim).length() != 0 || !T::sameDatetime(cim, cim))
                abort();
        }
        const WXNString raw(given, length);
        if (!T::sameDatetime(raw, raw))
            abort();
        if (!value.IsNull() && T::datetimeFault(value->toString()).length() != 0)
            abort();
    }
    if (value.IsNull())
        return 0;
    const WXNString shown = value->toString();
    // Integers and flags write a text of every form that takes them; the
    // value it reads is the one written.
    if (isInteger(type) && (form == T::cimXml || form == T::xmlSchema || form == T::jsonNumber)) {
        const WXNSmrPtr<IWexaValue> again = T::read(type, shown.data(), shown.length(), form);
        if (again.IsNull() || text(again->toString()) != text(shown))
            abort();
    }
    if (type == T::boolean && form != T::jsonString && form != T::jsonNumber) {
        const std::string flag = text(shown) == "true" ? "true" : "false";
        const WXNSmrPtr<IWexaValue> again = T::read(type, flag.data(), flag.size(), form);
        if (again.IsNull() || again->getAsBool() != value->getAsBool())
            abort();
    }
    return 0;
}
