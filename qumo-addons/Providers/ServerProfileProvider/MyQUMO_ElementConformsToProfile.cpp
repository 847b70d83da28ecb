#include "QUMO_ElementConformsToProfile.h"

#include "SPBuilder.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<qumo::pf::Instance> QUMO_ElementConformsToProfile::create(WXNSmrPtr<IWexaValue>& firstRef,
                                                         WXNSmrPtr<IWexaValue>& secondRef,
                                                         qumo::pf::InstanceManager& mgr,
                                                         bool resolveFirstRef, bool resolveSecondRef,
                                                         qumo::pf::Context* context)
{
    return SPBuilder::createAssociation<QUMO_ElementConformsToProfile>(firstRef, secondRef, mgr, resolveFirstRef,
                                                            resolveSecondRef, context, "ConformantStandard",
                                                            "ManagedElement");
}

void QUMO_ElementConformsToProfile::destroy(const WXNString& associatedRole)
{
    SPBuilder::destroyAssociation(*this, associatedRole, "ConformantStandard", "ManagedElement", ClassName);
}

}  // namespace srvprof
}  // namespace qumo
