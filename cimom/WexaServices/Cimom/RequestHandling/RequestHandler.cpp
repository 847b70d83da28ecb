// Dispatch of one request and the small reply writers.
#include "RequestHandler.h"

#include <cctype>

#include "AuthenticationHelper.h"
#include "FrontEndPluginManager.h"
#include "IQumoContextUtilities.h"
#include "QumoPluginLoader.h"
#include "QumoSecurityHelper.h"
#include "RequestHandlerSupport.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPExtHeaderGroup.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNSocket.h"

using namespace requesthandling;
using qumo::IQumoServer;
using qumo::PortData;

namespace {

// Runs the context handler's hooks around the serving of one request.
class ProcessRAII {
public:
    ProcessRAII(qumo::IQumoContextUtilities* hooks, const WXNHTTPRequest& request,
                const WXNGenericHTTPOStream& ostr)
        : _hooks(hooks), _request(request), _ostr(ostr)
    {
        if (_hooks != nullptr)
            _hooks->PreProcessOperation(_request, _ostr);
    }
    ~ProcessRAII()
    {
        if (_hooks == nullptr)
            return;
        try {
            _hooks->PostProcessOperation(_request, _ostr);
        } catch (...) {
            logServer("RequestHandler::process", "PostProcessOperation failed",
                      WexaTraceLog::WEXA_ERROR);
        }
    }

private:
    ProcessRAII(const ProcessRAII&) = delete;
    ProcessRAII& operator=(const ProcessRAII&) = delete;

    qumo::IQumoContextUtilities* _hooks;
    const WXNHTTPRequest& _request;
    const WXNGenericHTTPOStream& _ostr;
};

// The reply writers' common end: the log line of prefix, protocol, host
// and URI.
void logReply(const char* source, const char* prefix, const WXNHTTPRequest& request)
{
    logServer(source,
              prefix + WXNHTTPUtil::forLog(request.getProtocol() + hostOf(request) +
                                           request.getUri()),
              WexaTraceLog::WEXA_ERROR);
}

void refusedByState(const WXNHTTPRequest& request, bool loopback, IQumoServer::State state)
{
    const WXNString head = "A " + WXNHTTPUtil::forLog(request.getMethod()) + " request for " +
                           WXNHTTPUtil::forLog(request.getUri());
    if (loopback || state == IQumoServer::STARTED)
        logServer("RequestHandler::process",
                  head + " is being rejected, as the CIMOM is shutting down.",
                  WexaTraceLog::WEXA_ERROR);
    else
        logServer("RequestHandler::process",
                  head +
                      " is being rejected, as the CIMOM is not yet started and the request is "
                      "not over loopback.",
                  WexaTraceLog::WEXA_ERROR);
}

bool isExtensionMethodWithoutMandatoryGroup(const WXNHTTPRequest& request)
{
    if (!request.getMethod().beginsWith("M-", 0))
        return false;
    WXNSmrPtr<WXNHTTPOperation::ExtHeaderGroupList> groups = request.findExtHeaderGroups(
        nullptr, WXNHTTPExtHeaderGroup::MANDATORY, WXNHTTPExtHeaderGroup::UNDEFINED_SCOPE, nullptr);
    return groups.IsNull() || groups->entries() == 0;
}

// A CIM operation names itself with a CIMOperation header, plain or under a
// mandatory extension group of an M-POST; its adapter answers it, an empty
// body included.
bool isCIMOperation(const WXNHTTPRequest& request)
{
    if (request.getHeaderField("CIMOperation") != nullptr)
        return true;
    WXNSmrPtr<WXNHTTPOperation::ExtHeaderGroupList> groups = request.findExtHeaderGroups(
        nullptr, WXNHTTPExtHeaderGroup::MANDATORY, WXNHTTPExtHeaderGroup::UNDEFINED_SCOPE, nullptr);
    if (groups.IsNull())
        return false;
    WXNValSlistIterator<WXNSmrPtr<WXNHTTPExtHeaderGroup> > it(*groups);
    while (it()) {
        if (!it.key().IsNull() && it.key()->getHeaderField("CIMOperation") != nullptr)
            return true;
    }
    return false;
}

// The administration sites and the management calls take passwords and
// carry sessions: they are reached over TLS only, so their first path
// segments are sent there before anything, a challenge included, is
// answered in the clear.
bool isSecureOnlySite(const WXNString& uri)
{
    static const char* const Sites[] = {"/qumosetup", "/qumoconfig", "/qumodebug", "/qequmoconfig", "/management"};
    size_t end = 1;
    while (end < uri.length() && uri[end] != '/' && uri[end] != '?')
        ++end;
    const WXNString segment = uri.left(end);
    for (const char* site : Sites)
        if (segment.equalsIgnoreCase(site))
            return true;
    return false;
}

bool isRefusedUri(const WXNString& uri)
{
    return uri.find("..") >= 0 || uri.endsWith("/.") || uri.find("/./") >= 0;
}

}  // namespace

