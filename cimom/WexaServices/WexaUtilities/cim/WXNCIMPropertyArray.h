// WXNCIMPropertyArray: reads PROPERTY.ARRAY inside an INSTANCE and is an
// IWexaProperty whose value is the VALUE.ARRAY reader (null when the element
// had none). Its own getType() is null; the element type is getTypeName().
// QUALIFIER content is skipped.
//
// Built by the parsing thread, read-only afterwards; no locks.
#ifndef WXN_CIM_PROPERTY_ARRAY_H
#define WXN_CIM_PROPERTY_ARRAY_H

#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNCIMPropertyArray : public WXNSAXElementHandler, public WXNSAXBodyHandler, public IWexaProperty
{
public:
    // Takes over the facade (start, end and body events).
    WXNCIMPropertyArray(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                        const WXNString& name, const WXNString& typeName,
                        const WXNString& embeddedObject);
    ~WXNCIMPropertyArray() override;

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    const WXNString& getName() const override;
    const WXNSmrPtr<IWexaValue> getValue() const override;
    bool processBody(const WXNString& body) override;

    const WXNString& getTypeName() const { return _typeName; }

private:
    WXNCIMPropertyArray(const WXNCIMPropertyArray&);
    WXNCIMPropertyArray& operator=(const WXNCIMPropertyArray&);

    WXNString _name;
    WXNString _typeName;
    WXNSmrPtr<IWexaValue> _valueArray;
    WXNString _embeddedObject;
    WXNSAXElementHandler* _parent;
    WXNSAXBodyHandler* _parentBody;
    WXNSAX* _sax;
    bool _inQualifier;
};

#endif
