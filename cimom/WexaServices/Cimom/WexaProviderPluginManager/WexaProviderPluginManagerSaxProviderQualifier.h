// The registration reader's records of one qualifier and of its value texts,
// in document order. Plain data: the reader fills them on the start-up
// thread; the class metadata reads them once when it builds its qualifiers.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_SAX_PROVIDER_QUALIFIER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_SAX_PROVIDER_QUALIFIER_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WexaProviderPluginManagerSaxProviderQualifierValue {
public:
    explicit WexaProviderPluginManagerSaxProviderQualifierValue(const WXNString& value)
        : _value(value)
    {
    }
    virtual ~WexaProviderPluginManagerSaxProviderQualifierValue() {}

    WXNString _value;
};

class WexaProviderPluginManagerSaxProviderQualifier {
public:
    typedef WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierValue> > ValueList;

    explicit WexaProviderPluginManagerSaxProviderQualifier(const WXNString& qualifierName)
        : _qualifierName(qualifierName)
    {
    }
    virtual ~WexaProviderPluginManagerSaxProviderQualifier() {}

    WXNString _qualifierName;
    ValueList _values;
};

typedef WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> >
    WexaProviderPluginManagerSaxQualifierList;

#endif
