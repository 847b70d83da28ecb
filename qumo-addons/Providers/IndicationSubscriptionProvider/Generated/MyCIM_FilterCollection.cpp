// Hand-filled half of CIM_FilterCollection: InstanceID and CollectionName
// come from the subscription context.
#include "CIM_FilterCollection.h"

#include "ISubContext.h"

namespace qumo {
namespace isubp {

void CIM_FilterCollection::construct() {}
void CIM_FilterCollection::destruct() {}

void CIM_FilterCollection::updatePropertyValues(qumo::pf::Context* context, WXNString& InstanceID,
                                                WXNString& CollectionName)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext != NULL) {
        InstanceID = iContext->GetCurrentInstanceID();
        CollectionName = iContext->GetCurrentCollectionName();
        return;
    }
    ClassBinding::logNullContext("IndicationSubscriptionProvider", "update() called with NULL context argument");
    // A foreign context must not wipe the collection's key.
    InstanceID = _InstanceID;
    CollectionName = _CollectionName;
}

WXNObjectList CIM_FilterCollection::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void CIM_FilterCollection::destroy() {}
void CIM_FilterCollection::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_FilterCollection::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_FilterCollection::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> CIM_FilterCollection::createInstanceName(qumo::pf::Context*)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

}  // namespace isubp
}  // namespace qumo
