// libFuzzer entry for the REST adapter's request spine: the request line
// and headers read by the server's reader, the URI grammar and the query
// parameters (TavraHttpRequest), and the CIM mapping (namespace, class, key
// properties with nested references, property list, operation), over a
// small class repository that has reference keys. The first byte picks the
// form of the input:
//   mode 0: the rest is the whole request head;
//   mode 1: the method is picked by the second byte, and the rest holds
//           the request target, the Accept value and the Content-Type value,
//           separated by line feeds.
// Request errors and the HTTP layer's and repository's refusals are
// answers; a crash, a leak, a hang or any other exception is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "SpineTestSupport.h"
#include "TavraAdapter.h"
#include "WexaBaseException.h"

namespace {

const char* const METHODS[] = {"GET", "PUT", "POST", "DELETE", "OPTIONS", "HEAD", "M-POST",
                               "PATCH"};

// The next line-feed-separated field of text, from pos on.
std::string field(const std::string& text, size_t& pos)
{
    if (pos > text.size())
        return std::string();
    const size_t end = text.find('\n', pos);
    const size_t stop = end == std::string::npos ? text.size() : end;
    const std::string piece = text.substr(pos, stop - pos);
    pos = stop + 1;
    return piece;
}

std::string structured(const uint8_t* data, size_t size)
{
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    size_t pos = 0;
    const std::string target = field(rest, pos);
    const std::string accept = field(rest, pos);
    const std::string contentType = field(rest, pos);
    std::string head = std::string(METHODS[data[1] % (sizeof(METHODS) / sizeof(METHODS[0]))]) +
                       " " + target + " HTTP/1.1\r\nHost: localhost\r\n";
    if (!accept.empty())
        head += "Accept: " + accept + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + contentType + "\r\n";
    return head + "\r\n";
}

// Reads everything the mapping offers, so that every piece is built.
void readAll(const CimOverTavraHttpRequest& cim)
{
    (void)cim.getCimOperation();
    (void)cim.isPulledOperation();
    const WXNSmrPtr<IWexaInstanceName> name = cim.getInstanceName();
    (void)name->toString();
    (void)cim.getPropertyList()->entries();
    const TavraHttpRequest& request = cim.getTavraHttpRequest();
    (void)request.getFieldsString();
    (void)request.hasExpand("Link");
    (void)request.getHttpMethod();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    WXNLog::Initialize(WXNLog::SECURITYLOG, new wxnfuzz::NullDestination(), "fuzz");
    static spinetest::Classes classes;
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "None");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string raw = data[0] % 2 == 0
                                ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) +
                                      "\r\n\r\n"
                                : structured(data, size);
    spinetest::CountingContext context;
    wxnhttptest::MemoryIStream in(raw);
    wxnhttptest::MemoryOStream out;
    bool persist = false;
    bool imported = false;
    try {
        WXNHTTPRequest request;
        request.readRequestFrom(in, true);
        WXNHTTPResponse response(request.getProtocol(), "200", "OK");
        qumo::pa::common::HTTPAdapterInputData input(
            request, response, in, out, WXNSmrPtr<qumo::security::ISecurityToken>(), persist,
            imported, context);
        TavraAdapter adapter(context);
        (void)adapter.canProcess(request);
        (void)TavraAdapter::getDefaultRespFormat(request);
        const TavraHttpRequest tavraRequest(request, input);
        const CimOverTavraHttpRequest cim(tavraRequest);
        readAll(cim);
    } catch (const tavra::TavraException&) {
    } catch (const WexaBaseException&) {
    }
    // The body reader counts a request in and, when it turns it away, out.
    if (context.registered - context.deregistered > 1)
        abort();
    return 0;
}
