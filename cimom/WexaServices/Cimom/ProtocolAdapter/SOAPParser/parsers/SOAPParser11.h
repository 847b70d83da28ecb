// SOAPParser11: stands for SOAP 1.1, which the server does not process: its
// constructor always throws the SOAP 1.1 VersionMismatch fault (with the
// Upgrade header block naming SOAP 1.2), so no instance is ever completed.
#ifndef SOAPPARSER11_H
#define SOAPPARSER11_H

#include "SOAPMessageFactory.h"
#include "SOAPParser.h"

class SOAPParser11 : public SOAPParser {
public:
    SOAPParser11();
    virtual ~SOAPParser11();

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override { return mptr_soapMessage; }

private:
    WXNSmrPtr<SOAPMessageFactoryBase> mptr_soapMessageFactory;
    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
};

#endif
