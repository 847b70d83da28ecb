// WXNCIMSimpleRq: reads SIMPLEREQ and keeps its method call. Created by the
// message or by the MULTIREQ reader; one thread.
#ifndef WXN_CIM_SIMPLE_RQ_H
#define WXN_CIM_SIMPLE_RQ_H

#include "WXNCIMMethodCall.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"

class WXNCIMSimpleRq : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMSimpleRq(WXNSAX& sax, WXNSAXElementHandler& parent);
    ~WXNCIMSimpleRq() override;

    // Null when the SIMPLEREQ held no method call.
    WXNSmrPtr<WXNCIMMethodCall> getMethodCall() const { return _methodCall; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMSimpleRq(const WXNCIMSimpleRq&);
    WXNCIMSimpleRq& operator=(const WXNCIMSimpleRq&);

    WXNSAX& _sax;
    WXNSAXElementHandler& _elementHandler;

public:
    bool isPartOfMultiRequest;

private:
    WXNSmrPtr<WXNCIMMethodCall> _methodCall;
};

#endif
