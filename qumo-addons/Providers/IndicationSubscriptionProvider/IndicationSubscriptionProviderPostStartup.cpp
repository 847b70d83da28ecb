// Post-start-up: the indication service with its setting data and
// capabilities, the indication profiles, and the restore of what the
// repository keeps.
#include <exception>
#include <vector>

#include "CIMValueText.h"
#include "CI_Exception.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Exception.h"
#include "IManager.h"
#include "IProfile.h"
#include "IProviderContext.h"
#include "ISubContext.h"
#include "ISubProfile.h"
#include "IWexaNameSpacePath.h"
#include "IndicationSubscriptionProvider.h"
#include "Instance.h"
#include "Profile.h"
#include "QUMO_ElementCapabilities.h"
#include "Reference.h"
#include "VANTOR_ElementSettingData.h"
#include "VANTOR_IndicationService.h"
#include "VANTOR_IndicationServiceCapabilities.h"
#include "VANTOR_IndicationServiceSettingData.h"

namespace qumo {
namespace isubp {

namespace {

const char POST_STARTUP[] = "IndicationSubscriptionProvider::postStartup";
const char PROFILE_SOURCE[] = "IndicationSubscriptionProvider::registerIndicationSubProfile";
const char RESTORE_SOURCE[] = "IndicationSubscriptionProvider::restoreFromRepository";
const WXNuint16 SNIA = 11;
const WXNuint16 DMTF = 2;

// Each class after the classes its references point to.
const char* const RESTORE_ORDER[] = {
    "VANTOR_IndicationFilter",       "VANTOR_FilterCollection",
    "VANTOR_MemberOfCollection",     "VANTOR_ListenerDestinationCIMXML",
    "VANTOR_IndicationSubscription", "VANTOR_FilterCollectionSubscription"};

WXNSmrPtr<IWexaValue> referenceTo(const WXNSmrPtr<qumo::pf::Instance>& instance)
{
    return WXNSmrPtr<IWexaValue>(new qumo::pf::Reference(instance->getInstanceName()));
}

bool compatible(qumo::profile::IProfile& profile, const WXNString& version)
{
    return profile.getRegisteredVersion().equals(version) &&
           profile.getRegisteredOrganization() == SNIA;
}

WXNString pathText(const WXNSmrPtr<IWexaObject>& object)
{
    WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
    return path.IsNull() ? WXNString() : path->toFullPathString();
}

// The datetimes of a stored object that no client can read (an earlier
// run took them before the reader followed DSP0004): each, with why, and
// the property made NULL in the object served, so that it stops no
// listing.
std::vector<WXNString> clearUnreadableDatetimes(const WXNSmrPtr<IWexaObject>& object)
{
    std::vector<WXNString> cleared;
    const size_t count = object->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
        const WXNSmrPtr<IWexaValue> value = property.IsNull() ? WXNSmrPtr<IWexaValue>() : property->getValue();
        if (value.IsNull() || !value->isAssigned() || value->getType().IsNull() || value->getType()->isArray() ||
            CIMValueText::typeOf(value->getType()->getName()) != CIMValueText::datetime)
            continue;
        const WXNString text = value->getAsString();
        const WXNString fault = text.length() == 0 ? WXNString() : CIMValueText::datetimeFault(text);
        if (fault.length() == 0)
            continue;
        cleared.push_back(property->getName() + "=\"" + text + "\" (" + fault + ")");
        property->setValue(WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::datetime)));
    }
    return cleared;
}

WXNString nameSpaceOf(const WXNSmrPtr<IWexaObject>& object)
{
    WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
    if (path.IsNull() || path->getNameSpacePath().IsNull())
        return WXNString();
    return path->getNameSpacePath()->getLocalNameSpacePath();
}

}  // namespace

