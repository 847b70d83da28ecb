#include "DeclaredTyping.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "CIMUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IQualifier.h"
#include "IWexaOperationHandlerContext.h"
#include "UtilityException.h"
#include "WXNRegExp.h"
#include "WXNXMLError.h"
#include "WXNdatetime.h"

namespace cimxmlpa {

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

// XML white space around a number or a flag is not part of it.
std::string stripped(const WXNString& text)
{
    std::string s(text.isNull() ? "" : text.data(), text.length());
    const char* const space = " \t\r\n";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// [+-] then decimal digits, or 0x and hexadecimal digits; false on any
// other text or on a magnitude beyond 64 bits.
bool readInteger(const std::string& s, bool& negative, uint64_t& magnitude)
{
    size_t at = 0;
    negative = false;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        negative = s[at++] == '-';
    unsigned base = 10;
    if (s.size() - at > 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == s.size())
        return false;
    magnitude = 0;
    for (; at < s.size(); ++at) {
        const char c = s[at];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (magnitude > (UINT64_MAX - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

// The integer types: range and how a value of the type is built.
struct IntegerType {
    const char* name;
    bool isSigned;
    uint64_t max;  // the largest positive value; a signed type reaches -(max + 1)
    IWexaValue* (*make)(int64_t value);
};

const IntegerType kIntegers[] = {
    {"uint8", false, UINT8_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<unsigned char>(v), CWexaType::uint8);
     }},
    {"sint8", true, INT8_MAX,
     // Held in the 8-bit slot the sint8 getters read.
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<char>(v), CWexaType::sint8);
     }},
    {"uint16", false, UINT16_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<unsigned short>(v), CWexaType::uint16);
     }},
    {"sint16", true, INT16_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<short>(v), CWexaType::sint16);
     }},
    {"uint32", false, UINT32_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<unsigned int>(v), CWexaType::uint32);
     }},
    {"sint32", true, INT32_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<int>(v), CWexaType::sint32);
     }},
    {"uint64", false, UINT64_MAX, nullptr},  // built from the magnitude itself
    {"sint64", true, INT64_MAX,
     [](int64_t v) -> IWexaValue* {
         return new CWexaValue(static_cast<WXNsint64>(v), CWexaType::sint64);
     }},
};

IWexaValue* integerOf(const IntegerType& type, const std::string& s)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readInteger(s, negative, magnitude))
        return nullptr;
    if (negative && magnitude != 0 && !type.isSigned)
        return nullptr;
    if (magnitude > type.max + (negative && type.isSigned ? 1 : 0))
        return nullptr;
    if (type.make == nullptr)
        return new CWexaValue(static_cast<WXNuint64>(magnitude), CWexaType::uint64);
    // -(max + 1) of sint64 is the one magnitude that does not fit int64.
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude)
                                   : static_cast<int64_t>(magnitude);
    return type.make(value);
}

// [+-] digits [. digits] [e [+-] digits], at least one digit before the
// exponent; or INF, -INF, NaN. No hexadecimal reals, no words strtod takes.
bool isRealText(const std::string& s)
{
    if (s == "INF" || s == "-INF" || s == "+INF" || s == "NaN")
        return true;
    size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    size_t digits = 0;
    for (; at < s.size() && isdigit(static_cast<unsigned char>(s[at])); ++at)
        ++digits;
    if (at < s.size() && s[at] == '.') {
        for (++at; at < s.size() && isdigit(static_cast<unsigned char>(s[at])); ++at)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        const size_t start = at;
        while (at < s.size() && isdigit(static_cast<unsigned char>(s[at])))
            ++at;
        if (at == start)
            return false;
    }
    return at == s.size();
}

