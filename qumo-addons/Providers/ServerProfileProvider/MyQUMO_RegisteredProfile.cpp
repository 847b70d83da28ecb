#include "QUMO_RegisteredProfile.h"

#include "CIMApi.h"
#include "CIMApiGlue.h"
#include "InstanceName.h"
#include "Provider.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_ElementSoftwareIdentity.h"
#include "QUMO_RegisteredSubProfile.h"
#include "QUMO_SubProfileRequiresProfile.h"
#include "QumoConfigManager.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNConversions.h"

namespace qumo {
namespace srvprof {

namespace {

WXNSmrPtr<IWexaInstanceName> registeredName(const WXNString& className, const WXNString& instanceId)
{
    qumo::pf::InstanceManager& manager = SPContext::GetInstance()->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "InstanceID", instanceId);
    return ClassBinding::instanceName(className, keys, ClassBinding::interopPath(manager));
}

ClassBinding::ValueList numbersOf(const WXNSmrPtr<qumo::profile::UInt16List>& source)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    if (!source.IsNull()) {
        WXNValSlistIterator<WXNuint16> it(*source);
        while (it())
            list->append(WXNConversions::convertToWexaValue(static_cast<unsigned short>(it.key())));
    }
    return list;
}

ClassBinding::ValueList textsOf(const WXNSmrPtr<qumo::profile::StringList>& source)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    if (!source.IsNull()) {
        WXNValSlistIterator<WXNString> it(*source);
        while (it())
            list->append(WXNConversions::convertToWexaValue(it.key()));
    }
    return list;
}

WXNString settingOf(const char* category, const char* name)
{
    WXNString value;
    QumoConfigManager::getInstance()->getString(category, name, value);
    return value;
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> QUMO_RegisteredProfile::createInstanceName(qumo::pf::Context*)
{
    return registeredName(ClassName, SPContext::GetInstance()->getCurrentProfile()->getInstanceID());
}

WXNSmrPtr<IWexaInstanceName> QUMO_RegisteredProfile::createInstanceName(const WXNString& instanceId)
{
    return registeredName(ClassName, instanceId);
}

WXNSmrPtr<qumo::pf::Instance> QUMO_RegisteredProfile::create(qumo::pf::Context* context,
                                                             qumo::pf::InstanceManager& mgr)
{
    QUMO_RegisteredProfile* object = new QUMO_RegisteredProfile(mgr);
    WXNSmrPtr<qumo::pf::Instance> result(object);
    result->update(context);
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "InstanceID", object->_InstanceID);
    SPBuilder::nameAndRegister(result, keys, mgr);
    SPContext* sp = SPContext::GetInstance();
    WXNSmrPtr<qumo::profile::IProfile> profile = sp->getCurrentProfile();
    // The Server profile registered at start-up names the object manager.
    if (profile->getCaption() == ServerProfileStrings::ServerProfileProvider)
        profile->setInstanceName(sp->getCurrentSystem());
    return result;
}

void QUMO_RegisteredProfile::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    WXNSmrPtr<qumo::profile::IProfile> profile = SPContext::GetInstance()->getCurrentProfile();
    WXNValSlist<WXNString> changed;
    ClassBinding::store(_Caption, profile->getCaption(), "Caption", changed);
    ClassBinding::store(_Description, profile->getDescription(), "Description", changed);
    ClassBinding::store(_ElementName, profile->getElementName(), "ElementName", changed);
    ClassBinding::store(_InstanceID, profile->getInstanceID(), "InstanceID", changed);
    ClassBinding::store(_RegisteredOrganization, static_cast<unsigned short>(profile->getRegisteredOrganization()),
                        "RegisteredOrganization", changed);
    ClassBinding::store(_OtherRegisteredOrganization, profile->getOtherRegisteredOrganization(),
                        "OtherRegisteredOrganization", changed);
    ClassBinding::store(_RegisteredName, profile->getRegisteredName(), "RegisteredName", changed);
    ClassBinding::store(_RegisteredVersion, profile->getRegisteredVersion(), "RegisteredVersion", changed);
    ClassBinding::storeEqual(_AdvertiseTypes, numbersOf(profile->getAdvertiseTypeList()), "AdvertiseTypes",
                             changed);
    ClassBinding::storeEqual(_AdvertiseTypesDescriptions, textsOf(profile->getAdvertiseTypeDescriptionList()),
                             "AdvertiseTypeDescriptions", changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_RegisteredProfile::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_RegisteredProfile::_buildAssociators(qumo::pf::Context* context)
{
    SPContext* sp = SPContext::GetInstance();
    WXNSmrPtr<qumo::profile::IProfile> profile = sp->getCurrentProfile();
    WXNSmrPtr<IWexaInstanceName> profileInstance = profile->getProfileInstance();
    if (profile->getRegisteredName() == ServerProfileStrings::SMISProfileName || profileInstance.IsNull())
        return;

    CIMApi::ObjectList found;
    try {
        found = getCimApiInstance()->associators(
            sp->getCurrentProvider()->getNameSpace(), profileInstance, "CIM_ElementConformsToProfile",
            "CIM_ManagedElement", "ConformantStandard", "ManagedElement", false, CIMApi::StringList(),
            CIMApi::DefaultTimeout, WXNString(), WXNString(), WXNString());
    } catch (...) {
        // The provider could not answer: keep the list and associations.
        return;
    }

    qumo::pf::InstanceManager& manager = getInstanceManager();
    WXNSmrPtr<profile::InstanceNameList> listed = profile->getInstanceNameList();
    WXNSmrPtr<profile::InstanceNameList> discovered(new profile::InstanceNameList());
    bool changed = false;
    WXNSmrPtr<IWexaValue> self = SPBuilder::referenceTo(createInstanceName(context));

    if (!found.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*found);
        while (it()) {
            if (it.key().IsNull())
                continue;
            WXNSmrPtr<IWexaInstanceName> element = it.key()->getInstanceName();
            discovered->append(element);
            bool known = false;
            if (!listed.IsNull()) {
                WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > li(*listed);
                while (li() && !known)
                    known = !li.key().IsNull() && li.key()->toString() == element->toString();
            }
            if (known)
                continue;
            WXNSmrPtr<IWexaValue> standard = self;
            WXNSmrPtr<IWexaValue> managed = SPBuilder::referenceTo(element);
            QUMO_ElementConformsToProfile::create(standard, managed, manager, false, false, context);
            changed = true;
        }
    }

    if (!listed.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > li(*listed);
        while (li()) {
            const WXNSmrPtr<IWexaInstanceName>& entry = li.key();
            if (entry.IsNull())
                continue;
            bool named = false;
            WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > di(*discovered);
            while (di() && !named)
                named = di.key()->toString() == entry->toString();
            if (named)
                continue;
            ClassBinding::PropertyList keys = ClassBinding::newKeys();
            SPBuilder::addReferenceKey(keys, "ConformantStandard", self);
            SPBuilder::addReferenceKey(keys, "ManagedElement", SPBuilder::referenceTo(entry));
            WXNSmrPtr<IWexaInstanceName> link = ClassBinding::instanceName(
                QUMO_ElementConformsToProfile::ClassName, keys, ClassBinding::interopPath(manager));
            WXNSmrPtr<qumo::pf::Instance> association = manager.getPFInstance(link, nullptr);
            if (!association.IsNull()) {
                manager.deregisterInstance(association);
                changed = true;
            }
        }
    }
    if (changed)
        profile->setInstanceName(discovered);
}

