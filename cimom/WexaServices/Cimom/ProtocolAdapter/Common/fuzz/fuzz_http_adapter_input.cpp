// libFuzzer entry for the HTTP adapter input: the first byte picks the
// server state and whether the peer is on the loopback interface, the rest
// is what a client sends: a request head read by the HTTP server's reader,
// then the body that the adapter input reads, plain or chunked. Refusals
// (413, 400, the state check) are answers; what must never happen is a
// crash, a leak, a body longer than what arrived or a read past the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../../WexaUtilities/fuzz/fuzz_log.h"
#include "../../../../WexaUtilities/net/test/HTTPTestStreams.h"
#include "HTTPAdapterInput.h"
#include "HTTPAdapterInputData.h"
#include "OperationTestSupport.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"

namespace {

class PeerIStream : public wxnhttptest::MemoryIStream {
public:
    PeerIStream(const std::string& data, bool loopback)
        : wxnhttptest::MemoryIStream(data), _loopback(loopback)
    {
    }
    bool isLoopback() const override { return _loopback; }

private:
    bool _loopback;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    PeerIStream in(bytes, (data[0] & 0x80) != 0);
    wxnhttptest::MemoryOStream out;
    optest::FakeContext context;
    context.state = static_cast<IWexaOperationHandlerContext::State>(data[0] % 6);
    try {
        WXNHTTPRequest request;
        if (request.readRequestFrom(in, false) != WXN_HTTP_ERROR_UNKNOWN)
            return 0;
        WXNHTTPResponse response(request.getProtocol(), "200", "OK");
        bool persistConnection = true;
        bool imported = false;
        qumo::pa::common::HTTPAdapterInputData input(
            request, response, in, out, WXNSmrPtr<qumo::security::ISecurityToken>(),
            persistConnection, imported, context);
        const WXNString body = qumo::pa::common::HTTPAdapterInput(input).getHttpPayload();
        if (body.length() > bytes.size() ||
            body.length() > qumo::pa::common::HTTPAdapterInput::MAX_REQUEST_BYTES)
            std::abort();
    } catch (const WexaBaseException&) {
    }
    return 0;
}
