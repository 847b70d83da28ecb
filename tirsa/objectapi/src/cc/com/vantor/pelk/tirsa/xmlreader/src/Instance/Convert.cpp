// The texts of the XML data as typed values: type names to type codes,
// value texts to values, and the small text helpers of the method handlers.
#include <algorithm>
#include <exception>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "XmlReaderClassDef.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;
using com::vantor::pelk::bexl::type::StringOps;
using api::Type;
using api::Value;

namespace {

struct TypeName {
    const char* name;
    Type::TypeE code;
};

const TypeName TYPE_NAMES[] = {
    {"boolean", Type::TYPE_BOOLEAN}, {"char16", Type::TYPE_CHAR16},
    {"datetime", Type::TYPE_DATETIME}, {"real32", Type::TYPE_REAL32},
    {"real64", Type::TYPE_REAL64},   {"reference", Type::TYPE_REFERENCE},
    {"REF", Type::TYPE_REFERENCE},   {"sint16", Type::TYPE_SINT16},
    {"sint32", Type::TYPE_SINT32},   {"sint64", Type::TYPE_SINT64},
    {"sint8", Type::TYPE_SINT8},     {"string", Type::TYPE_STRING},
    {"uint16", Type::TYPE_UINT16},   {"uint32", Type::TYPE_UINT32},
    {"uint64", Type::TYPE_UINT64},   {"uint8", Type::TYPE_UINT8},
};

// A formatted extraction: leading blanks skipped, reading stops at the first
// character that is not part of the number; nothing readable gives 0 and an
// out-of-range number the nearest limit of the type.
template <class N>
N readNumber(const std::string& text)
{
    std::istringstream in(text);
    N value = 0;
    in >> value;
    return value;
}

// The 8-bit types read as decimal numbers, kept within the type's range.
template <class N>
N readSmall(const std::string& text)
{
    const long wide = readNumber<long>(text);
    const long low = std::numeric_limits<N>::min();
    const long high = std::numeric_limits<N>::max();
    return static_cast<N>(std::min(std::max(wide, low), high));
}

// Nothing is formatted for a line the module would not record.
bool debugOn()
{
    return xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG);
}

std::string hexText(unsigned int code)
{
    std::ostringstream out;
    out << std::hex << code;
    return out.str();
}

}  // namespace

Type::TypeE Instance::getDefDataType(const std::string& typeName, const std::string& arrayText)
{
    StackTrack track("getDefDataType()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (StringOps::compareIgnoreCase(typeName, "void") == 0)
        return Type::TYPE_VOID;
    for (const TypeName& entry : TYPE_NAMES) {
        if (StringOps::compareIgnoreCase(typeName, entry.name) == 0)
            return arrayText == "true" ? Type::arrayType(entry.code) : entry.code;
    }
    if (debugOn())
        xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__, "ERROR: Type not found - " + typeName);
    return Type::TYPE_UNKNOWN;
}

