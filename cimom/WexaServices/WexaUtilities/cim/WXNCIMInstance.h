// WXNCIMInstance: reads an INSTANCE element and is, once read, the instance
// object consumers see through IWexaObject.
//
// Properties are kept newest first, so getPropertyAt(0) is the last
// PROPERTY of the document and getPropertyByName finds the last one of a
// name. The property objects handed out are new detached copies sharing the
// stored value. The instance name given by the parent only marks key
// properties; getInstanceName() is a key-less name of the class.
//
// Built by the parsing thread, read-only afterwards; no locks.
#ifndef WXN_CIM_INSTANCE_H
#define WXN_CIM_INSTANCE_H

#include <cstddef>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMInstance : public WXNSAXElementHandler, public WXNSAXBodyHandler, public IWexaObject
{
public:
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

    // Both take over the facade (start, end and body events).
    WXNCIMInstance(const WXNString& className, const WXNString& classNamespace, WXNSAX& sax,
                   WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                   WXNSmrPtr<IWexaInstanceName> instanceName);
    WXNCIMInstance(const WXNString& className, WXNSAX& sax, WXNSAXElementHandler& parent,
                   WXNSAXBodyHandler& parentBody, WXNSmrPtr<IWexaInstanceName> instanceName);
    ~WXNCIMInstance() override;

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;

    const WXNString& getClassName() const override;
    // A new key-less name of the class, without a namespace path.
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    // PROPERTY.ARRAY entries included; the flag is not used.
    size_t getNumberOfProperties(bool includeBaseclass = false) const override;
    // Null past the end and for a property without value or without type.
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index, bool includeBaseclass = false) override;
    // The newest property of that name (ignoring case) with a typed value;
    // its copy never reports itself a key.
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name,
                                               bool includeBaseclass = false) override;

    bool processBody(const WXNString& body) override;

    WXNString getClassname() const { return _className; }
    // The PROPERTY.ARRAY reader itself, first of that name in document order.
    WXNSmrPtr<IWexaProperty> getPropertyArrayByName(const WXNString& name) const;
    bool _isKeyProperty(const WXNString& name) const;

private:
    WXNCIMInstance(const WXNCIMInstance&);
    WXNCIMInstance& operator=(const WXNCIMInstance&);

    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
    WXNString _className;
    WXNString _classNamespace;
    WXNSmrPtr<IWexaInstanceName> _instanceName;
    PropertyList _properties;
    PropertyList _propertyArrays;
};

#endif
