// SOAPFault12: the SOAP 1.2 fault: Code (Value, Subcode), Reason (Text with
// xml:lang), Node, Role and Detail, all in the fault's own prefix and
// namespace. The factory makes it with its Code and Reason children; the
// operations append, nothing is removed.
#ifndef SOAPFAULT12_H
#define SOAPFAULT12_H

#include "SOAPFault.h"

class SOAPFault12 : public SOAPFault {
public:
    SOAPFault12();
    virtual ~SOAPFault12();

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
    // Each call appends one more Subcode directly under Code; the subcode's
    // prefix is declared by the caller.
    void appendFaultSubcode(const WXNSmrPtr<SOAPQName>& subcode) override;
    WXNSmrPtr<SOAPElement> appendDetailEntry(const WXNSmrPtr<SOAPQName>& entryName) override;
    WXNSmrPtr<SOAPElement> setDetailEntryText(const SOAPString& text) override;
    WXNSmrPtr<SOAPElement> appendDetailElement(const WXNSmrPtr<SOAPElement>& element) override;
    void addfaultCode(const SOAPString& codeLocalName) override;

    virtual void addVersionMismatchFault();
    virtual void addMustUnderstandFault();
    virtual void addDataEncodingUnknownFault();
    virtual void setFaultString(const SOAPString& faultString);
    virtual SOAPString getFaultString() const;
    virtual void setUpdate12();

    // Replace the kept handle only; a caller building its own Code or Reason
    // also appends it as a child.
    void setFaultCodeElement(const WXNSmrPtr<SOAPElement>& element) { mptr_faultCodeElement = element; }
    void setReasonCodeElement(const WXNSmrPtr<SOAPElement>& element) { mptr_reasonElement = element; }

private:
    WXNSmrPtr<SOAPElement> getFaultCodeElement();
    WXNSmrPtr<SOAPElement> getReasonCodeElement();
    void createFaultElement();
    WXNSmrPtr<SOAPElement> makeCodeValueElement(const SOAPStringPtr& prefix, const SOAPStringPtr& uri);
    SOAPString prefixText() const;

    WXNSmrPtr<SOAPElement> mptr_faultCodeElement;
    WXNSmrPtr<SOAPElement> mptr_reasonElement;
    WXNSmrPtr<SOAPElement> mptr_detailElement;
    SOAPString m_role;
    SOAPString m_node;
};

#endif
