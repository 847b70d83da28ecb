// The web access rules applied before a static file is read or an upload
// is stored. Only a loop-back connection counts as local; a remote caller
// needs the server started and, for GET, PUT and POST, the right to the
// web server's operation.
#include "RequestHandler.h"

#include "QumoSecurityHelper.h"
#include "RequestHandlerSupport.h"
#include "WXNHTTPException.h"

using namespace requesthandling;

namespace {

// The texts that tell one rule from another.
struct AccessRule {
    // An upload changes the server's files: it needs the right also from
    // this machine and with authentication switched off.
    bool alwaysAuthorize;
    const char* authSwitchSource;  // null: the authentication switch is not asked
    const char* operation;         // null: no authorization (web content)
    const char* notStartedText;
    const char* notStartedSource;
    const char* notStartedMessage;
    const char* exceptionSource;
    const char* deniedText;
};

const AccessRule GET_RULE = {false,
                             "_checkGETAccess",
                             "Get",
                             "A Get request for ",
                             "RequestHandler::_checkGETAccess",
                             "The CIMOM is not fully intialized.",
                             "RequestHandler::_checkGETAccess",
                             "Access denied for GET operation of "};
const AccessRule PUT_RULE = {true,
                             "_checkPUTAccess",
                             "Put",
                             "A Put request for ",
                             "RequestHandler::_checkPUTAccess",
                             "The CIMOM is not fullly initialized.",
                             "RequestHandler::_checkPutAccess",
                             "Access denied for PUT operation of "};
const AccessRule POST_RULE = {false,
                              nullptr,
                              "POST",
                              "A Get request for ",
                              "RequestHandler::_checkPOSTAccess",
                              "The CIMOM is not fully intialized.",
                              "RequestHandler::_checkPOSTAccess",
                              "Access denied for POST operation of "};
const AccessRule UI_RULE = {false,
                            nullptr,
                            nullptr,
                            "A Get request for ",
                            "RequestHandler::_checkUIAccess",
                            "The CIMOM is not fully intialized.",
                            nullptr,
                            nullptr};

// Keeps the request counted while a remote check runs, so that shutdown
// waits for it.
class RequestRegistration {
public:
    explicit RequestRegistration(qumo::IQumoServer& server) : _server(server)
    {
        _server.registerRequest();
    }
    ~RequestRegistration() { _server.deRegisterRequest(); }

private:
    RequestRegistration(const RequestRegistration&) = delete;
    RequestRegistration& operator=(const RequestRegistration&) = delete;
    qumo::IQumoServer& _server;
};

// True when the rule lets the request through.
bool allowed(const AccessRule& rule, qumo::IQumoServer& server, bool local,
             const WXNString& shortPath, const RequestHandler::SecurityToken& token)
{
    if (!rule.alwaysAuthorize && rule.authSwitchSource != nullptr &&
        !QumoSecurityHelper::getInstance()->isNonCIMRequestAuthenticationEnabled()) {
        logServer(rule.authSwitchSource, "request authorized since authenticaion is not enabled",
                  WexaTraceLog::WEXA_TRACE);
        return true;
    }
    if (local && !rule.alwaysAuthorize)
        return true;
    RequestRegistration registration(server);
    if (!local && !server.isStarted()) {
        logServer(
            rule.notStartedSource,
            rule.notStartedText + WXNHTTPUtil::forLog(shortPath) +
                " is being thrown out as the CIMOM is not started.",
            WexaTraceLog::WEXA_ERROR);
        throw WXNHTTPException(rule.notStartedSource, rule.notStartedMessage,
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    if (rule.operation == nullptr)
        return true;
    if (token.IsNull())
        return false;
    try {
        return server.checkRequestorAccess("method", "root/vantor/qumo", "WexaCimom_WebServer",
                                           rule.operation, token, false);
    } catch (...) {
        logServer(rule.exceptionSource,
                  "An exception occured " + WXNHTTPUtil::forLog(shortPath) +
                      " is being thrown out as the CIMOM is not started.",
                  WexaTraceLog::WEXA_ERROR);
        throw;
    }
}

void denied(const AccessRule& rule, const WXNString& shortPath)
{
    logServer("WebServer", rule.deniedText + WXNHTTPUtil::forLog(shortPath),
              WexaTraceLog::WEXA_ERROR);
}

}  // namespace

void RequestHandler::_checkUIAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream&,
                                    WXNHTTPRequest&, WXNHTTPResponse&, const WXNString& shortPath,
                                    const SecurityToken& securityToken)
{
    allowed(UI_RULE, _server, _isLocalConnection(istr), shortPath, securityToken);
}

void RequestHandler::_checkGETAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream&,
                                     WXNHTTPRequest&, WXNHTTPResponse&, const WXNString& shortPath,
                                     const SecurityToken& securityToken)
{
    if (allowed(GET_RULE, _server, _isLocalConnection(istr), shortPath, securityToken))
        return;
    denied(GET_RULE, shortPath);
    throw WXNHTTPException("RequestHandler::_checkGETAccess", dataRemaining(),
                           WXN_HTTP_ERROR_RETURNING_RESPONSE);
}

bool RequestHandler::_checkPUTAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream&,
                                     WXNHTTPRequest&, WXNHTTPResponse&, const WXNString& shortPath,
                                     const SecurityToken& securityToken)
{
    if (allowed(PUT_RULE, _server, _isLocalConnection(istr), shortPath, securityToken))
        return true;
    denied(PUT_RULE, shortPath);
    return false;
}

bool RequestHandler::_checkPOSTAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream&,
                                      WXNHTTPRequest&, WXNHTTPResponse&, const WXNString& shortPath,
                                      const SecurityToken& securityToken)
{
    if (allowed(POST_RULE, _server, _isLocalConnection(istr), shortPath, securityToken))
        return true;
    denied(POST_RULE, shortPath);
    throw WXNHTTPException("RequestHandler::_checkPOSTAccess", dataRemaining(),
                           WXN_HTTP_ERROR_RETURNING_RESPONSE);
}
