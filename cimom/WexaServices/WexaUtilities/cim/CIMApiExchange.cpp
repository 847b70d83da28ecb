// The client's exchange: a finished CIM-XML request is posted to "/cimom"
// and the answer read back into objects, a return value, out parameters or
// an exception.
//
// The request carries the DSP0200 operation headers (CIMOperation,
// CIMMethod, CIMObject) and an XML Content-Type: a CIM server, this one
// included, takes no CIM-XML request without them. They need the header
// form of the HTTP client, which speaks HTTP/1.1; "Connection: close" keeps
// it to one request per connection, and a chunked answer is de-chunked.
//
// An answer the client cannot use is an error, never an empty success: an
// HTTP answer not marked "CIMOperation: MethodResponse", a body cut off
// before its Content-Length, a body that is not a well-formed CIM-XML
// method response, and a connection failing while the body is read all
// throw.
#include "CIMApi.h"

#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "CIMUtil.h"
#include "CWXNCIMException.h"
#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "IWexaActualParameter.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "QumoPluginLoader.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodResponse.h"
#include "WXNCIMNameSpacePath.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMReturnValue.h"
#include "WXNCIMSimpleRsp.h"
#include "WXNCIMStatus.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNHTTPClient.h"
#include "WXNHTTPException.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNTokenizer.h"

