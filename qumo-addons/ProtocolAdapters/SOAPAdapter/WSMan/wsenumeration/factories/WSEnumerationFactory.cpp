#include "WSEnumerationFactory.h"

#include "SOAPEnvelope.h"
#include "WSEnumeration2004Factory.h"
#include "WSManConstants.h"
#include "WSManUtil.h"

WSEnumerationFactory::~WSEnumerationFactory() {}

WXNSmrPtr<WSEnumerationInfo> WSEnumerationFactory::createEmptyEnumerationInfo()
{
    return WXNSmrPtr<WSEnumerationInfo>();
}

void WSEnumerationFactory::setWSEnPrefix(const SOAPStringPtr&) {}

SOAPStringPtr WSEnumerationFactory::getWSEnPrefix() const
{
    return SOAPStringPtr();
}

void WSEnumerationFactory::setWSEnUri(const SOAPStringPtr&) {}

SOAPStringPtr WSEnumerationFactory::getWSEnUri() const
{
    return SOAPStringPtr();
}

WXNSmrPtr<WSEnumerationFactory> WSEnumerationFactory::newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                                  const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<WSEnumerationFactory> factory(new WSEnumeration2004Factory());
    SOAPStringPtr prefix;
    if (!element.IsNull())
        prefix = element->getNamespacePrefix(WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION, true);
    if (prefix.IsNull())
        throw WSManUtil::createSenderException(message, "No WS-Enumeration namespace identifier");
    if (prefix->empty())
        prefix = SOAPStringPtr(new SOAPString(WSManUtil::generateRandonPrefix(message)));
    message->getEnvelope()->addNamespaceDeclaration(*prefix, WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION);
    factory->setWSEnPrefix(prefix);
    factory->setWSEnUri(SOAPStringPtr(new SOAPString(WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION)));
    return factory;
}
