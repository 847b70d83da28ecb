#include "SetupWebProvider.h"

#include <cctype>
#include <exception>
#include <string>

#include "CIMOMDebug.h"
#include "CIMOMI18N.h"
#include "CIMOMMemUsage.h"
#include "CIMOMUtilityLog.h"
#include "CIMUtil.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "SetupWebProviderTransaction.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "WexaProviderTransaction.h"

namespace {

const char* const PROVIDER_NAME = "SetupWebProvider";
const char* const DATA_REMAINING = "Input stream may have data remaining";
const size_t ReadPiece = 4096;
// The largest chunk a size line may announce.
const unsigned long MaxChunkSize = 2147483648ul;

void lifeCycleLog(const char* text)
{
    WXNLog::log(PROVIDER_NAME, text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void webLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    CIMUtil::Log("WebServer", text, severity, WXNLog::CIMOMLOG);
}

std::string lowered(const WXNString& text)
{
    std::string s(text.data(), text.length());
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The path of a URI: up to its first "?".
WXNString pathOf(const WXNString& uri)
{
    const int q = uri.find('?');
    return q < 0 ? uri : uri.left(static_cast<size_t>(q));
}

// The first segment: from the leading "/" up to the next " ", "/" or "?".
std::string firstSegment(const std::string& path)
{
    const size_t end = path.find_first_of(" /?", 1);
    return path.substr(0, end);
}

bool adminPagesEnabled()
{
    bool enabled = true;
    if (!QumoConfigManager::getInstance()->getBool("QUMO", "QumoConfigPageEnabled", enabled))
        enabled = true;
    return enabled;
}

bool isPPP(WXNGenericHTTPIStream& in)
{
    WXNSocket* socket = in.getSocket();
    return socket != nullptr ? socket->isConnectionPPP() : in.isPPP();
}

void sendBadRequest(WXNGenericHTTPOStream& out, WXNHTTPRequest&)
{
    // Always HTTP/1.1 and closing: the body was not taken whole.
    WXNHTTPRequest plain(WXNString("HTTP/1.1"), WXNString("/"), WXNString("POST"));
    qumo::webform::sendEmpty(out, plain, "400", "Bad Request");
}

// The leading hexadecimal number of a chunk-size line. False without one
// or above the largest chunk; negative when it begins with a minus sign.
bool chunkSize(const WXNString& line, long& size, bool& negative)
{
    negative = false;
    size_t i = 0;
    const size_t n = line.length();
    const char* s = line.data();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i < n && s[i] == '-') {
        negative = i + 1 < n && std::isxdigit(static_cast<unsigned char>(s[i + 1]));
        return false;
    }
    unsigned long value = 0;
    size_t digits = 0;
    while (i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > MaxChunkSize)
            return false;
        ++digits;
        ++i;
    }
    if (digits == 0)
        return false;
    size = static_cast<long>(value);
    return true;
}

void charge(WXNHTTPRequest& request, size_t n)
{
    if (request.isRequestExceedsMaxSize(static_cast<int>(n)))
        throw WXNHTTPException("RequestHandler::process", DATA_REMAINING, WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

}  // namespace

// ---- the provider --------------------------------------------------------

SetupWebProvider* SetupWebProvider::singleton_Instance = nullptr;
pthread_once_t SetupWebProvider::once = PTHREAD_ONCE_INIT;

SetupWebProvider::SetupWebProvider() {}

SetupWebProvider::~SetupWebProvider()
{
    singleton_Instance = nullptr;
}

SetupWebProvider* SetupWebProvider::getInstance()
{
    pthread_once(&once, &SetupWebProvider::_createInstance);
    return singleton_Instance;
}

void SetupWebProvider::_createInstance()
{
    if (singleton_Instance == nullptr)
        singleton_Instance = new SetupWebProvider();
}

WXNSmrPtr<IWexaTransaction> SetupWebProvider::startTransaction(WXNSmrPtr<WexaTransactionInfo> info)
{
    lifeCycleLog("startTransaction called");
    return WXNSmrPtr<IWexaTransaction>(new SetupWebProviderTransaction(info));
}

void SetupWebProvider::endTransaction(WXNTransaction) {}

WXNValue SetupWebProvider::deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                                              IWexaIndication::IndicationType,
                                              WXNSmrPtr<IWexaSubscriptionFilter>, WXNTransaction)
{
    return WXNValue();
}

void SetupWebProvider::startup()
{
    lifeCycleLog("Startup called");
    // The pages' language files are read once, before the first page.
    CIMOMI18N::getInstance().Initialize();
}

void SetupWebProvider::postStartup()
{
    lifeCycleLog("Post Startup called");
}

void SetupWebProvider::shutdown()
{
    lifeCycleLog("Shutdown called");
}

bool SetupWebProvider::getVersion(WXNString& version)
{
    return WexaProviderGetDllVersion(version);
}

WXNString SetupWebProvider::getProviderName()
{
    return WXNString(PROVIDER_NAME);
}

void SetupWebProvider::debugDump(WXNuint32, std::ostream&) {}

void SetupWebProvider::logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                                    const WXNString&)
{
}

