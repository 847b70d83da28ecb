// WXNCIMValueArray: reads VALUE.ARRAY or VALUE.REFARRAY and is the resulting
// array value. Entries keep document order, except that VALUE.NAMEDINSTANCE
// entries are added after all others at the array's end tag. A VALUE.NULL
// entry is the CIM NULL of the element type, in its place.
//
// Owned by its parent through WXNSmrPtr; owns its entries. Plain pointers to
// the facade and parent are used only while parsing. Read-only afterwards.
#ifndef WXN_CIM_VALUE_ARRAY_H
#define WXN_CIM_VALUE_ARRAY_H

#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class IWexaObject;
class IWexaInstanceName;
class WXNCIMNamedInstance;

class WXNCIMValueArray : public WXNSAXElementHandler,
                         public WXNSAXBodyHandler,
                         public IWexaValue
{
public:
    // typeName is the element type; a non-empty embeddedObject marks an
    // array of embedded objects.
    WXNCIMValueArray(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                     WXNSAXBodyHandler& parentBodyHandler, const WXNString& typeName,
                     const WXNString& embeddedObject);
    WXNCIMValueArray(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                     WXNSAXBodyHandler& parentBodyHandler, const WXNString& typeName);
    ~WXNCIMValueArray() override;

    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;
    const WXNSmrPtr<IWexaType> getType() const override;
    // Each entry's text in double quotes, separated by ",".
    WXNString getAsString() const override;
    // Arrays refuse these with CWexaProviderException.
    int getAsInt() const override;
    bool getAsBool() const override;
    WXNSmrPtr<IWexaObject> getObject() const override;
    WXNSmrPtr<IWexaInstanceName> getReference() const override;
    // Never null.
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > getArray() const override;
    WXNString toString() const override;

private:
    WXNCIMValueArray(const WXNCIMValueArray&);
    WXNCIMValueArray& operator=(const WXNCIMValueArray&);

    void install();

    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
    WXNSmrPtr<IWexaType> _type;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > _array;
    WXNValSlist<WXNSmrPtr<WXNCIMNamedInstance> > _tempNamedInstancesArray;
    WXNString _embeddedObject;
};

#endif
