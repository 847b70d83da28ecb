#include "JsonValue.h"

#include <string>

#include "CI_fmt.h"
#include "TavraException.h"

namespace tavra {
namespace parsers {

namespace {

[[noreturn]] void fail(const char* where, const char* message)
{
    TavraException::throwException(WXNString(where), WXNString(message));
}

// The printf form "%#.15G": 15 significant digits, point always written.
std::string doubleText(double value)
{
    const CI_String text = CI_fmt(value, CI_FMT_ALTPOINT);
    return std::string(text.data(), text.length());
}

std::string indent(int blanks)
{
    return blanks > 0 ? std::string(static_cast<size_t>(blanks), ' ') : std::string();
}

}  // namespace

JsonValue::JsonArray::JsonArray() {}

JsonValue::JsonArray::JsonArray(const JsonArray& other) : _valueList(other._valueList) {}

JsonValue::JsonArray& JsonValue::JsonArray::operator=(const JsonArray& other)
{
    _valueList = other._valueList;
    return *this;
}

JsonValue::JsonArray::~JsonArray() {}

std::list<WXNSmrPtr<JsonValue> >& JsonValue::JsonArray::getValueList()
{
    return _valueList;
}

JsonValue::JsonObject::JsonObject() : _parentScopeObj(nullptr) {}

JsonValue::JsonObject::JsonObject(const JsonObject& other)
    : _valueMap(other._valueMap), _parentScopeObj(nullptr)
{
}

JsonValue::JsonObject& JsonValue::JsonObject::operator=(const JsonObject& other)
{
    _valueMap = other._valueMap;
    return *this;
}

JsonValue::JsonObject::~JsonObject() {}

std::map<std::string, WXNSmrPtr<JsonValue> >& JsonValue::JsonObject::getValueMap()
{
    return _valueMap;
}

std::map<std::string, std::string>& JsonValue::JsonObject::getXmlNamespaceMap()
{
    return _xmlNamespaceMap;
}

JsonValue::JsonObject* JsonValue::JsonObject::getParentScopeObj() const
{
    return _parentScopeObj;
}

void JsonValue::JsonObject::setParentScopeObj(JsonObject* parent)
{
    _parentScopeObj = parent;
}

JsonValue::JsonValue() : _valType(nullVal), _isAssigned(false)
{
    _value._strVal = nullptr;
}

JsonValue::JsonValue(int value) : _valType(intVal), _isAssigned(true)
{
    _value._intVal = value;
}

JsonValue::JsonValue(unsigned int value) : _valType(uintVal), _isAssigned(true)
{
    _value._uintVal = value;
}

JsonValue::JsonValue(double value) : _valType(doubleVal), _isAssigned(true)
{
    _value._doubleVal = value;
}

JsonValue::JsonValue(bool value) : _valType(booleanVal), _isAssigned(true)
{
    _value._boolVal = value;
}

JsonValue::JsonValue(const std::string& value) : _valType(stringVal), _isAssigned(true)
{
    _value._strVal = new std::string(value);
}

JsonValue::JsonValue(const char* value) : _valType(nullVal), _isAssigned(false)
{
    _value._strVal = nullptr;
    if (!value)
        return;
    _value._strVal = new std::string(value);
    _valType = stringVal;
    _isAssigned = true;
}

JsonValue::JsonValue(const WXNSmrPtr<JsonArray>& value) : _valType(nullVal), _isAssigned(false)
{
    _value._arrayVal = nullptr;
    if (value.IsNull())
        return;
    _value._arrayVal = new WXNSmrPtr<JsonArray>(value);
    _valType = arrayVal;
    _isAssigned = true;
}

JsonValue::JsonValue(const WXNSmrPtr<JsonObject>& value) : _valType(nullVal), _isAssigned(false)
{
    _value._objectVal = nullptr;
    if (value.IsNull())
        return;
    _value._objectVal = new WXNSmrPtr<JsonObject>(value);
    _valType = objectVal;
    _isAssigned = true;
}

JsonValue::JsonValue(const JsonValue& other) : _valType(nullVal), _isAssigned(false)
{
    _value._strVal = nullptr;
    copyFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this == &other)
        return *this;
    // Copy first, so that a failed allocation leaves this value intact.
    JsonValue copy(other);
    release();
    _value = copy._value;
    _valType = copy._valType;
    _isAssigned = copy._isAssigned;
    copy._isAssigned = false;
    return *this;
}

JsonValue::~JsonValue()
{
    release();
}

void JsonValue::copyFrom(const JsonValue& other)
{
    _valType = other._valType;
    _isAssigned = other._isAssigned;
    if (!_isAssigned)
        return;
    switch (_valType) {
    case stringVal:
        _value._strVal = new std::string(*other._value._strVal);
        break;
    case arrayVal:
        _value._arrayVal = new WXNSmrPtr<JsonArray>(*other._value._arrayVal);
        break;
    case objectVal:
        _value._objectVal = new WXNSmrPtr<JsonObject>(*other._value._objectVal);
        break;
    default:
        _value = other._value;
        break;
    }
}

void JsonValue::release()
{
    if (!_isAssigned)
        return;
    switch (_valType) {
    case stringVal:
        delete _value._strVal;
        break;
    case arrayVal:
        delete _value._arrayVal;
        break;
    case objectVal:
        delete _value._objectVal;
        break;
    default:
        break;
    }
    _isAssigned = false;
    _value._strVal = nullptr;
}

JsonValue::JsonValueEnum JsonValue::getType() const
{
    return _valType;
}

bool JsonValue::isAssigned() const
{
    return _isAssigned;
}

int JsonValue::getAsint() const
{
    if (_valType == intVal)
        return _value._intVal;
    if (_valType == uintVal)
        return static_cast<int>(_value._uintVal);
    fail("JsonValue::getAsint()", "Value is not convertible to int");
}

unsigned int JsonValue::getAsUInt() const
{
    if (_valType == uintVal)
        return _value._uintVal;
    if (_valType == intVal)
        return static_cast<unsigned int>(_value._intVal);
    fail("JsonValue::getAsUInt()", "Value is not convertible to unsigned int");
}

double JsonValue::getAsDouble() const
{
    if (_valType == doubleVal)
        return _value._doubleVal;
    fail("JsonValue::getAsDouble()", "Value is not convertible to double");
}

bool JsonValue::convertString(const std::string& text, bool& result)
{
    if (text == "true") {
        result = true;
        return true;
    }
    if (text == "false") {
        result = false;
        return true;
    }
    return false;
}

bool JsonValue::getAsBoolean() const
{
    if (_valType == booleanVal)
        return _value._boolVal;
    bool result = false;
    if (_valType == stringVal && _isAssigned && convertString(*_value._strVal, result))
        return result;
    fail("JsonValue::getAsBoolean()", "Value is not convertible to boolean");
}

WXNSmrPtr<JsonValue::JsonObject> JsonValue::getAsObject() const
{
    if (_valType == objectVal && _isAssigned)
        return *_value._objectVal;
    fail("JsonValue::getAsObject()", "Value is not an object");
}

WXNSmrPtr<JsonValue::JsonArray> JsonValue::getAsArray() const
{
    if (_valType == arrayVal && _isAssigned)
        return *_value._arrayVal;
    fail("JsonValue::getAsArray()", "Value is not an array");
}

std::string JsonValue::getAsString() const
{
    if (!_isAssigned && _valType != nullVal)
        return std::string();
    switch (_valType) {
    case nullVal:
        return "null";
    case intVal:
        return std::to_string(_value._intVal);
    case uintVal:
        return std::to_string(_value._uintVal);
    case doubleVal:
        return doubleText(_value._doubleVal);
    case stringVal:
        return *_value._strVal;
    case booleanVal:
        return _value._boolVal ? "true" : "false";
    case arrayVal: {
        std::string text = "[ ";
        bool first = true;
        for (const WXNSmrPtr<JsonValue>& item : (*_value._arrayVal)->getValueList()) {
            if (!first)
                text += ",";
            first = false;
            const bool quoted = item->getType() == stringVal;
            if (quoted)
                text += "\"";
            text += item->getAsString();
            if (quoted)
                text += "\"";
        }
        return text + " ]";
    }
    case objectVal: {
        std::string text = "{ ";
        bool first = true;
        for (const auto& member : (*_value._objectVal)->getValueMap()) {
            if (!first)
                text += ",";
            first = false;
            text += "\"" + member.first + "\" : ";
            const bool quoted = member.second->getType() == stringVal;
            if (quoted)
                text += "\"";
            text += member.second->getAsString();
            if (quoted)
                text += "\"";
        }
        return text + " }";
    }
    }
    fail("JsonValue::getAsString()", "Value is not convertible to string");
}

std::string JsonValue::prettyPrintJSON(int nestLevel, bool encodeStr, bool printType) const
{
    if (!_isAssigned && _valType != nullVal)
        return std::string();
    switch (_valType) {
    case nullVal:
        return std::string(printType ? "<null> " : "") + "null";
    case intVal:
        return std::string(printType ? "<integer> " : "") + std::to_string(_value._intVal);
    case uintVal:
        return std::string(printType ? "<uint> " : "") + std::to_string(_value._uintVal);
    case doubleVal:
        return std::string(printType ? "<double> " : "") + doubleText(_value._doubleVal);
    case stringVal:
        return std::string(printType ? "<string> " : "") + "\"" +
               (encodeStr ? encodeString(*_value._strVal) : *_value._strVal) + "\"";
    case booleanVal:
        return std::string(printType ? "<boolean> " : "") + (_value._boolVal ? "true" : "false");
    case arrayVal: {
        std::string text = "[\n";
        bool first = true;
        for (const WXNSmrPtr<JsonValue>& item : (*_value._arrayVal)->getValueList()) {
            if (!first)
                text += ",\n";
            first = false;
            text += indent(2 * nestLevel + 2) + item->prettyPrintJSON(nestLevel + 1, encodeStr, printType);
        }
        return text + "\n" + indent(2 * nestLevel) + "]";
    }
    case objectVal: {
        std::string text = "{\n";
        bool first = true;
        for (const auto& member : (*_value._objectVal)->getValueMap()) {
            if (!first)
                text += ",\n";
            first = false;
            text += indent(2 * nestLevel + 2) + "\"" +
                    (encodeStr ? encodeString(member.first) : member.first) + "\" : " +
                    member.second->prettyPrintJSON(nestLevel + 1, encodeStr, printType);
        }
        return text + "\n" + indent(2 * nestLevel) + "}";
    }
    }
    fail("JsonValue::prettyPrintJSON()", "Value is not convertible to string");
}

std::string JsonValue::encodeString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

}  // namespace parsers
}  // namespace tavra
