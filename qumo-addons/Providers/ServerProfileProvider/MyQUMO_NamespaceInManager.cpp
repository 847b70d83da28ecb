#include "QUMO_NamespaceInManager.h"

#include "SPBuilder.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<qumo::pf::Instance> QUMO_NamespaceInManager::create(WXNSmrPtr<IWexaValue>& firstRef,
                                                         WXNSmrPtr<IWexaValue>& secondRef,
                                                         qumo::pf::InstanceManager& mgr,
                                                         bool resolveFirstRef, bool resolveSecondRef,
                                                         qumo::pf::Context* context)
{
    return SPBuilder::createAssociation<QUMO_NamespaceInManager>(firstRef, secondRef, mgr, resolveFirstRef,
                                                            resolveSecondRef, context, "Antecedent",
                                                            "Dependent");
}

void QUMO_NamespaceInManager::destroy(const WXNString& associatedRole)
{
    SPBuilder::destroyAssociation(*this, associatedRole, "Antecedent", "Dependent", ClassName);
}

}  // namespace srvprof
}  // namespace qumo
