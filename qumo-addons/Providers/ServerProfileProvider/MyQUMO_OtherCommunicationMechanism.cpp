#include "QUMO_OtherCommunicationMechanism.h"

#include "CommunicationMechanismNaming.h"
#include "SPBuilder.h"
#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<IWexaInstanceName> QUMO_OtherCommunicationMechanism::createInstanceName(qumo::pf::Context*,
                                                                                  const WXNString& url)
{
    return CommunicationMechanismNaming::instanceName(ClassName, url);
}

WXNSmrPtr<qumo::pf::Instance> QUMO_OtherCommunicationMechanism::create(qumo::pf::Context* context,
                                                                       qumo::pf::InstanceManager& mgr,
                                                                       const WXNString& url)
{
    WXNSmrPtr<qumo::pf::Instance> result(new QUMO_OtherCommunicationMechanism(mgr));
    result->update(context);
    CommunicationMechanismNaming::nameAndRegister(result, url, mgr);
    return result;
}

void QUMO_OtherCommunicationMechanism::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    CIM_ObjectManagerCommunicationMechanism::update(context);
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    WXNValSlist<WXNString> changed;
    ClassBinding::store(_CreationClassName, ServerProfileStrings::OtherCM_CreationClassName, "CreationClassName",
                        changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_OtherCommunicationMechanism::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_OtherCommunicationMechanism::_buildAssociators(qumo::pf::Context*)
{
}

}  // namespace srvprof
}  // namespace qumo
