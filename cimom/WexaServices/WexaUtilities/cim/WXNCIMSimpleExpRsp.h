// WXNCIMSimpleExpRsp: reads SIMPLEEXPRSP (an export response) and keeps its
// EXPMETHODRESPONSE. Created by the message; one thread.
#ifndef WXN_CIM_SIMPLE_EXP_RSP_H
#define WXN_CIM_SIMPLE_EXP_RSP_H

#include "WXNCIMExpMethodResponse.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class WXNCIMSimpleExpRsp : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMSimpleExpRsp(WXNSAX& sax, WXNSAXElementHandler& parent);
    ~WXNCIMSimpleExpRsp() override;

    // Null when the SIMPLEEXPRSP held no method response.
    WXNSmrPtr<WXNCIMExpMethodResponse> getMethodResponse() const { return _methodResponse; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMSimpleExpRsp(const WXNCIMSimpleExpRsp&);
    WXNCIMSimpleExpRsp& operator=(const WXNCIMSimpleExpRsp&);

    WXNSAX& _sax;
    WXNSAXElementHandler& _elementHandler;
    WXNSmrPtr<WXNCIMExpMethodResponse> _methodResponse;
    // A replaced response may still be the facade's body handler.
    WXNValSlist<WXNSmrPtr<WXNCIMExpMethodResponse> > _replaced;
};

#endif