IWexaValue* realOf(const std::string& s, bool single)
{
    if (!isRealText(s))
        return nullptr;
    double value;
    if (s == "INF" || s == "+INF") {
        value = HUGE_VAL;
    } else if (s == "-INF") {
        value = -HUGE_VAL;
    } else if (s == "NaN") {
        value = NAN;
    } else {
        value = strtod(s.c_str(), nullptr);
        if (std::isinf(value) || (single && std::fabs(value) > FLT_MAX))
            return nullptr;
    }
    if (single)
        return new CWexaValue(static_cast<float>(value), CWexaType::real32);
    return new CWexaValue(value, CWexaType::real64);
}

// Exactly one character, in UTF-8.
bool isOneCharacter(const WXNString& text)
{
    const size_t n = text.length();
    if (n == 0)
        return false;
    const unsigned char lead = static_cast<unsigned char>(text.data()[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                              : (lead >> 3) == 0x1E ? 4 : 0;
    return length == n;
}

// A time stamp with a real date and time, or an interval.
bool isDatetimeText(const WXNdatetime& text)
{
    static const qumo::WXNRegExp stamp(WXNdatetime::CIM_DATETIME_REGEXP);
    static const qumo::WXNRegExp interval(WXNdatetime::CIM_INTERVAL_REGEXP);
    if (interval.match(text))
        return true;
    if (!stamp.match(text))
        return false;
    try {
        text.toCimDatetime();
        return true;
    } catch (const UtilityException&) {
        return false;
    }
}

bool named(const WXNString& name, const char* expected)
{
    return name.equalsIgnoreCase(expected);
}

// The array type of the declaration; embedded instances as the writer
// expects them, an array of "object".
WXNSmrPtr<IWexaType> arrayTypeOf(const IWexaType& declared, bool toObject)
{
    if (toObject)
        return WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, true, false, true));
    return WXNSmrPtr<IWexaType>(new CWexaType(declared.getName(), declared.isAtomic(),
                                              declared.isReference(), true, false, false));
}

WXNSmrPtr<IWexaType> scalarTypeOf(const IWexaType& declared, bool toObject)
{
    if (toObject)
        return WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, false, false, true));
    return WXNSmrPtr<IWexaType>(new CWexaType(declared.getName(), declared.isAtomic(),
                                              declared.isReference(), false, false, false));
}

WXNSmrPtr<IWexaValue> nullOf(const WXNSmrPtr<IWexaType>& type)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(type));
}

WXNSmrPtr<IWexaValue> parsedOr(WXNSmrPtr<IWexaValue> (*parse)(const WXNString&),
                               const WXNString& text)
{
    try {
        return parse(text);
    } catch (const WXNXMLError&) {
        return WXNSmrPtr<IWexaValue>();
    }
}

bool isTextual(const WXNSmrPtr<IWexaType>& type)
{
    return type.IsNull() || (!type->isReference() && !type->isObject() && !type->isClass());
}

WXNSmrPtr<IWexaValue> scalar(const WXNSmrPtr<IWexaValue>& value, const IWexaType& declared,
                             bool toObject)
{
    const WXNSmrPtr<IWexaType> given = value->getType();
    if (declared.isReference()) {
        if (!given.IsNull() && given->isReference())
            return value;
        return isTextual(given) ? parsedOr(&CIMUtil::parseEmbeddedInstanceName,
                                           value->getAsString())
                                : WXNSmrPtr<IWexaValue>();
    }
    if (toObject) {
        if (!given.IsNull() && given->isObject())
            return value;
        return isTextual(given) ? parsedOr(&CIMUtil::parseEmbeddedInstance, value->getAsString())
                                : WXNSmrPtr<IWexaValue>();
    }
    if (!isTextual(given))
        return WXNSmrPtr<IWexaValue>();
    if (!given.IsNull() && given->getName().equalsIgnoreCase(declared.getName()))
        return value;
    return DeclaredTyping::fromText(value->getAsString(), declared.getName());
}

// The request's instance with typed properties; its path stays the one the
// request gave, whatever the properties mark as keys.
class TypedInstance : public CWexaObject {
public:
    explicit TypedInstance(const IWexaObject& source)
        : CWexaObject(source, false), _path(source.getInstanceName())
    {
    }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _path; }

