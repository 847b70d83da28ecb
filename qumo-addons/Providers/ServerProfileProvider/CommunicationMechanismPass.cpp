#include "CommunicationMechanismPass.h"

#include "IProviderContext.h"
#include "Provider.h"
#include "QUMO_CIMXMLCommunicationMechanism.h"
#include "QUMO_CommMechanismForManager.h"
#include "QUMO_OtherCommunicationMechanism.h"
#include "SPBuilder.h"
#include "SPContext.h"

namespace qumo {
namespace srvprof {

qumo::pf::InstanceList CommunicationMechanismPass::run(WXNSmrPtr<IWexaValue> objectManager,
                                                       const AdapterList& adapters,
                                                       const std::vector<WXNString>& urls)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    qumo::pf::InstanceList result(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
    if (adapters.IsNull())
        return result;
    WXNValSlistIterator<WXNSmrPtr<IWexaProtocolAdapter> > it(*adapters);
    while (it()) {
        WXNSmrPtr<IWexaProtocolAdapter> adapter = it.key();
        if (adapter.IsNull() || !adapter->isManagementCommunicationMechanism())
            continue;
        WXNString protocol = adapter->getProtocol();
        context->setCurrentProtocol(adapter);
        bool cimXml = protocol.equalsIgnoreCase(WXNString("cim-xml"));
        for (const WXNString& url : urls) {
            manager.getProvider()->getProviderContext()->setListeningUrl(url);
            context->setCurrentProtocolName(url);
            WXNSmrPtr<IWexaInstanceName> name =
                cimXml ? QUMO_CIMXMLCommunicationMechanism::createInstanceName(context, url)
                       : QUMO_OtherCommunicationMechanism::createInstanceName(context, url);
            WXNSmrPtr<IWexaValue> mechanismRef = SPBuilder::referenceTo(name);
            WXNSmrPtr<qumo::pf::Instance> mechanism = manager.getPFInstance(name, nullptr);
            if (mechanism.IsNull()) {
                mechanism = cimXml ? QUMO_CIMXMLCommunicationMechanism::create(context, manager, url)
                                   : QUMO_OtherCommunicationMechanism::create(context, manager, url);
                WXNSmrPtr<IWexaValue> managerRef = objectManager;
                QUMO_CommMechanismForManager::create(managerRef, mechanismRef, manager, false, false, context);
            } else {
                mechanism->updateInstance(context);
            }
            result->append(mechanism);
        }
    }
    return result;
}

}  // namespace srvprof
}  // namespace qumo
