// WXNCIMValueReference: reads VALUE.REFERENCE and is the resulting reference
// value. Its instance name is read from the path child (INSTANCENAME,
// INSTANCEPATH, LOCALINSTANCEPATH, CLASSPATH, LOCALCLASSPATH or CLASSNAME);
// its type and text carry the class name given on that child, which is empty
// for the path forms.
//
// Owned by its parent through WXNSmrPtr; owns the instance name. Plain
// pointers to the facade and parent are used only while parsing.
#ifndef WXN_CIM_VALUE_REFERENCE_H
#define WXN_CIM_VALUE_REFERENCE_H

#include "IWexaInstanceName.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNCIMValueReference : public IWexaValue,
                             public WXNSAXElementHandler,
                             public WXNSAXBodyHandler
{
public:
    WXNCIMValueReference(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                         WXNSAXBodyHandler& parentBodyHandler);
    ~WXNCIMValueReference() override;

    // A reference type named after the class; not atomic.
    const WXNSmrPtr<IWexaType> getType() const override;
    // The class name, not the path.
    WXNString getAsString() const override;
    // Null when the element held no path child.
    WXNSmrPtr<IWexaInstanceName> getReference() const override;
    // The instance name's text; empty without one.
    WXNString toString() const override;

    bool processBody(const WXNString& body) override;
    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;

private:
    WXNCIMValueReference(const WXNCIMValueReference&);
    WXNCIMValueReference& operator=(const WXNCIMValueReference&);

    WXNSmrPtr<IWexaInstanceName> _instanceName;
    WXNString _className;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
};

#endif
