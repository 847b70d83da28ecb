// libFuzzer entry for the CIM-XML adapter's request path: the HTTP head
// read by the server's reader, the adapter's header rules, the body (plain
// or chunked), the CIM-XML message and one operation object per method
// call, run against a handler that finds nothing. The first byte picks
// the form of the input:
//   mode 0: the rest is the whole request, head and body;
//   mode 1: the rest is the body of a batch POST (no CIMMethod: MULTIREQ
//           bodies reach the operations);
//   mode 2: the rest is the body of a POST whose CIMMethod names the
//           intrinsic method picked by the second byte.
// Refusals and CIM errors are answers; a crash, a leak, a hang or an
// exception other than the HTTP layer's and the server's is a fault.
// The seeds in corpus/ are whole requests (mode 0): method calls whose
// CIMObject header names their object, or another class or instance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "AdapterTestSupport.h"
#include "IntrinsicMethodTable.h"
#include "WexaBaseException.h"

namespace {

std::string head(const std::string& cimHeaders, size_t bodyLength)
{
    return "POST /cimom HTTP/1.1\r\nHost: localhost\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\nCIMOperation: MethodCall\r\n" +
           cimHeaders + "Content-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
}

// The handler answers every operation it is given with "not found", as the
// real one does for an unknown object; results and their writers are the
// operation tests' concern.
cxatest::TestContext& context()
{
    static cxatest::TestContext instance(false);
    static const bool answering = [] {
        instance.handler.onCall = [] {
            throw WexaBaseException("Fuzz", "handler", "", "no such object", 6);
        };
        return true;
    }();
    (void)answering;
    return instance;
}

cimxmlpa::CIMXMLAdapter& adapter()
{
    static cimxmlpa::CIMXMLAdapter instance(context());
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    WXNLog::Initialize(WXNLog::SECURITYLOG, new wxnfuzz::NullDestination(), "fuzz");
    adapter();
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              false);
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "None");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::string request;
    const unsigned mode = data[0] % 3;
    if (mode == 0) {
        request.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else if (mode == 1) {
        const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
        request = head("CIMBatch: CIMBatch\r\n", body.size()) + body;
    } else {
        const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
        const char* method =
            cimxmlpa::IntrinsicMethodTable::at(data[1] % cimxmlpa::IntrinsicMethodTable::size())
                .methodName;
        request = head(std::string("CIMMethod: ") + method + "\r\nCIMObject: root%2Fcimv2\r\n",
                       body.size()) +
                  body;
    }
    try {
        cxatest::run(adapter(), request);
    } catch (const WexaBaseException&) {
        // the HTTP reader's refusals of a broken head
    }
    context().handler.calls.clear();
    // Every request counted in is counted out again.
    if (context().registered != context().deregistered)
        std::abort();
    return 0;
}
