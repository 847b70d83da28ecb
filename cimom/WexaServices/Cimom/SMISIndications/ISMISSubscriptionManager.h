// qumo::ISMISSubscriptionManager: the subscription side of the SMI-S
// indication manager, which the indication subscription provider reaches
// through its provider context: activating and deactivating subscriptions
// with the providers of the source namespace, validating filter queries and
// storing the connections of session-based listener destinations. The
// manager is process-wide and accepts calls from any thread.
#ifndef QUMO_ISMIS_SUBSCRIPTION_MANAGER_H
#define QUMO_ISMIS_SUBSCRIPTION_MANAGER_H

#include "IQueryStatement.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace qumo {
namespace security {
class ISecurityToken;
}

class ISMISSubscriptionManager {
public:
    typedef WXNSmrPtr<security::ISecurityToken> SecurityToken;

    virtual ~ISMISSubscriptionManager() {}

    // The token is the creating caller's; null stands for the server's own
    // in-process call (a restore at start-up). Every provider call runs in a
    // provider transaction that carries it. False when any provider refused
    // or failed; the providers already activated are then deactivated.
    virtual bool subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                           const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token) = 0;
    // False when an argument is null or any provider failed to deactivate.
    virtual bool unsubscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                             const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token) = 0;
    virtual QUERY_VALIDATE validateQuery(const WXNString& queryLanguage, const WXNString& query,
                                         const WXNString& filterNamespace,
                                         const WXNString& sourceNamespace) const = 0;
    // Takes the stream over, with the connection it writes to and that
    // connection's place in the server's connection count.
    virtual void storeConnection(const WXNString& destinationName,
                                 WXNGenericHTTPOStream* stream) = 0;

protected:
    ISMISSubscriptionManager() {}

private:
    ISMISSubscriptionManager(const ISMISSubscriptionManager&);
    ISMISSubscriptionManager& operator=(const ISMISSubscriptionManager&);
};

}  // namespace qumo

#endif
