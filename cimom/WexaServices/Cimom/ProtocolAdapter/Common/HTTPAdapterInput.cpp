#include "HTTPAdapterInput.h"

#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "AdapterUtils.h"
#include "QumoConfigManager.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNSocket.h"

namespace qumo {
namespace pa {
namespace common {

namespace {

static_assert(HTTPAdapterInput::MAX_REQUEST_BYTES == WXNHTTPChunkedBody::MaxBodySize,
              "the adapters and the HTTP server share one body limit");

const int TERMINATE_CONNECTION = 4;

// Appends whatever is written to a string, so a body grows with the bytes
// that really arrive rather than with what its head announces.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& text) : _text(text) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        _text.append(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            _text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    std::string& _text;
};

// The stream swallows what the sink throws; a body that could not be kept
// whole must not pass for a complete one.
void checkKept(const std::ostream& out)
{
    if (out.bad())
        throw std::bad_alloc();
}

void logBody(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    AdapterUtils::log(source, text, severity);
}

bool hasTransferHeaders(const WXNHTTPRequest& request)
{
    return request.getHeaderField("TE") != nullptr ||
           request.getHeaderField("Transfer-Encoding") != nullptr;
}

}  // namespace

const HTTPAdapterInput::Sources HTTPAdapterInput::DEFAULT_SOURCES = {
    "HTTPAdapterInput", "cimxmlpa::CIMXMLAdapter::processOperation", "VeskAdapter::processInput",
    "VeskAdapter::rejectConnection"};

HTTPAdapterInput::HTTPAdapterInput(HTTPAdapterInputData& data)
    : HTTPAdapterInput(data, DEFAULT_SOURCES)
{
}

HTTPAdapterInput::HTTPAdapterInput(HTTPAdapterInputData& data, const Sources& sources)
    : _data(data),
      _sources(sources),
      request(_data.getWXNHTTPRequest()),
      response(_data.getWXNHTTPResponse()),
      istr(_data.getWXNGenericHTTPIStream()),
      ostr(_data.getWXNGenericHTTPOStream()),
      securityToken(_data.getISecurityToken()),
      persistConnection(_data.getPersistConnection()),
      clientStreamsImported(_data.getClientStreamsImported()),
      context(_data.getContext())
{
}

WXNString HTTPAdapterInput::getHttpPayload()
{
    logTrace("Request received");
    WXNSocket* socket = istr.getSocket();
    const bool chunkedResponse = isChunkedResponse(request);
    setOutputStreamType(chunkedResponse, request, ostr);
    setCloseSocketOption(chunkedResponse, request, socket);
    context.registerRequest();
    const bool loopback = socket != nullptr ? socket->isLoopback() : istr.isLoopback();
    assertCimomIsInitialized(loopback, context);
    if (isChunkedRequest(request))
        return readChunkedHttp(istr);
    return readHttp(request, istr);
}

bool HTTPAdapterInput::isChunkedResponse(const WXNHTTPRequest& forRequest) const
{
    if (forRequest.getProtocolEnum() != WXNHTTPOperation::HTTP_VERSION_1_1)
        return false;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    WXNString setting;
    if (config == nullptr ||
        !config->getString(QumoConfigManager::category_QUMO, "HTTPTransferEncoding", setting))
        return true;
    if (setting.equalsIgnoreCase("Chunked") || setting.equalsIgnoreCase("Auto"))
        return true;
    if (setting.equalsIgnoreCase("ConditionalChunked"))
        return hasTransferHeaders(forRequest);
    return false;
}

// Only Transfer-Encoding frames a request's body (TE asks about the
// response), as the HTTP server declares the body for skipping it: taking a
// TE request without a body for a chunked one would read the next request.
// The header's value is not looked at.
bool HTTPAdapterInput::isChunkedRequest(const WXNHTTPRequest& forRequest) const
{
    return forRequest.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1 &&
           forRequest.getHeaderField("Transfer-Encoding") != nullptr &&
           forRequest.getContentLength() <= 0;
}

void HTTPAdapterInput::setOutputStreamType(bool chunkedResponse, const WXNHTTPRequest& forRequest,
                                           WXNGenericHTTPOStream& out) const
{
    switch (forRequest.getProtocolEnum()) {
    case WXNHTTPOperation::HTTP_VERSION_1_1:
        if (chunkedResponse)
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        else if (persistConnection || forRequest.isKeepAlive())
            out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        else
            out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        break;
    case WXNHTTPOperation::HTTP_VERSION_1_0:
        out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        break;
    default:
        break;
    }
}

// An answer whose end is the connection's close lingers so that it reaches
// the client whole.
void HTTPAdapterInput::setCloseSocketOption(bool chunkedResponse,
                                            const WXNHTTPRequest& forRequest,
                                            WXNSocket* socket) const
{
    if (socket == nullptr)
        return;
    const WXNHTTPOperation::HTTP_PROTOCOL_VERSION version = forRequest.getProtocolEnum();
    if (version == WXNHTTPOperation::HTTP_VERSION_1_0 ||
        (version == WXNHTTPOperation::HTTP_VERSION_1_1 && !chunkedResponse))
        socket->setCloseSocketOption(30);
}

void HTTPAdapterInput::assertCimomIsInitialized(bool loopback,
                                                IWexaOperationHandlerContext& handlerContext)
{
    const IWexaOperationHandlerContext::State state = handlerContext.getCurrentState();
    const bool stopping = state == IWexaOperationHandlerContext::SHUTTING_DOWN ||
                          state == IWexaOperationHandlerContext::SHUT_DOWN;
    if (!stopping && (loopback || isCimomFullyInitialized(state)))
        return;
    handlerContext.deRegisterRequest();
    logTrace(loopback ? "A request was thrown out, the CIMOM is shutting down."
                      : "A non loopback request was thrown out, the CIMOM is not started.");
    throw WXNHTTPException(_sources.statePlace,
                           "The CIMOM is not fully initialized or shutting down.",
                           TERMINATE_CONNECTION);
}

bool HTTPAdapterInput::isCimomFullyInitialized(IWexaOperationHandlerContext::State state) const
{
    return state == IWexaOperationHandlerContext::STARTED;
}

WXNString HTTPAdapterInput::readHttp(const WXNHTTPRequest& forRequest, WXNGenericHTTPIStream& in)
{
    const int length = forRequest.getContentLength();
    if (length != -1 && static_cast<uint32_t>(length) > MAX_REQUEST_BYTES) {
        logBody(_sources.body,
                WXNString("Rejecting request that exceeds maximum supported size. Max = ") +
                    WXNString::itoa(static_cast<long>(MAX_REQUEST_BYTES), 10) + "; Request = " +
                    WXNString::itoa(length, 10),
                WexaTraceLog::WEXA_ERROR);
        rejectConnection("413", "Request Entity Too Large");
    }
    std::string body;
    size_t received = 0;
    if (length > 0) {
        StringSink sink(body);
        std::ostream out(&sink);
        WXNHTTPChunkedBody::copy(in, &out, static_cast<uint64_t>(length));
        checkKept(out);
        // The body ends at its first byte of value 0.
        const void* zero = std::memchr(body.data(), 0, body.size());
        received = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) -
                                                         body.data())
                                   : body.size();
    }
    WXNSocket* socket = in.getSocket();
    if (socket != nullptr)
        socket->writeInputTrace();
    if (length > 0 && received < static_cast<size_t>(length)) {
        logBody(_sources.body,
                WXNString("Content Length mismatch:  Expected ") + WXNString::itoa(length, 10) +
                    " bytes; Received " + WXNString::itoa(static_cast<long>(received), 10),
                WexaTraceLog::WEXA_WARNING);
        rejectConnection("400", "Bad Request");
    }
    return WXNString(body.data(), received);
}

