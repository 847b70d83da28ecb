// SOAPFault11: the SOAP 1.1 fault. It takes its content only through
// setFault11 (faultcode, faultstring) and adds the SOAP 1.2 Upgrade header
// block with setUpdate12; every structured operation leaves it unchanged.
#ifndef SOAPFAULT11_H
#define SOAPFAULT11_H

#include "SOAPFault.h"

class SOAPFault11 : public SOAPFault {
public:
    SOAPFault11();
    virtual ~SOAPFault11();

    WXNSmrPtr<SOAPQName> getFaultCodeAsQName() const override;
    void setFaultCode(const WXNSmrPtr<SOAPQName>& code) override;
    void setFault11(const SOAPString& faultcode, const SOAPString& faultstring) override;
    void setUpdate12(const WXNSmrPtr<SOAPHeader>& header) override;
    void addSenderFault() override;
    void addReceiverFault() override;
    void setFaultRole(const SOAPString& role) override;
    SOAPString getFaultRole() const override;
    void setFaultNode(const SOAPString& node) override;
    SOAPString getFaultNode() const override;
    void appendFaultReasonText(const SOAPString& text, const SOAPString& locale) override;
    void appendFaultSubcode(const WXNSmrPtr<SOAPQName>& subcode) override;
    WXNSmrPtr<SOAPElement> appendDetailEntry(const WXNSmrPtr<SOAPQName>& entryName) override;
    WXNSmrPtr<SOAPElement> setDetailEntryText(const SOAPString& text) override;
    WXNSmrPtr<SOAPElement> appendDetailElement(const WXNSmrPtr<SOAPElement>& element) override;
    void addfaultCode(const SOAPString& codeLocalName) override;
};

#endif
