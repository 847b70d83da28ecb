#include "WexaProviderPluginManagerSaxRecords.h"

#include "WXNXMLError.h"

namespace {

struct Keyword {
    const char* text;
    uint32_t bit;
};

const Keyword ScopeKeywords[] = {
    {"any", 0x7FFFFFFF}, {"class", 0x1},      {"association", 0x2}, {"indication", 0x4},
    {"property", 0x8},   {"reference", 0x10}, {"method", 0x20},     {"parameter", 0x40},
};

const Keyword FlavorKeywords[] = {
    {"disableoverride", 0x1}, {"tosubclass", 0x2},      {"translatable", 0x4},
    {"restricted", 0x8},      {"enableoverride", 0x10},
};

template <size_t N>
bool lookUp(const Keyword (&table)[N], const WXNString& value, uint32_t& bit)
{
    for (const Keyword& k : table) {
        if (value.equalsIgnoreCase(k.text)) {
            bit = k.bit;
            return true;
        }
    }
    return false;
}

}  // namespace

WexaProviderPluginManagerSaxProviderProperty::WexaProviderPluginManagerSaxProviderProperty(
    const WXNString& name, const WXNString& type)
    : _propertyName(name), _propertyType(type)
{
}
WexaProviderPluginManagerSaxProviderProperty::~WexaProviderPluginManagerSaxProviderProperty() {}

WexaProviderPluginManagerSaxProviderParameter::WexaProviderPluginManagerSaxProviderParameter(
    const WXNString& name, const WXNString& type)
    : _parameterName(name), _parameterType(type)
{
}
WexaProviderPluginManagerSaxProviderParameter::~WexaProviderPluginManagerSaxProviderParameter() {}

WexaProviderPluginManagerSaxProviderMethod::WexaProviderPluginManagerSaxProviderMethod(
    const WXNString& name, const WXNString& returnType)
    : _methodName(name), _methodReturnType(returnType)
{
}
WexaProviderPluginManagerSaxProviderMethod::~WexaProviderPluginManagerSaxProviderMethod() {}

WexaProviderPluginManagerSaxProviderClass::WexaProviderPluginManagerSaxProviderClass(
    const WXNString& className, const WXNString& baseClassName)
    : _className(className), _baseClassName(baseClassName)
{
}
WexaProviderPluginManagerSaxProviderClass::~WexaProviderPluginManagerSaxProviderClass() {}

WexaProviderPluginManagerSaxProviderScopeValue::WexaProviderPluginManagerSaxProviderScopeValue(
    const WXNString& value)
    : _value(value), _scope(0)
{
    if (!lookUp(ScopeKeywords, value, _scope))
        throw WXNXMLError("Illegal value for SCOPEVALUE element. " + value);
}
WexaProviderPluginManagerSaxProviderScopeValue::~WexaProviderPluginManagerSaxProviderScopeValue() {}

WexaProviderPluginManagerSaxProviderFlavorValue::WexaProviderPluginManagerSaxProviderFlavorValue(
    const WXNString& value)
    : _value(value), _flavor(0)
{
    if (!lookUp(FlavorKeywords, value, _flavor))
        throw WXNXMLError("Illegal value for FLAVORVALUE element: " + value);
}
WexaProviderPluginManagerSaxProviderFlavorValue::~WexaProviderPluginManagerSaxProviderFlavorValue()
{
}

WexaProviderPluginManagerSaxProviderQualifierDef::WexaProviderPluginManagerSaxProviderQualifierDef(
    const WXNString& name, const WXNString& type, bool isArray)
    : _qualifierDefName(name),
      _qualifierDefType(type),
      _qualifierDefIsArray(isArray),
      _defaultValue(nullptr)
{
}
WexaProviderPluginManagerSaxProviderQualifierDef::
    ~WexaProviderPluginManagerSaxProviderQualifierDef()
{
}
