// qumo::ISMISIndicationManager: what the provider context needs of the
// SMI-S indication manager, which lives in the server program. The server
// hands its manager to the provider context at start-up; this library only
// ever calls it through this interface, so it links without the server.
// Callable from any thread.
#ifndef QUMO_ISMIS_INDICATION_MANAGER_H
#define QUMO_ISMIS_INDICATION_MANAGER_H

#include <cstdint>

#include "ISMISSubscriptionManager.h"
#include "ISecurityToken.h"
#include "IWexaObject.h"
#include "RaisedIndication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class ISMISIndicationManager : public ISMISSubscriptionManager {
public:
    // Queues the indication for matching against the subscriptions.
    virtual bool deliverIndication(const WXNString& originatingNamespace,
                                   const WXNSmrPtr<IWexaObject>& indication) = 0;
    // Queues what one change raised, at once; the default queues each in
    // turn. A manager that cannot keep them now throws WexaBaseException,
    // having taken none of them: the caller may hand them again later.
    virtual void deliverIndications(const RaisedIndications& indications)
    {
        for (const RaisedIndication& raised : indications)
            deliverIndication(raised.originatingNamespace, raised.indication);
    }
    // The next number of the identifiers the server gives, which no run
    // gives twice.
    virtual uint64_t nextIndicationNumber() = 0;
};

}  // namespace qumo

#endif
