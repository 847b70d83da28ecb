// NonNativeRegistrationHandler: hands a client subscription whose first
// filter item is a class path ("namespace:Class") straight to the bridge
// providers of that class (providers named "TirsaProvider:..."), through
// their registerObserver or deregisterObserver, instead of the client
// indication manager's table.
//
// Built for one subscribe or unsubscribe call on the caller's thread and
// dropped; it remembers nothing between calls. When one bridge provider
// fails, those that succeeded in the same call are undone, so a failure
// leaves no registration behind.
#ifndef NON_NATIVE_REGISTRATION_HANDLER_H
#define NON_NATIVE_REGISTRATION_HANDLER_H

#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
class IProvider;
}

class NonNativeRegistrationHandler {
public:
    NonNativeRegistrationHandler(WXNSmrPtr<IWexaInstanceName> instanceName,
                                 IWexaIndication::IndicationType indicationType,
                                 WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                 WXNSmrPtr<IWexaSubscriber> callBackInterface);
    ~NonNativeRegistrationHandler();

    static const char* getProviderNamePrefix();

    // True: the filter was a class path and every bridge provider took it.
    // False without a log: the filter is no class path (the manager's own
    // subscription). A failure is logged and, with raise set, thrown as
    // WexaBaseException (status 1); otherwise false.
    bool registerObserver(bool raise);
    bool deregisterObserver(bool raise);

    void setMatch();
    void registerOrDeregister(bool subscribe);
    bool registerOrDeregisterValidate(bool raise, bool subscribe);

    bool getMatch() const { return match; }
    const WXNString& getError() const { return error; }

private:
    NonNativeRegistrationHandler(const NonNativeRegistrationHandler&) = delete;
    NonNativeRegistrationHandler& operator=(const NonNativeRegistrationHandler&) = delete;

    // The provider's answer: true only for a boolean true; text is set to
    // "failure" or "exception" otherwise.
    bool _call(qumo::IProvider& provider, bool subscribe, WXNString& text);

    WXNSmrPtr<IWexaInstanceName> instanceName;
    IWexaIndication::IndicationType indicationType;
    WXNSmrPtr<IWexaSubscriptionFilter> filter;
    WXNSmrPtr<IWexaSubscriber> callBackInterface;
    WXNString nameSpace;
    WXNString className;
    WXNString classPath;
    WXNString error;
    bool match;
};

#endif
