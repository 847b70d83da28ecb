// Interim: the indication manager until its own header is merged.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_INDICATIONUSE_H
#define QUMO_PROVIDER_TIRSA_MANAGER_INDICATIONUSE_H

#if __has_include("manager/Indication.h")
#include "manager/Indication.h"
#else
#include <stdexcept>

#include "IProviderContext.h"
#include "IQueryStatement.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaValue.h"
#include "WXNCIMStatus.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace qumo::provider::tirsa::manager {

class Indication : public virtual com::vantor::pelk::bexl::mem::RefCntObject {
public:
    Indication(com::vantor::pelk::tirsa::api::SessionRef&, WXNSmrPtr<qumo::IProviderContext>&) {}
    WXNCIMStatus enable(bool) { throw std::logic_error("indications not yet"); }
    WXNCIMStatus subscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IQueryStatement>&)
    {
        throw std::logic_error("indications not yet");
    }
    WXNCIMStatus unsubscribe(const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNSmrPtr<IQueryStatement>&)
    {
        throw std::logic_error("indications not yet");
    }
    WXNSmrPtr<IWexaValue> subscribe(const WXNSmrPtr<IWexaInstanceName>&,
                                    const WXNSmrPtr<IWexaSubscriber>&,
                                    IWexaIndication::IndicationType,
                                    const WXNSmrPtr<IWexaSubscriptionFilter>&)
    {
        throw std::logic_error("indications not yet");
    }
    WXNSmrPtr<IWexaValue> unsubscribe(const WXNSmrPtr<IWexaInstanceName>&,
                                      const WXNSmrPtr<IWexaSubscriber>&,
                                      IWexaIndication::IndicationType,
                                      const WXNSmrPtr<IWexaSubscriptionFilter>&)
    {
        throw std::logic_error("indications not yet");
    }
};

}  // namespace qumo::provider::tirsa::manager
#endif

#endif
