#include "WSAddressingFactory.h"

#include "MessageContext.h"
#include "WSAddressing10Factory.h"
#include "WSManConstants.h"
#include "WSManUtil.h"

WSAddressingFactory::~WSAddressingFactory() {}

void WSAddressingFactory::setWSAddressingPrefix(const SOAPStringPtr&) {}

SOAPStringPtr WSAddressingFactory::getWSAddressingPrefix(const WXNSmrPtr<SOAPElement>&) const
{
    return SOAPStringPtr();
}

void WSAddressingFactory::setWSAddressingURI(const SOAPString&) {}

SOAPString WSAddressingFactory::getWSAddressingURI() const
{
    return SOAPString();
}

WXNSmrPtr<WSAddressingMessageInfo> WSAddressingFactory::createEmptyAddressingInfo()
{
    return WXNSmrPtr<WSAddressingMessageInfo>();
}

WXNSmrPtr<WSAddressingEPR> WSAddressingFactory::extractEPRFromElement(const WXNSmrPtr<SOAPElement>&)
{
    return WXNSmrPtr<WSAddressingEPR>();
}

WXNSmrPtr<WSAddressingMessageInfo> WSAddressingFactory::extractAddressingInfo(const WXNSmrPtr<SOAPMessage>&)
{
    return WXNSmrPtr<WSAddressingMessageInfo>();
}

void WSAddressingFactory::addResponseElements(const WXNSmrPtr<SOAPMessage>&, const SOAPStringPtr&,
                                              const SOAPStringPtr&, const SOAPStringPtr&, const SOAPString&)
{
}

WXNSmrPtr<WSAddressingFactory> WSAddressingFactory::newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                                const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<WSAddressingFactory> factory(new WSAddressing10Factory(message));

    // A message keeps the namespace and prefix chosen at its first
    // WS-Addressing element.
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (!context.IsNull() && !context->getWSAddressingMessageInfo().IsNull()) {
        WXNSmrPtr<SOAPQName> name = context->getWSAddressingMessageInfo()->getWsaQName();
        if (!name.IsNull()) {
            factory->setWSAddressingPrefix(name->getPrefix());
            factory->setWSAddressingURI(name->getUri().IsNull() ? SOAPString() : *name->getUri());
            return factory;
        }
    }

    SOAPStringPtr prefix;
    const char* uri = nullptr;
    if (!element.IsNull()) {
        prefix = element->getNamespacePrefix(WSManConstants::URI_NS_ADDRESSING_1_0_CORE, true);
        uri = WSManConstants::URI_NS_ADDRESSING_1_0_CORE;
        if (prefix.IsNull()) {
            prefix = element->getNamespacePrefix(WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION, true);
            uri = WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION;
        }
        if (prefix.IsNull()) {
            prefix = element->getNamespacePrefix(WSManConstants::WS_MANAGEMENT_IDENTIFY_URI, true);
            uri = WSManConstants::URI_NS_ADDRESSING_1_0_CORE;
        }
    }
    if (prefix.IsNull())
        throw WSManUtil::createSenderException(message, "No WS-Addressing namespace identifier");
    if (prefix->empty())
        prefix = SOAPStringPtr(new SOAPString(WSManUtil::generateRandonPrefix(message)));
    factory->setWSAddressingPrefix(prefix);
    factory->setWSAddressingURI(uri);
    return factory;
}

WXNSmrPtr<WSAddressingFactory> WSAddressingFactory::newInstance()
{
    WXNSmrPtr<WSAddressingFactory> factory(new WSAddressing10Factory());
    factory->setWSAddressingPrefix(SOAPStringPtr(new SOAPString(WSManConstants::WS_ADDRESSING_PREFIX)));
    factory->setWSAddressingURI(WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION);
    return factory;
}
