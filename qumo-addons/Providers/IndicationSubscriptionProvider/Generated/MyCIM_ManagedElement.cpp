// Hand-filled half of CIM_ManagedElement: the change-tracking refresh that
// takes Caption, Description and ElementName from the subscription context,
// which the filters, destinations, collections, setting data and
// capabilities all run.
#include "CIM_ManagedElement.h"

#include "CWexaClientObject.h"
#include "ISubContext.h"

namespace qumo {
namespace isubp {

namespace {
const char UNIT[] = "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/MyCIM_ManagedElement";
}

WXNObjectList CIM_ManagedElement::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void CIM_ManagedElement::destroy() {}
void CIM_ManagedElement::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_ManagedElement::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_ManagedElement::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> CIM_ManagedElement::createInstanceName(qumo::pf::Context*)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

void CIM_ManagedElement::update(qumo::pf::Context* context)
{
    update(context, WXNSmrPtr<WXNValSlist<WXNString> >(), WXNSmrPtr<IWexaObject>());
}

void CIM_ManagedElement::update(qumo::pf::Context* context, WXNSmrPtr<WXNValSlist<WXNString> > changedProperties,
                                WXNSmrPtr<IWexaObject> previousInstance)
{
    if (context == NULL)
        return;
    // The snapshot is taken before anything changes; a registered instance
    // only, since the refresh inside create reports nothing.
    if (previousInstance.IsNull() && !getSmartThis().IsNull())
        previousInstance = WXNSmrPtr<IWexaObject>(new CWexaClientObject(*this, true));
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        ClassBinding::fatalAssert("iContext != NULL", __LINE__, UNIT);

    WXNString caption = iContext->GetCurrentCaption();
    WXNString description = iContext->GetCurrentDescription();
    WXNString elementName = iContext->GetCurrentElementName();
    if (changedProperties.IsNull())
        changedProperties = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
    ClassBinding::store(_Caption, caption, "Caption", *changedProperties);
    ClassBinding::store(_Description, description, "Description", *changedProperties);
    ClassBinding::store(_ElementName, elementName, "ElementName", *changedProperties);
    _fireIndications(IWexaIndication::IndicationChange, *changedProperties, previousInstance);
}

void CIM_ManagedElement::updateInstance(qumo::pf::Context* context)
{
    update(context);
    CIM_ManagedElement::_buildAssociators(context);
}

WXNSmrPtr<qumo::pf::Instance> CIM_ManagedElement::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)
{
    WXNSmrPtr<qumo::pf::Instance> result(new CIM_ManagedElement(mgr));
    result->update(context);
    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), ClassBinding::newKeys(),
                                                       WXNSmrPtr<IWexaNameSpacePath>()));
    mgr.registerInstance(result);
    return result;
}

}  // namespace isubp
}  // namespace qumo
