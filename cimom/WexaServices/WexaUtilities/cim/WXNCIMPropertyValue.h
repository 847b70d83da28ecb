// WXNCIMPropertyValue: reads PROPERTY and PROPERTY.REFERENCE inside an
// INSTANCE and is the IWexaProperty consumers see. Also built detached,
// around a ready value, for the copies an instance hands out.
//
// The value is whichever child came last: a VALUE (an instance path when the
// class definition marks the property "Reference"), VALUE.REFERENCE,
// CLASSNAME, INSTANCENAME/INSTANCEPATH, INSTANCE, VALUE.ARRAY/REFARRAY,
// VALUE.OBJECTWITHPATH (taken as the value at the property's end tag), or
// text read by the type name. QUALIFIER content is skipped. A property
// without a usable value has a null value, and getType() then raises the
// shared pointer's null-pointer exception.
//
// Built by the parsing thread, read-only afterwards; no locks.
#ifndef WXN_CIM_PROPERTY_VALUE_H
#define WXN_CIM_PROPERTY_VALUE_H

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNCIMInstance;

class WXNCIMPropertyValue : public WXNSAXElementHandler, public WXNSAXBodyHandler, public IWexaProperty
{
public:
    // Reading forms: take over the facade (start, end and body events) and
    // give it back to the instance at the property's end tag.
    WXNCIMPropertyValue(WXNSAX& sax, WXNCIMInstance& instance, const WXNString& className,
                        const WXNString& classNamespace, const WXNString& name,
                        const WXNString& typeName, const WXNString& embeddedObject, bool isKey);
    WXNCIMPropertyValue(WXNSAX& sax, WXNCIMInstance& instance, const WXNString& name,
                        const WXNString& typeName, const WXNString& embeddedObject, bool isKey);
    // Detached: the type name is taken from the value's type, so value and
    // type must not be null (else the null-pointer exception is raised).
    WXNCIMPropertyValue(const WXNString& name, WXNSmrPtr<IWexaValue> value, bool isKey);
    ~WXNCIMPropertyValue() override;

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    const WXNString& getName() const override;
    const WXNSmrPtr<IWexaValue> getValue() const override;
    const WXNSmrPtr<IWexaType> getType() const override;
    bool processBody(const WXNString& body) override;
    bool isKey() const override;

    // The TYPE text (or a KEYVALUE's VALUETYPE); empty for PROPERTY.REFERENCE.
    const WXNString& getTypeName() const { return _typeName; }

private:
    WXNCIMPropertyValue(const WXNCIMPropertyValue&);
    WXNCIMPropertyValue& operator=(const WXNCIMPropertyValue&);

    WXNString _classNamespace;
    WXNString _className;
    WXNString _name;
    WXNString _typeName;
    WXNString _embeddedObject;
    WXNSmrPtr<IWexaValue> _value;
    // A VALUE.OBJECTWITHPATH reader, owned until the property's end tag.
    IWexaObject* _instance;
    WXNCIMInstance* _parentInstance;
    WXNSAX* _sax;
    bool _isKey;
    bool _inQualifier;
};

#endif
