// SOAPFault: the version-independent interface of the fault element of a
// body. Made by the message factory of the message's version
// (SOAPBody::addFault); producers then set a code, one reason text ("en-US")
// and, for WS-Management, a subcode and a detail element.
#ifndef SOAPFAULT_H
#define SOAPFAULT_H

#include "SOAPElement.h"
#include "SOAPHeader.h"

class SOAPFault : public SOAPElement {
public:
    SOAPFault();
    virtual ~SOAPFault();

    virtual WXNSmrPtr<SOAPQName> getFaultCodeAsQName() const = 0;
    virtual void setFaultCode(const WXNSmrPtr<SOAPQName>& code) = 0;
    virtual void setFault11(const SOAPString& faultcode, const SOAPString& faultstring);
    virtual void setUpdate12(const WXNSmrPtr<SOAPHeader>& header);
    virtual void addSenderFault() = 0;
    virtual void addReceiverFault() = 0;
    virtual void setFaultRole(const SOAPString& role) = 0;
    virtual SOAPString getFaultRole() const = 0;
    virtual void setFaultNode(const SOAPString& node) = 0;
    virtual SOAPString getFaultNode() const = 0;
    virtual void appendFaultReasonText(const SOAPString& text, const SOAPString& locale) = 0;
    virtual void appendFaultSubcode(const WXNSmrPtr<SOAPQName>& subcode) = 0;
    virtual WXNSmrPtr<SOAPElement> appendDetailEntry(const WXNSmrPtr<SOAPQName>& entryName) = 0;
    virtual WXNSmrPtr<SOAPElement> setDetailEntryText(const SOAPString& text) = 0;
    virtual WXNSmrPtr<SOAPElement> appendDetailElement(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual void addfaultCode(const SOAPString& codeLocalName) = 0;
};

#endif
