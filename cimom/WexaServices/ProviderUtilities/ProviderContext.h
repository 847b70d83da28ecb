// qumo::ProviderContext: the server's one provider context. The server
// builds it at start-up with the indication managers, the profile registry
// and itself; the provider manager sets the operation interface when it is
// created, the server the advertised host name when it initializes the
// providers. Takes no lock: the setters run during start-up, before any
// provider serves a request, and afterwards the context is only read.
#ifndef QUMO_PROVIDER_CONTEXT_H
#define QUMO_PROVIDER_CONTEXT_H

#include "IIndicationManager.h"
#include "IProviderContext.h"
#include "Manager.h"
#include "ISMISIndicationManager.h"

namespace qumo {

class ProviderContext : public IProviderContext {
public:
    // legacyIndicationManager is null unless that manager is enabled.
    ProviderContext(const WXNSmrPtr<IIndicationManager>& legacyIndicationManager,
                    const WXNSmrPtr<ISMISIndicationManager>& smisIndicationManager,
                    const WXNSmrPtr<profile::Manager>& profileManager, IQumoServer& qumoServer);
    ~ProviderContext() override;

    void deliverIndication(const WXNString& originatingNamespace,
                           const WXNSmrPtr<IWexaObject>& indication) override;
    void deliverIndications(const RaisedIndications& indications) override;
    uint64_t nextIndicationNumber() override;
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>& indication) override;
    WXNSmrPtr<profile::IManager> getProfileManager() override;
    // Fails with the fatal assertion exception until setOperationIfc ran.
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override;
    WXNString getAdvertisedHostName() const override;
    IQumoServer& getQumoServer() const override;
    WXNString getListeningUrl() const override;
    void setListeningUrl(const WXNString& strUrl) override;
    virtual void setAdvertisedHostName(const WXNString& host);

    void setOperationIfc(const WXNSmrPtr<IWexaRepository>& cimomOperationIfc);
    WXNSmrPtr<IIndicationManager> getLegacyIndicationManager();
    WXNSmrPtr<ISMISIndicationManager> getSmisIndicationManager();

protected:
    WXNSmrPtr<ISMISSubscriptionManager> getSMISSubscriptionManager() override;

private:
    WXNSmrPtr<IIndicationManager> _legacyIndicationManager;
    WXNSmrPtr<ISMISIndicationManager> _smisIndicationManager;
    WXNSmrPtr<profile::Manager> _profileManager;
    WXNString advertisedHostName;
    WXNSmrPtr<IWexaRepository> _cimomOperationIfc;
    IQumoServer& _qumoServer;
    WXNString _strListeningUrl;
};

}  // namespace qumo

#endif