// The HTTP server's own reader: bounded size lines and pieces, the shared
// size limit, every chunk checked for its announced length and its CR LF,
// and the trailer read, so a next request on the connection starts clean.
WXNString HTTPAdapterInput::readChunkedHttp(WXNGenericHTTPIStream& in)
{
    std::string body;
    StringSink sink(body);
    std::ostream out(&sink);
    try {
        WXNHTTPChunkedBody::transfer(in, &out, MAX_REQUEST_BYTES);
    } catch (const WXNHTTPException& e) {
        if (e.getCode() == WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND) {
            logBody(_sources.body,
                    WXNString("Rejecting chunked request that exceeds maximum supported size. "
                              "Max = ") +
                        WXNString::itoa(static_cast<long>(MAX_REQUEST_BYTES), 10),
                    WexaTraceLog::WEXA_ERROR);
            rejectConnection("413", "Request Entity Too Large");
        }
        logBody(_sources.body, WXNString("Chunked request body rejected: ") + e.getMessage(),
                WexaTraceLog::WEXA_WARNING);
        rejectConnection("400", "Bad Request");
    }
    checkKept(out);
    // A plain body with a byte of value 0 is refused; so is a chunked one,
    // rather than being cut short there.
    const void* zero = std::memchr(body.data(), 0, body.size());
    if (zero != nullptr) {
        logBody(_sources.body,
                WXNString("Chunked request body holds a byte of value 0 at offset ") +
                    WXNString::itoa(static_cast<long>(static_cast<const char*>(zero) -
                                                      body.data()),
                                    10),
                WexaTraceLog::WEXA_WARNING);
        rejectConnection("400", "Bad Request");
    }
    return WXNString(body.data(), body.size());
}

// The answer says the connection closes; the worker must then close it
// gracefully, not reset it as an abandoned keep-alive connection, or the
// client may lose the answer.
void HTTPAdapterInput::rejectConnection(const char* status, const char* reason)
{
    persistConnection = false;
    rejectConnection(request, response, ostr, status, reason);
}

void HTTPAdapterInput::rejectConnection(const WXNHTTPRequest& forRequest, WXNHTTPResponse& answer,
                                        WXNGenericHTTPOStream& out, const char* status,
                                        const char* reason)
{
    answer.setStatus(status);
    answer.setReasonPhrase(reason);
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    answer.setContentLength(0);
    if (forRequest.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1)
        answer.setConnection("close", false);
    answer.writeResponseTo(out);
    out.flush();
    throw WXNHTTPException(_sources.rejectPlace, "Input stream may have data remaining",
                           TERMINATE_CONNECTION);
}

void HTTPAdapterInput::logTrace(const WXNString& text) const
{
    AdapterUtils::log(_sources.trace, text, WexaTraceLog::WEXA_TRACE);
}

}  // namespace common
}  // namespace pa
}  // namespace qumo