private:
    const WXNSmrPtr<IWexaInstanceName> _path;
};

// The first definition of that name, letter case aside.
template <class Definition>
const Definition* byName(qumo::Iterator<const Definition&>& all, const WXNString& name)
{
    while (all.hasNext()) {
        const Definition& definition = all.next();
        if (definition.getName().equalsIgnoreCase(name))
            return &definition;
    }
    return nullptr;
}

std::string lowered(const WXNString& name)
{
    const WXNString lower = WXNString::toLowerCase(name);
    return std::string(lower.isNull() ? "" : lower.data(), lower.length());
}

}  // namespace

WXNSmrPtr<IWexaValue> DeclaredTyping::fromText(const WXNString& text, const WXNString& typeName)
{
    if (named(typeName, "string"))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(text, CWexaType::string));
    if (named(typeName, "char16")) {
        if (!isOneCharacter(text))
            return WXNSmrPtr<IWexaValue>();
        // Held as text, as the reader holds it: the object model's values
        // cannot give the text of a char16 cell back.
        return WXNSmrPtr<IWexaValue>(new CWexaValue(text, CWexaType::string));
    }
    const std::string s = stripped(text);
    for (const IntegerType& type : kIntegers) {
        if (named(typeName, type.name))
            return WXNSmrPtr<IWexaValue>(integerOf(type, s));
    }
    if (named(typeName, "real32") || named(typeName, "real64"))
        return WXNSmrPtr<IWexaValue>(realOf(s, named(typeName, "real32")));
    if (named(typeName, "boolean")) {
        const WXNString flag(s.c_str());
        if (!flag.equalsIgnoreCase("true") && !flag.equalsIgnoreCase("false"))
            return WXNSmrPtr<IWexaValue>();
        return WXNSmrPtr<IWexaValue>(new CWexaValue(flag.equalsIgnoreCase("true"),
                                                    CWexaType::boolean));
    }
    if (named(typeName, "datetime")) {
        const WXNdatetime when(WXNString(s.c_str()));
        if (!isDatetimeText(when))
            return WXNSmrPtr<IWexaValue>();
        return WXNSmrPtr<IWexaValue>(new CWexaValue(when, CWexaType::datetime));
    }
    return WXNSmrPtr<IWexaValue>(new CWexaValue(text, CWexaType::string));
}

WXNSmrPtr<IWexaValue> DeclaredTyping::toDeclared(const WXNSmrPtr<IWexaValue>& value,
                                                 const IWexaType& declared, bool embedded)
{
    const bool toObject = embedded || declared.isObject();
    if (value.IsNull() || !value->isAssigned())
        return nullOf(declared.isArray() ? arrayTypeOf(declared, toObject)
                                         : scalarTypeOf(declared, toObject));
    const WXNSmrPtr<IWexaType> given = value->getType();
    const bool givenArray = !given.IsNull() && given->isArray();
    if (givenArray != declared.isArray())
        return WXNSmrPtr<IWexaValue>();
    if (!givenArray)
        return scalar(value, declared, toObject);

    const WXNSmrPtr<ValueList> elements = value->getArray();
    WXNSmrPtr<ValueList> typed(new ValueList());
    if (!elements.IsNull()) {
        const WXNSmrPtr<IWexaType> elementType = scalarTypeOf(declared, toObject);
        for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements); it();) {
            const WXNSmrPtr<IWexaValue>& element = it.key();
            if (element.IsNull() || !element->isAssigned()) {
                typed->append(nullOf(elementType));
                continue;
            }
            const WXNSmrPtr<IWexaValue> converted = scalar(element, declared, toObject);
            if (converted.IsNull())
                return WXNSmrPtr<IWexaValue>();
            typed->append(converted);
        }
    }
    return WXNSmrPtr<IWexaValue>(new CWexaValue(typed, arrayTypeOf(declared, toObject)));
}

