#include "WSManCimLookup.h"

#include <sstream>

#include "CIMOMException.h"
#include "IWexaRepository.h"
#include "MessageContext.h"
#include "WSManUtil.h"
#include "WexaProviderPluginManager.h"

bool WSManCimLookup::embeddedClassName(const WXNSmrPtr<SOAPElement>& element, SOAPString& className)
{
    SOAPStringPtr type = element->hasAttributeWithLocalName("type", false);
    if (type.IsNull())
        return false;
    const std::string::size_type suffix = type->rfind("_Type");
    if (suffix == std::string::npos)
        return false;
    className = type->substr(0, suffix);
    const std::string::size_type colon = className.find(':');
    if (colon != std::string::npos)
        className = className.substr(colon + 1);
    return true;
}

WXNSmrPtr<IWexaClass> WSManCimLookup::getClass(const SOAPString& nameSpace, const SOAPString& className)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return WXNSmrPtr<IWexaClass>();
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    if (repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    return repository->getClass(WXNString(nameSpace.data(), nameSpace.size()),
                                WXNString(className.data(), className.size()));
}

void WSManCimLookup::recordFault(const WXNSmrPtr<SOAPMessage>& message, const CIMOMException& error)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull())
        return;
    std::ostringstream text;
    error.operator<<(text);
    try {
        WSManUtil::streamFault(message, error.getCode(), WXNString(text.str().c_str()), 3);
    } catch (const SOAPException& fault) {
        context->recordLookupFault(fault);
    }
}
