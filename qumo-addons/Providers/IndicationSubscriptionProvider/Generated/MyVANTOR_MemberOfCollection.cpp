// Hand-filled half of VANTOR_MemberOfCollection: the object path of the
// membership the context describes, by which the provider refuses a duplicate.
#include "VANTOR_MemberOfCollection.h"

#include "ISubContext.h"

namespace qumo {
namespace isubp {

void VANTOR_MemberOfCollection::construct() {}
void VANTOR_MemberOfCollection::destruct() {}

void VANTOR_MemberOfCollection::updatePropertyValues(qumo::pf::Context* context, WXNSmrPtr<IWexaValue>& Collection,
                                                     WXNSmrPtr<IWexaValue>& Member)
{
    (void)context;
    (void)Collection;
    (void)Member;
}

void VANTOR_MemberOfCollection::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)
{
    _Collection = firstRef;
    _Member = secondRef;
}

void VANTOR_MemberOfCollection::destroy(const WXNString& associatedRole)
{
    qumo::pf::InstanceManager& mgr = getInstanceManager();
    WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();
    if (associatedRole.isNull()) {
        mgr.disAssociate(getPropertyByName("Collection", true)->getValue(), self, ClassName);
        mgr.disAssociate(getPropertyByName("Member", true)->getValue(), self, ClassName);
    } else {
        mgr.disAssociate(getPropertyByName(associatedRole, true)->getValue(), self, ClassName);
    }
    mgr.deregisterInstance(self);
}

WXNSmrPtr<IWexaInstanceName> VANTOR_MemberOfCollection::createInstanceName(qumo::pf::Context* context,
                                                                           qumo::pf::InstanceManager& mgr)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        return WXNSmrPtr<IWexaInstanceName>();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(ClassBinding::property("Collection", iContext->GetCurrentCollection(), true));
    keys->append(ClassBinding::property("Member", iContext->GetCurrentMember(), true));
    return ClassBinding::instanceName(ClassName, keys,
                                      ClassBinding::namespacePath(mgr, iContext->GetCurrentNameSpace()));
}

}  // namespace isubp
}  // namespace qumo