WXNSmrPtr<IWexaClass> DeclaredTyping::findClass(IWexaOperationHandlerContext* context,
                                                const WXNString& nameSpace,
                                                const WXNString& className)
{
    if (context == nullptr || className.isNull())
        return WXNSmrPtr<IWexaClass>();
    const WXNSmrPtr<IWexaClass> found = context->getClass(nameSpace, className);
    if (found.IsNull() || !found->hasFullMetadata())
        return WXNSmrPtr<IWexaClass>();
    return found;
}

bool DeclaredTyping::isSet(const qumo::IQualified& definition, const char* qualifier)
{
    const qumo::IQualifier* found = definition.findQualifier(qualifier, true);
    if (found == nullptr)
        return false;
    if (!found->hasValue())
        return true;
    const IWexaValue& value = found->getValue();
    const WXNSmrPtr<IWexaType> type = value.getType();
    if (!type.IsNull() && named(type->getName(), "boolean"))
        return !value.isAssigned() || value.getAsBool();
    return true;
}

bool DeclaredTyping::isEmbedded(const qumo::IQualified& definition)
{
    return definition.findQualifier("EmbeddedInstance", true) != nullptr ||
           isSet(definition, "EmbeddedObject");
}

const qumo::IPropertyDef* DeclaredTyping::findProperty(const IWexaClass& cimClass,
                                                       const WXNString& name)
{
    if (const qumo::IPropertyDef* exact = cimClass.findPropertyDef(name, true))
        return exact;
    IPropertyDefIteratorRef all = cimClass.getPropertyDefs(true);
    return byName(*all, name);
}

const qumo::IMethodDef* DeclaredTyping::findMethod(const IWexaClass& cimClass,
                                                   const WXNString& name)
{
    if (const qumo::IMethodDef* exact = cimClass.findMethodDef(name, true))
        return exact;
    IMethodDefIteratorRef all = cimClass.getMethodDefs(true);
    return byName(*all, name);
}

const qumo::IParameterDef* DeclaredTyping::findParameter(const qumo::IMethodDef& method,
                                                         const WXNString& name)
{
    if (const qumo::IParameterDef* exact = method.findParameterDef(name))
        return exact;
    IParameterDefIteratorRef all = method.getParameterDefs();
    return byName(*all, name);
}

WXNSmrPtr<IWexaObject> DeclaredTyping::typeInstance(IWexaObject& instance,
                                                    const IWexaClass& cimClass, WXNString& fault)
{
    WXNSmrPtr<TypedInstance> typed(new TypedInstance(instance));
    std::set<std::string> seen;
    const size_t count = instance.getNumberOfProperties(true);
    // The reader keeps the newest property first: walk back to document order.
    for (size_t i = count; i > 0; --i) {
        const WXNSmrPtr<IWexaProperty> property = instance.getPropertyAt(i - 1, true);
        if (property.IsNull())
            continue;
        const WXNString& name = property->getName();
        const qumo::IPropertyDef* def = findProperty(cimClass, name);
        if (def == nullptr) {
            fault = "Class " + cimClass.getName() + " has no property " + name;
            return WXNSmrPtr<IWexaObject>();
        }
        if (!seen.insert(lowered(def->getName())).second) {
            fault = "Property " + name + " is given more than once";
            return WXNSmrPtr<IWexaObject>();
        }
        const WXNSmrPtr<IWexaValue> value = toDeclared(property->getValue(), *def);
        if (value.IsNull()) {
            fault = "The value of property " + name + " is not of its type " +
                    def->getType().getName() + (def->getType().isArray() ? "[]" : "");
            return WXNSmrPtr<IWexaObject>();
        }
        typed->addProperty(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty(def->getName(), value, property->isKey())));
    }
    WXNSmrPtr<IWexaObject> result;
    CopySmrPtr(result, typed);
    return result;
}

}  // namespace cimxmlpa
