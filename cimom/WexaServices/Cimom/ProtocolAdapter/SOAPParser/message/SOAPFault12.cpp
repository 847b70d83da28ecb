#include "SOAPFault12.h"

#include "SOAPDefinitions.h"
#include "SOAPException.h"

SOAPFault12::SOAPFault12() {}

SOAPFault12::~SOAPFault12() {}

SOAPString SOAPFault12::prefixText() const
{
    const SOAPString* prefix = getQname()->getPrefix().Get();
    return prefix ? *prefix : SOAPString();
}

WXNSmrPtr<SOAPElement> SOAPFault12::getFaultCodeElement()
{
    if (mptr_faultCodeElement.IsNull())
        mptr_faultCodeElement = getChildElementByLocalNameAndPrefix(SOAPDefinitions::SOAP_FAULT_1_2_CODE,
                                                                    prefixText(), false);
    return mptr_faultCodeElement;
}

WXNSmrPtr<SOAPElement> SOAPFault12::getReasonCodeElement()
{
    if (mptr_reasonElement.IsNull())
        mptr_reasonElement = getChildElementByLocalNameAndPrefix(SOAPDefinitions::SOAP_FAULT_1_2_REASON,
                                                                 prefixText(), false);
    return mptr_reasonElement;
}

void SOAPFault12::createFaultElement()
{
    if (!mptr_detailElement.IsNull())
        return;
    const WXNSmrPtr<SOAPQName> name = getQname();
    mptr_detailElement =
        makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_DETAIL), name->getPrefix(), name->getUri());
    addChildElement(mptr_detailElement);
}

WXNSmrPtr<SOAPElement> SOAPFault12::makeCodeValueElement(const SOAPStringPtr& prefix, const SOAPStringPtr& uri)
{
    return makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_CODE_VALUE), prefix, uri);
}

WXNSmrPtr<SOAPQName> SOAPFault12::getFaultCodeAsQName() const
{
    WXNSmrPtr<SOAPElement> value =
        getChildElementByLocalNameAndPrefix(SOAPDefinitions::SOAP_FAULT_1_2_CODE_VALUE, prefixText(), true);
    if (value.IsNull())
        return WXNSmrPtr<SOAPQName>();
    const WXNSmrPtr<SOAPQName> name = getQname();
    return WXNSmrPtr<SOAPQName>(new SOAPQName(value->getTextValue(), name->getPrefix(), name->getUri()));
}

void SOAPFault12::setFaultCode(const WXNSmrPtr<SOAPQName>& code)
{
    WXNSmrPtr<SOAPElement> codeElement = getFaultCodeElement();
    const WXNSmrPtr<SOAPQName> name = getQname();
    WXNSmrPtr<SOAPElement> value = makeCodeValueElement(name->getPrefix(), name->getUri());
    value->setTextValue(code->getQualifiedName());
    codeElement->addChildElement(value);
}

void SOAPFault12::addfaultCode(const SOAPString& codeLocalName)
{
    const WXNSmrPtr<SOAPQName> name = getQname();
    setFaultCode(WXNSmrPtr<SOAPQName>(new SOAPQName(SOAPStringPtr(new SOAPString(codeLocalName)),
                                                    SOAPStringPtr(new SOAPString(*name->getPrefix())),
                                                    SOAPStringPtr(new SOAPString(*name->getUri())))));
}

void SOAPFault12::addSenderFault()
{
    addfaultCode(SOAPDefinitions::SOAP_FAULT_1_2_SENDER);
}

void SOAPFault12::addReceiverFault()
{
    addfaultCode(SOAPDefinitions::SOAP_FAULT_1_2_RECEIVER);
}

void SOAPFault12::addMustUnderstandFault()
{
    addfaultCode(SOAPDefinitions::SOAP_FAULT_MUST_UNDERSTAND);
}

void SOAPFault12::addVersionMismatchFault()
{
    addfaultCode(SOAPDefinitions::SOAP_FAULT_VERSION_MISMATCH);
}

void SOAPFault12::addDataEncodingUnknownFault()
{
    addfaultCode(SOAPDefinitions::SOAP_FAULT_1_2_DATA_ENCODING_UNKNOWN);
}

void SOAPFault12::appendFaultSubcode(const WXNSmrPtr<SOAPQName>& subcode)
{
    if (subcode.IsNull())
        throw SOAPException("'subcode' can't be NULL", 6, SOAPDefinitions::SOAP_1_2_PROTOCOL);
    WXNSmrPtr<SOAPElement> codeElement = getFaultCodeElement();
    const WXNSmrPtr<SOAPQName> name = getQname();
    WXNSmrPtr<SOAPElement> sub =
        makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_CODE_SUBCODE), name->getPrefix(), name->getUri());
    codeElement->addChildElement(sub);
    WXNSmrPtr<SOAPElement> value = makeCodeValueElement(name->getPrefix(), name->getUri());
    value->setTextValue(subcode->getQualifiedName());
    sub->addChildElement(value);
}

void SOAPFault12::appendFaultReasonText(const SOAPString& text, const SOAPString& locale)
{
    WXNSmrPtr<SOAPElement> reason = getReasonCodeElement();
    const WXNSmrPtr<SOAPQName> name = getQname();
    WXNSmrPtr<SOAPElement> textElement =
        makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_REASON_TEXT), name->getPrefix(), name->getUri());
    textElement->setTextValue(text);
    textElement->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("lang", "xml", "")), locale.c_str());
    reason->addChildElement(textElement);
}

void SOAPFault12::setFaultNode(const SOAPString& node)
{
    m_node = node;
    const WXNSmrPtr<SOAPQName> name = getQname();
    WXNSmrPtr<SOAPElement> e =
        makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_NODE), name->getPrefix(), name->getUri());
    e->setTextValue(node);
    addChildElement(e);
}

SOAPString SOAPFault12::getFaultNode() const
{
    return m_node;
}

void SOAPFault12::setFaultRole(const SOAPString& role)
{
    m_role = role;
    const WXNSmrPtr<SOAPQName> name = getQname();
    WXNSmrPtr<SOAPElement> e =
        makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_ROLE), name->getPrefix(), name->getUri());
    e->setTextValue(role);
    addChildElement(e);
}

SOAPString SOAPFault12::getFaultRole() const
{
    return m_role;
}

WXNSmrPtr<SOAPElement> SOAPFault12::appendDetailEntry(const WXNSmrPtr<SOAPQName>& entryName)
{
    createFaultElement();
    const SOAPString prefix = *entryName->getPrefix();
    const SOAPString uri = *entryName->getUri();
    WXNSmrPtr<SOAPElement> entry = makeElement(entryName);
    entry->addNamespaceDeclaration(prefix, uri);
    mptr_detailElement->addChildElement(entry);
    return entry;
}

WXNSmrPtr<SOAPElement> SOAPFault12::setDetailEntryText(const SOAPString& text)
{
    createFaultElement();
    mptr_detailElement->setTextValue(text);
    return mptr_detailElement;
}

WXNSmrPtr<SOAPElement> SOAPFault12::appendDetailElement(const WXNSmrPtr<SOAPElement>& element)
{
    createFaultElement();
    mptr_detailElement->addChildElement(element);
    return element;
}

void SOAPFault12::setFault11(const SOAPString&, const SOAPString&) {}

void SOAPFault12::setUpdate12(const WXNSmrPtr<SOAPHeader>&) {}

void SOAPFault12::setUpdate12() {}

void SOAPFault12::setFaultString(const SOAPString&) {}

SOAPString SOAPFault12::getFaultString() const
{
    return SOAPString();
}
