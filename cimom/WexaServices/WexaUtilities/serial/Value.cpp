#include "Value.h"

#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Serialize.h"
#include "WXNValSlist.h"
#include "WXNXMLError.h"

namespace qumo {
namespace serial {

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

const char* const kReferencePrefix = "REF ";

std::string toStd(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

WXNString toWXN(const std::string& s) { return WXNString(s.data(), s.size()); }

// Reads as a formatted stream does: leading blanks skipped, the number taken
// up to the first character that cannot continue it, the rest ignored. No
// number gives 0, an out-of-range one the nearest limit.
template <class T>
T readNumber(const WXNString& text)
{
    std::istringstream in(toStd(text));
    in.imbue(std::locale::classic());
    T value = T();
    in >> value;
    return value;
}

// Streams read 8-bit types as characters, so these go through a wider type.
template <class Narrow, class Wide>
Narrow readNarrow(const WXNString& text)
{
    const Wide wide = readNumber<Wide>(text);
    if (wide > static_cast<Wide>(std::numeric_limits<Narrow>::max()))
        return std::numeric_limits<Narrow>::max();
    if (wide < static_cast<Wide>(std::numeric_limits<Narrow>::min()))
        return std::numeric_limits<Narrow>::min();
    return static_cast<Narrow>(wide);
}

bool readBoolean(const WXNString& text)
{
    return text.equalsIgnoreCase("true") || text == "1";
}

WXNSmrPtr<IWexaValue> make(IWexaValue* value) { return WXNSmrPtr<IWexaValue>(value); }

WXNXMLError unknownType(const char* where, const WXNString& typeText)
{
    return WXNXMLError(WXNString(where) + typeText);
}

}  // namespace

WXNSmrPtr<IWexaValue> Value::convert(const WXNSmrPtr<ValueData>& record)
{
    if (record->isArray()) {
        WXNSmrPtr<ValueList> list(new ValueList());
        WXNValSlistIterator<WXNSmrPtr<ValueData> > it(record->getValueArray());
        while (it())
            list->append(convert(it.key()));
        return make(new CWexaValue(list, convertType(record->getType())));
    }

    const WXNString& typeText = record->getType();
    // No scalar name starts with the prefix, so testing it first is safe.
    if (typeText.beginsWith(kReferencePrefix))
        return convertReference(record->getValueString());
    return convertScalar(typeText, record->getValueString());
}

WXNSmrPtr<IWexaValue> Value::convertScalar(const WXNString& typeText, const WXNString& text)
{
    // A number, boolean or character that was written unassigned comes back
    // as empty text: it is read back unassigned rather than as 0 or false.
    const bool empty = text.length() == 0;

    if (typeText == "boolean")
        return make(empty ? new CWexaValue(CWexaType::boolean)
                          : new CWexaValue(readBoolean(text), CWexaType::boolean));
    if (typeText == "char16")
        return make(empty ? new CWexaValue(CWexaType::char16)
                          : new CWexaValue(readNumber<WXNuint16>(text), CWexaType::char16));
    if (typeText == "sint8")
        return make(empty ? new CWexaValue(CWexaType::sint8)
                          : new CWexaValue(readNarrow<WXNsint8, int>(text), CWexaType::sint8));
    if (typeText == "sint16")
        return make(empty ? new CWexaValue(CWexaType::sint16)
                          : new CWexaValue(readNumber<WXNsint16>(text), CWexaType::sint16));
    if (typeText == "sint32")
        return make(empty ? new CWexaValue(CWexaType::sint32)
                          : new CWexaValue(readNumber<WXNsint32>(text), CWexaType::sint32));
    if (typeText == "sint64")
        return make(empty ? new CWexaValue(CWexaType::sint64)
                          : new CWexaValue(readNumber<WXNsint64>(text), CWexaType::sint64));
    if (typeText == "string")
        return make(new CWexaValue(text, CWexaType::string));
    if (typeText == "uint8")
        return make(empty ? new CWexaValue(CWexaType::uint8)
                          : new CWexaValue(readNarrow<WXNuint8, unsigned int>(text),
                                           CWexaType::uint8));
    if (typeText == "uint16")
        return make(empty ? new CWexaValue(CWexaType::uint16)
                          : new CWexaValue(readNumber<WXNuint16>(text), CWexaType::uint16));
    if (typeText == "uint32")
        return make(empty ? new CWexaValue(CWexaType::uint32)
                          : new CWexaValue(readNumber<WXNuint32>(text), CWexaType::uint32));
    if (typeText == "uint64")
        return make(empty ? new CWexaValue(CWexaType::uint64)
                          : new CWexaValue(readNumber<WXNuint64>(text), CWexaType::uint64));
    if (typeText == "real32")
        return make(empty ? new CWexaValue(CWexaType::real32)
                          : new CWexaValue(readNumber<float>(text), CWexaType::real32));
    if (typeText == "real64")
        return make(empty ? new CWexaValue(CWexaType::real64)
                          : new CWexaValue(readNumber<double>(text), CWexaType::real64));
    if (typeText == "datetime")
        return make(new CWexaValue(text, CWexaType::datetime));
    throw unknownType("qumo::serial::Value::convert: unknown type ", typeText);
}

WXNSmrPtr<IWexaType> Value::convertType(const WXNString& typeText)
{
    static const struct {
        const char* name;
        WXNSmrPtr<IWexaType>* type;
    } kTypes[] = {
        {"uint32", &CWexaType::uint32}, {"boolean", &CWexaType::boolean},
        {"char16", &CWexaType::char16}, {"sint8", &CWexaType::sint8},
        {"sint16", &CWexaType::sint16}, {"sint32", &CWexaType::sint32},
        {"sint64", &CWexaType::sint64}, {"string", &CWexaType::string},
        {"uint16", &CWexaType::uint16}, {"uint64", &CWexaType::uint64},
        {"uint8", &CWexaType::uint8},   {"real32", &CWexaType::real32},
        {"real64", &CWexaType::real64}, {"datetime", &CWexaType::datetime},
    };
    for (const auto& row : kTypes) {
        if (typeText == row.name)
            return *row.type;
    }
    throw unknownType("qumo::serial::Value::convertType: unknown type ", typeText);
}

WXNString Value::popNSElement(const char* elemName, std::string& remainder)
{
    if (remainder.compare(0, std::strlen(elemName), elemName) != 0)
        throw WXNXMLError(WXNString("qumo::serial::Value::popNSElement: elemName \"") + elemName +
                          "\" not found.");
    const size_t equals = remainder.find('=');
    if (equals == std::string::npos)
        throw WXNXMLError("qumo::serial::Value::popNSElement: '=' not found.");
    remainder.erase(0, equals + 1);

    std::string field;
    const size_t colon = remainder.find(':');
    if (colon != std::string::npos) {
        field = remainder.substr(0, colon);
        remainder.erase(0, colon + 1);
    } else {
        field.swap(remainder);
    }
    return Serialize::unEscapeNSElement(toWXN(field));
}

void Value::popTypedNSElement(std::string& remainder, WXNString& typeText, WXNString& keyName,
                              WXNString& valueText)
{
    const size_t dot = remainder.find('.');
    if (dot == std::string::npos)
        throw WXNXMLError("qumo::serial::Value::popTypedNSElement: unable to find '.' delimiter.");
    typeText = Serialize::unEscapeNSElement(toWXN(remainder.substr(0, dot)));
    remainder.erase(0, dot + 1);

    const size_t equals = remainder.find('=');
    if (equals == std::string::npos)
        throw WXNXMLError("qumo::serial::Value::popTypedNSElement: unable to find '=' delimiter.");
    keyName = Serialize::unEscapeNSElement(toWXN(remainder.substr(0, equals)));
    remainder.erase(0, equals + 1);

    const size_t colon = remainder.find(':');
    if (colon != std::string::npos) {
        valueText = Serialize::unEscapeNSElement(toWXN(remainder.substr(0, colon)));
        remainder.erase(0, colon + 1);
    } else {
        valueText = Serialize::unEscapeNSElement(toWXN(remainder));
        remainder.clear();
    }
}

WXNSmrPtr<IWexaValue> Value::convertReference(const WXNString& text)
{
    std::string remainder = toStd(text);
    const WXNString host = popNSElement("host", remainder);
    const WXNString localNs = popNSElement("localNs", remainder);
    const WXNString className = popNSElement("className", remainder);
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, localNs));

    WXNSmrPtr<PropertyList> keys(new PropertyList());
    while (!remainder.empty()) {
        WXNString keyType;
        WXNString keyName;
        WXNString valueText;
        popTypedNSElement(remainder, keyType, keyName, valueText);
        WXNSmrPtr<IWexaValue> keyValue = convertScalar(keyType, valueText);
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(keyName, keyValue, true)));
    }

    WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(className, keys, path));
    return make(new CWexaValue(name));
}

}  // namespace serial
}  // namespace qumo
