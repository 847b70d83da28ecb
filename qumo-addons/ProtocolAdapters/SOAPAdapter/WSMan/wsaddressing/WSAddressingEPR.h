// WSAddressingEPR: an endpoint reference read from a request (From,
// ReplyTo, FaultTo, EndpointReference or any element holding an Address).
// Owned through WXNSmrPtr; belongs to one message.
#ifndef WSADDRESSING_EPR_H
#define WSADDRESSING_EPR_H

#include <vector>

#include "SOAPElement.h"
#include "SOAPQName.h"

class WSAddressingEPR : public SOAPElement {
public:
    ~WSAddressingEPR() override {}

    virtual void setEPRRoot(const WXNSmrPtr<SOAPElement>& root) = 0;
    virtual WXNSmrPtr<SOAPElement> getEPRRoot() const = 0;
    virtual void setAddress(const WXNSmrPtr<SOAPElement>& address) = 0;
    virtual WXNSmrPtr<SOAPElement> getAddress() const = 0;
    // The Address text; null without an Address or without text.
    virtual SOAPStringPtr getAddressText() const = 0;
    virtual void addReferenceProperty(const WXNSmrPtr<SOAPElement>& property) = 0;
    virtual void addReferenceParameter(const WXNSmrPtr<SOAPElement>& parameter) = 0;
    virtual void setMetadata(const WXNSmrPtr<SOAPElement>& metadata) = 0;
    virtual WXNSmrPtr<SOAPQName> getServiceName() const = 0;
    virtual void setServiceName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual void setServiceNamePortName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual const std::vector<WXNSmrPtr<SOAPElement> >& getReferenceParameterVector() const = 0;
};

#endif