namespace {

const char* const LOG_SOURCE = "CIMOM";
const char* const CIM_PATH = "/cimom";
const char* const FIELD_DELIMITER = " ";
// The answer is collected in steps of this size.
const size_t BODY_STEP = 32768;

void logError(const WXNString& text)
{
    CIMUtil::Log(LOG_SOURCE, text, WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
}

// A header value with a line break would end its line and let the rest
// stand as headers of its own.
void refuseLineBreaks(const WXNString& value)
{
    if (value.contains("\r", 1) || value.contains("\n", 1))
        throw CWXNCIMException("A CIM method or namespace name holds a line break",
                               CIM_ERR_INVALID_PARAMETER);
}

// One request on its own connection. The client and the answer stream are
// released on every way out, the stream first as the HTTP client asks; a
// failure of the close itself is of no interest any more.
class Exchange {
public:
    Exchange(const WXNString& url, const WXNString& digest, int timeout, bool isSecure,
             const WXNString& userName)
        : _client(url, digest, timeout, isSecure, userName)
    {
    }
    ~Exchange()
    {
        delete _stream;
        try {
            _client.close();
        } catch (...) {
        }
    }

    // Sends the document and reads the answer's status line and headers.
    void post(const std::ostringstream& ostr, const WXNString& method, const WXNString& object,
              WXNHTTPResponse& response)
    {
        refuseLineBreaks(method);
        refuseLineBreaks(object);
        WXNValSlist<WXNString> lines;
        lines.append("CIMOperation: MethodCall");
        lines.append("CIMMethod: " + method);
        lines.append("CIMObject: " + object);
        lines.append("Content-Type: application/xml; charset=\"utf-8\"");
        lines.append("Connection: close");
        std::stringstream body(ostr.str());
        std::istream* answer = _client.post(CIM_PATH, body, lines);
        _stream = dynamic_cast<WXNGenericHTTPIStream*>(answer);
        if (_stream == nullptr) {
            delete answer;
            throw WXNNetException("The HTTP client handed back no HTTP answer stream.", 0);
        }
        response.readResponseFrom(*_stream);
    }

    std::istream& stream() { return *_stream; }

private:
    WXNHTTPClient _client;
    WXNGenericHTTPIStream* _stream = nullptr;
};

bool isMethodResponse(const WXNHTTPResponse& response)
{
    const WXNString* operation = response.getHeaderField("CIMOperation");
    return operation != nullptr && operation->equalsIgnoreCase("MethodResponse");
}

// An answer not marked as a method response: an HTTP error, a refusal or
// something that is not CIM-XML at all.
[[noreturn]] void throwNotMethodResponse(const WXNHTTPResponse& response)
{
    const WXNString& status = response.getStatus();
    if (!status.isNull() && status[0] != '2') {
        WXNString text = "The CIM server answered with HTTP status " + status + " " +
                         response.getReasonPhrase();
        const WXNString* cimError = response.getHeaderField("CIMError");
        if (cimError != nullptr)
            text += " (CIMError: " + *cimError + ")";
        const bool refused = status == "401" || status == "403";
        throw CWXNCIMException(text, refused ? CIM_ERR_ACCESS_DENIED : CIM_ERR_FAILED);
    }
    throw CWXNCIMException("The answer of the CIM server is not a CIM-XML method response",
                           CIM_ERR_FAILED);
}

// Appends what the buffer holds now (at least one byte, waiting for it when
// none is held), up to max bytes and not past a NUL. False once the stream
// ended or a NUL was met.
bool takeAvailable(std::streambuf& in, std::string& body, size_t max, bool& sawNul)
{
    typedef std::streambuf::traits_type Traits;
    if (Traits::eq_int_type(in.sgetc(), Traits::eof()))
        return false;
    std::streamsize held = in.in_avail();
    if (held < 1)
        held = 1;
    const size_t want = static_cast<size_t>(held) < max ? static_cast<size_t>(held) : max;
    const size_t start = body.size();
    if (body.capacity() < start + want)
        body.reserve((start + want + BODY_STEP) / BODY_STEP * BODY_STEP);
    body.resize(start + want);
    const size_t got = static_cast<size_t>(in.sgetn(&body[start], static_cast<std::streamsize>(want)));
    body.resize(start + got);
    const void* nul = got == 0 ? nullptr : std::memchr(&body[start], '\0', got);
    if (nul != nullptr) {
        body.resize(static_cast<size_t>(static_cast<const char*>(nul) - body.data()));
        sawNul = true;
        return false;
    }
    return got > 0;
}

// The answer's body: up to its Content-Length (to the end of the stream
// without one) or a NUL, whichever comes first. A chunked body is taken
// apart first. A body shorter than its Content-Length is cut off.
std::string readBody(std::istream& istr, const WXNHTTPResponse& response)
{
    std::string body;
    const WXNString* coding = response.getTransferEncoding();
    if (coding != nullptr && coding->contains("chunked", 0)) {
        std::ostringstream out;
        try {
            WXNHTTPChunkedBody::transfer(istr, &out, std::numeric_limits<uint64_t>::max());
        } catch (const WXNHTTPException& e) {
            throw CWXNCIMException(
                "The chunked answer of the CIM server is broken or cut off: " + e.getMessage(),
                CIM_ERR_FAILED);
        }
        body = out.str();
        const size_t nul = body.find('\0');
        if (nul != std::string::npos)
            body.resize(nul);
        return body;
    }

    const long length = response.getContentLength();
    body.reserve(BODY_STEP);
    std::streambuf& in = *istr.rdbuf();
    bool sawNul = false;
    for (;;) {
        size_t max = std::numeric_limits<size_t>::max();
        if (length >= 0) {
            if (body.size() >= static_cast<size_t>(length))
                break;
            max = static_cast<size_t>(length) - body.size();
        }
        if (!takeAvailable(in, body, max, sawNul))
            break;
    }
    if (length >= 0 && !sawNul && body.size() < static_cast<size_t>(length))
        throw CWXNCIMException("The answer of the CIM server was cut off after " +
                                   WXNString::ultoa(body.size()) + " of " +
                                   WXNString::itoa(length) + " bytes",
                               CIM_ERR_FAILED);
    return body;
}

// A stream over the collected body, without copying it again.
class BodyBuffer : public std::streambuf {
public:
    explicit BodyBuffer(std::string& body)
    {
        char* begin = body.empty() ? nullptr : &body[0];
        setg(begin, begin, begin + body.size());
    }
};

// Reads and parses the body; the method response it holds, never null.
WXNSmrPtr<WXNCIMMethodResponse> readMethodResponse(std::istream& istr,
                                                   const WXNHTTPResponse& response,
                                                   WXNSmrPtr<WXNCIMMessage>& message)
{
    std::string body = readBody(istr, response);
    BodyBuffer buffer(body);
    std::istream in(&buffer);
    message = new WXNCIMMessage(in, false, true);
    if (!message->isWellFormed())
        throw CWXNCIMException("The answer of the CIM server is not a well-formed CIM-XML document",
                               CIM_ERR_FAILED);
    WXNSmrPtr<WXNCIMSimpleRsp> simple = message->getSimpleRsp();
    WXNSmrPtr<WXNCIMMethodResponse> method;
    if (!simple.IsNull())
        method = simple->getMethodResponse();
    if (method.IsNull())
        throw CWXNCIMException("The answer of the CIM server holds no method response",
                               CIM_ERR_FAILED);
    WXNSmrPtr<WXNCIMError> error = method->getError();
    if (!error.IsNull())
        throw CWXNCIMException(error->getDescription(), error->getCode());
    return method;
}

// The environment may record the answering host under another address.
WXNString translatedLocation(const WXNString& location)
{
    if (!qumo::QumoPluginLoader::isContextManagerConfigured())
        return location;
    WXNSmrPtr<qumo::IQumoContextManager> manager =
        qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
    qumo::IQumoCommunicationThread* communication =
        manager.IsNull() ? nullptr : manager->getCommunicationThread();
    return communication == nullptr ? location : communication->GetTranslatedSocketAddress(location);
}

}  // namespace

// --- exchanges ------------------------------------------------------------

CIMApi::ObjectList CIMApi::_contactServerForIntrinsicRequest(WXNString serverName,
                                                             WXNString requestName,
                                                             std::ostringstream& ostr,
                                                             int timeout,
                                                             const WXNString& location,
                                                             const WXNString& nameSpace,
                                                             bool isPortSecure)
{
    WXNTokenizer fields(serverName);
    const WXNString url = fields(FIELD_DELIMITER);
    const WXNString digest = fields(FIELD_DELIMITER);

    Exchange exchange(url, digest, timeout, isPortSecure, _userName);
    WXNHTTPResponse response;
    exchange.post(ostr, requestName, nameSpace, response);
    if (!isMethodResponse(response))
        throwNotMethodResponse(response);
    return _handleIntrinsicMethodResponse(exchange.stream(), response, location, nameSpace);
}

WXNSmrPtr<IWexaValue> CIMApi::_contactServerForExtrinsicRequest(
    WXNString serverName, WXNString requestName, ParameterList& outParameterList,
    std::ostringstream& ostr, int timeout, const WXNString& location, const WXNString& nameSpace,
    bool isPortSecure, bool outputXMLRawData, bool compatibilityMode, bool isStdOutput)
{
    WXNTokenizer fields(serverName);
    const WXNString url = fields(FIELD_DELIMITER);
    const WXNString digest = fields(FIELD_DELIMITER);
    WXNString userName = fields(FIELD_DELIMITER);
    if (!_userName.isNull())
        userName = _userName;

    Exchange exchange(url, digest, timeout, isPortSecure, userName);
    WXNHTTPResponse response;
    exchange.post(ostr, requestName, nameSpace, response);
    if (!isMethodResponse(response))
        throwNotMethodResponse(response);
    return _handleExtrinsicMethodResponse(exchange.stream(), response, outParameterList, location,
                                          nameSpace, outputXMLRawData, compatibilityMode,
                                          isStdOutput);
}

WXNSmrPtr<IWexaValue> CIMApi::_contactServerForIntrinsicRequest(WXNString serverName,
                                                                WXNString requestName,
                                                                ParameterList& outParameterList,
                                                                std::ostringstream& ostr,
                                                                const WXNString& location,
                                                                const WXNString& nameSpace,
                                                                bool isPortSecure)
{
    WXNTokenizer fields(serverName);
    const WXNString url = fields(FIELD_DELIMITER);
    const WXNString digest = fields(FIELD_DELIMITER);

    Exchange exchange(url, digest, WXNHTTPClient::defaultTimeout, isPortSecure, _userName);
    WXNHTTPResponse response;
    exchange.post(ostr, requestName, nameSpace, response);
    if (!isMethodResponse(response))
        throwNotMethodResponse(response);
    return _handleExtrinsicMethodResponse(exchange.stream(), response, outParameterList, location,
                                          nameSpace, false, false, true);
}

// --- answers --------------------------------------------------------------

CIMApi::ObjectList CIMApi::_handleIntrinsicMethodResponse(std::istream& istr,
                                                          WXNHTTPResponse& response,
                                                          const WXNString& location,
                                                          const WXNString& nameSpace)
{
    try {
        WXNSmrPtr<WXNCIMMessage> message;
        readMethodResponse(istr, response, message);
        return _extractObjects(*message, location, nameSpace);
    } catch (const WXNNetException& e) {
        // The connection failed inside the answer: it is cut off.
        logError("Exception in handling CIM API call: " + e.GetMessageText());
        throw;
    } catch (...) {
        logError("Unhandled Exception in handling CIM API call");
        throw;
    }
}

CIMApi::ObjectList CIMApi::_extractObjects(WXNCIMMessage& message, const WXNString& location,
                                           const WXNString& nameSpace)
{
    ObjectList result;
    WXNSmrPtr<WXNCIMSimpleRsp> simple = message.getSimpleRsp();
    if (simple.IsNull())
        return result;
    WXNSmrPtr<WXNCIMMethodResponse> method = simple->getMethodResponse();
    if (method.IsNull())
        return result;
    WXNSmrPtr<WXNCIMReturnValue> returnValue = method->getReturnValue();
    if (returnValue.IsNull())
        return result;

    result = new WXNValSlist<WXNSmrPtr<IWexaObject> >();
    if (method->getMethodName().equalsIgnoreCase("getinstance")) {
        WXNSmrPtr<WXNCIMInstance> instance = returnValue->getInstance();
        if (!instance.IsNull()) {
            WXNSmrPtr<IWexaObject> object;
            CopySmrPtr(object, instance);
            result->append(object);
        }
        return result;
    }

    WXNCIMReturnValue::NamedInstanceListPtr named = returnValue->getNamedInstanceList();
    if (named.IsNull())
        return result;
    WXNString host = location;
    WXNSmrPtr<IWexaNameSpacePath> sharedPath;
    WXNValSlistIterator<WXNSmrPtr<WXNCIMNamedInstance> > it(*named);
    while (it()) {
        host = translatedLocation(host);
        WXNSmrPtr<WXNCIMNamedInstance> instance = it.key();
        WXNSmrPtr<WXNCIMInstanceName> name = instance->getInstanceNameAsWXNCIMInstanceName();
        if (!name.IsNull() && name->getNameSpacePath().IsNull()) {
            if (sharedPath.IsNull())
                sharedPath = new WXNCIMNameSpacePath(host, nameSpace);
            name->setNameSpacePath(sharedPath);
        }
        WXNSmrPtr<IWexaObject> object;
        CopySmrPtr(object, instance);
        result->prepend(object);
    }
    return result;
}

WXNSmrPtr<IWexaValue> CIMApi::_handleExtrinsicMethodResponse(
    std::istream& istr, WXNHTTPResponse& response, ParameterList& outParameterList,
    const WXNString& location, const WXNString& nameSpace, bool outputXMLRawData,
    bool compatibilityMode, bool isStdOutput)
{
    (void)location;
    (void)nameSpace;
    (void)outputXMLRawData;
    (void)compatibilityMode;
    (void)isStdOutput;
    WXNSmrPtr<WXNCIMMethodResponse> method;
    WXNSmrPtr<WXNCIMMessage> message;
    try {
        method = readMethodResponse(istr, response, message);
    } catch (const WXNNetException& e) {
        logError("Exception in handling CIM API call: " + e.GetMessageText());
        throw;
    }

    WXNSmrPtr<WXNCIMReturnValue> returnValue = method->getReturnValue();
    if (!outParameterList.IsNull()) {
        WXNCIMMethodResponse::OutParameterListPtr answered = method->getOutParameters();
        if (!answered.IsNull()) {
            if (!outParameterList->isEmpty())
                outParameterList->clear();
            WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*answered);
            while (it())
                outParameterList->append(it.key());
        }
    }
    return returnValue.IsNull() ? WXNSmrPtr<IWexaValue>() : returnValue->getValue();
}
