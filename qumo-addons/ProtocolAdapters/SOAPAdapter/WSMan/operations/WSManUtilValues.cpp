// WSManUtil: typed CIM values read from request text (method parameters,
// instance properties, selector filters) and embedded instances given as
// XML. The 8- to 32-bit readers check the range before the strict reader
// runs; the 64-bit readers accept only the canonical decimal form.
#include "WSManUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "CIMUtil.h"
#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"

namespace {

[[noreturn]] void rangeError(const std::string& low, const std::string& high, const char* text)
{
    CI_ExError e(CI_EIDXOUTRANGE, CI_String(""), CI_String(low.c_str()), CI_String(high.c_str()));
    e.chain(CI_EINVALID, CI_String(text));
    e.throwThis();
}

// A range error when the number strtol/strtoul reads from str lies outside
// T; the strict reader that follows judges the form.
template <typename T>
void checkRange(const char* str)
{
    errno = 0;
    bool out;
    if (std::numeric_limits<T>::is_signed) {
        const long v = std::strtol(str, nullptr, 10);
        out = errno != 0 || v > static_cast<long>(std::numeric_limits<T>::max()) ||
              v < static_cast<long>(std::numeric_limits<T>::min());
    } else {
        const unsigned long v = std::strtoul(str, nullptr, 10);
        out = errno != 0 || v > static_cast<unsigned long>(std::numeric_limits<T>::max());
    }
    if (out)
        rangeError(std::to_string(static_cast<long long>(std::numeric_limits<T>::min())),
                   std::to_string(static_cast<unsigned long long>(std::numeric_limits<T>::max())), str);
}

// Only the canonical decimal text of the number read passes: a value past
// the limits (which the reader clamps), a plus sign, leading zeros, "-0"
// and surrounding space all become range errors.
template <typename T>
T check64Limits(const char* inputValue, T (*lexfunc)(CI_String const&, unsigned int, int))
{
    // A plain number past the limits is out of range, not malformed.
    const char* digits = inputValue[0] == '-' ? inputValue + 1 : inputValue;
    if (*digits != '\0' && std::strspn(digits, "0123456789") == std::strlen(digits)) {
        errno = 0;
        if (std::numeric_limits<T>::is_signed)
            (void)std::strtoll(inputValue, nullptr, 10);
        else
            (void)std::strtoull(inputValue, nullptr, 10);
        if (errno == ERANGE)
            rangeError(std::to_string(std::numeric_limits<T>::min()), std::to_string(std::numeric_limits<T>::max()),
                       inputValue);
    }
    const T value = lexfunc(CI_String(inputValue), CI_Lex::spacesOK, 10);
    if (std::to_string(value) != inputValue)
        rangeError(std::to_string(std::numeric_limits<T>::min()), std::to_string(std::numeric_limits<T>::max()),
                   inputValue);
    return lexfunc(CI_String(inputValue), CI_Lex::spacesOK, 10);
}

WXNSmrPtr<IWexaValue> readAtomic(const WXNString& typeName, const WXNString& text)
{
    const char* s = text.isNull() ? "" : text.data();
    const CI_String ci(s);
    const unsigned flags = CI_Lex::spacesOK;
    typedef WXNSmrPtr<IWexaValue> V;
    if (typeName.equalsIgnoreCase("boolean"))
        return V(new CWexaValue(WXNString(s).equalsIgnoreCase("true"), CWexaType::boolean));
    if (typeName.equalsIgnoreCase("real32"))
        return V(new CWexaValue(CI_Lex::float32(ci, flags), CWexaType::real32));
    if (typeName.equalsIgnoreCase("real64"))
        return V(new CWexaValue(CI_Lex::float64(ci, flags), CWexaType::real64));
    if (typeName.equalsIgnoreCase("sint64"))
        return V(new CWexaValue(static_cast<WXNsint64>(check64Limits<int64_t>(s, CI_Lex::int64)), CWexaType::sint64));
    if (typeName.equalsIgnoreCase("sint32")) {
        checkRange<int>(s);
        return V(new CWexaValue(static_cast<int>(CI_Lex::int32(ci, flags, 10)), CWexaType::sint32));
    }
    if (typeName.equalsIgnoreCase("sint16")) {
        checkRange<short>(s);
        return V(new CWexaValue(static_cast<short>(CI_Lex::int16(ci, flags, 10)), CWexaType::sint16));
    }
    if (typeName.equalsIgnoreCase("sint8")) {
        checkRange<signed char>(s);
        return V(new CWexaValue(static_cast<int>(CI_Lex::int8(ci, flags, 10)), CWexaType::sint8));
    }
    if (typeName.equalsIgnoreCase("uint64")) {
        const SOAPString stripped = WSManUtil::removeLeadingZeros(text);
        return V(new CWexaValue(static_cast<WXNuint64>(check64Limits<uint64_t>(stripped.c_str(), CI_Lex::uint64)),
                                CWexaType::uint64));
    }
    if (typeName.equalsIgnoreCase("uint32")) {
        checkRange<unsigned int>(s);
        return V(new CWexaValue(static_cast<unsigned int>(CI_Lex::uint32(ci, flags, 10)), CWexaType::uint32));
    }
    if (typeName.equalsIgnoreCase("uint16")) {
        checkRange<unsigned short>(s);
        return V(new CWexaValue(static_cast<unsigned short>(CI_Lex::uint16(ci, flags, 10)), CWexaType::uint16));
    }
    if (typeName.equalsIgnoreCase("uint8")) {
        checkRange<unsigned char>(s);
        return V(new CWexaValue(static_cast<unsigned char>(CI_Lex::uint8(ci, flags, 10)), CWexaType::uint8));
    }
    if (typeName.equalsIgnoreCase("datetime"))
        return V(new CWexaValue(text, CWexaType::datetime));
    return V(new CWexaValue(CIMUtil::xmlDecode(text), CWexaType::string));
}

// What a value of each type readAtomic refuses must look like, in words.
const struct {
    const char* type;
    const char* words;
} EXPECTED_FORMS[] = {
    {"uint8", "a whole number from 0 to 255"},
    {"uint16", "a whole number from 0 to 65535"},
    {"uint32", "a whole number from 0 to 4294967295"},
    {"uint64", "a whole number from 0 to 18446744073709551615"},
    {"sint8", "a whole number from -128 to 127"},
    {"sint16", "a whole number from -32768 to 32767"},
    {"sint32", "a whole number from -2147483648 to 2147483647"},
    {"sint64", "a whole number from -9223372036854775808 to 9223372036854775807"},
    {"real32", "a decimal number such as 1.5 or 2.5E3"},
    {"real64", "a decimal number such as 1.5 or 2.5E3"},
};

// Enough of a refused value to recognise it, cut before a character's
// continuation bytes so that the fault stays valid UTF-8.
SOAPString shownValue(const SOAPString& text)
{
    const size_t limit = 64;
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

}  // namespace

WXNSmrPtr<IWexaValue> WSManUtil::parseAtomicValue(const IWexaType& ptype, const SOAPString& text, bool ignoreExceptions)
{
    const WXNString typeName = ptype.getName();
    // A string keeps the text as the parser delivered it: stored escaped,
    // "a&b" would reach the provider as "a&amp;b" and come back escaped
    // twice. The other types read the escaped text.
    if (typeName.equalsIgnoreCase("string"))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(text.data(), text.size()), CWexaType::string));
    const WXNString escaped = soapStringToWXNString(text);
    try {
        return readAtomic(typeName, escaped);
    } catch (const CI_Exception& e) {
        if (ignoreExceptions)
            return WXNSmrPtr<IWexaValue>();
        throw CI_Exception(e);
    }
}

