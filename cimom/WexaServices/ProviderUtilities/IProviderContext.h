// qumo::IProviderContext: the services of the running server that a
// provider may use: indication delivery (SMI-S and legacy), the profile
// registry, the object-manager operation interface, the advertised host
// name, the server object and the listening URL. The server creates the one
// implementation (qumo::ProviderContext) at start-up and the provider
// manager hands it to every provider; it is read from every provider thread.
#ifndef QUMO_IPROVIDER_CONTEXT_H
#define QUMO_IPROVIDER_CONTEXT_H

#include <cstdint>

#include "IWexaIndication.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "RaisedIndication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQumoServer;
class ISMISSubscriptionManager;

namespace profile {
class IManager;
}

class IProviderContext {
public:
    virtual ~IProviderContext() = 0;

    // An SMI-S indication instance, matched against the subscriptions.
    virtual void deliverIndication(const WXNString& originatingNamespace,
                                   const WXNSmrPtr<IWexaObject>& indication) = 0;
    // What one change raised, handed over once: the server matches them
    // together and keeps them in one write, or throws WexaBaseException
    // with none of them taken when it cannot keep them now. The default
    // hands each to deliverIndication, in order.
    virtual void deliverIndications(const RaisedIndications& indications);
    // The number of an identifier for an indication the provider raises
    // itself: no run of the server gives one twice. The default is
    // numberAcrossRuns.
    virtual uint64_t nextIndicationNumber();
    // Never behind the clock (microseconds since 1970) and past the last
    // one: apart from those of an earlier run while the clock does not go
    // back. For a caller without a context, and the default above.
    static uint64_t numberAcrossRuns();
    // A legacy indication for the legacy subscribers; dropped when the
    // server runs without the legacy indication manager.
    virtual void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>& indication) = 0;
    virtual WXNSmrPtr<profile::IManager> getProfileManager() = 0;
    virtual WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const = 0;
    // The host name to put into published paths.
    virtual WXNString getAdvertisedHostName() const = 0;
    virtual IQumoServer& getQumoServer() const = 0;
    virtual WXNString getListeningUrl() const = 0;
    virtual void setListeningUrl(const WXNString& strUrl) = 0;

protected:
    IProviderContext() {}
    virtual WXNSmrPtr<ISMISSubscriptionManager> getSMISSubscriptionManager() = 0;

private:
    IProviderContext(const IProviderContext&);
    IProviderContext& operator=(const IProviderContext&);
};

}  // namespace qumo

#endif
