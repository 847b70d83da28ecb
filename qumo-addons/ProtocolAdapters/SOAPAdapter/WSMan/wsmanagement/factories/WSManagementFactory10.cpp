#include "WSManagementFactory10.h"

#include <string>

#include "SOAPEnvelope.h"
#include "SOAPHeader.h"
#include "WSManagementInfo10.h"

WSManagementFactory10::WSManagementFactory10() {}

WSManagementFactory10::~WSManagementFactory10() {}

WXNSmrPtr<WSManagementInfo> WSManagementFactory10::createEmptyWsManInfo()
{
    return WXNSmrPtr<WSManagementInfo>(new WSManagementInfo10());
}

WXNSmrPtr<SOAPElement> WSManagementFactory10::makeElement(const char* localName) const
{
    return SOAPElement::makeElement(SOAPString(localName), mptr_wsManPrefix, SOAPStringPtr(new SOAPString(m_wsManURI)));
}

void WSManagementFactory10::addTotalItemsCountEstimateElement(const WXNSmrPtr<SOAPMessage>& message, int64_t count)
{
    if (message.IsNull() || message->getEnvelope().IsNull())
        return;
    WXNSmrPtr<SOAPHeader> header = message->getEnvelope()->getHeader();
    if (header.IsNull())
        return;
    WXNSmrPtr<SOAPElement> element = makeElement("TotalItemsCountEstimate");
    if (count < 0)
        element->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("nil", "xsi")), "true");
    else
        element->setTextValue(std::to_string(count));
    header->addChildElement(element);
    element->setParent(makeDynCast<SOAPElement>(header));
}

void WSManagementFactory10::addEndOfSequenceElement(const WXNSmrPtr<SOAPElement>& parent)
{
    if (parent.IsNull())
        return;
    WXNSmrPtr<SOAPElement> element = makeElement("EndOfSequence");
    parent->addChildElement(element);
    element->setParent(parent);
}
