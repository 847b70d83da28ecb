#include "ServerProfileProvider.h"

#include <chrono>

#include "CWexaProviderException.h"
#include "WXNCIMStatus.h"

#include "IProviderContext.h"
#include "SPContext.h"
#include "SPPollHandler.h"
#include "ServerProfileProviderClassRegistration.h"
#include "ServerProfileStrings.h"
#include "WXNLog.h"

namespace qumo {
namespace srvprof {

namespace {

// A minute: far longer than a pass, short enough not to hold the start-up
// behind a stuck one.
const int FIRST_PASS_WAIT_MS = 60000;

// Registered-profile value maps: advertise types and the SNIA organization.
const WXNuint16 ADVERTISE_NOT_ADVERTISED = 2;
const WXNuint16 ADVERTISE_SLP = 3;
const WXNuint16 ORGANIZATION_SNIA = 11;

struct ProfileRow {
    WXNString caption;
    WXNString elementName;
    WXNString idMiddle;
    WXNString registeredName;
    WXNString version;
    WXNuint16 advertiseType;
    WXNString advertiseDescription;
};

WXNString instanceIdOf(const ProfileRow& row)
{
    return ServerProfileStrings::CompanyCopyrightName + ":" + row.idMiddle + ":" + row.version;
}

WXNSmrPtr<qumo::profile::IProfile> profileOf(qumo::profile::IManager& manager, const ProfileRow& row)
{
    WXNSmrPtr<qumo::profile::IProfile> profile = manager.createProfileInstance();
    profile->setCaption(row.caption);
    profile->setDescription(row.caption);
    profile->setElementName(row.elementName);
    profile->setInstanceID(instanceIdOf(row));
    profile->setOtherRegisteredOrganization(WXNString(""));
    profile->setRegisteredName(row.registeredName);
    profile->setRegisteredVersion(row.version);
    profile->setAdvertiseType(row.advertiseType);
    profile->setAdvertiseTypeDescription(row.advertiseDescription);
    profile->setRegisteredOrganization(ORGANIZATION_SNIA);
    profile->setProviderName(ServerProfileStrings::ServerProfileProvider);
    return profile;
}

void logLine(const char* text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(ServerProfileStrings::ServerProfileProvider, WXNString(text), severity,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

}  // namespace

ServerProfileProvider* ServerProfileProvider::singleton_Instance = nullptr;
pthread_once_t ServerProfileProvider::once = PTHREAD_ONCE_INIT;

ServerProfileProvider::ServerProfileProvider()
{
    ServerProfileProviderClassRegistration::initialize(getInstanceManager());
}

ServerProfileProvider::~ServerProfileProvider()
{
    _spPollHandler = WXNSmrPtr<SPPollHandler>();
    singleton_Instance = nullptr;
}

ServerProfileProvider* ServerProfileProvider::getInstance()
{
    pthread_once(&once, &ServerProfileProvider::_createInstance);
    return singleton_Instance;
}

void ServerProfileProvider::_createInstance()
{
    if (singleton_Instance == nullptr)
        singleton_Instance = new ServerProfileProvider();
}

WXNSmrPtr<IWexaTransaction> ServerProfileProvider::startTransaction(WXNSmrPtr<WexaTransactionInfo>)
{
    return WXNSmrPtr<IWexaTransaction>();
}

void ServerProfileProvider::endTransaction(WXNTransaction)
{
}

void ServerProfileProvider::logAuditInfo(const WXNValue&, const WXNTransaction&,
                                         const WXNInstanceName&, const WXNString&)
{
}

bool ServerProfileProvider::getVersion(WXNString& version)
{
    version = ServerProfileStrings::serverVersion();
    return true;
}

WXNString ServerProfileProvider::getProviderName()
{
    return ServerProfileStrings::ServerProfileProvider;
}

void ServerProfileProvider::registerProfiles(qumo::profile::IManager& profileManager)
{
    const WXNString smisVersions[] = {
        ServerProfileStrings::SMIS_1_2_Version, ServerProfileStrings::SMIS_1_3_Version,
        ServerProfileStrings::SMIS_1_4_Version, ServerProfileStrings::SMIS_1_5_Version,
        ServerProfileStrings::SMIS_1_6_Version};
    for (const WXNString& version : smisVersions) {
        ProfileRow smis = {ServerProfileStrings::SMISProfileName, ServerProfileStrings::SMISProfileName,
                           ServerProfileStrings::SMISProfileName, ServerProfileStrings::SMISProfileName,
                           version, ADVERTISE_NOT_ADVERTISED, ServerProfileStrings::Not_Advertised};
        profileManager.addProfile(profileOf(profileManager, smis));
    }

    ProfileRow server = {ServerProfileStrings::ServerProfileProvider,
                         ServerProfileStrings::CIM_Description,
                         ServerProfileStrings::ProfileName,
                         ServerProfileStrings::RegisteredName,
                         qumo::pf::Provider::getSMIServerProfileVersion(),
                         ADVERTISE_SLP,
                         ServerProfileStrings::Advertise_SLP};
    profileManager.addProfile(profileOf(profileManager, server));

    ProfileRow registration = {ServerProfileStrings::ProfileRegistrationCaption,
                               ServerProfileStrings::CIM_Description,
                               ServerProfileStrings::ProfileRegistrationCaption,
                               ServerProfileStrings::ProfileRegistrationName,
                               qumo::pf::Provider::getSMIProfileRegistrationVersion(),
                               ADVERTISE_NOT_ADVERTISED,
                               ServerProfileStrings::Not_Advertised};
    WXNSmrPtr<qumo::profile::IProfile> profile = profileOf(profileManager, registration);
    profile->addReference(instanceIdOf(server));
    profileManager.addProfile(profile);
}

namespace {

bool endsWith(const WXNString& text, const char* tail)
{
    const WXNString t(tail);
    return text.length() >= t.length() &&
           WXNString(text.data() + text.length() - t.length()).equalsIgnoreCase(t);
}

bool isProfileClass(const WXNString& className)
{
    return endsWith(className, "RegisteredProfile") || endsWith(className, "RegisteredSubProfile");
}

}  // namespace

void ServerProfileProvider::_awaitProfiles(const WXNString& className)
{
    if (!isProfileClass(className))
        return;
    std::unique_lock<std::mutex> hold(_pollerLock);
    if (_profilesCollected.wait_for(hold, std::chrono::milliseconds(FIRST_PASS_WAIT_MS),
                                    [this] { return _profilesComplete; }))
        return;
    throw CWexaProviderException(ServerProfileStrings::ServerProfileProvider, "enumerate " + className,
                                 "the registered profiles are still being collected from the providers that start",
                                 CIM_ERR_FAILED);
}

void ServerProfileProvider::enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                                   const WXNString& className,
                                                   const WXNTransaction& transaction)
{
    _awaitProfiles(className);
    qumo::pf::Provider::enumerateInstanceNames(results, nameSpace, className, transaction);
}

void ServerProfileProvider::enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                               const WXNString& className, const WXNTransaction& transaction,
                                               const PropertyList& propertyList)
{
    _awaitProfiles(className);
    qumo::pf::Provider::enumerateInstances(results, nameSpace, className, transaction, propertyList);
}

void ServerProfileProvider::startup()
{
    WXNSmrPtr<IProviderContext> providerContext = getProviderContext();
    if (providerContext.IsNull())
        return;
    WXNSmrPtr<qumo::profile::IManager> profileManager = providerContext->getProfileManager();
    if (profileManager.IsNull())
        return;
    registerProfiles(*profileManager);

    SPContext* context = SPContext::GetInstance();
    context->setInstanceManager(getInstanceManager());
    context->doInitialPoll();
}

void ServerProfileProvider::postStartup()
{
    WXNSmrPtr<SPPollHandler> poller(new SPPollHandler(WXNString("SCPollHandler"), getInstanceManager()));
    poller->start();
    {
        std::lock_guard<std::mutex> hold(_pollerLock);
        _spPollHandler = poller;
    }

    // The start-up poll ran before the providers after this one had
    // started: until the first pass has listed their profiles too, an
    // enumeration answered once the server is up would miss some of them.
    if (!poller->WaitForFirstPass(FIRST_PASS_WAIT_MS))
        logLine("The first poll has not ended yet; profiles may be missing until it does.",
                WexaTraceLog::WEXA_WARNING);
}

void ServerProfileProvider::postStartupIsComplete()
{
    WXNSmrPtr<SPPollHandler> poller;
    {
        std::lock_guard<std::mutex> hold(_pollerLock);
        poller = _spPollHandler;
    }
    // Providers register profiles in their own post-start-up too: only a
    // pass begun after all of them lists every profile.
    if (!poller.IsNull() && !poller->RunPass(FIRST_PASS_WAIT_MS))
        logLine("The pass after post-start-up has not ended yet; profiles may be missing until it does.",
                WexaTraceLog::WEXA_WARNING);
    {
        std::lock_guard<std::mutex> hold(_pollerLock);
        _profilesComplete = true;
    }
    _profilesCollected.notify_all();
}

void ServerProfileProvider::shutdown()
{
    // Without a prior post-start-up there is no poller to stop.
    WXNSmrPtr<SPPollHandler> poller;
    {
        std::lock_guard<std::mutex> hold(_pollerLock);
        poller = _spPollHandler;
    }
    if (!poller.IsNull())
        poller->StopPolling(-1);
    logLine("Shutdown called", WexaTraceLog::WEXA_INFORMATION);
}

}  // namespace srvprof
}  // namespace qumo