qumo::pf::InstanceList QUMO_RegisteredProfile::createAllInstances(WXNSmrPtr<IWexaValue> softwareIdentity)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
    WXNSmrPtr<IWexaValue> profileRef = SPBuilder::referenceTo(name);

    WXNSmrPtr<qumo::pf::Instance> existing = manager.getPFInstance(name, nullptr);
    if (existing.IsNull())
        buildNew(profileRef, softwareIdentity);
    else
        existing->updateInstance(context);
    QUMO_RegisteredSubProfile::createAllInstances(profileRef, softwareIdentity);
    return qumo::pf::InstanceList(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
}

void QUMO_RegisteredProfile::buildNew(const WXNSmrPtr<IWexaValue>& profileRef,
                                      const WXNSmrPtr<IWexaValue>& softwareIdentity)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNString requiring = settingOf("Indication", "SubprofileRequiresProfile");
    WXNSmrPtr<qumo::profile::IProfile> profile = context->getCurrentProfile();
    WXNSmrPtr<qumo::pf::Instance> created = create(context, manager);
    WXNSmrPtr<IWexaValue> identity = softwareIdentity;
    WXNSmrPtr<IWexaValue> dependent = profileRef;
    QUMO_ElementSoftwareIdentity::create(identity, dependent, manager, false, false, context);

    WXNString registered = profile->getRegisteredName();
    WXNString version = profile->getRegisteredVersion();
    if (registered.contains(ServerProfileStrings::SMISProfileName, 0)) {
        context->addSMISProfileInstanceName(version, created->getInstanceName());
        return;
    }

    WXNSmrPtr<profile::InstanceNameList> elements = profile->getInstanceNameList();
    if (!elements.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > it(*elements);
        while (it()) {
            if (it.key().IsNull())
                continue;
            WXNSmrPtr<IWexaValue> standard = profileRef;
            WXNSmrPtr<IWexaValue> managed = SPBuilder::referenceTo(it.key());
            QUMO_ElementConformsToProfile::create(standard, managed, manager, false, false, context);
        }
    }

    WXNString smisVersion = registered == ServerProfileStrings::ProfileRegistrationName
                                ? qumo::pf::Provider::getSMIServerProfileVersion()
                                : version;
    WXNSmrPtr<IWexaInstanceName> smis = context->findSMIS(smisVersion);
    if (!smis.IsNull()) {
        WXNSmrPtr<IWexaValue> standard = SPBuilder::referenceTo(smis);
        WXNSmrPtr<IWexaValue> managed = profileRef;
        QUMO_ElementConformsToProfile::create(standard, managed, manager, false, false, context);
    }

    WXNSmrPtr<IWexaInstanceName> indication = context->getIndicationInstanceName();
    if (requiring.contains(registered, 0) && context->getIndicationVersion() == version && !indication.IsNull()) {
        WXNSmrPtr<IWexaValue> antecedent = profileRef;
        WXNSmrPtr<IWexaValue> subProfile = SPBuilder::referenceTo(indication);
        QUMO_SubProfileRequiresProfile::create(antecedent, subProfile, manager, false, false, context);
    }
}

}  // namespace srvprof
}  // namespace qumo
