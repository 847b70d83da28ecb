#include "WSManagementFactory.h"

#include "MessageContext.h"
#include "WSManConstants.h"
#include "WSManUtil.h"
#include "WSManagementFactory10.h"

WSManagementFactory::~WSManagementFactory() {}

void WSManagementFactory::setWSManagementPrefix(const SOAPStringPtr&) {}

SOAPStringPtr WSManagementFactory::getWSManagementPrefix() const
{
    return SOAPStringPtr();
}

void WSManagementFactory::setWSManagementURI(const SOAPString&) {}

SOAPString WSManagementFactory::getWSManagementURI() const
{
    return SOAPString();
}

WXNSmrPtr<WSManagementInfo> WSManagementFactory::createEmptyWsManInfo()
{
    return WXNSmrPtr<WSManagementInfo>();
}

void WSManagementFactory::addTotalItemsCountEstimateElement(const WXNSmrPtr<SOAPMessage>&, int64_t) {}

void WSManagementFactory::addEndOfSequenceElement(const WXNSmrPtr<SOAPElement>&) {}

WXNSmrPtr<WSManagementFactory> WSManagementFactory::newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                                const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<WSManagementFactory> factory(new WSManagementFactory10());
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<WSManagementInfo> info;
    if (!context.IsNull())
        info = context->getWsManInfo();

    SOAPStringPtr prefix;
    SOAPString uri;
    if (info.IsNull()) {
        if (!element.IsNull()) {
            prefix = element->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_1_0, true);
            uri = WSManConstants::URI_NS_MANAGEMENT_1_0;
            if (prefix.IsNull()) {
                prefix = element->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_XSD_1_0, true);
                uri = WSManConstants::URI_NS_MANAGEMENT_XSD_1_0;
            }
            if (prefix.IsNull()) {
                prefix = element->getNamespacePrefix(WSManConstants::WS_MANAGEMENT_IDENTIFY_URI, true);
                uri = WSManConstants::URI_NS_MANAGEMENT_1_0;
            }
        }
        if (prefix.IsNull())
            throw WSManUtil::createSenderException(message, "No WS-Management namespace identifier");
    } else if (!info->getWSManQName().IsNull()) {
        WXNSmrPtr<SOAPQName> name = info->getWSManQName();
        factory->setWSManagementPrefix(name->getPrefix());
        factory->setWSManagementURI(name->getUri().IsNull() ? SOAPString(WSManConstants::URI_NS_MANAGEMENT_XSD_1_0)
                                                             : *name->getUri());
        return factory;
    } else {
        // A nested info: the endpoint reference's own DSP0226 prefix.
        if (!element.IsNull())
            prefix = element->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_XSD_1_0, true);
        uri = WSManConstants::URI_NS_MANAGEMENT_XSD_1_0;
    }
    if (prefix.IsNull() || prefix->empty())
        prefix = SOAPStringPtr(new SOAPString(WSManUtil::generateRandonPrefix(message)));
    factory->setWSManagementPrefix(prefix);
    factory->setWSManagementURI(uri);
    return factory;
}
