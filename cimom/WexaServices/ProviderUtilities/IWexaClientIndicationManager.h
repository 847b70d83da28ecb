// IWexaClientIndicationManager: the process-wide registry of in-process
// client indication subscriptions, keyed by instance name (or class when
// class-based), with the loop-back listener that receives the indications.
// getClientIndicationManager creates it once per process on first use; it
// lives until the process ends. Callable from any thread.
//
// The first nine operations are abstract; each also has a default body
// (false, 0, nothing) that a derived class reaches by naming this class.
#ifndef IWEXA_CLIENT_INDICATION_MANAGER_H
#define IWEXA_CLIENT_INDICATION_MANAGER_H

#include <ostream>

#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
class IQumoServer;
}

class IWexaClientIndicationManager {
public:
    virtual ~IWexaClientIndicationManager() = 0;

    virtual bool initialize(qumo::IQumoServer& server) = 0;
    virtual bool deinitialize() = 0;
    // A null subscriber is refused with an error line and false.
    virtual bool subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNSmrPtr<IWexaSubscriber> callBackInterface,
                           IWexaIndication::IndicationType type,
                           WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                           bool isClassBased) = 0;
    // Withdraws a registration made with the same arguments; false when
    // there is none.
    virtual bool unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                             WXNSmrPtr<IWexaSubscriber> callBackInterface,
                             IWexaIndication::IndicationType type,
                             WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                             bool isClassBased) = 0;
    virtual WXNuint32 getSessionID() = 0;
    // Hands a received indication to the matching subscribers.
    virtual void postIndication(WXNSmrPtr<IWexaIndication> indication) = 0;
    virtual void dump(std::ostream& os) = 0;
    // The port of this process's loop-back indication listener.
    virtual int getIndicationServerPort() = 0;
    // The secret that every request to the loop-back listener must carry;
    // empty (no request is accepted) here.
    virtual WXNString getSessionSecret();

protected:
    IWexaClientIndicationManager() {}

private:
    IWexaClientIndicationManager(const IWexaClientIndicationManager&);
    IWexaClientIndicationManager& operator=(const IWexaClientIndicationManager&);
};

IWexaClientIndicationManager* getClientIndicationManager();

#endif
