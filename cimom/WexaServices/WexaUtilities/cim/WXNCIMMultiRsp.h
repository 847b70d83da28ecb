// WXNCIMMultiRsp: reads MULTIRSP and hands each inner SIMPLERSP to the
// owning message's response list. One thread.
#ifndef WXN_CIM_MULTI_RSP_H
#define WXN_CIM_MULTI_RSP_H

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"

class WXNCIMMessage;
class WXNCIMMethodCall;

class WXNCIMMultiRsp : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMMultiRsp(WXNSAX& sax, WXNCIMMessage& message);
    ~WXNCIMMultiRsp() override;

    // Declared for symmetry with the request side; never defined or used.
    WXNSmrPtr<WXNCIMMethodCall> getMethodCall();

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMMultiRsp(const WXNCIMMultiRsp&);
    WXNCIMMultiRsp& operator=(const WXNCIMMultiRsp&);

    WXNSAX& _sax;
    WXNCIMMessage& _message;
};

#endif
