// IWexaSubscriber: the sink of legacy indications. Implementations decide
// their own locking; notify may be called from any thread.
#ifndef IWEXA_SUBSCRIBER_H
#define IWEXA_SUBSCRIBER_H

#include "IWexaIndication.h"
#include "WXNSmrPtr.h"

class IWexaSubscriber {
public:
    virtual ~IWexaSubscriber() {}
    virtual void notify(WXNSmrPtr<IWexaIndication> indication) = 0;

protected:
    IWexaSubscriber() {}
};

#endif