// The request is counted from before the server's state is read until the
// worker has ended its answer's message and let the handler go: a shutdown
// that found no request counted is seen by this one as shutting down, so
// nothing it ends (the context hooks among them) is used after it ended;
// and one that waits for the requests closes no connection under an answer
// still being written.
RequestHandler::RequestHandler(IQumoServer& server) : _server(server)
{
    _server.registerRequest();
}

RequestHandler::~RequestHandler()
{
    _server.deRegisterRequest();
}

bool RequestHandler::_isLocalConnection(WXNGenericHTTPIStream& istr)
{
    WXNSocket* socket = istr.getSocket();
    return socket != nullptr ? socket->isLoopback() : istr.isLoopback();
}

void RequestHandler::process(WXNSocket*, WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                             WXNHTTPRequest& request, WXNHTTPResponse& response,
                             bool& persistConnection, bool& clientStreamsImported,
                             const PortData& portData, const std::vector<PortData>& portDataList)
{
    // Before start-up completes only loop-back requests are served.
    const bool loopback = _isLocalConnection(istr);
    const IQumoServer::State state = _server.getCurrentState();
    if ((!loopback && !_server.isStarted()) || state == IQumoServer::SHUTTING_DOWN ||
        state == IQumoServer::SHUT_DOWN) {
        refusedByState(request, loopback, state);
        // A stop ends within its time-out; a server started again answers
        // after it (RFC 9110, 10.2.3).
        if (state == IQumoServer::SHUTTING_DOWN || state == IQumoServer::SHUT_DOWN)
            response.setHeaderField("Retry-After",
                                    WXNString::ultoa(IQumoServer::configuredShutdownTimeout()));
        sendServiceUnavailable(request, response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler",
                               "The CIMOM is not fully intialized or is shutting down.",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }

    if (!ostr.isSecure() && isSecureOnlySite(request.getUri())) {
        const int secure = getAvailableSecurePortIndex(portDataList);
        // A redirect would lose a management call's body: the call is
        // refused, saying where to send it.
        const bool call = request.getUri().beginsWith("/management", 0) &&
                          request.getMethodEnum() != WXNHTTPRequest::HTTP_GET &&
                          request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD;
        if (secure >= 0 && call)
            sendTlsOnlyRefusal(request, response, portDataList[static_cast<size_t>(secure)], ostr);
        else if (secure >= 0)
            sendRedirect(request, response, portDataList[static_cast<size_t>(secure)], ostr);
        else
            sendForbidden(request, response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", "Redirecting connection",
                               WXN_HTTP_ERROR_RETURNING_RESPONSE);
    }

    // An empty post that no provider's page takes is answered here; a
    // provider's own calls see theirs.
    const WXNHTTPRequest::HTTP_METHOD method = request.getMethodEnum();
    if ((method == WXNHTTPRequest::HTTP_POST || method == WXNHTTPRequest::HTTP_MPOST) &&
        request.getContentLength() == 0 && !isCIMOperation(request) &&
        !_server.canHandleURL(request.getUri())) {
        SecurityToken token;
        if (AuthenticationHelper::authenticateRequest(request, response, false, istr, ostr,
                                                      token)) {
            response.setContentLength(0);
            writeHead(response, ostr);
        }
        return;
    }

    FrontEndPluginManager::AdapterPtr adapter =
        FrontEndPluginManager::getInstance()->getPlugin(request);
    const PortData::TrafficType type =
        adapter.IsNull() ? translateRequestTrafficType(request) : PortData::CIM;

    if (portData.isRequestBlocked(type)) {
        QumoSecurityHelper::log("Blocking  access to " + WXNHTTPUtil::forLog(request.getMethod()) +
                                    " method on " +
                                    WXNHTTPUtil::forLog(hostOf(request) + request.getUri()),
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH);
        sendBadRequest(request, response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", "Request blocked",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    if (portData.isRequestForwarded(type)) {
        const PortData* target = getRedirectionPort(portData, portDataList, type);
        if (target != nullptr && target->getPortID() != portData.getPortID()) {
            sendRedirect(request, response, *target, ostr);
            persistConnection = false;
            throw WXNHTTPException("RequestHandler::process", "Redirecting connection",
                                   WXN_HTTP_ERROR_RETURNING_RESPONSE);
        }
        QumoSecurityHelper::log("Port configuration error: Port ID " + portData.getPortID() +
                                    " is marked for forward redirection, but no forward "
                                    "information was found or port forwards to itself.",
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH);
        sendInternalServerError(request, response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", "Could not find redirection port id",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }

    if (isExtensionMethodWithoutMandatoryGroup(request)) {
        prepareReply(request, response, "510", "Not Extended");
        writeHead(response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", dataRemaining(),
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    if (isRefusedUri(request.getUri())) {
        sendForbidden(request, response, ostr);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", "Invalid URL",
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }

    ProcessRAII hooks(qumo::QumoPluginLoader::configuredContextUtilities(), request, ostr);

    if (!adapter.IsNull()) {
        // The adapter authenticates the caller itself.
        adapter->processInput(request, response, istr, ostr, SecurityToken(), persistConnection,
                              clientStreamsImported);
        return;
    }

    SecurityToken token;
    if (!AuthenticationHelper::authenticateRequest(request, response, false, istr, ostr, token))
        return;
    if (_server.canHandleURL(request.getUri())) {
        _server.handleURL(istr, ostr, request, response, token, persistConnection);
        return;
    }
    switch (method) {
        case WXNHTTPRequest::HTTP_GET:
        case WXNHTTPRequest::HTTP_HEAD:
            _processGETOrHEAD(istr, ostr, request, response, token, persistConnection, portDataList,
                              portData.isSecure());
            return;
        case WXNHTTPRequest::HTTP_PUT:
            _processPUT(istr, ostr, request, response, token, persistConnection);
            return;
        default:
            break;
    }
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    if (isHTTP11(request)) {
        prepareReply(request, response, "405", "Method Not Allowed");
        writeHead(response, ostr);
    } else {
        sendForbidden(request, response, ostr);
    }
    persistConnection = false;
    throw WXNHTTPException("RequestHandler::process", dataRemaining(),
                           WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

PortData::TrafficType RequestHandler::translateRequestTrafficType(const WXNHTTPRequest& request)
{
    switch (request.getMethodEnum()) {
        case WXNHTTPRequest::HTTP_GET:
            return PortData::HTTP_GET;
        case WXNHTTPRequest::HTTP_PUT:
            return PortData::HTTP_PUT;
        case WXNHTTPRequest::HTTP_POST:
            return PortData::HTTP_POST;
        case WXNHTTPRequest::HTTP_MPOST:
            return PortData::HTTP_MPOST;
        default:
            return PortData::UNKNOWN;
    }
}

const PortData* RequestHandler::getRedirectionPort(const PortData& portData,
                                                   const std::vector<PortData>& portDataList,
                                                   PortData::TrafficType trafficType)
{
    WXNString portId;
    if (!portData.isRequestForwarded(trafficType, portId))
        return nullptr;
    const int index = PortData::getForwardedPortDataIndex(portDataList, portId);
    return index < 0 ? nullptr : &portDataList[static_cast<size_t>(index)];
}

bool RequestHandler::isDefaultPort(const PortData& portData)
{
    return portData.isSecure() ? portData.getPort() == HTTPS_DEFAULT_PORT
                               : portData.getPort() == HTTP_DEFAULT_PORT;
}

int RequestHandler::getAvailableSecurePortIndex(const std::vector<PortData>& portDataList)
{
    for (size_t i = 0; i < portDataList.size(); ++i) {
        if (portDataList[i].isSecure() && portDataList[i].isTrafficAllowed(PortData::HTTP_GET))
            return static_cast<int>(i);
    }
    return -1;
}

int RequestHandler::countOccurences(const WXNString& text, const WXNString& pattern)
{
    if (text.isNull() || pattern.isNull())
        return 0;
    int count = 0;
    for (int at = text.find(pattern.data(), 0); at >= 0;
         at = text.find(pattern.data(), at + static_cast<int>(pattern.length())))
        ++count;
    return count;
}

void RequestHandler::sendServiceUnavailable(const WXNHTTPRequest& request,
                                            WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr)
{
    prepareReply(request, response, "503", "Service Unavailable");
    writeHead(response, ostr);
    logReply("RequestHandler::sendServiceUnavailable", "Service unavailable: ", request);
}

void RequestHandler::sendForbidden(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                   WXNGenericHTTPOStream& ostr)
{
    prepareReply(request, response, "403", "Forbidden");
    writeHead(response, ostr);
    logReply("RequestHandler::sendForbidden", "Forbidden request: ", request);
}

void RequestHandler::sendBadRequest(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    WXNGenericHTTPOStream& ostr)
{
    if (!isHTTP11(request)) {
        sendForbidden(request, response, ostr);
        return;
    }
    prepareReply(request, response, "405", "Method Not Allowed");
    writeHead(response, ostr);
    logReply("RequestHandler::sendBadRequest", "Bad request: ", request);
}

void RequestHandler::sendInternalServerError(const WXNHTTPRequest& request,
                                             WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr)
{
    prepareReply(request, response, "500", "Internal Server Error");
    writeHead(response, ostr);
    logReply("RequestHandler::sendInternalServerError", "Internal Server Error: ", request);
}

WXNString RequestHandler::locationOn(const WXNHTTPRequest& request, const PortData& target)
{
    // The port of the Host header goes; an IPv6 literal keeps its colons.
    WXNString host = hostOf(request);
    int separator = -1;
    if (countOccurences(host, ":") > 1) {
        const int bracket = host.find("]:", 0);
        if (bracket >= 0)
            separator = bracket + 1;
    } else {
        separator = host.reverseFind(':');
    }
    if (separator >= 0) {
        size_t end = static_cast<size_t>(separator) + 1;
        while (end < host.length() && isdigit(static_cast<unsigned char>(host[end])))
            ++end;
        host = host.left(static_cast<size_t>(separator)) + tail(host, end);
    }
    WXNString location = target.isSecure() ? "https://" : "http://";
    location += host;
    if (!isDefaultPort(target))
        location += ":" + WXNString::ultoa(target.getPort());
    return location + request.getRawUri();
}

void RequestHandler::sendRedirect(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                  const PortData& target, WXNGenericHTTPOStream& ostr)
{
    prepareReply(request, response, "301", "Moved Permanently");
    const WXNString location = locationOn(request, target);
    response.setHeaderField("Location", location);
    QumoSecurityHelper::log("Redirecting to " + location, WexaTraceLog::WEXA_INFORMATION,
                            WexaTraceLog::WEXA_DEBUG_LOW);
    writeHead(response, ostr);
}

void RequestHandler::sendTlsOnlyRefusal(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                        const PortData& target, WXNGenericHTTPOStream& ostr)
{
    const WXNString body = "The management calls are answered over HTTPS only: nothing was done. Send the call "
                           "to " + locationOn(request, target) + "\n";
    prepareReply(request, response, "403", "Forbidden");
    response.setContentType("text/plain; charset=utf-8");
    response.setContentLength(body.length());
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(ostr);
    ostr.write(body.data(), static_cast<std::streamsize>(body.length()));
    ostr.flush();
    QumoSecurityHelper::log("A management call over plain HTTP refused: " + WXNHTTPUtil::forLog(request.getUri()),
                            WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW);
}

void RequestHandler::sendHTTPError(const WXNHTTPRequest& request, WXNGenericHTTPOStream& ostr,
                                   const WXNString& code, const WXNString& message)
{
    const WXNString body = "<html><head><title>" + code + message + "</title></head>" +
                           "<body>HTTP Error " + code + message + "</body></html>";
    WXNHTTPResponse response(request.getProtocol(), code, message);
    response.setContentLength(body.length());
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(ostr);
    ostr.write(body.data(), static_cast<std::streamsize>(body.length()));
    ostr.flush();
}
