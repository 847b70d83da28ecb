#include "SOAPFault11.h"

#include "SOAPDefinitions.h"

SOAPFault11::SOAPFault11() {}

SOAPFault11::~SOAPFault11() {}

WXNSmrPtr<SOAPQName> SOAPFault11::getFaultCodeAsQName() const
{
    return WXNSmrPtr<SOAPQName>();
}

void SOAPFault11::setFaultCode(const WXNSmrPtr<SOAPQName>&) {}

void SOAPFault11::setFault11(const SOAPString& faultcode, const SOAPString& faultstring)
{
    WXNSmrPtr<SOAPElement> code = makeElement(SOAPDefinitions::SOAP_FAULT_1_1_CODE, "", "");
    code->setTextValue(faultcode);
    addChildElement(code);
    WXNSmrPtr<SOAPElement> text = makeElement(SOAPDefinitions::SOAP_FAULT_1_1_STRING, "", "");
    text->setTextValue(faultstring);
    addChildElement(text);
}

// The Upgrade block belongs to the SOAP 1.2 envelope namespace (the SOAP 1.1
// Header admits no block of its own namespace): it is written under the
// prefix fault prefix + "Soap12", declared on Upgrade, which also names the
// supported envelope.
void SOAPFault11::setUpdate12(const WXNSmrPtr<SOAPHeader>& header)
{
    const SOAPString q = *getQname()->getPrefix() + "Soap12";
    const SOAPStringPtr prefix(new SOAPString(q));
    const SOAPStringPtr uri(new SOAPString(SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE));
    WXNSmrPtr<SOAPElement> upgrade = makeElement(SOAPString("Upgrade"), prefix, uri);
    upgrade->addNamespaceDeclaration(q, SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE);
    header->addChildElement(upgrade);
    WXNSmrPtr<SOAPElement> supported = makeElement(SOAPString("SupportedEnvelope"), prefix, uri);
    supported->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("qname", "", "")), (q + ":Envelope").c_str());
    upgrade->addChildElement(supported);
    supported->setParent(upgrade);
}

void SOAPFault11::addSenderFault() {}

void SOAPFault11::addReceiverFault() {}

void SOAPFault11::setFaultRole(const SOAPString&) {}

SOAPString SOAPFault11::getFaultRole() const
{
    return SOAPString();
}

void SOAPFault11::setFaultNode(const SOAPString&) {}

SOAPString SOAPFault11::getFaultNode() const
{
    return SOAPString();
}

void SOAPFault11::appendFaultReasonText(const SOAPString&, const SOAPString&) {}

void SOAPFault11::appendFaultSubcode(const WXNSmrPtr<SOAPQName>&) {}

WXNSmrPtr<SOAPElement> SOAPFault11::appendDetailEntry(const WXNSmrPtr<SOAPQName>&)
{
    return WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPElement> SOAPFault11::setDetailEntryText(const SOAPString&)
{
    return WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPElement> SOAPFault11::appendDetailElement(const WXNSmrPtr<SOAPElement>&)
{
    return WXNSmrPtr<SOAPElement>();
}

void SOAPFault11::addfaultCode(const SOAPString&) {}
