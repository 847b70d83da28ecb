// Hand-filled half of VANTOR_FilterCollection: the object path of the
// collection the context describes, by which the provider refuses a duplicate.
#include "VANTOR_FilterCollection.h"

#include "ISubContext.h"

namespace qumo {
namespace isubp {

void VANTOR_FilterCollection::construct() {}
void VANTOR_FilterCollection::destruct() {}

void VANTOR_FilterCollection::updatePropertyValues(qumo::pf::Context* context)
{
    (void)context;
}

WXNObjectList VANTOR_FilterCollection::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void VANTOR_FilterCollection::destroy() {}
void VANTOR_FilterCollection::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_FilterCollection::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_FilterCollection::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> VANTOR_FilterCollection::createInstanceName(qumo::pf::Context* context,
                                                                         qumo::pf::InstanceManager& mgr)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        return WXNSmrPtr<IWexaInstanceName>();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(
        ClassBinding::property("InstanceID", ClassBinding::stringValue(iContext->GetCurrentInstanceID()), true));
    return ClassBinding::instanceName(ClassName, keys,
                                      ClassBinding::namespacePath(mgr, iContext->GetCurrentNameSpace()));
}

}  // namespace isubp
}  // namespace qumo
