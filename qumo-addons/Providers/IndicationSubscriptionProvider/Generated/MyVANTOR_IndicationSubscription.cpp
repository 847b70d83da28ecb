// Hand-filled half of VANTOR_IndicationSubscription: its removal hands over
// only a named end.
#include "VANTOR_IndicationSubscription.h"

namespace qumo {
namespace isubp {

void VANTOR_IndicationSubscription::construct() {}
void VANTOR_IndicationSubscription::destruct() {}

void VANTOR_IndicationSubscription::updatePropertyValues(qumo::pf::Context* context)
{
    (void)context;
}

void VANTOR_IndicationSubscription::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)
{
    _Filter = firstRef;
    _Handler = secondRef;
}

void VANTOR_IndicationSubscription::destroy(const WXNString& associatedRole)
{
    qumo::pf::InstanceManager& mgr = getInstanceManager();
    WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();
    // Only a named end is told: the framework's walk passes no role, so the
    // filter and handler keep no record of the subscription to drop.
    if (!associatedRole.isNull())
        mgr.disAssociate(getPropertyByName(associatedRole, true)->getValue(), self, ClassName);
    mgr.deregisterInstance(self);
}

}  // namespace isubp
}  // namespace qumo