void IndicationSubscriptionProvider::postStartup()
{
    log(WexaTraceLog::WEXA_INFORMATION, POST_STARTUP, "Entered ...");
    {
        // Post-start-up's own requests that come back here go in.
        std::lock_guard<std::mutex> guard(_startLock);
        _startingThread = std::this_thread::get_id();
    }
    struct Opened {
        IndicationSubscriptionProvider& provider;
        ~Opened() { provider.openStart(); }
    } opened{*this};
    ISubContext context;
    WXNSmrPtr<IWexaInstanceName> serviceName;
    WXNSmrPtr<IProviderContext> providerContext = getProviderContext();
    if (!providerContext.IsNull())
        context.SetSystemName(providerContext->getAdvertisedHostName());
    try {
        qumo::pf::InstanceManager& manager = getInstanceManager();
        WXNSmrPtr<qumo::pf::Instance> service =
            VANTOR_IndicationService::createInstance(manager, &context);
        WXNSmrPtr<qumo::pf::Instance> settings =
            VANTOR_IndicationServiceSettingData::createInstance(manager, &context);
        serviceName = service->getInstanceName();
        WXNSmrPtr<IWexaValue> serviceRef = referenceTo(service);
        WXNSmrPtr<IWexaValue> settingsRef = referenceTo(settings);
        VANTOR_ElementSettingData::create(settingsRef, serviceRef, manager, false, false, &context);
        WXNSmrPtr<qumo::pf::Instance> capabilities =
            VANTOR_IndicationServiceCapabilities::createInstance(manager, &context);
        WXNSmrPtr<IWexaValue> capabilitiesRef = referenceTo(capabilities);
        QUMO_ElementCapabilities::create(serviceRef, capabilitiesRef, manager, false, false,
                                         &context);
    } catch (...) {
        log(WexaTraceLog::WEXA_ERROR, POST_STARTUP, "Couldn't create IndicationService instance");
    }
    registerIndicationSubProfile(serviceName);
    if (!getRepositoryProvider())
        refuse("Unable to locate repository provider", 1);
    {
        // Clients' requests for these classes wait until the restore has
        // ended, rather than see part of what is stored; the restore's own
        // calls that come back to the provider on this thread go in again.
        RestoreLock restoring(*this);
        for (const char* className : RESTORE_ORDER)
            restoreFromRepository(WXNString(className));
    }
    log(WexaTraceLog::WEXA_INFORMATION, POST_STARTUP, "Normal Completion");
}

void IndicationSubscriptionProvider::registerIndicationSubProfile(
    const WXNSmrPtr<IWexaInstanceName>& service)
{
    const WXNString version = qumo::pf::Provider::getSMIServerProfileVersion();
    log(WexaTraceLog::WEXA_INFORMATION, PROFILE_SOURCE, "Registering Indication SubProfile");
    WXNSmrPtr<IProviderContext> providerContext = getProviderContext();
    WXNSmrPtr<qumo::profile::IManager> manager;
    if (!providerContext.IsNull())
        manager = providerContext->getProfileManager();
    if (manager.IsNull()) {
        log(WexaTraceLog::WEXA_ERROR, PROFILE_SOURCE, "profile manager is NULL");
        return;
    }
    WXNSmrPtr<qumo::profile::IProfile> server = manager->getProfile("Server");
    if (server.IsNull()) {
        log(WexaTraceLog::WEXA_ERROR, PROFILE_SOURCE, "server profile is NULL");
        return;
    }
    if (!compatible(*server, version)) {
        log(WexaTraceLog::WEXA_ERROR, PROFILE_SOURCE,
            "Found incompatible Server Profile, unable to register Indication SubProfile");
        return;
    }
    qumo::profile::Profile* concrete = dynamic_cast<qumo::profile::Profile*>(server.Get());
    if (concrete == nullptr) {
        log(WexaTraceLog::WEXA_ERROR, PROFILE_SOURCE, "concrete server profile is NULL");
        return;
    }
    WXNSmrPtr<qumo::profile::ISubProfile> existing = concrete->getSubProfile("Indication");
    if (existing.IsNull() || !compatible(*existing, version)) {
        WXNSmrPtr<qumo::profile::ISubProfile> subProfile = concrete->createSubProfileInstance();
        if (subProfile.IsNull()) {
            log(WexaTraceLog::WEXA_ERROR, PROFILE_SOURCE, "indication subprofile is NULL");
            return;
        }
        const WXNString name("Indication Subprofile");
        subProfile->setRegisteredName("Indication");
        subProfile->setRegisteredOrganization(SNIA);
        subProfile->setRegisteredVersion(version);
        subProfile->setCaption(name);
        subProfile->setDescription(name);
        subProfile->setElementName(name);
        subProfile->setInstanceID(WXNString("VANTOR Corporation:") + name + ":" + version);
        subProfile->setAdvertiseType(WXNuint16(2));
        subProfile->setAdvertiseTypeDescription(WXNString("Not Advertised"));
        concrete->addSubProfile(subProfile);
        log(WexaTraceLog::WEXA_INFORMATION, PROFILE_SOURCE,
            "Indication SubProfile added to Server Profile");
    }

    WXNSmrPtr<qumo::profile::IProfile> indications = manager->createProfileInstance();
    if (indications.IsNull())
        return;
    const WXNString name("DMTF Indications profile");
    const WXNString dmtfVersion("1.0.0");
    indications->setRegisteredName("Indications");
    indications->setRegisteredOrganization(DMTF);
    indications->setRegisteredVersion(dmtfVersion);
    indications->setCaption(name);
    indications->setDescription(name);
    indications->setElementName(name);
    indications->setInstanceID(WXNString("VANTOR Corporation:") + name + ":" + dmtfVersion);
    indications->setProviderName("IndicationSubscriptionProvider");
    // The profile's central instance, which ElementConformsToProfile links.
    if (!service.IsNull())
        indications->setInstanceName(service);
    manager->addProfile(indications);
}

