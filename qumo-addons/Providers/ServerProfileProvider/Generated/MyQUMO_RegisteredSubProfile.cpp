// Hand-filled half of QUMO_RegisteredSubProfile: the subprofiles of the
// profile the provider's context is describing, with their associations.
#include "QUMO_RegisteredSubProfile.h"

#include "ISubProfile.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_ElementSoftwareIdentity.h"
#include "QUMO_SubProfileRequiresProfile.h"
#include "Reference.h"
#include "SPContext.h"
#include "WXNConversions.h"

namespace qumo {
namespace srvprof {

namespace {

// The context's current subprofile; null when the context is no SPContext.
WXNSmrPtr<qumo::profile::ISubProfile> currentSubProfile(qumo::pf::Context* context)
{
    SPContext* spContext = dynamic_cast<SPContext*>(context);
    return spContext != NULL ? spContext->getCurrentSubProfile() : WXNSmrPtr<qumo::profile::ISubProfile>();
}

}  // namespace

WXNSmrPtr<qumo::pf::Instance> QUMO_RegisteredSubProfile::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList QUMO_RegisteredSubProfile::createAllInstances()
{
    return qumo::pf::InstanceList();
}

void QUMO_RegisteredSubProfile::construct() {}
void QUMO_RegisteredSubProfile::destruct() {}
void QUMO_RegisteredSubProfile::_buildAssociators(qumo::pf::Context*) {}
void QUMO_RegisteredSubProfile::updatePropertyValues(qumo::pf::Context*) {}

void QUMO_RegisteredSubProfile::update(qumo::pf::Context* context)
{
    if (context == NULL) {
        ClassBinding::logNullContext("ServerProfileProvider", "update() called with NULL context argument");
        return;
    }
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    this->updatePropertyValues(context);
    WXNSmrPtr<qumo::profile::ISubProfile> sub = currentSubProfile(context);

    ClassBinding::ValueList advertiseTypes = ClassBinding::newList();
    WXNSmrPtr<qumo::profile::UInt16List> types = sub->getAdvertiseTypeList();
    if (!types.IsNull()) {
        WXNValSlistIterator<WXNuint16> it(*types);
        while (it())
            advertiseTypes->append(WXNConversions::convertToWexaValue(static_cast<uint16_t>(it.key())));
    }
    ClassBinding::ValueList advertiseDescriptions = ClassBinding::newList();
    WXNSmrPtr<qumo::profile::StringList> descriptions = sub->getAdvertiseTypeDescriptionList();
    if (!descriptions.IsNull()) {
        WXNValSlistIterator<WXNString> it(*descriptions);
        while (it())
            advertiseDescriptions->append(WXNConversions::convertToWexaValue(it.key()));
    }

    WXNValSlist<WXNString> changed;
    ClassBinding::store(_Caption, sub->getCaption(), "Caption", changed);
    ClassBinding::store(_Description, sub->getDescription(), "Description", changed);
    ClassBinding::store(_ElementName, sub->getElementName(), "ElementName", changed);
    ClassBinding::store(_InstanceID, sub->getInstanceID(), "InstanceID", changed);
    ClassBinding::store(_RegisteredOrganization, static_cast<unsigned short>(sub->getRegisteredOrganization()),
                        "RegisteredOrganization", changed);
    ClassBinding::store(_OtherRegisteredOrganization, sub->getOtherRegisteredOrganization(),
                        "OtherRegisteredOrganization", changed);
    ClassBinding::store(_RegisteredName, sub->getRegisteredName(), "RegisteredName", changed);
    ClassBinding::store(_RegisteredVersion, sub->getRegisteredVersion(), "RegisteredVersion", changed);
    ClassBinding::storeEqual(_AdvertiseTypes, advertiseTypes, "AdvertiseTypes", changed);
    ClassBinding::storeEqual(_AdvertiseTypesDescriptions, advertiseDescriptions, "AdvertiseTypeDescriptions", changed);
    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());
}

WXNSmrPtr<IWexaInstanceName> QUMO_RegisteredSubProfile::createInstanceName(qumo::pf::Context* context)
{
    return createInstanceName(currentSubProfile(context)->getInstanceID());
}

WXNSmrPtr<IWexaInstanceName> QUMO_RegisteredSubProfile::createInstanceName(const WXNString& instanceId)
{
    qumo::pf::InstanceManager& mgr = SPContext::GetInstance()->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(ClassBinding::property("InstanceID", ClassBinding::stringValue(instanceId), true));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(mgr));
}

qumo::pf::InstanceList QUMO_RegisteredSubProfile::createAllInstances(WXNSmrPtr<IWexaValue> profileRef,
                                                                     WXNSmrPtr<IWexaValue> softwareIdentityRef)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& mgr = context->getInstanceManager();
    WXNSmrPtr<qumo::profile::IProfile> profile = context->getCurrentProfile();
    WXNString profileName = profile->getRegisteredName();
    WXNSmrPtr<qumo::profile::SubProfileList> subs = profile->getSubProfileList();
    if (subs.IsNull())
        return qumo::pf::InstanceList();

    WXNValSlistIterator<WXNSmrPtr<qumo::profile::ISubProfile> > it(*subs);
    while (it()) {
        WXNSmrPtr<qumo::profile::ISubProfile> sub = it.key();
        context->setCurrentSubProfile(sub);
        WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
        WXNSmrPtr<IWexaValue> subRef(new qumo::pf::Reference(name));
        WXNSmrPtr<IWexaObject> existing = mgr.getInstance(name);
        if (!existing.IsNull()) {
            WXNSmrPtr<qumo::pf::Instance> instance;
            ForceCopySmrPtr(instance, existing);
            instance->updateInstance(context);
            continue;
        }
        create(mgr, context);
        if (profileName.equalsIgnoreCase("Server") && sub->getRegisteredName().equalsIgnoreCase("Indication") &&
            !name.IsNull() && sub->getInstanceID().contains("VANTOR", 0))
            context->setIndicationInstance(name, sub->getRegisteredVersion());
        WXNSmrPtr<IWexaValue> requiredRef = profileRef;
        WXNSmrPtr<IWexaValue> dependentRef = subRef;
        QUMO_SubProfileRequiresProfile::create(requiredRef, dependentRef, mgr, false, false, context);
        WXNSmrPtr<IWexaValue> identityRef = softwareIdentityRef;
        dependentRef = subRef;
        QUMO_ElementSoftwareIdentity::create(identityRef, dependentRef, mgr, false, false, context);
        WXNSmrPtr<IWexaInstanceName> smis = context->findSMIS(sub->getRegisteredVersion());
        if (!smis.IsNull()) {
            WXNSmrPtr<IWexaValue> standardRef(new qumo::pf::Reference(smis));
            dependentRef = subRef;
            QUMO_ElementConformsToProfile::create(standardRef, dependentRef, mgr, false, false, context);
        }
    }
    return qumo::pf::InstanceList();
}

}  // namespace srvprof
}  // namespace qumo
