#include "ServerProfileProvider.h"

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
    _spPollHandler = new SPPollHandler(WXNString("SCPollHandler"), getInstanceManager());
    _spPollHandler->start();
    // The start-up poll ran before the providers after this one had
    // started: until the first pass has listed their profiles too, an
    // enumeration answered once the server is up would miss some of them.
    if (!_spPollHandler->WaitForFirstPass(FIRST_PASS_WAIT_MS))
        logLine("The first poll has not ended yet; profiles may be missing until it does.",
                WexaTraceLog::WEXA_WARNING);
}

void ServerProfileProvider::shutdown()
{
    // Without a prior post-start-up there is no poller to stop.
    if (!_spPollHandler.IsNull())
        _spPollHandler->StopPolling(-1);
    logLine("Shutdown called", WexaTraceLog::WEXA_INFORMATION);
}

}  // namespace srvprof
}  // namespace qumo