void IndicationSubscriptionProvider::restoreFromRepository(WXNString className)
{
    if (!repositoryBound())
        throw qumo::pf::Exception(WXNString(RESTORE_SOURCE),
                                  WXNString("Repository Provider is not loaded"), 1);
    ObjectList stored;
    const WXNuint32 code = repositoryGetInstances(NAMESPACE, className, stored);
    if (code != 0)
        throw qumo::pf::Exception(WXNString(RESTORE_SOURCE),
                                  WXNString("Repository.getInstances for class ") + className +
                                      " failed with return code=" + WXNString::itoa(code),
                                  1);
    if (stored.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject>> next(*stored);
    while (next()) {
        WXNSmrPtr<IWexaObject> object = next.key();
        if (object.IsNull())
            continue;
        const WXNString path = pathText(object);
        log(WexaTraceLog::WEXA_TRACE, RESTORE_SOURCE, WXNString("Restoring instance: ") + path);
        // Told once at each start that finds them: the object is served
        // without them and its record stays as it was stored, since no
        // client asked to change it.
        const std::vector<WXNString> cleared = clearUnreadableDatetimes(object);
        for (const WXNString& each : cleared)
            log(WexaTraceLog::WEXA_WARNING, RESTORE_SOURCE,
                WXNString("The stored instance ") + path + " holds the datetime " + each +
                    ", which no client can read; it is restored as NULL.");
        // One object that cannot be made again stops nothing, and none
        // leaves the repository here: a filter whose classes' provider is
        // missing today is valid again once it is back. It is tried again
        // at the next start; a client's DeleteInstance removes it.
        try {
            createInstance(nameSpaceOf(object), object, WXNTransaction(), true, !cleared.empty());
        } catch (const WexaBaseException& e) {
            log(WexaTraceLog::WEXA_WARNING, RESTORE_SOURCE,
                WXNString("Exception restoring instance ") + path + ": " + e.getMessage() +
                    "  Instance is kept in the repository and restored again at the next start.");
            keepUnrestored(object);
        } catch (const CI_Exception& e) {
            log(WexaTraceLog::WEXA_WARNING, RESTORE_SOURCE,
                WXNString("Exception restoring instance ") + path + ": " +
                    WXNString(e.asString(78).data()));
            keepUnrestored(object);
        } catch (const std::exception& e) {
            log(WexaTraceLog::WEXA_WARNING, RESTORE_SOURCE,
                WXNString("Exception restoring instance ") + path + ": " + e.what());
            keepUnrestored(object);
        } catch (...) {
            log(WexaTraceLog::WEXA_WARNING, RESTORE_SOURCE,
                WXNString("Exception restoring instance ") + path);
            keepUnrestored(object);
        }
    }
}

IndicationSubscriptionProvider::RestoreLock::RestoreLock(IndicationSubscriptionProvider& provider)
    : _provider(provider)
{
    _provider._lock->getWriteLock();
    _provider._writer.store(std::this_thread::get_id());
}

IndicationSubscriptionProvider::RestoreLock::~RestoreLock()
{
    _provider._writer.store(std::thread::id());
    _provider._lock->releaseWriteLock();
}

void IndicationSubscriptionProvider::keepUnrestored(const WXNSmrPtr<IWexaObject>& object)
{
    WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
    if (path.IsNull())
        return;
    // An object already registered under its path is no stranded one.
    if (!getInstanceManager().getInstance(path).IsNull())
        return;
    std::lock_guard<std::mutex> guard(_unrestoredLock);
    _unrestored[path->toString()] = object;
}

bool IndicationSubscriptionProvider::removeUnrestored(const WXNInstanceName& path)
{
    if (path.IsNull())
        return false;
    WXNSmrPtr<IWexaObject> stored;
    {
        std::lock_guard<std::mutex> guard(_unrestoredLock);
        auto found = _unrestored.find(path->toString());
        if (found == _unrestored.end())
            return false;
        stored = found->second;
        _unrestored.erase(found);
    }
    deleteFromRepository(stored);
    return true;
}

}  // namespace isubp
}  // namespace qumo
