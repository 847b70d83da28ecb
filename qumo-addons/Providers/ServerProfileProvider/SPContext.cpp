#include "SPContext.h"

#include "Exception.h"
#include "FrontEndPluginManager.h"
#include "InstanceManager.h"
#include "QUMO_ObjectManager.h"
#include "QUMO_SoftwareIdentity.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"

namespace qumo {
namespace srvprof {

namespace {
const uint32_t SMIS_PROFILE_BUCKETS = 150;
}

SPContext* SPContext::_theInstance = nullptr;

SPContext* SPContext::GetInstance()
{
    // A function-local static makes the first-use creation safe even if two
    // threads ever raced for it.
    static SPContext* const created = (_theInstance = new SPContext());
    return created;
}

SPContext::SPContext()
    : _indicationVersion("0.0.0"),
      _smisProfileMap(new ProfileNameMap(hashKeyWXNString, SMIS_PROFILE_BUCKETS)),
      _instanceManager(nullptr)
{
}

void SPContext::setInstanceManager(qumo::pf::InstanceManager& instanceManager)
{
    _instanceManager = &instanceManager;
}

qumo::pf::InstanceManager& SPContext::getInstanceManager()
{
    // Start-up and every poll set it before a builder runs; a builder run
    // outside a pass fails here rather than through a null reference.
    if (_instanceManager == nullptr)
        throw qumo::pf::Exception("qumo::srvprof::SPContext::getInstanceManager",
                                  "No instance manager set", 1);
    return *_instanceManager;
}

WXNValSlist<WXNString> SPContext::getNamespaceList()
{
    WXNValSlist<WXNString> result;
    ProviderList providers = getAllProviders();
    if (providers.IsNull())
        return result;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        const WXNSmrPtr<WexaProviderInfo>& provider = it.key();
        if (provider.IsNull())
            continue;
        WXNString nameSpace = provider->getNameSpace();
        if (!result.contains(nameSpace))
            result.prepend(nameSpace);
    }
    return result;
}

WXNString SPContext::getCurrentNamespace()
{
    return _currentNamespace;
}

void SPContext::setCurrentNamespace(WXNString& nameSpace)
{
    _currentNamespace = nameSpace;
}

SPContext::ProviderList SPContext::getAllProviders()
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return ProviderList();
    return manager->getAllProviders();
}

WXNSmrPtr<WexaProviderInfo> SPContext::getCurrentProvider()
{
    return _currentProvider;
}

void SPContext::setCurrentProvider(WXNSmrPtr<WexaProviderInfo> provider)
{
    _currentProvider = provider;
}

WXNSmrPtr<qumo::profile::IProfile> SPContext::getCurrentProfile()
{
    return _currentProfile;
}

void SPContext::setCurrentProfile(WXNSmrPtr<qumo::profile::IProfile> profile)
{
    _currentProfile = profile;
}

WXNSmrPtr<qumo::profile::ISubProfile> SPContext::getCurrentSubProfile()
{
    return _currentSubProfile;
}

void SPContext::setCurrentSubProfile(WXNSmrPtr<qumo::profile::ISubProfile> subProfile)
{
    _currentSubProfile = subProfile;
}

SPContext::ProtocolList SPContext::getProtocolList()
{
    return FrontEndPluginManager::getInstance()->getPluginList();
}

WXNSmrPtr<IWexaProtocolAdapter> SPContext::getCurrentProtocol()
{
    return _currentProtocol;
}

void SPContext::setCurrentProtocol(WXNSmrPtr<IWexaProtocolAdapter> protocol)
{
    _currentProtocol = protocol;
}

WXNString SPContext::getCurrentProtocolName()
{
    return _currentProtocolName;
}

void SPContext::setCurrentProtocolName(WXNString protocolName)
{
    _currentProtocolName = protocolName;
}

WXNSmrPtr<IWexaInstanceName> SPContext::getCurrentSystem()
{
    return _currentSystem;
}

void SPContext::setCurrentSystem(WXNSmrPtr<IWexaInstanceName> system)
{
    _currentSystem = system;
}

void SPContext::addSMISProfileInstanceName(WXNString version,
                                           WXNSmrPtr<IWexaInstanceName> instanceName)
{
    _smisProfileMap->insert(version, instanceName);
}

WXNSmrPtr<IWexaInstanceName> SPContext::findSMIS(WXNString version)
{
    WXNSmrPtr<IWexaInstanceName> name;
    _smisProfileMap->find(version, name);
    return name;
}

void SPContext::setIndicationInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                      WXNString version)
{
    _indicationInstanceName = instanceName;
    _indicationVersion = version;
}

WXNSmrPtr<IWexaInstanceName> SPContext::getIndicationInstanceName()
{
    return _indicationInstanceName;
}

WXNString SPContext::getIndicationVersion()
{
    return _indicationVersion;
}

void SPContext::doInitialPoll()
{
    try {
        QUMO_ObjectManager::createAllInstances();
        QUMO_SoftwareIdentity::createAllInstances();
    } catch (...) {
        try {
            WXNLog::log(WXNString("ServerProfileProvider::doInitialPoll"), WXNString("Initial update failed"),
                        WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        } catch (const WXNLog::LogNotInitializedException&) {
        }
    }
}

void SPContext::StartPoll()
{
}

void SPContext::EndPoll()
{
}

}  // namespace srvprof
}  // namespace qumo
