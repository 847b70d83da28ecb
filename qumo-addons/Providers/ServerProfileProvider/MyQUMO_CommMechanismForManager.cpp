#include "QUMO_CommMechanismForManager.h"

#include "SPBuilder.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<qumo::pf::Instance> QUMO_CommMechanismForManager::create(WXNSmrPtr<IWexaValue>& firstRef,
                                                         WXNSmrPtr<IWexaValue>& secondRef,
                                                         qumo::pf::InstanceManager& mgr,
                                                         bool resolveFirstRef, bool resolveSecondRef,
                                                         qumo::pf::Context* context)
{
    return SPBuilder::createAssociation<QUMO_CommMechanismForManager>(firstRef, secondRef, mgr, resolveFirstRef,
                                                            resolveSecondRef, context, "Antecedent",
                                                            "Dependent");
}

void QUMO_CommMechanismForManager::destroy(const WXNString& associatedRole)
{
    SPBuilder::destroyAssociation(*this, associatedRole, "Antecedent", "Dependent", ClassName);
}

}  // namespace srvprof
}  // namespace qumo
