// WXNCIMValueObject: reads VALUE.OBJECT and is the resulting embedded-object
// value; only an INSTANCE child is read (a CLASS is ignored).
//
// Owned by its parent through WXNSmrPtr; owns the instance reader through its
// object value. Plain pointers to the facade and parent are used only while
// parsing.
#ifndef WXN_CIM_VALUE_OBJECT_H
#define WXN_CIM_VALUE_OBJECT_H

#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class IWexaObject;

class WXNCIMValueObject : public IWexaValue,
                          public WXNSAXElementHandler,
                          public WXNSAXBodyHandler
{
public:
    WXNCIMValueObject(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                      WXNSAXBodyHandler& parentBodyHandler);
    ~WXNCIMValueObject() override;

    // Both forward to the object value; without an INSTANCE child they raise
    // WXNSmrPtr's null-pointer exception.
    WXNString getAsString() const override;
    WXNSmrPtr<IWexaObject> getObject() const override;

    bool processBody(const WXNString& body) override;
    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;

private:
    WXNCIMValueObject(const WXNCIMValueObject&);
    WXNCIMValueObject& operator=(const WXNCIMValueObject&);

    WXNSmrPtr<IWexaValue> _value;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
};

#endif
