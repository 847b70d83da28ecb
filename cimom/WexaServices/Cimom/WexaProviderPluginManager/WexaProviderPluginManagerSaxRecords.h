// The registration reader's records of one registration file: classes with
// their properties, methods and parameters (each carrying its qualifiers),
// and qualifier definitions with their scope and flavor keywords and
// default value. Plain data: filled by the reader on the start-up thread,
// then read once where the class metadata is built.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_SAX_RECORDS_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_SAX_RECORDS_H

#include <cstdint>

#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaProviderPluginManagerSaxProviderQualifier.h"

class WexaProviderPluginManagerSaxProviderQualified {
public:
    WexaProviderPluginManagerSaxQualifierList _qualifiers;
};

class WexaProviderPluginManagerSaxProviderProperty
    : public WexaProviderPluginManagerSaxProviderQualified {
public:
    WexaProviderPluginManagerSaxProviderProperty(const WXNString& name, const WXNString& type);
    virtual ~WexaProviderPluginManagerSaxProviderProperty();

    WXNString _propertyName;
    WXNString _propertyType;
};

class WexaProviderPluginManagerSaxProviderParameter
    : public WexaProviderPluginManagerSaxProviderQualified {
public:
    WexaProviderPluginManagerSaxProviderParameter(const WXNString& name, const WXNString& type);
    virtual ~WexaProviderPluginManagerSaxProviderParameter();

    WXNString _parameterName;
    WXNString _parameterType;
};

class WexaProviderPluginManagerSaxProviderMethod
    : public WexaProviderPluginManagerSaxProviderQualified {
public:
    WexaProviderPluginManagerSaxProviderMethod(const WXNString& name, const WXNString& returnType);
    virtual ~WexaProviderPluginManagerSaxProviderMethod();

    WXNString _methodName;
    WXNString _methodReturnType;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> > _parameters;
};

class WexaProviderPluginManagerSaxProviderClass
    : public WexaProviderPluginManagerSaxProviderQualified {
public:
    // baseClassName is empty for a root class.
    WexaProviderPluginManagerSaxProviderClass(const WXNString& className,
                                              const WXNString& baseClassName);
    virtual ~WexaProviderPluginManagerSaxProviderClass();

    WXNString _className;
    WXNString _baseClassName;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> > _properties;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> > _methods;
};

// A scope keyword and its bit; an unknown keyword throws WXNXMLError.
class WexaProviderPluginManagerSaxProviderScopeValue {
public:
    explicit WexaProviderPluginManagerSaxProviderScopeValue(const WXNString& value);
    virtual ~WexaProviderPluginManagerSaxProviderScopeValue();
    uint32_t getScope() const { return _scope; }

    WXNString _value;
    uint32_t _scope;
};

// A flavor keyword and its bit; an unknown keyword throws WXNXMLError.
class WexaProviderPluginManagerSaxProviderFlavorValue {
public:
    explicit WexaProviderPluginManagerSaxProviderFlavorValue(const WXNString& value);
    virtual ~WexaProviderPluginManagerSaxProviderFlavorValue();
    uint32_t getFlavor() const { return _flavor; }

    WXNString _value;
    uint32_t _flavor;
};

class WexaProviderPluginManagerSaxProviderQualifierDef {
public:
    WexaProviderPluginManagerSaxProviderQualifierDef(const WXNString& name, const WXNString& type,
                                                     bool isArray);
    virtual ~WexaProviderPluginManagerSaxProviderQualifierDef();

    WXNString _qualifierDefName;
    WXNString _qualifierDefType;
    bool _qualifierDefIsArray;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderScopeValue> > _scopeValueList;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderFlavorValue> > _flavorValueList;
    // Null until a default value is read.
    WXNSmrPtr<IWexaValue> _defaultValue;
};

#endif