SOAPString WSManUtil::refusedValueText(const char* what, const WXNString& name, const IWexaType& ptype,
                                       const SOAPString& text)
{
    const WXNString typeName = ptype.getName();
    const SOAPString type = WXNStringToSoapString(typeName);
    SOAPString words = "a value of the type " + type;
    for (const auto& form : EXPECTED_FORMS)
        if (typeName.equalsIgnoreCase(form.type))
            words = SOAPString(form.words) + " (" + type + ")";
    return SOAPString(what) + " '" + WXNStringToSoapString(name) + "' cannot take \"" + shownValue(text) +
           "\": it takes " + words + ".";
}

WXNSmrPtr<IWexaValue> WSManUtil::makeAtomicValue(const IWexaType& ptype, const WXNSmrPtr<SOAPElement>& element)
{
    SOAPStringPtr text = element->getTextValue();
    return parseAtomicValue(ptype, text.IsNull() ? SOAPString() : *text, true);
}

WXNSmrPtr<IWexaObject> WSManUtil::extractEmbeddedInstance(const WXNString& classNameSpace,
                                                          const WXNSmrPtr<IWexaRepository>& repo,
                                                          const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<IWexaClass> cls;
    WXNString className;
    PropertyListPtr properties(new PropertyList());
    WXNSmrPtr<ValueList> values(new ValueList());
    WXNSmrPtr<IWexaType> arrayType;
    WXNString arrayName;
    bool arrayFinished = false;
    bool any = false;
    for (const WXNSmrPtr<SOAPElement>& child : element->getChildElementVectorReference()) {
        if (child.IsNull() || child->getQname().IsNull())
            continue;
        if (!any) {
            any = true;
            SOAPStringPtr uri = child->getQname()->getUri();
            // A first property without a namespace names no class: the
            // null-access error below, as for an unknown class.
            const SOAPString& u = *uri;
            const SOAPString::size_type slash = u.rfind('/');
            const SOAPString name = slash == SOAPString::npos ? u : u.substr(slash + 1);
            className = WXNString(name.data(), name.size());
            cls = repo->getClass(classNameSpace, className);
        }
        const WXNString propertyName = soapStringPtrToWXNString(child->getQname()->getLocalName());
        const qumo::IPropertyDef* def = cls->findPropertyDef(propertyName, true);
        if (def == nullptr)
            continue;
        WXNSmrPtr<IWexaValue> value = makeAtomicValue(def->getType(), child);
        if (def->getType().isArray()) {
            resetArrayIfNecessary(properties, arrayName, propertyName, arrayFinished, values, arrayType);
            values->append(value);
            arrayName = propertyName;
            arrayType = WXNSmrPtr<IWexaType>(new CWexaType(def->getType()));
        } else {
            resetArrayIfNecessary(properties, arrayName, propertyName, arrayFinished, values, arrayType);
            properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(propertyName, value, false)));
        }
    }
    // A different name closes the pending array.
    resetArrayIfNecessary(properties, arrayName, WXNString(""), arrayFinished, values, arrayType);
    if (!any)
        return WXNSmrPtr<IWexaObject>();
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(classNameSpace, className, WXNString(""), properties));
}

SOAPString WSManUtil::removeLeadingZeros(const WXNString& value)
{
    SOAPString result;
    bool started = false;
    const char* p = value.isNull() ? "" : value.data();
    for (size_t i = 0; i < value.length(); ++i) {
        if (!started && (p[i] == '0' || p[i] == '-'))
            continue;
        started = true;
        result += p[i];
    }
    if (result.empty() && value.length() != 0)
        return "0";
    return result;
}

void WSManUtil::trim(SOAPString& s)
{
    static const char* const SPACE = "\n\t\v\f\r ";
    const SOAPString::size_type last = s.find_last_not_of(SPACE);
    if (last == SOAPString::npos) {
        s.clear();
        return;
    }
    s.erase(last + 1);
    s.erase(0, s.find_first_not_of(SPACE));
}
