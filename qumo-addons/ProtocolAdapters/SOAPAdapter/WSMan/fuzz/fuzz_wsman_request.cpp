// libFuzzer entry for the whole SOAP request path: any bytes as the body of
// an HTTP POST through the SOAP adapter base (its body reading, the parse
// with the parsers of every registered SOAP adapter, the choice of the
// adapter), the WS-Management adapter (registered first, as the shipped
// configuration loads it) and the WS-Trust adapter beside it, and the
// operations' reading of the request and their run over the real operation
// handler with the handler tests' in-memory providers. Every input must be
// answered: something is written to the connection (a reply, a fault, or
// the part of a reply written before a failure). A crash, a leak, an
// exception leaving the adapter or an input left without an answer is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "CWexaActualParameter.h"
#include "HTTPTestStreams.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaProtocolAdapter.h"
#include "OhTestSupport.h"
#include "SOAPParserMain.h"
#include "WSManWorldContext.h"
#include "WSTrustAdapter.h"
#include "WexaBaseException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

// The WS-Management plug-in's entry, as the server's plug-in manager calls
// it: the adapter classes stay inside the plug-in.
extern "C" IWexaProtocolAdapter* getWexaProtocolAdapter(IWexaOperationHandlerContext& context);

namespace {

IWexaProtocolAdapter* g_wsman = nullptr;

// Instances, associations and a method answer the operations can reach;
// set once, before the first input (providers are read from session
// threads afterwards).
void seed(ohtest::World& w)
{
    for (const char* id : {"t1", "t2", "t3"})
        w.alpha.instances.push_back(ohtest::instance("Oh_Thing", id));
    w.beta.instances.push_back(ohtest::instance("Oh_Other", "o1"));
    w.assoc.names.push_back(ohtest::path("Oh_Other", "o1"));
    w.assoc.values.push_back(WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "o1"))));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > link(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    link->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Left", WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::path("Oh_Thing", "t1"))), true)));
    link->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Right", WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::path("Oh_Other", "o1"))), true)));
    w.assoc.references_.push_back(WXNSmrPtr<IWexaObject>(new CWexaObject(ohtest::NS, "Oh_Link", "", link)));
    for (ohtest::TestProvider* p : w.providers()) {
        p->returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(7u, CWexaType::uint32));
        p->outParameters.push_back(WXNSmrPtr<IWexaActualParameter>(
            new CWexaActualParameter("Job", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("j<1>"))))));
        p->createdName = ohtest::path("Oh_Thing", "t9");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SOAPParserMain::initialize();
    ohtest::World& w = ohtest::world();
    if (!w.failure.empty()) {
        fprintf(stderr, "fuzz_wsman_request: %s\n", w.failure.c_str());
        abort();
    }
    // After the world, whose start-up reads the server log through a
    // recorder of its own.
    wxnfuzz::quietServerLog();
    WXNLog::Initialize(WXNLog::SECURITYLOG, new wxnfuzz::NullDestination(), "fuzz-security");
    seed(w);
    // The token comes with the request; the adapters' own HTTP check is off.
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    QumoConfigManager::getInstance()->setBool("Security", "NonCIMRequest_AuthenticationEnabled", false);
    wsmtest::WorldContext& context = wsmtest::worldContext();
    g_wsman = getWexaProtocolAdapter(context);
    static qumo::ws::trust::WSTrustAdapter trust(context);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    wxnhttptest::MemoryIStream in("POST /wsman HTTP/1.1\r\nHost: wsmhost\r\n"
                                  "Content-Type: application/soap+xml;charset=UTF-8\r\nContent-Length: " +
                                  std::to_string(size) + "\r\n\r\n" + body);
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request;
    request.readRequestFrom(in, true);
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    bool persistConnection = true;
    bool imported = false;
    // The base passes exceptions on to the server's worker, which then
    // closes the connection: the answer must be written before.
    std::string escaped;
    try {
        g_wsman->processInput(request, response, in, out, ohtest::token("fuzzer"), persistConnection, imported);
    } catch (const WexaBaseException& e) {
        escaped = std::string(e.getWhere().data(), e.getWhere().length()) + ": " +
                  std::string(e.getMessage().data(), e.getMessage().length());
    } catch (const std::exception& e) {
        escaped = e.what();
    } catch (...) {
        escaped = "an exception of another type";
    }
    out.flush();
    if (out.text().compare(0, 9, "HTTP/1.1 ") != 0) {
        fprintf(stderr, "no answer (%s):\n%s\n", escaped.c_str(), out.text().c_str());
        abort();
    }
    return 0;
}
