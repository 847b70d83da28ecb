// A provider plug-in that serves a web URL for the tests (entry
// getWexaRhWeb): it answers "web <class> <method>" from its transaction,
// whose class is the name the provider reports and whose method is the
// request URI, and counts the transactions still open.
#include <atomic>
#include <stdexcept>
#include <string>

#include "IWexaProvider.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaProviderArgument.h"
#include "WexaTransactionInfo.h"

namespace {

std::atomic<int> g_open{0};
std::string g_lastTransaction;

class WebProvider : public IWexaProvider {
public:
    using IWexaProvider::processHTTPRequest;
    ~WebProvider() override {}
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    void startup() override {}
    void postStartup() override {}
    void postStartupIsComplete() override {}
    void shutdown() override {}
    WXNString getProviderName() override { return "rh web provider"; }
    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        ++g_open;
        g_lastTransaction =
            std::string(info->getObjectClass().data()) + " " + info->getMethodName().data();
        return WXNSmrPtr<IWexaTransaction>();
    }
    void endTransaction(WXNTransaction) override { --g_open; }
    void processHTTPRequest(WXNGenericHTTPIStream&, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persist,
                            WXNTransaction) override
    {
        if (request.getUri().contains("fail"))
            throw std::runtime_error("the page failed");
        const std::string body = "web " + g_lastTransaction;
        persist = false;
        response.setContentLength(body.size());
        out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        response.writeResponseTo(out);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
};

}  // namespace

WebProvider* g_provider = nullptr;

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaRhWeb(
    WexaProviderArgument*)
{
    if (g_provider == nullptr)
        g_provider = new WebProvider();
    return g_provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaRhWeb()
{
    delete g_provider;
    g_provider = nullptr;
}

extern "C" __attribute__((visibility("default"))) int rhweb_open_transactions()
{
    return g_open;
}
