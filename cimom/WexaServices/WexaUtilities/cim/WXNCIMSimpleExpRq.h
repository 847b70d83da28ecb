// WXNCIMSimpleExpRq: reads SIMPLEEXPREQ (an export request) and keeps its
// method call. Created by the message; one thread.
#ifndef WXN_CIM_SIMPLE_EXP_RQ_H
#define WXN_CIM_SIMPLE_EXP_RQ_H

#include "WXNCIMMethodCall.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"

class WXNCIMSimpleExpRq : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMSimpleExpRq(WXNSAX& sax, WXNSAXElementHandler& parent);
    ~WXNCIMSimpleExpRq() override;

    // Null when the SIMPLEEXPREQ held no method call.
    WXNSmrPtr<WXNCIMMethodCall> getMethodCall() const { return _methodCall; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMSimpleExpRq(const WXNCIMSimpleExpRq&);
    WXNCIMSimpleExpRq& operator=(const WXNCIMSimpleExpRq&);

    WXNSAX& _sax;
    WXNSAXElementHandler& _elementHandler;
    WXNSmrPtr<WXNCIMMethodCall> _methodCall;
};

#endif
