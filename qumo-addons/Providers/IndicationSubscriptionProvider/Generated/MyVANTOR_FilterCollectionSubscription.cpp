// Hand-filled half of VANTOR_FilterCollectionSubscription: the object path of
// the collection subscription the context describes, by which the provider
// refuses a duplicate, and its removal, which hands over only a named end.
#include "VANTOR_FilterCollectionSubscription.h"

#include "ISubContext.h"

namespace qumo {
namespace isubp {

void VANTOR_FilterCollectionSubscription::construct() {}
void VANTOR_FilterCollectionSubscription::destruct() {}

void VANTOR_FilterCollectionSubscription::updatePropertyValues(qumo::pf::Context* context)
{
    (void)context;
}

void VANTOR_FilterCollectionSubscription::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)
{
    _Filter = firstRef;
    _Handler = secondRef;
}

void VANTOR_FilterCollectionSubscription::destroy(const WXNString& associatedRole)
{
    qumo::pf::InstanceManager& mgr = getInstanceManager();
    WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();
    // Only a named end is told: the framework's walk passes no role, so the
    // filter and handler keep no record of the subscription to drop.
    if (!associatedRole.isNull())
        mgr.disAssociate(getPropertyByName(associatedRole, true)->getValue(), self, ClassName);
    mgr.deregisterInstance(self);
}

WXNSmrPtr<IWexaInstanceName> VANTOR_FilterCollectionSubscription::createInstanceName(qumo::pf::Context* context,
                                                                                     qumo::pf::InstanceManager& mgr)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        return WXNSmrPtr<IWexaInstanceName>();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(ClassBinding::property("Filter", iContext->GetSubscriptionFilter(), true));
    keys->append(ClassBinding::property("Handler", iContext->GetSubscriptionHandler(), true));
    return ClassBinding::instanceName(ClassName, keys,
                                      ClassBinding::namespacePath(mgr, iContext->GetCurrentNameSpace()));
}

}  // namespace isubp
}  // namespace qumo
