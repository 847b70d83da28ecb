// WXNCIMReturnValue: reads RETURNVALUE or IRETURNVALUE: a value, a value
// array, an instance or named instances. For an extrinsic response that
// holds only named instances, the first becomes the value at the end tag.
// One thread.
#ifndef WXN_CIM_RETURN_VALUE_H
#define WXN_CIM_RETURN_VALUE_H

#include "IWexaValue.h"
#include "WXNCIMInstance.h"
#include "WXNCIMNamedInstance.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMReturnValue : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMNamedInstance> > > NamedInstanceListPtr;

    WXNCIMReturnValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody, bool isIntrinsic,
                      const WXNString& typeName);
    ~WXNCIMReturnValue() override;

    WXNSmrPtr<IWexaValue> getValue() const { return _value; }
    // Document order; null when there were none.
    NamedInstanceListPtr getNamedInstanceList() const { return _namedInstances; }
    WXNSmrPtr<WXNCIMInstance> getInstance() const { return _instance; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMReturnValue(const WXNCIMReturnValue&);
    WXNCIMReturnValue& operator=(const WXNCIMReturnValue&);

    WXNSmrPtr<IWexaValue> _value;
    NamedInstanceListPtr _namedInstances;
    WXNSmrPtr<WXNCIMInstance> _instance;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
    bool _isIntrinsic;
    WXNString _typeName;
};

#endif
