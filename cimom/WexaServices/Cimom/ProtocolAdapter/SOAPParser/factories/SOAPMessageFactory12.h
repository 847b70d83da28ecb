// SOAPMessageFactory12: the message factory of SOAP 1.2: its envelope
// namespace, version 1, faults made with their Code and Reason children.
#ifndef SOAPMESSAGEFACTORY12_H
#define SOAPMESSAGEFACTORY12_H

#include "SOAPMessageFactory.h"

class SOAPMessageFactory12 : public SOAPMessageFactory {
public:
    SOAPMessageFactory12();
    virtual ~SOAPMessageFactory12();

    WXNSmrPtr<SOAPMessage> createEmptySOAPMessage(int empty) override;
    WXNSmrPtr<SOAPMessage> createSOAPFaultMessage() override;
    WXNSmrPtr<SOAPFault> createSOAPFault(const WXNSmrPtr<SOAPQName>& name) override;
    void setMessageVersion(const WXNSmrPtr<SOAPMessage>& message);

protected:
    int protocol() const override;
};

#endif
