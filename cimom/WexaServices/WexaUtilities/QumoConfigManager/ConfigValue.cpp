#include "ConfigValue.h"

#include <cstdio>

namespace {

const char* const kCannotConvert = "Cannot convert ";

} // namespace

ConfigValue::IValue::~IValue()
{
}

ConfigValue::ConfigValue(uint32_t value) : m_pValue(new UINTValue(value)), _type(UINT)
{
}

ConfigValue::ConfigValue(int32_t value) : m_pValue(new SINTValue(value)), _type(SINT)
{
}

ConfigValue::ConfigValue(WXNString value) : m_pValue(new StringValue(value)), _type(STRING)
{
}

ConfigValue::ConfigValue(const char* value)
    : m_pValue(new StringValue(WXNString(value))), _type(STRING)
{
}

ConfigValue::ConfigValue(bool value) : m_pValue(new BoolValue(value)), _type(BOOL)
{
}

ConfigValue::ConfigValue(const WXNSmrPtr<qumo::xml::INode>& node)
    : m_pValue(new XMLNodeValue(node)), _type(XML_NODE)
{
}

ConfigValue::~ConfigValue()
{
}

ConfigValue::value_type ConfigValue::getValueType() const
{
    return _type;
}

WXNString ConfigValue::getType() const
{
    switch (_type) {
    case UINT:
        return WXNString("uint32");
    case SINT:
        return WXNString("sint32");
    case STRING:
        return WXNString("string");
    case BOOL:
        return WXNString("boolean");
    case XML_NODE:
        return WXNString("xmlnode");
    }
    return WXNString("unknown");
}

WXNString ConfigValue::getAsString() const
{
    char digits[16];
    switch (_type) {
    case UINT: {
        WXNSmrPtr<UINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(v->m_uint));
        return WXNString(digits);
    }
    case SINT: {
        WXNSmrPtr<SINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(v->m_int));
        return WXNString(digits);
    }
    case STRING: {
        WXNSmrPtr<StringValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return v->m_sString;
    }
    case BOOL: {
        WXNSmrPtr<BoolValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return WXNString(v->m_bValue ? "true" : "false");
    }
    default:
        break;
    }
    throw ConfigValueException(WXNString(kCannotConvert) + getType() + " to string");
}

uint32_t ConfigValue::getAsUInt() const
{
    if (_type == UINT) {
        WXNSmrPtr<UINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return v->m_uint;
    }
    if (_type == SINT) {
        WXNSmrPtr<SINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return static_cast<uint32_t>(v->m_int);
    }
    throw ConfigValueException(WXNString(kCannotConvert) + getType() + "to unsigned int");
}

int32_t ConfigValue::getAsSInt() const
{
    if (_type == SINT) {
        WXNSmrPtr<SINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return v->m_int;
    }
    if (_type == UINT) {
        WXNSmrPtr<UINTValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return static_cast<int32_t>(v->m_uint);
    }
    throw ConfigValueException(WXNString(kCannotConvert) + getType() + "to integer");
}

bool ConfigValue::getAsBool() const
{
    if (_type == BOOL) {
        WXNSmrPtr<BoolValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return v->m_bValue;
    }
    throw ConfigValueException(WXNString(kCannotConvert) + getType() + "to boolean");
}

WXNSmrPtr<qumo::xml::INode> ConfigValue::getAsXMLNode() const
{
    if (_type == XML_NODE) {
        WXNSmrPtr<XMLNodeValue> v;
        ForceCopySmrPtr(v, m_pValue);
        return v->m_pNode;
    }
    throw ConfigValueException(WXNString(kCannotConvert) + getType() + " to xmlnode");
}
