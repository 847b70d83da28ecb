#include "QUMO_CIMXMLCommunicationMechanism.h"

#include <vector>

#include "CommunicationMechanismNaming.h"
#include "CommunicationMechanismPass.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNHTTPServerListener.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<IWexaInstanceName> QUMO_CIMXMLCommunicationMechanism::createInstanceName(qumo::pf::Context*,
                                                                                   const WXNString& url)
{
    return CommunicationMechanismNaming::instanceName(ClassName, url);
}

WXNSmrPtr<IWexaInstanceName> QUMO_CIMXMLCommunicationMechanism::createInstanceName(qumo::pf::Context* context)
{
    return createInstanceName(context, SPContext::GetInstance()->getCurrentProtocol()->getProtocol());
}

WXNSmrPtr<qumo::pf::Instance> QUMO_CIMXMLCommunicationMechanism::create(qumo::pf::Context* context,
                                                                        qumo::pf::InstanceManager& mgr,
                                                                        const WXNString& url)
{
    WXNSmrPtr<qumo::pf::Instance> result(new QUMO_CIMXMLCommunicationMechanism(mgr));
    result->update(context);
    CommunicationMechanismNaming::nameAndRegister(result, url, mgr);
    return result;
}

void QUMO_CIMXMLCommunicationMechanism::updatePropertyValues(qumo::pf::Context*, WXNString& creationClassName)
{
    creationClassName = ServerProfileStrings::XMLCM_CreationClassName;
}

qumo::pf::InstanceList QUMO_CIMXMLCommunicationMechanism::createAllInstances(WXNSmrPtr<IWexaValue> objectManager)
{
    std::vector<WXNString> urls;
    WXNHTTPServerListener::getListeningURLs(urls);
    return CommunicationMechanismPass::run(objectManager, SPContext::GetInstance()->getProtocolList(), urls);
}

}  // namespace srvprof
}  // namespace qumo
