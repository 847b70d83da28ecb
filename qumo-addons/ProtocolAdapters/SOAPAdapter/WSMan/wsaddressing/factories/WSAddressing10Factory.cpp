#include "WSAddressing10Factory.h"

#include "SOAPEnvelope.h"
#include "SOAPHeader.h"
#include "WSAddressingEPR10.h"
#include "WSAddressingMessageInfo10.h"
#include "WSManConstants.h"

WSAddressing10Factory::WSAddressing10Factory() {}

WSAddressing10Factory::WSAddressing10Factory(const WXNSmrPtr<SOAPMessage>& message) : mptr_soapMessage(message) {}

WSAddressing10Factory::~WSAddressing10Factory() {}

SOAPString WSAddressing10Factory::storedPrefix() const
{
    return mptr_wsaddressingPrefix.IsNull() ? SOAPString() : *mptr_wsaddressingPrefix;
}

SOAPStringPtr WSAddressing10Factory::getWSAddressingPrefix(const WXNSmrPtr<SOAPElement>& element) const
{
    if (element.IsNull())
        return mptr_wsaddressingPrefix;
    SOAPStringPtr prefix = element->getNamespacePrefix(WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION, true);
    if (prefix.IsNull() || prefix->empty())
        prefix = element->getNamespacePrefix(WSManConstants::URI_NS_ADDRESSING_1_0_CORE, true);
    if (prefix.IsNull() || prefix->empty())
        return mptr_wsaddressingPrefix;
    return prefix;
}

WXNSmrPtr<WSAddressingMessageInfo> WSAddressing10Factory::createEmptyAddressingInfo()
{
    return WXNSmrPtr<WSAddressingMessageInfo>(new WSAddressingMessageInfo10());
}

WXNSmrPtr<WSAddressingEPR> WSAddressing10Factory::extractEPRFromElement(const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<WSAddressingEPR> epr(new WSAddressingEPR10());
    epr->setEPRRoot(element);
    if (element.IsNull())
        return epr;
    SOAPStringPtr prefix = getWSAddressingPrefix(element);
    const SOAPString p = prefix.IsNull() ? SOAPString() : *prefix;
    epr->setAddress(element->getChildElementByLocalNameAndPrefix(WSManConstants::WS_ADDRESSING_ADDRESS_LOCALNAME, p,
                                                                 false));
    epr->setMetadata(element->getChildElementByLocalNameAndPrefix(WSManConstants::WS_ADDRESSING_METADATA_LOCALNAME, p,
                                                                  false));
    WXNSmrPtr<SOAPElement> parameters = element->getChildElementByLocalNameAndPrefix(
        WSManConstants::WS_ADDRESSING_REFERENCE_PARAMETERS_LOCALNAME, p, false);
    if (!parameters.IsNull())
        epr->addReferenceParameter(parameters);
    return epr;
}

WXNSmrPtr<SOAPElement> WSAddressing10Factory::getElement(const WXNSmrPtr<SOAPMessage>& message,
                                                         const char* localName) const
{
    if (message.IsNull() || message->getEnvelope().IsNull() || message->getEnvelope()->getHeader().IsNull())
        return WXNSmrPtr<SOAPElement>();
    return message->getEnvelope()->getHeader()->getChildElementByLocalNameAndPrefix(localName, storedPrefix(), false);
}

WXNSmrPtr<WSAddressingEPR> WSAddressing10Factory::getEPRInfo(const WXNSmrPtr<SOAPMessage>& message,
                                                             const char* localName)
{
    WXNSmrPtr<SOAPElement> element = getElement(message, localName);
    if (element.IsNull())
        return WXNSmrPtr<WSAddressingEPR>();
    return extractEPRFromElement(element);
}

WXNSmrPtr<WSAddressingMessageInfo> WSAddressing10Factory::extractAddressingInfo(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<WSAddressingMessageInfo> info = createEmptyAddressingInfo();
    if (message.IsNull())
        return info;
    info->setDestination(getElement(message, WSManConstants::WS_ADDRESSING_DESTINATION_LOCALNAME));
    info->setMessageId(getElement(message, WSManConstants::WS_ADDRESSING_MESSAGE_ID_LOCALNAME));
    info->setAction(getElement(message, WSManConstants::WS_ADDRESSING_ACTION_LOCALNAME));
    info->setReply(getEPRInfo(message, WSManConstants::WS_ADDRESSING_REPLY_LOCALNAME));
    info->setFault(getEPRInfo(message, WSManConstants::WS_ADDRESSING_FAULT_LOCALNAME));
    return info;
}

void WSAddressing10Factory::addResponseElements(const WXNSmrPtr<SOAPMessage>& message, const SOAPStringPtr& to,
                                                const SOAPStringPtr& action, const SOAPStringPtr& relatesTo,
                                                const SOAPString& messageId)
{
    addIfNotNULL(message, WSManConstants::WS_ADDRESSING_DESTINATION_LOCALNAME, to);
    addIfNotNULL(message, WSManConstants::WS_ADDRESSING_ACTION_LOCALNAME, action);
    addIfNotNULL(message, WSManConstants::WS_ADDRESSING_RELATES_LOCALNAME, relatesTo);
    addIfNotNULL(message, WSManConstants::WS_ADDRESSING_MESSAGE_ID_LOCALNAME,
                 SOAPStringPtr(new SOAPString(messageId)));
}

void WSAddressing10Factory::addIfNotNULL(const WXNSmrPtr<SOAPMessage>& message, const char* localName,
                                         const SOAPStringPtr& value)
{
    if (value.IsNull())
        return;
    // The printer escapes the text; it is stored as given.
    WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement(
        SOAPString(localName), mptr_wsaddressingPrefix, SOAPStringPtr(new SOAPString(m_wsaddressingURI)));
    element->setTextValue(value);
    WXNSmrPtr<SOAPHeader> header = message->getEnvelope()->getHeader();
    header->addChildElement(element);
    element->setParent(makeDynCast<SOAPElement>(header));
}