Type::TypeE Instance::getPropertyDataType(const std::string& typeText)
{
    StackTrack track("getPropertyDataType()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string name = typeText;
    std::string arrayText = "false";
    if (typeText.find("[]") != std::string::npos) {
        arrayText = "true";
        name = typeText.substr(0, typeText.size() - 2);
    }
    std::string lower = typeText;
    if (StringOps::toLower(lower).find("ref ") != std::string::npos)
        name = "REF";
    return getDefDataType(name, arrayText);
}

Value Instance::Convert(const std::string& text, Type::TypeE type, const api::SessionRef& session)
{
    StackTrack track("Convert()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (Type::isArray(type)) {
        Value array(type);
        array.getArray().push_back(Convert(text, Type::baseType(type), session));
        return array;
    }
    switch (type) {
    case Type::TYPE_STRING:
        return Value(text, type);
    case Type::TYPE_SINT8:
        return Value(readSmall<Value::sint8>(text), type);
    case Type::TYPE_UINT8:
        return Value(readSmall<Value::uint8>(text), type);
    case Type::TYPE_SINT16:
        return Value(readNumber<Value::sint16>(text), type);
    case Type::TYPE_UINT16:
        return Value(readNumber<Value::uint16>(text), type);
    case Type::TYPE_SINT32:
        return Value(readNumber<Value::sint32>(text), type);
    case Type::TYPE_UINT32:
        return Value(readNumber<Value::uint32>(text), type);
    case Type::TYPE_SINT64:
        return Value(readNumber<Value::sint64>(text), type);
    case Type::TYPE_UINT64:
        return Value(readNumber<Value::uint64>(text), type);
    case Type::TYPE_REAL32:
        return Value(readNumber<Value::real32>(text), type);
    case Type::TYPE_REAL64:
        return Value(readNumber<Value::real64>(text), type);
    case Type::TYPE_BOOLEAN:
        return Value(readNumber<long long>(text) != 0, type);
    case Type::TYPE_DATETIME:
        return Value(api::DateTime(text), type);
    case Type::TYPE_REFERENCE:
        return Value(simulatedSession(session).GetInstanceRefFromInstIDMap(text), type);
    default:
        break;
    }
    const unsigned int code = type;
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "Type " + std::to_string(code) + ", 0x" + hexText(code) + " not known!");
}

Value Instance::Convert(const std::vector<std::string>& texts, Type::TypeE type,
                        const api::SessionRef& session)
{
    StackTrack track("Convert() For Value Array", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Value array(type);
    // Raises "not an array" for a scalar type before any text is read.
    Value::ValueArray& elements = array.getArray();
    for (const std::string& text : texts)
        elements.push_back(Convert(text, Type::baseType(type), session));
    return array;
}

void Instance::setNonKeyProperties(const std::vector<XMLProperty>& properties)
{
    StackTrack track("setNonKeyProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    for (const XMLProperty& record : properties) {
        if (StringOps::compareIgnoreCase(record.GetIsKey(), "TRUE") == 0)
            continue;
        try {
            const Type::TypeE type = getPropertyDataType(record.GetType());
            if (Type::isArray(type)) {
                Value array(type);
                Value::ValueArray& elements = array.getArray();
                for (const std::string& text : record.GetValues())
                    elements.emplace_back(text, Type::baseType(type));
                privilegedSetProperty(record.GetName(), array);
            } else if (!record.GetValue().empty()) {
                privilegedSetProperty(record.GetName(), Value(record.GetValue(), type));
            }
        } catch (const std::exception& e) {
            // One record the class or the value rules refuse does not stop
            // the others.
            if (debugOn())
                xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                             "setNonKeyProperties: " + record.GetName() + " left out: " + e.what());
        }
    }
}

std::string Instance::split(const std::string& text, const std::string& separator, int mode)
{
    StackTrack track("split()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (separator.empty())
        return std::string();
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            break;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    const std::size_t n = parts.size();
    switch (mode) {
    case 0:
        return n > 1 ? parts[0] + separator + parts[1] : std::string();
    case 1:
        return n > 1 ? parts[1] : std::string();
    case 2:
        return n > 3 ? parts[3] : n > 2 ? parts[2] : std::string();
    case 3:
        return n > 2 ? parts[2] : std::string();
    case 4: {
        if (n <= 2)
            return std::string();
        std::string rest = parts[2];
        for (std::size_t i = 3; i < n; ++i)
            rest += separator + parts[i];
        if (debugOn())
            xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__, "REST 2 " + rest);
        return rest;
    }
    default:
        return std::string();
    }
}

bool Instance::vectorContainsElementType(const std::vector<uint16_t>& elementTypes,
                                         uint16_t elementType)
{
    StackTrack track("vectorContainsElementType()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return std::find(elementTypes.begin(), elementTypes.end(), elementType) != elementTypes.end();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
