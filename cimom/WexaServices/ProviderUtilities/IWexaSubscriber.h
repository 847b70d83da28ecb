// IWexaSubscriber: the sink of legacy indications. notify may be called
// from any thread; implementations decide their own locking.
#ifndef IWEXA_SUBSCRIBER_H
#define IWEXA_SUBSCRIBER_H

#include "IWexaIndication.h"
#include "WXNSmrPtr.h"

class IWexaSubscriber {
public:
    virtual ~IWexaSubscriber() = 0;
    // The default takes nothing: false.
    virtual bool notify(WXNSmrPtr<IWexaIndication> indication)
    {
        (void)indication;
        return false;
    }

protected:
    IWexaSubscriber() {}
};

inline IWexaSubscriber::~IWexaSubscriber() {}

#endif