// ---- the dispatch --------------------------------------------------------

namespace {

// Refuses, before any page or call reads a field, a request whose query
// or posted body holds a field that may not be read (a NUL, a control
// character in a name); true when it did.
bool refusedFields(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const std::string& body)
{
    const WXNString& raw = request.getRawUri();
    const int q = raw.find('?');
    WXNString why;
    if (q >= 0)
        why = qumo::webform::refusedField(std::string(raw.data() + q + 1, raw.length() - static_cast<size_t>(q) - 1));
    if (why.isNull())
        why = qumo::webform::refusedField(body);
    if (why.isNull())
        return false;
    webLog("Request for " + pathOf(request.getUri()) + " refused: " + WXNHTTPUtil::forLog(why),
           WexaTraceLog::WEXA_WARNING);
    qumo::webform::sendFieldRefusal(out, request, why);
    return true;
}

// A request whose page failed before it answered: 500, and the connection
// ends.
[[noreturn]] void failed(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& why)
{
    webLog(WXNString("Request for ") + pathOf(request.getUri()) + " failed: " + why,
           WexaTraceLog::WEXA_ERROR);
    qumo::webform::sendEmpty(out, request, "500", "Internal Server Error");
    throw WXNHTTPException("SetupWebProvider::processHTTPRequest", DATA_REMAINING,
                           WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

}  // namespace

void SetupWebProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                          WXNHTTPRequest& request, WXNHTTPResponse&, bool& persistConnection,
                                          WXNTransaction transaction)
{
    TokenPtr token;
    if (!transaction.IsNull()) {
        WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
        if (!info.IsNull()) {
            WXNSmrPtr<WexaProviderAuthorization> authorization = info->getProviderAuthorization();
            if (!authorization.IsNull())
                token = authorization->getSecurityToken();
        }
    }
    qumo::webform::RequestScope scope(request, out.isSecure(), token);
    try {
        switch (request.getMethodEnum()) {
            case WXNHTTPRequest::HTTP_POST:
                _processPOST(in, out, request, token, persistConnection);
                break;
            case WXNHTTPRequest::HTTP_GET:
            case WXNHTTPRequest::HTTP_HEAD:
                _processGET(in, out, request, token, persistConnection);
                break;
            default:
                break;
        }
    } catch (const WXNHTTPException&) {
        persistConnection = false;
        if (!scope.answered())
            qumo::webform::sendEmpty(out, request, "413", "Payload Too Large");
        throw;
    } catch (const std::exception& e) {
        persistConnection = false;
        if (scope.answered())
            throw;
        const WexaBaseException* base = dynamic_cast<const WexaBaseException*>(&e);
        failed(out, request, base != nullptr ? base->getMessage() : WXNString(e.what()));
    } catch (const WexaBaseException& e) {
        // The system's own errors have no standard base: answered alike.
        persistConnection = false;
        if (scope.answered())
            throw;
        failed(out, request, e.getMessage());
    }
    if (!scope.answered()) {
        qumo::webform::sendNotFound(out, request);
        persistConnection = false;
    }
}

WXNString SetupWebProvider::targetOf(const WXNHTTPRequest& request)
{
    const WXNString path = pathOf(request.getUri());
    const WXNString& raw = request.getRawUri();
    const int q = raw.find('?');
    if (q < 0)
        return path;
    return path + "?" + raw.right(static_cast<size_t>(q));
}

void SetupWebProvider::_processGET(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                   WXNHTTPRequest& request, const TokenPtr& token, bool&)
{
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    // Passwords travel in bodies only: a query holding one is refused
    // before anything of it is read.
    if (qumo::webform::queryCarriesSecret(request.getRawUri())) {
        qumo::webform::sendPostOnly(out, request);
        return;
    }
    if (refusedFields(out, request, std::string()))
        return;
    WXNString path = pathOf(request.getUri());
    if (path == "/")
        path = "/index.html";
    const std::string lower = lowered(path);
    const std::string segment = firstSegment(lower);
    WXNString target = targetOf(request);
    WXNString second;
    const bool ppp = isPPP(in);
    if (segment == "/qumodebug") {
        qumo::CIMOMDebug::SwitchDebug(out, request, ppp, target, second);
        return;
    }
    if (segment == "/qumoconfig" || segment == "/management" || segment == "/qequmoconfig") {
        if (adminPagesEnabled())
            qumo::QumoConfig::getInstance()->handleRequest(out, request, ppp, target, second, token);
        return;
    }
    if (segment == "/qumosetup") {
        const qumo::webform::SetupSite* site = qumo::webform::setupSite();
        if (site != nullptr)
            site->displaySetupPage(out, request, target, ppp);
        return;
    }
    if (startsWith(lower, "/help/helpsetuppage"))
        return;
    if (startsWith(lower, "/resourceusage")) {
        CIMOMMemUsage::GetInstance()->displayMemUsage(out, request, target, ppp);
        return;
    }
    if (startsWith(lower, "/utilitylog")) {
        _checkGETAccess(in, out, request, path, token);
        CIMOMUtilityLog::SwitchDebug(out, request, ppp, target, second);
    }
    // The help documents are served elsewhere: not found.
}

void SetupWebProvider::_checkGETAccess(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                       WXNHTTPRequest& request, WXNString& path, const TokenPtr&)
{
    if (!QumoSecurityHelper::getInstance()->isNonCIMRequestAuthenticationEnabled()) {
        WXNLog::log("_checkGETAccess", "request authorized since authenticaion is not enabled",
                    WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        return;
    }
    WXNSocket* socket = in.getSocket();
    const bool local = socket != nullptr ? (socket->isConnectionPPP() || socket->isLoopback())
                                         : (in.isPPP() || in.isLoopback());
    if (local)
        return;
    webLog("Access denied for GET operation of " + path, WexaTraceLog::WEXA_ERROR);
    _displayDefaultPage(out, request, request.getUri());
    throw WXNHTTPException("RequestHandler::_checkGETAccess", DATA_REMAINING, WXN_HTTP_ERROR_RETURNING_RESPONSE);
}

void SetupWebProvider::_processPOST(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                    WXNHTTPRequest& request, const TokenPtr& token, bool& persistConnection)
{
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    const WXNString path = pathOf(request.getUri());
    const std::string url = lowered(request.getUri());
    static const char* const Prefixes[] = {"/qumodebug",   "/qumosetup",    "/resourceusage",
                                           "/qumoconfig", "/qequmoconfig", "/management"};
    bool known = false;
    for (const char* p : Prefixes)
        known = known || startsWith(url, p);
    if (!known) {
        _displayDefaultPage(out, request, request.getUri());
        webLog("Invalid url specified: " + path, WexaTraceLog::WEXA_INFORMATION);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", DATA_REMAINING, WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    // Another site's form must not act in the caller's name.
    if (qumo::webform::isCrossSite(request)) {
        webLog("Cross-site request refused for " + path, WexaTraceLog::WEXA_WARNING);
        qumo::webform::sendCrossSiteRefusal(out, request);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::process", DATA_REMAINING, WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    WXNString body;
    bool negative = false;
    if (!_readData(in, request, body, negative)) {
        webLog(negative ? "Received a negative content length from the POST request"
                        : "Unable to read entire content from the POST request",
               WexaTraceLog::WEXA_ERROR);
        sendBadRequest(out, request);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::_processPOST", DATA_REMAINING,
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    if (refusedFields(out, request, std::string(body.data() != nullptr ? body.data() : "", body.length())))
        return;
    WXNString target = targetOf(request) + "?" + body;
    WXNString second;
    const bool ppp = isPPP(in);
    if (startsWith(url, "/qumosetup")) {
        const qumo::webform::SetupSite* site = qumo::webform::setupSite();
        if (site != nullptr)
            site->displaySetupPage(out, request, target, ppp);
        return;
    }
    if (startsWith(url, "/resourceusage")) {
        CIMOMMemUsage::GetInstance()->displayMemUsage(out, request, target, ppp);
        return;
    }
    if (startsWith(url, "/qumoconfig") || startsWith(url, "/management") || startsWith(url, "/qequmoconfig")) {
        if (adminPagesEnabled())
            qumo::QumoConfig::getInstance()->handleRequest(out, request, ppp, target, second, token);
        return;
    }
    if (qumo::CIMOMDebug::SwitchDebug(out, request, ppp, target, second)) {
        webLog("Invalid url specified: " + path, WexaTraceLog::WEXA_INFORMATION);
        sendBadRequest(out, request);
        persistConnection = false;
        throw WXNHTTPException("RequestHandler::_processPOST", DATA_REMAINING, WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
}

bool SetupWebProvider::_readData(WXNGenericHTTPIStream& in, WXNHTTPRequest& request, WXNString& body,
                                 bool& negativeLength)
{
    negativeLength = false;
    const WXNString* coding = request.getTransferEncoding();
    if (coding != nullptr && coding->equalsIgnoreCase("chunked"))
        in.setStreamType(WXNGenericHTTPStreamBuf::Chunked, -1);
    long remaining = request.getContentLength();
    std::string data;
    char buffer[ReadPiece];
    if (in.getStreamType() == WXNGenericHTTPStreamBuf::Chunked) {
        for (;;) {
            if (!in.good())
                return false;
            long size = 0;
            bool negative = false;
            if (!chunkSize(_readLine(in), size, negative)) {
                negativeLength = negative;
                return false;
            }
            if (size == 0) {
                _readLine(in);
                break;
            }
            long left = size;
            while (left > 0) {
                const size_t piece = left < static_cast<long>(ReadPiece) ? static_cast<size_t>(left) : ReadPiece;
                charge(request, piece);
                in.read(buffer, static_cast<std::streamsize>(piece));
                const std::streamsize got = in.gcount();
                if (got <= 0)
                    return false;
                data.append(buffer, static_cast<size_t>(got));
                left -= got;
            }
            _readLine(in);
        }
    } else {
        // A declared length past the allowance is refused before any of the
        // body is read (a client waiting to send it is never asked to).
        if (remaining > 0)
            charge(request, static_cast<size_t>(remaining));
        std::streamsize got = 1;
        while (remaining != 0 && got > 0) {
            if (remaining < 0) {
                negativeLength = true;
                return false;
            }
            const size_t piece =
                remaining < static_cast<long>(ReadPiece) ? static_cast<size_t>(remaining) : ReadPiece;
            in.read(buffer, static_cast<std::streamsize>(piece));
            got = in.gcount();
            data.append(buffer, static_cast<size_t>(got > 0 ? got : 0));
            remaining -= got;
        }
    }
    if (remaining >= 1)
        return false;
    // Every byte, a NUL too: the dispatch refuses a field holding one.
    body = WXNString(data.data(), data.size());
    return true;
}

WXNString SetupWebProvider::_readLine(WXNIStream& in)
{
    std::string line;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n')
            break;
        if (c == '\r') {
            const int next = in.peek();
            if (next == '\n')
                in.get();
            break;
        }
        line += static_cast<char>(c);
        // A size line longer than any number is cut; the rest is an
        // extension that nothing reads.
        if (line.size() > ReadPiece) {
            while (in.good() && in.peek() != '\n' && in.peek() != '\r' &&
                   in.peek() != std::char_traits<char>::eof())
                in.get();
        }
    }
    return WXNString(line.data(), line.size());
}

void SetupWebProvider::_displayDefaultPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           const WXNString& url)
{
    qumo::webform::sendAccessDenied(out, request, url);
}

void SetupWebProvider::_displayLanguageSelectionPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                     const WXNString& url)
{
    qumo::webform::sendLanguageSelection(out, request, url);
}
