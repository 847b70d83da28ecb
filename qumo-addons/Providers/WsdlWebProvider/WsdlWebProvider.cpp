#include "WsdlWebProvider.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "AuthenticationHelper.h"
#include "IProviderContext.h"
#include "IQumoServer.h"
#include "QumoConfigManager.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"
#include "WexaProviderTransaction.h"
#include "WsdlConstants.h"
#include "WsdlUtil.h"

namespace {

using wsdlweb::str;
using wsdlweb::wxn;

const char* const PROVIDER_NAME = "WsdlWebProvider";
const char* const REQUEST_SOURCE = "WsdlAdapter::processInput";
const char* const STS_FILE = "STSService.wsdl";

std::string lowered(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string trimmedBlanks(const std::string& s)
{
    const size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos)
        return "";
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

void lifeCycleLog(const char* text)
{
    WXNLog::log(PROVIDER_NAME, text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void requestLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(REQUEST_SOURCE, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

bool isDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool isPort(const std::string& s)
{
    return isDigits(s) && s.size() <= 5 && std::stoul(s) <= 65535;
}

// Letters, digits and inner hyphens in labels of 1 to 63 characters.
bool isHostName(const std::string& s)
{
    if (s.empty() || s.size() > 253)
        return false;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('.', start);
        if (end == std::string::npos)
            end = s.size();
        const size_t length = end - start;
        if (length == 0 || length > 63 || s[start] == '-' || s[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (!std::isalnum(c) && c != '-')
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool isIPv4(const std::string& s)
{
    in_addr address;
    return inet_pton(AF_INET, s.c_str(), &address) == 1;
}

bool isIPv6(const std::string& s)
{
    in6_addr address;
    return s.find('%') == std::string::npos && inet_pton(AF_INET6, s.c_str(), &address) == 1;
}

// The address of the connection, without its port; an IPv6 address in
// brackets, as an address of a URL writes it.
std::string localAddress(const WXNGenericHTTPOStream& out)
{
    WXNString address;
    WXNString port;
    out.getServerAddressString(address, port);
    const std::string text = str(address);
    return text.find(':') != std::string::npos ? "[" + text + "]" : text;
}

void writeAnswer(WXNHTTPRequest& request, WXNGenericHTTPOStream& out, const char* code, const char* reason,
                 const std::string* body)
{
    WXNHTTPResponse response(request.getProtocol(), code, reason);
    response.setHeaderField("Connection", "close", false);
    if (body != nullptr) {
        response.setContentLength(body->size());
        response.setContentType("text/xml");
    } else {
        response.setContentLength(0);
    }
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(out);
    out.markStartOfContent();
    // A HEAD answer has the head of the GET answer only.
    if (body != nullptr && request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
        out.write(body->data(), static_cast<std::streamsize>(body->size()));
    out.flush();
}

bool serverAllowsGetClass(const WXNString& nameSpace, const WXNString& className,
                          const wsdlweb::TokenPtr& token)
{
    WXNSmrPtr<qumo::IProviderContext> context = WsdlWebProvider::getInstance()->getProviderContext();
    if (context.IsNull())
        return false;
    return context->getQumoServer().checkRequestorAccess("class", nameSpace, className, "GetClass", token,
                                                         true);
}

}  // namespace

// ---- the provider --------------------------------------------------------

WsdlWebProvider* WsdlWebProvider::singleton_Instance = nullptr;
pthread_once_t WsdlWebProvider::once = PTHREAD_ONCE_INIT;

WsdlWebProvider::WsdlWebProvider() {}

WsdlWebProvider::~WsdlWebProvider()
{
    singleton_Instance = nullptr;
}

WsdlWebProvider* WsdlWebProvider::getInstance()
{
    pthread_once(&once, &WsdlWebProvider::_createInstance);
    return singleton_Instance;
}

void WsdlWebProvider::_createInstance()
{
    if (singleton_Instance == nullptr)
        singleton_Instance = new WsdlWebProvider();
}

WXNSmrPtr<IWexaTransaction> WsdlWebProvider::startTransaction(WXNSmrPtr<WexaTransactionInfo>)
{
    lifeCycleLog("startTransaction called");
    return WXNSmrPtr<IWexaTransaction>();
}

void WsdlWebProvider::endTransaction(WXNTransaction)
{
    lifeCycleLog("endTransaction called");
}

WXNValue WsdlWebProvider::deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                                             IWexaIndication::IndicationType,
                                             WXNSmrPtr<IWexaSubscriptionFilter>, WXNTransaction)
{
    return WXNValue();
}

void WsdlWebProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                         WXNHTTPRequest& request, bool& persistConnection,
                                         WXNTransaction)
{
    wsdlweb::TokenPtr token;
    request.setContentLength(0);
    if (!AuthenticationHelper::authenticateRequest(request, in, out, token))
        throw WXNHTTPException("WsdlWebProvider::processHTTPRequest", "Authentication failed", 4);
    // The answer says "Connection: close", so the connection ends with it.
    persistConnection = false;
    wsdlweb::process(request, out, token, &serverAllowsGetClass);
}

void WsdlWebProvider::startup()
{
    lifeCycleLog("Startup called");
}

void WsdlWebProvider::postStartup()
{
    lifeCycleLog("Post Startup called");
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return;
    WXNSmrPtr<WXNValSlist<WXNString> > names = manager->getNamespaceList();
    if (names.IsNull())
        return;
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        const WXNString uri = "/" + it.key();
        lifeCycleLog(("dynamically registering URI" + str(uri)).c_str());
        manager->registerURI(PROVIDER_NAME, uri);
    }
}

void WsdlWebProvider::shutdown()
{
    lifeCycleLog("Shutdown called");
}

bool WsdlWebProvider::getVersion(WXNString& version)
{
    return WexaProviderGetDllVersion(version);
}

WXNString WsdlWebProvider::getProviderName()
{
    return PROVIDER_NAME;
}

void WsdlWebProvider::debugDump(WXNuint32, std::ostream&) {}

void WsdlWebProvider::logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                                   const WXNString&)
{
}

void WsdlWebProvider::setWorkArea(WXNString&) {}

// ---- one request ---------------------------------------------------------

void wsdlweb::process(WXNHTTPRequest& request, WXNGenericHTTPOStream& out, const TokenPtr& token,
                      ClassAccessCheck mayRead)
{
    static const char* const STR_OK_CODE = "200";
    static const char* const STR_OK = "OK";
    static const char* const STR_FILE_NOT_FOUND_CODE = "404";
    static const char* const STR_FILE_NOT_FOUND = "File Not Found";
    static const char* const STR_INTERNAL_SERVER_ERROR_CODE = "500";
    static const char* const STR_INTERNAL_SERVER_ERROR = "Internal Server Error";
    static const char* const STR_FORBIDDEN_CODE = "403";
    static const char* const STR_FORBIDDEN = "Forbidden";

    requestLog("Request received", WexaTraceLog::WEXA_TRACE);
    WXNString cimNS;
    std::vector<WXNString> classNames;
    const WXNString uri = request.getUri();
    const char* status = STR_FILE_NOT_FOUND_CODE;
    const char* reason = STR_FILE_NOT_FOUND;
    std::stringstream body;

    if (endsWith(lowered(str(uri)), lowered(STS_FILE))) {
        WXNString path("providers");
        QumoConfigManager::cvtToAbsolutePath(path);
        path += "/";
        path += STS_FILE;
        bool copied = false;
        try {
            copied = outputFile(path, body);
        } catch (...) {
            copied = false;
        }
        if (copied) {
            status = STR_OK_CODE;
            reason = STR_OK;
        } else {
            requestLog("Exception while reading from providers/STSService.wsdl", WexaTraceLog::WEXA_ERROR);
        }
    } else if (getUserInput(cimNS, classNames, uri)) {
        if (cimNS.isNull())
            cimNS = "interop";
        const std::string host = documentHost(request.getHost(), out);
        const WXNString url = wxn("http://" + host + "/" + str(cimNS) + "/");
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        WXNSmrPtr<IWexaRepository> repository;
        if (manager == nullptr) {
            status = STR_INTERNAL_SERVER_ERROR_CODE;
            reason = STR_INTERNAL_SERVER_ERROR;
        } else {
            repository = manager->getRepository();
        }
        if (!repository.IsNull()) {
            body << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            WsdlUtil::ClassList classes(new WXNValSlist<WsdlUtil::ClassPtr>());
            for (const WXNString& name : classNames) {
                try {
                    WsdlUtil::ClassPtr cls = repository->getClass(cimNS, name);
                    if (!cls.IsNull())
                        classes->append(cls);
                } catch (const WexaBaseException& e) {
                    requestLog("Exception while writing response. err=" + WXNString::ltoa(e.getCode(), 10),
                               WexaTraceLog::WEXA_ERROR);
                }
            }
            bool allowed = classes->entries() > 0;
            WXNValSlistIterator<WsdlUtil::ClassPtr> it(*classes);
            while (allowed && it()) {
                const WXNString nameSpace = it.key()->getNamespace();
                allowed = mayRead(nameSpace.isNull() ? cimNS : nameSpace, it.key()->getName(), token);
                if (!allowed) {
                    status = STR_FORBIDDEN_CODE;
                    reason = STR_FORBIDDEN;
                    requestLog("Access to the class " + it.key()->getName() + " denied", WexaTraceLog::WEXA_ERROR);
                }
            }
            if (allowed) {
                const bool written =
                    isXsdRequest(uri)
                        ? WsdlUtil::streamXsdDefinitions(body, url, classes)
                        : WsdlUtil::streamDefinitions(body, wxn("http://" + host + "/"), cimNS, classes);
                if (written) {
                    status = STR_OK_CODE;
                    reason = STR_OK;
                }
            }
        }
    }

    if (std::string(status) == STR_OK_CODE) {
        const std::string text = body.str();
        writeAnswer(request, out, status, reason, &text);
    } else {
        writeAnswer(request, out, status, reason, nullptr);
    }
    requestLog("Request processing completed normally", WexaTraceLog::WEXA_TRACE);
}

// ---- the URL grammar and the address rule --------------------------------

bool getUserInput(WXNString& cimNS, std::vector<WXNString>& classNames, const WXNString& uri)
{
    const std::string received = str(uri);
    const std::string copy = lowered(received);
    if (!endsWith(copy, ".wsdl") && !endsWith(copy, ".xsd"))
        return false;
    const size_t last = copy.rfind('/');
    const size_t first = copy.find('/');
    if (last == std::string::npos)
        return false;
    cimNS = wxn(trimmedBlanks(last > first ? copy.substr(first + 1, last - first - 1) : std::string()));
    const std::string extension = endsWith(copy, ".xsd") ? ".xsd" : ".wsdl";
    const size_t end = copy.find(extension, last + 1);
    classNames.push_back(wxn(trimmedBlanks(copy.substr(last + 1, end - (last + 1)))));
    return true;
}

bool isXsdRequest(const WXNString& uri)
{
    const std::string copy = lowered(str(uri));
    return endsWith(copy, ".xsd") || copy.find("/xsd/") != std::string::npos;
}

bool isValidHostHeader(const std::string& host)
{
    // The address parsers below read C strings: nothing else may pass.
    if (host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-:[]") !=
        std::string::npos)
        return false;
    std::string name = host;
    if (!name.empty() && name[0] == '[') {
        const size_t close = name.find(']');
        if (close == std::string::npos || !isIPv6(name.substr(1, close - 1)))
            return false;
        const std::string rest = name.substr(close + 1);
        return rest.empty() || (rest[0] == ':' && isPort(rest.substr(1)));
    }
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (!isPort(name.substr(colon + 1)))
            return false;
        name = name.substr(0, colon);
    }
    return isIPv4(name) || isHostName(name);
}

std::string documentHost(const WXNString* hostHeader, const WXNGenericHTTPOStream& out)
{
    if (hostHeader != nullptr) {
        const std::string host = str(*hostHeader);
        if (isValidHostHeader(host))
            return host;
    }
    return localAddress(out);
}

bool outputFile(const WXNString& path, std::stringstream& out)
{
    struct stat status;
    if (::stat(str(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::ifstream file(str(path), std::ios::binary);
    if (!file.is_open())
        return false;
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    out << content;
    return true;
}

bool isWsdlUri(const WXNString& uri)
{
    return lowered(str(uri)).find("/wsdl") != std::string::npos;
}

void tokenize(std::vector<WXNString>& pieces, const WXNString& source, const WXNString& separator)
{
    std::string rest = str(source);
    const std::string sep = str(separator);
    for (;;) {
        const size_t at = sep.empty() ? std::string::npos : rest.find(sep);
        if (at == std::string::npos || at == 0) {
            if (!rest.empty()) {
                const std::string piece = trimmedBlanks(rest);
                pieces.push_back(wxn(piece));
            }
            return;
        }
        const std::string piece = trimmedBlanks(rest.substr(0, at));
        if (!piece.empty())
            pieces.push_back(wxn(piece));
        rest = rest.substr(at + sep.size());
    }
}
