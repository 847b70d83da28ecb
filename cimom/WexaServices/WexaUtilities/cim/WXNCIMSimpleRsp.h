// WXNCIMSimpleRsp: reads SIMPLERSP and keeps its method response. Created by
// the message or by the MULTIRSP reader; one thread.
#ifndef WXN_CIM_SIMPLE_RSP_H
#define WXN_CIM_SIMPLE_RSP_H

#include "WXNCIMMethodResponse.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"

class WXNCIMSimpleRsp : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMSimpleRsp(WXNSAX& sax, WXNSAXElementHandler& parent);
    ~WXNCIMSimpleRsp() override;

    // Null when the SIMPLERSP held no method response.
    WXNSmrPtr<WXNCIMMethodResponse> getMethodResponse() const { return _methodResponse; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMSimpleRsp(const WXNCIMSimpleRsp&);
    WXNCIMSimpleRsp& operator=(const WXNCIMSimpleRsp&);

    WXNSAX& _sax;
    WXNSAXElementHandler& _elementHandler;
    WXNSmrPtr<WXNCIMMethodResponse> _methodResponse;
};

#endif
