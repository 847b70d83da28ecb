// qumo::SMISIndicationManager: the SMI-S indication manager, which matches
// indication instances against the subscriptions' filters and delivers
// them. One per server, shared through WXNSmrPtr; deliverIndication may be
// called from any provider thread.
#ifndef QUMO_SMIS_INDICATION_MANAGER_H
#define QUMO_SMIS_INDICATION_MANAGER_H

#include "ISMISSubscriptionManager.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class SMISIndicationManager : public ISMISSubscriptionManager {
public:
    // Takes the indication instance for filter matching and delivery.
    virtual void deliverIndication(const WXNString& originatingNamespace,
                                   const WXNSmrPtr<IWexaObject>& indication) = 0;
};

}  // namespace qumo

#endif
