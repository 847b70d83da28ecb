// WXNCIMMultiRq: reads MULTIREQ and hands each inner SIMPLEREQ to the
// owning message's request list. One thread.
#ifndef WXN_CIM_MULTI_RQ_H
#define WXN_CIM_MULTI_RQ_H

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"

class WXNCIMMessage;
class WXNCIMMethodCall;

class WXNCIMMultiRq : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMMultiRq(WXNSAX& sax, WXNCIMMessage& message);
    ~WXNCIMMultiRq() override;

    // Declared for symmetry with the single request; never defined or used.
    WXNSmrPtr<WXNCIMMethodCall> getMethodCall();

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMMultiRq(const WXNCIMMultiRq&);
    WXNCIMMultiRq& operator=(const WXNCIMMultiRq&);

    WXNSAX& _sax;
    WXNCIMMessage& _message;
};

#endif
