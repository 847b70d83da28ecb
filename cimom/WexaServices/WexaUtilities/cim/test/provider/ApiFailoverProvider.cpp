// A provider of the client's fail-over tests (libcimapifailoverprovider.so,
// provider "ApiFailoverProvider"): every method call asks that the peer
// node serve it, with the message and code below. It serves nothing else.
#include <mutex>

#include "CWexaProviderFailOverException.h"
#include "IWexaProvider.h"
#include "WXNCIMStatus.h"
#include "WexaProviderArgument.h"

#define API_FAILOVER_MESSAGE "This node hands the call to its peer"

namespace {

class ApiFailoverProvider : public IWexaProvider {
public:
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    WXNString getProviderName() override { return "ApiFailoverProvider"; }
    WXNValue executeMethod(WXNString, WXNInstanceName, WXNString, WXNParameterList,
                           WXNParameterList, WXNTransaction) override
    {
        throw CWexaProviderFailOverException("ApiFailoverProvider", "executeMethod",
                                             API_FAILOVER_MESSAGE, CIM_ERR_SERVER_IS_SHUTTING_DOWN);
    }
};

ApiFailoverProvider* theProvider = nullptr;
std::mutex entryLock;

}  // namespace

// The library keeps its provider until the manager calls the delete entry.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaApiFailoverProvider(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(entryLock);
    if (theProvider == nullptr)
        theProvider = new ApiFailoverProvider();
    return theProvider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaApiFailoverProvider()
{
    std::lock_guard<std::mutex> guard(entryLock);
    delete theProvider;
    theProvider = nullptr;
}
