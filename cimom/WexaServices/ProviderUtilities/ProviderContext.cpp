#include "ProviderContext.h"

#include <atomic>
#include <chrono>

#include "CI_Exception.h"
#include "IQumoServer.h"

namespace qumo {

IProviderContext::~IProviderContext() {}

uint64_t IProviderContext::nextIndicationNumber()
{
    return numberAcrossRuns();
}

uint64_t IProviderContext::numberAcrossRuns()
{
    static std::atomic<uint64_t> last{0};
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    const uint64_t now = us > 0 ? static_cast<uint64_t>(us) : 0;
    uint64_t was = last.load(std::memory_order_relaxed);
    uint64_t next = 0;
    do
        next = was + 1 > now ? was + 1 : now;
    while (!last.compare_exchange_weak(was, next, std::memory_order_relaxed));
    return next;
}

void IProviderContext::deliverIndications(const RaisedIndications& indications)
{
    for (const RaisedIndication& raised : indications)
        deliverIndication(raised.originatingNamespace, raised.indication);
}

ProviderContext::ProviderContext(const WXNSmrPtr<IIndicationManager>& legacyIndicationManager,
                                 const WXNSmrPtr<ISMISIndicationManager>& smisIndicationManager,
                                 const WXNSmrPtr<profile::Manager>& profileManager,
                                 IQumoServer& qumoServer)
    : _legacyIndicationManager(legacyIndicationManager),
      _smisIndicationManager(smisIndicationManager),
      _profileManager(profileManager),
      _qumoServer(qumoServer)
{
}

ProviderContext::~ProviderContext() {}

void ProviderContext::deliverIndication(const WXNString& originatingNamespace,
                                        const WXNSmrPtr<IWexaObject>& indication)
{
    _smisIndicationManager->deliverIndication(originatingNamespace, indication);
}

void ProviderContext::deliverIndications(const RaisedIndications& indications)
{
    _smisIndicationManager->deliverIndications(indications);
}

uint64_t ProviderContext::nextIndicationNumber()
{
    return _smisIndicationManager.IsNull() ? numberAcrossRuns() : _smisIndicationManager->nextIndicationNumber();
}

void ProviderContext::deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>& indication)
{
    if (!_legacyIndicationManager.IsNull())
        _legacyIndicationManager->notify(indication);
}

WXNSmrPtr<profile::IManager> ProviderContext::getProfileManager()
{
    WXNSmrPtr<profile::IManager> manager;
    CopySmrPtr(manager, _profileManager);
    return manager;
}

WXNSmrPtr<ISMISSubscriptionManager> ProviderContext::getSMISSubscriptionManager()
{
    WXNSmrPtr<ISMISSubscriptionManager> manager;
    CopySmrPtr(manager, _smisIndicationManager);
    return manager;
}

WXNSmrPtr<IWexaRepository> ProviderContext::getCimomOperationInterface() const
{
    CI_ASSERT(! _cimomOperationIfc.IsNull());
    return _cimomOperationIfc;
}

WXNString ProviderContext::getAdvertisedHostName() const
{
    return advertisedHostName;
}

void ProviderContext::setAdvertisedHostName(const WXNString& host)
{
    advertisedHostName = host;
}

IQumoServer& ProviderContext::getQumoServer() const
{
    return _qumoServer;
}

WXNString ProviderContext::getListeningUrl() const
{
    return _strListeningUrl;
}

void ProviderContext::setListeningUrl(const WXNString& strUrl)
{
    _strListeningUrl = strUrl;
}

void ProviderContext::setOperationIfc(const WXNSmrPtr<IWexaRepository>& cimomOperationIfc)
{
    _cimomOperationIfc = cimomOperationIfc;
}

WXNSmrPtr<IIndicationManager> ProviderContext::getLegacyIndicationManager()
{
    return _legacyIndicationManager;
}

WXNSmrPtr<ISMISIndicationManager> ProviderContext::getSmisIndicationManager()
{
    return _smisIndicationManager;
}

}  // namespace qumo
