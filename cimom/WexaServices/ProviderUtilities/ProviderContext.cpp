#include "ProviderContext.h"

#include "CI_Exception.h"
#include "IQumoServer.h"

namespace qumo {

IProviderContext::~IProviderContext() {}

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
