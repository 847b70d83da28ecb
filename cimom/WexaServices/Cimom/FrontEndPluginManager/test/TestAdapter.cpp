// A protocol adapter for the tests: it takes the URIs that begin with
// "/<name>" or "/both" and answers them "200" with the body
// "adapter <name> <uri>". Where the environment variable
// QUMO_TEST_ADAPTER_HOLD names a file, its entry holds the server's loading
// of the adapters for as long as that file exists (two minutes at most, so
// a failed test cannot leave a server hanging), having made "<file>.reached"
// so that the test knows it got there.
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "IWexaProtocolAdapter.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace {

#ifndef TEST_ADAPTER_NO_ENTRY
void holdWhileAsked()
{
    const char* hold = ::getenv("QUMO_TEST_ADAPTER_HOLD");
    if (hold == nullptr || *hold == '\0')
        return;
    std::ofstream(std::string(hold) + ".reached").put('\n');
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    struct stat st;
    while (::stat(hold, &st) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
#endif

class TestAdapter : public IWexaProtocolAdapter {
public:
    void processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                      SecurityToken, bool&, bool&) override
    {
    }
    void processInput(WXNHTTPRequest& request, WXNHTTPResponse& response, WXNGenericHTTPIStream&,
                      WXNGenericHTTPOStream& ostr, SecurityToken, bool&, bool&) override
    {
        const std::string body =
            std::string("adapter ") + TEST_ADAPTER_NAME + " " +
            std::string(request.getUri().isNull() ? "" : request.getUri().data());
        response.setContentType("text/plain");
        ostr.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.writeResponseTo(ostr);
        ostr.markStartOfContent();
        ostr.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
    bool canProcess(const WXNHTTPRequest& request) const override
    {
        const WXNString& uri = request.getUri();
        return uri.beginsWith("/both") ||
               uri.beginsWith((std::string("/") + TEST_ADAPTER_NAME).c_str());
    }
    WXNString getProtocol() const override { return TEST_ADAPTER_NAME; }
    WXNString getAdapterName() const override { return WXNString("test ") + TEST_ADAPTER_NAME; }
    WXNString getVersion() const override { return "1.0"; }
    bool getValidated() const override { return false; }
    uint16_t getStatus() const override { return 1; }
    uint16_t getCommunicationMechanism() const override { return 1; }
    WXNString getCommunicationMechanismDescription() const override { return "test"; }
    bool isManagementCommunicationMechanism() const override { return false; }
    NumberList getFunctionalProfilesSupported() const override { return NumberList(); }
    TextList getFunctionalProfileDescriptions() const override { return TextList(); }
    NumberList getAuthenticationMechanismsSupported() const override { return NumberList(); }
    TextList getAuthenticationMechanismDescriptions() const override { return TextList(); }
    uint16_t getAdvertisedType() const override { return 1; }
    URLList getURL() const override { return URLList(); }
    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const override { return false; }
    bool deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>,
                           PropertyList) override
    {
        return false;
    }
};

}  // namespace

#ifndef TEST_ADAPTER_NO_ENTRY
extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext&)
{
    holdWhileAsked();
#ifdef TEST_ADAPTER_ENTRY_NULL
    return nullptr;
#else
    return new TestAdapter();
#endif
}
#endif
