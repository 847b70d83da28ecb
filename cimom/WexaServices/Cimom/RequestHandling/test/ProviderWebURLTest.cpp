// Provider web URLs: a URL registered by a provider, matched by prefix in
// any letter case and before its query, is served by that provider inside
// a transaction named after the provider and the URI; a provider that did
// not load is an error; the transaction ends also when the provider fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CIMOMException.h"
#include "HTTPTestStreams.h"
#include "PmTestSupport.h"
#include "RequestHandlerTestSupport.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "dv_si_module.h"

namespace {

int openTransactions()
{
    dv_lhandle_t handle = nullptr;
    if (dv_si_library_nload("rhwebprovider", nullptr, &handle) != 0)
        return -1;
    void* symbol = dv_si_lib_entry(handle, "rhweb_open_transactions");
    return symbol == nullptr ? -1 : reinterpret_cast<int (*)()>(symbol)();
}

}  // namespace

TEST(ProviderWebURL, ServedByTheProviderThatRegisteredIt)
{
    fetest::RecordingLog& log = fetest::serverLog();
    pmtest::Installation inst;
    pmtest::Installation::copyPlugin("rhwebprovider", inst.libDir);
    pmtest::Installation::writeRegistration(inst.prgDir, "RhWeb_prg.xml", "RhWeb", "rhwebprovider",
                                            " <URLList><URL Name=\"/Setup\"/></URLList>\n");
    pmtest::Installation::writeRegistration(inst.prgDir, "RhBroken_prg.xml", "RhBroken",
                                            "nosuchlibrary",
                                            " <URLList><URL Name=\"/broken\"/></URLList>\n");
    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new pmtest::Repository),
                                      inst.context);
    manager.initialize();
    rhtest::TestServer server;

    const struct {
        const char* uri;
        bool owned;
    } urls[] = {{"/Setup", true},   {"/setup/page.html?x=1", true},
                {"/SETUP/a", true}, {"/broken/x", true},
                {"/other", false},  {"/Set", false}};
    for (const auto& u : urls)
        EXPECT_EQ(u.owned, server.canHandleURL(u.uri)) << u.uri;

    const struct {
        const char* uri;
        const char* answer;  // the body, or the error's message
    } requests[] = {
        {"/setup/page.html?x=1", "web rh web provider /setup/page.html?x=1"},
        {"/other", ""},
        {"/broken/x",
         "error: The provider needed to handle the request for '/broken/x' could not be loaded "
         "by the CIMOM."},
        {"/setup/fail", "error: the page failed"},
    };
    for (const auto& r : requests) {
        wxnhttptest::MemoryIStream in("");
        wxnhttptest::MemoryOStream out;
        WXNHTTPRequest request("HTTP/1.1", r.uri, "GET");
        WXNHTTPResponse response("HTTP/1.1", "200", "OK");
        bool persist = true;
        std::string answer;
        try {
            server.handleURL(in, out, request, response, RequestHandler::SecurityToken(), persist);
            answer = rhtest::body(out.text());
        } catch (const CIMOMException& e) {
            answer = "error: " + wxnhttptest::text(e.getMessage());
            EXPECT_EQ(1, e.getCode()) << r.uri;
        } catch (const std::runtime_error& e) {
            answer = std::string("error: ") + e.what();
        }
        EXPECT_EQ(r.answer, answer) << r.uri;
        EXPECT_EQ(0, openTransactions()) << r.uri;
    }

    const std::vector<std::string> lines = log.take();
    EXPECT_TRUE(fetest::hasLine(lines, "handleURL|4|Started transaction on web provider RhWeb"));
    EXPECT_TRUE(fetest::hasLine(lines, "handleURL|4|ending transaction on web provider RhWeb"));
}
