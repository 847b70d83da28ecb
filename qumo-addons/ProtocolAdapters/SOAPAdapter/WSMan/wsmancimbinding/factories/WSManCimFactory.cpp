#include "WSManCimFactory.h"

#include "SOAPEnvelope.h"
#include "WSManCimFactory10.h"
#include "WSManConstants.h"
#include "WSManUtil.h"

WSManCimFactory::~WSManCimFactory() {}

WXNSmrPtr<WSManCimInfo> WSManCimFactory::createEmptyWSManCimInfo()
{
    return WXNSmrPtr<WSManCimInfo>();
}

WXNSmrPtr<WSManCimFactory> WSManCimFactory::newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                        const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<WSManCimFactory> factory(new WSManCimFactory10());
    if (element.IsNull())
        return factory;
    SOAPStringPtr prefix = element->getNamespacePrefix(WSManConstants::URI_NS_WS_MAN_CIM_1_0, true);
    if (prefix.IsNull())
        return factory;
    const SOAPString bound = prefix->empty() ? WSManUtil::generateRandonPrefix(message) : *prefix;
    message->getEnvelope()->addNamespaceDeclaration(bound, WSManConstants::URI_NS_WS_MAN_CIM_1_0);
    return factory;
}
