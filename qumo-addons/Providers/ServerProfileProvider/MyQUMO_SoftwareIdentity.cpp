#include "QUMO_SoftwareIdentity.h"

#include "IManager.h"
#include "IProviderContext.h"
#include "Provider.h"
#include "QUMO_RegisteredProfile.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNConversions.h"
#include "WXNLog.h"

namespace qumo {
namespace srvprof {

namespace {

const unsigned short CLASSIFICATION_INSTRUMENTATION = 5;
const char* const INSTRUMENTATION = "Instrumentation";
const char* const MANUFACTURER = "Vantor Corp";

WXNString identityIdOf(SPContext& context)
{
    return ServerProfileStrings::CompanyCopyrightName + ":" + context.getCurrentProvider()->getName();
}

WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity> recordOf(SPContext& context)
{
    return context.getCurrentProfile()->getSoftwareIdentity();
}

// The record's classification when there is one, one entry each, so the
// two arrays stay in step; [5] and ["Instrumentation"] otherwise.
ClassBinding::ValueList classificationsOf(const WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity>& record)
{
    return SPBuilder::uint16List(
        {record.IsNull() ? CLASSIFICATION_INSTRUMENTATION : static_cast<unsigned short>(record->getClassifications())});
}

ClassBinding::ValueList descriptionsOf(const WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity>& record)
{
    return SPBuilder::stringList({record.IsNull() ? WXNString(INSTRUMENTATION) : record->getClassificationDescs()});
}

void logMissingProvider(qumo::profile::IProfile& profile)
{
    try {
        WXNLog::log(ServerProfileStrings::ServerProfileProvider,
                    WXNString("Could not find matching provider: ") + profile.getProviderName() +
                        " for profile: " + profile.getRegisteredName(),
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> QUMO_SoftwareIdentity::createInstanceName(qumo::pf::Context*)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "InstanceID", identityIdOf(*context));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(manager));
}

WXNSmrPtr<qumo::pf::Instance> QUMO_SoftwareIdentity::create(qumo::pf::Context* context,
                                                            qumo::pf::InstanceManager& mgr)
{
    QUMO_SoftwareIdentity* object = new QUMO_SoftwareIdentity(mgr);
    WXNSmrPtr<qumo::pf::Instance> result(object);
    result->update(context);
    SPContext* sp = SPContext::GetInstance();
    WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity> record = recordOf(*sp);
    if (!record.IsNull()) {
        object->_VersionString = record->getVersionString();
        object->_ElementName = record->getElementName();
        object->_Caption = record->getCaption();
        object->_Manufacturer = record->getManufacturer();
        object->_Description = record->getDescription();
        object->_Name = record->getName();
        object->_MajorVersion = record->getMajorVersion();
        object->_MinorVersion = record->getMinorVersion();
        object->_RevisionNumber = record->getRevisionNumber();
        object->_BuildNumber = record->getBuildNumber();
    }
    if (object->_Name.isNull())
        object->_Name = sp->getCurrentProvider().IsNull() ? object->_InstanceID : sp->getCurrentProvider()->getName();
    if (object->_VersionString.isNull())
        object->_VersionString = ServerProfileStrings::serverVersion();
    if (object->_Manufacturer.isNull())
        object->_Manufacturer = MANUFACTURER;
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "InstanceID", object->_InstanceID);
    SPBuilder::nameAndRegister(result, keys, mgr);
    return result;
}

void QUMO_SoftwareIdentity::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    SPContext* sp = SPContext::GetInstance();
    WXNString name = sp->getCurrentProvider()->getName();
    WXNString version = sp->getCurrentProvider()->getVersion();
    WXNValSlist<WXNString> changed;
    WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity> record = recordOf(*sp);
    if (!record.IsNull()) {
        name = record->getName();
        version = record->getVersionString();
        ClassBinding::store(_ElementName, record->getElementName(), "ElementName", changed);
        ClassBinding::store(_MajorVersion, static_cast<unsigned short>(record->getMajorVersion()), "MajorVersion",
                            changed);
        ClassBinding::store(_MinorVersion, static_cast<unsigned short>(record->getMinorVersion()), "MinorVersion",
                            changed);
        ClassBinding::store(_RevisionNumber, static_cast<unsigned short>(record->getRevisionNumber()),
                            "RevisionNumber", changed);
        ClassBinding::store(_BuildNumber, static_cast<unsigned short>(record->getBuildNumber()), "BuildNumber",
                            changed);
        ClassBinding::store(_Caption, record->getCaption(), "Caption", changed);
    }
    if (!name.isNull())
        ClassBinding::store(_Name, name, "Name", changed);
    if (!version.isNull())
        ClassBinding::store(_VersionString, version, "VersionString", changed);
    ClassBinding::store(_Manufacturer, WXNString(MANUFACTURER), "Manufacturer", changed);
    ClassBinding::store(_InstanceID, identityIdOf(*sp), "InstanceID", changed);
    ClassBinding::storeEqual(_Classifications, classificationsOf(record), "Classifications", changed);
    ClassBinding::storeEqual(_ClassificationDescriptions, descriptionsOf(record), "ClassificationDescriptions",
                             changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_SoftwareIdentity::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_SoftwareIdentity::_buildAssociators(qumo::pf::Context*)
{
}

qumo::pf::InstanceList QUMO_SoftwareIdentity::createAllInstances()
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNSmrPtr<qumo::profile::IManager> profileManager =
        manager.getProvider()->getProviderContext()->getProfileManager();
    qumo::pf::InstanceList result(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
    WXNSmrPtr<qumo::profile::ProfileList> profiles = profileManager->getProfileList();
    if (profiles.IsNull())
        return result;
    WXNValSlistIterator<WXNSmrPtr<qumo::profile::IProfile> > it(*profiles);
    while (it()) {
        WXNSmrPtr<qumo::profile::IProfile> profile = it.key();
        WXNString providerName = profile->getProviderName();
        WXNSmrPtr<WexaProviderInfo> owner;
        SPContext::ProviderList providers = context->getAllProviders();
        if (!providers.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > pi(*providers);
            while (pi() && owner.IsNull()) {
                if (!pi.key().IsNull() && pi.key()->getName() == providerName)
                    owner = pi.key();
            }
        }
        if (owner.IsNull()) {
            logMissingProvider(*profile);
            continue;
        }
        context->setCurrentProvider(owner);
        context->setCurrentProfile(profile);
        WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
        WXNSmrPtr<qumo::pf::Instance> identity = manager.getPFInstance(name, nullptr);
        if (identity.IsNull())
            create(context, manager);
        else
            identity->updateInstance(context);
        QUMO_RegisteredProfile::createAllInstances(SPBuilder::referenceTo(name));
    }
    return result;
}

}  // namespace srvprof
}  // namespace qumo
