// SOAPMessageFactory11: the message factory of SOAP 1.1: the envelope
// namespace with its final slash, version 0, faults without children.
#ifndef SOAPMESSAGEFACTORY11_H
#define SOAPMESSAGEFACTORY11_H

#include "SOAPMessageFactory.h"

class SOAPMessageFactory11 : public SOAPMessageFactory {
public:
    SOAPMessageFactory11();
    virtual ~SOAPMessageFactory11();

    WXNSmrPtr<SOAPMessage> createEmptySOAPMessage(int empty) override;
    WXNSmrPtr<SOAPMessage> createSOAPFaultMessage() override;
    WXNSmrPtr<SOAPFault> createSOAPFault(const WXNSmrPtr<SOAPQName>& name) override;
    void setMessageVersion(const WXNSmrPtr<SOAPMessage>& message);

protected:
    int protocol() const override;
};

#endif
