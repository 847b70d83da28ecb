#include "AuthenticationHelper.h"

#include <atomic>
#include <streambuf>

#include "HTTPSessionCookie.h"
#include "IAccountGeneration.h"
#include "IAuthenticatorHostUse.h"
#include "IContext.h"
#include "ISecurityManager.h"
#include "IUserManager.h"
#include "LoginDeviceToken.h"
#include "LoginThrottle.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "QumoStringCredential.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPAuthorization.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNHTTPWWWAuthenticate.h"
#include "WXNKeyedDigest.h"
#include "WXNLog.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"

const WXNString AuthenticationHelper::USER_NAME("qumo::security::userName");
const WXNString AuthenticationHelper::USER_ROLE("qumo::security::userRole");
const WXNString AuthenticationHelper::SESSION_COOKIE("QumoSecurity");

HTTPAuthenticationSessionCookieManager AuthenticationHelper::httpSessionCookieManager;
NegotiateAuthState AuthenticationHelper::negAuthStateMap;

namespace {

typedef AuthenticationHelper::TokenPtr TokenPtr;
typedef WexaTraceLog::Severity Severity;
typedef WexaTraceLog::Verbosity Verbosity;

const char SecurityLocation[] = "QUMO";
const WXNString GSSTokenName("GSSToken");
const size_t NegotiateTicks = 30;
const char WhiteSpace[] = " \t\n";

std::atomic<size_t> g_sessionTicks(50);

void securityLog(const WXNString& text, Severity severity, Verbosity verbosity)
{
    QumoSecurityHelper::log(SecurityLocation, text, severity, verbosity);
}

// A step of every attempt, failed and accepted ones alike: a trace line,
// so that no flood of requests writes the security log line by line
// (failures are summed by the login throttle).
void step(const WXNString& text, Verbosity verbosity)
{
    securityLog(text, WexaTraceLog::WEXA_TRACE, verbosity);
}

void serverLog(const char* where, const WXNString& text, Severity severity)
{
    WXNLog::log(where, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The address of the client as the connection has it; empty when the
// request came without one.
WXNString peerAddress(const WXNHTTPRequest& request)
{
    WXNGenericHTTPIStream* in = request.getContentStream();
    WXNSocket* socket = in != nullptr ? in->getSocket() : nullptr;
    return socket != nullptr ? socket->getPeerIP() : WXNString();
}

// Whether the authenticator reads the client's host, whose name would
// cost a reverse look-up.
bool readsHost(const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator)
{
    const qumo::security::IAuthenticatorHostUse* use =
        authenticator.IsNull()
            ? nullptr
            : dynamic_cast<const qumo::security::IAuthenticatorHostUse*>(&*authenticator);
    return use == nullptr || use->readsUserHostID();
}

// The address a failed log-in came from, for the log.
WXNString clientAddress(const WXNHTTPRequest& request)
{
    const WXNString address = peerAddress(request);
    return address.isNull() ? WXNString("unknown") : address;
}

// The connection a request came on, by its socket's serial; 0 when it came
// without one.
uint64_t connectionOf(const WXNHTTPRequest& request)
{
    WXNGenericHTTPIStream* in = request.getContentStream();
    WXNSocket* socket = in != nullptr ? in->getSocket() : nullptr;
    return socket != nullptr ? socket->serial() : 0;
}

// The Basic credentials last let in on the connection that this worker
// serves, by a keyed digest: they have been checked there already, so that
// a client whose account is being guessed elsewhere goes on at once on the
// connection it has open. A worker's thread serves one connection at a
// time, and may serve others after it: they are told apart by their
// sockets' serials.
struct ConnectionLogin {
    uint64_t connection = 0;
    WXNKeyedDigest::Value digest{};
};
thread_local ConnectionLogin t_connectionLogin;

// The client whose request this thread authenticated last, with the
// token that request was given, so that a refusal of that token on this
// thread names its client (AccessDenials.h). A thread serves one request
// at a time; each authentication here replaces what the last one left.
struct RequestClient {
    const qumo::security::ISecurityToken* token = nullptr;
    WXNString address;
};
thread_local RequestClient t_requestClient;

// The token is the request's.
bool requestGiven(const WXNHTTPRequest& request, const TokenPtr& token)
{
    if (!token.IsNull()) {
        t_requestClient.token = &*token;
        t_requestClient.address = peerAddress(request);
    }
    return !token.IsNull();
}

const WXNKeyedDigest& connectionDigest()
{
    static const WXNKeyedDigest digest;
    return digest;
}

bool provenOnConnection(const WXNHTTPRequest& request, const WXNString& user, const WXNString& password)
{
    const uint64_t connection = connectionOf(request);
    WXNKeyedDigest::Value digest;
    if (connection == 0 || t_connectionLogin.connection != connection ||
        !connectionDigest().compute({user, password}, digest))
        return false;
    unsigned char differs = 0;
    for (size_t i = 0; i < digest.size(); ++i)
        differs |= static_cast<unsigned char>(digest[i] ^ t_connectionLogin.digest[i]);
    return differs == 0;
}

void rememberOnConnection(const WXNHTTPRequest& request, const WXNString& user, const WXNString& password)
{
    t_connectionLogin = ConnectionLogin();
    const uint64_t connection = connectionOf(request);
    if (connection != 0 && connectionDigest().compute({user, password}, t_connectionLogin.digest))
        t_connectionLogin.connection = connection;
}

// The account's generation as the security manager knows it; empty when
// it knows none, and then the account has no device token.
WXNString generationOf(const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator, const WXNString& user)
{
    const qumo::security::IAccountGeneration* generations =
        authenticator.IsNull() ? nullptr
                               : dynamic_cast<const qumo::security::IAccountGeneration*>(&*authenticator);
    return generations == nullptr ? WXNString() : generations->accountGeneration(user);
}

// The device token of the request's cookie, when it is one this server
// gave the user in the account's present generation.
LoginDeviceToken::Proof deviceProof(const WXNHTTPRequest& request, const WXNString& user,
                                    const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator)
{
    const WXNSmrPtr<WXNHTTPCookie> cookie = request.getCookie(LoginDeviceToken::CookieName);
    if (cookie.IsNull())
        return LoginDeviceToken::Proof();
    return LoginDeviceToken::instance().verify(cookie->getValue(), user, generationOf(authenticator, user));
}

// Whether the client keeps this server's cookies: it sent one back. Only
// such a client is given a device token.
bool keepsCookies(const WXNHTTPRequest& request)
{
    return !request.getCookie(AuthenticationHelper::SESSION_COOKIE).IsNull() ||
           !request.getCookie(LoginDeviceToken::CookieName).IsNull();
}

void giveDeviceToken(WXNHTTPResponse& response, const WXNGenericHTTPOStream& ostr, const WXNString& user,
                     const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator)
{
    const WXNString value = LoginDeviceToken::instance().issue(user, generationOf(authenticator, user));
    if (value.isNull())
        return;
    response.setCookie(WXNSmrPtr<WXNHTTPCookie>(new HTTPSessionCookie(
        LoginDeviceToken::CookieName, value, ostr.isSecure(),
        std::chrono::duration_cast<std::chrono::seconds>(LoginDeviceToken::Lifetime))));
}

// The account a token is of, as AccountSessions takes it; empty when the
// token names none.
std::string accountOf(const TokenPtr& token)
{
    WXNString name;
    if (token.IsNull() || !token->getAttributeByName(AuthenticationHelper::USER_NAME, name))
        return std::string();
    return LoginThrottle::accountKey(name);
}

WXNString seconds(std::chrono::seconds s)
{
    return WXNString::ultoa(static_cast<unsigned long>(s.count()));
}

const QumoSecurityHelper& settings()
{
    return *QumoSecurityHelper::getInstance();
}

// Swallows what it is given: the body of a request that is answered
// without being served.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// "Negotiate" and the server's token, when the context has one.
WXNString negotiateHeader(const qumo::security::IContext& context)
{
    const qumo::security::CredentialsVector credentials = context.getCredentials();
    if (credentials.empty() || credentials.begin()->second.IsNull())
        return "Negotiate";
    return "Negotiate " + credentials.begin()->second->getValue();
}

}  // namespace

bool AuthenticationHelper::sameCaller(const TokenPtr& opener, const TokenPtr& caller)
{
    if (opener.Get() == caller.Get())
        return true;
    if (opener.IsNull() || caller.IsNull())
        return false;
    WXNString openerName;
    WXNString callerName;
    if (!opener->getAttributeByName(USER_NAME, openerName) || !caller->getAttributeByName(USER_NAME, callerName))
        return false;
    return !openerName.isNull() && openerName == callerName;
}

WXNString AuthenticationHelper::clientOf(const qumo::security::ISecurityToken& token)
{
    return t_requestClient.token == &token ? t_requestClient.address : WXNString();
}

void AuthenticationHelper::setSessionLifetimeTicks(size_t ticks)
{
    g_sessionTicks.store(ticks);
}

size_t AuthenticationHelper::sessionCount()
{
    return httpSessionCookieManager.getDeltaListCount();
}

bool AuthenticationHelper::endSession(const WXNString& sessionId)
{
    return httpSessionCookieManager.remove(sessionId);
}

void AuthenticationHelper::endSessionsOf(const std::string& accountKey)
{
    httpSessionCookieManager.endAccount(accountKey);
}

bool AuthenticationHelper::authenticateRequest(const WXNHTTPRequest& request,
                                               WXNGenericHTTPIStream& istr,
                                               WXNGenericHTTPOStream& ostr, TokenPtr& token)
{
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    return authenticateRequest(request, response, true, istr, ostr, token);
}

bool AuthenticationHelper::authenticateRequest(const WXNHTTPRequest& request,
                                               WXNHTTPResponse& response, bool cimOrWebRequest,
                                               WXNGenericHTTPIStream& istr,
                                               WXNGenericHTTPOStream& ostr, TokenPtr& token)
{
    t_requestClient = RequestClient();
    const bool enabled = cimOrWebRequest ? settings().isCIMRequestAuthenticationEnabled()
                                         : settings().isNonCIMRequestAuthenticationEnabled();
    if (!enabled) {
        step("Authentication disabled. Allowing request", WexaTraceLog::WEXA_DEBUG_LOW);
        return true;
    }
    const WXNString* authorization = request.getHeaderField(WXNHTTPCodes::Authorization);
    if (authorization != nullptr && !authorization->isNull()) {
        // Its steps are traced there; a failure is summed by the login
        // throttle.
        validateClient(request, response, istr, ostr, token);
        return requestGiven(request, token);
    }
    step("Authenticating incoming request", WexaTraceLog::WEXA_DEBUG_LOW);
    step("Request contains no authorization header.", WexaTraceLog::WEXA_DEBUG_HIGH);
    const WXNSmrPtr<WXNHTTPCookie> cookie = request.getCookie(SESSION_COOKIE);
    if (cookie.IsNull()) {
        step("Request does not have a session ID token. Challenging client",
             WexaTraceLog::WEXA_DEBUG_HIGH);
        challengeClient(request, response, istr, ostr);
        return false;
    }
    const WXNString& sessionId = cookie->getValue();
    const WXNString masked = HTTPAuthenticationSessionCookieManager::maskSessionId(sessionId);
    if (httpSessionCookieManager.renew(sessionId, g_sessionTicks.load(), token, ostr.isSecure())) {
        step("Authenticating client based on a valid session ID " + masked,
             WexaTraceLog::WEXA_DEBUG_LOW);
        return requestGiven(request, token);
    }
    step("Session ID " + masked +
             " found in the request header does not point to a valid authentication session. "
             "Challenging client",
         WexaTraceLog::WEXA_DEBUG_HIGH);
    challengeClient(request, response, istr, ostr);
    return false;
}

TokenPtr AuthenticationHelper::validateClient(const WXNHTTPRequest& request,
                                              WXNHTTPResponse& response,
                                              WXNGenericHTTPIStream& istr,
                                              WXNGenericHTTPOStream& ostr, TokenPtr& token)
{
    // Before any password is checked: a change of the account meanwhile
    // leaves the check open no session.
    const AccountSessions::Mark since = AccountSessions::mark();
    const WXNSmrPtr<WXNHTTPAuthorization> header = request.getAuthorization();
    WXNHTTPAuthentication::AUTHENTICATION_METHOD method = header->getMethod();

    // A missing plug-in throws here, before any answer is written.
    const WXNSmrPtr<qumo::security::IAuthenticator> authenticator =
        qumo::security::QumoSecurityManager::getSecurityManager()->getAuthenticator();
    const WXNString address = peerAddress(request);
    const WXNString peer = readsHost(authenticator) ? request.getPeerName() : address;

    if (!isAuthMethodSupported(method))
        method = WXNHTTPAuthentication::UNKNOWN_METHOD;

    AuthenticationResult result = FAILED;
    // Names from the request reach the logs escaped.
    WXNString loggedUser;
    // Set for a Basic login, whose session a later login may be given.
    WXNString user;
    WXNString password;
    // Set when the attempt was refused unchecked; busy: for the server's
    // bound alone.
    std::chrono::seconds retryAfter(0);
    bool busy = false;
    // Set when a password login is to give the client a device token.
    bool newDevice = false;
    bool announced = false;
    const auto announce = [&announced] {
        step("Authenticating incoming request", WexaTraceLog::WEXA_DEBUG_LOW);
        announced = true;
    };
    // Whether the throttle counted the outcome already.
    bool throttled = false;
    if (method != WXNHTTPAuthentication::BASIC_METHOD)
        announce();
    try {
        switch (method) {
        case WXNHTTPAuthentication::BASIC_METHOD: {
            settings().parseHTTPBasicResponse(header->getResponse(), user, password);
            loggedUser = WXNHTTPUtil::forLog(user);
            const auto announceUser = [&] {
                announce();
                step("Authenticating user \"" + loggedUser + "\" (basic authentication)",
                     WexaTraceLog::WEXA_DEBUG_LOW);
            };
            if (provenOnConnection(request, user, password)) {
                announceUser();
                token = authenticator->authenticate(user, password, peer);
                result = token.IsNull() ? FAILED : SUCCESS;
                if (result != SUCCESS)
                    t_connectionLogin = ConnectionLogin();
                break;
            }
            // A client that logged in before is held to its token's budget
            // alone, whoever guesses beside it.
            const LoginDeviceToken::Proof device = deviceProof(request, user, authenticator);
            LoginAttempt attempt(user, address, "Basic authentication", LoginThrottle::instance(), device.nonce);
            throttled = true;
            if (attempt.refused()) {
                retryAfter = attempt.retryAfter();
                busy = attempt.busy();
                break;
            }
            announceUser();
            token = authenticator->authenticate(user, password, peer);
            result = token.IsNull() ? FAILED : SUCCESS;
            // The failure's trace line is written below, as for every scheme.
            attempt.finish(result == SUCCESS, false);
            if (result == SUCCESS) {
                rememberOnConnection(request, user, password);
                newDevice = keepsCookies(request) && (!device.valid() || LoginDeviceToken::instance().aging(device));
            }
            break;
        }
        case WXNHTTPAuthentication::DIGEST_METHOD:
            user = header->getUsername();
            loggedUser = WXNHTTPUtil::forLog(user);
            step("Authenticating user \"" + loggedUser + "\" (digest authentication)", WexaTraceLog::WEXA_DEBUG_LOW);
            // No nonce of this server can be in it: never passed on.
            step("Digest credentials refused: this server issues no digest nonce", WexaTraceLog::WEXA_DEBUG_LOW);
            token = TokenPtr();
            break;
        case WXNHTTPAuthentication::CSO_METHOD:
            step("Authenticating http client (cso authentication)", WexaTraceLog::WEXA_DEBUG_LOW);
            step("cso credentials refused: this server issues no digest nonce", WexaTraceLog::WEXA_DEBUG_LOW);
            token = TokenPtr();
            break;
        case WXNHTTPAuthentication::NEGOTIATE:
            result = doNegotiateAuthentication(request, response, authenticator, token);
            break;
        default:
            break;
        }
    } catch (const WexaBaseException& e) {
        if (!announced)
            announce();
        QumoSecurityHelper::log(e.getWho() + ":" + e.getWhere(), e.getMessage(),
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        sendForbidden(request, response, ostr);
        token = TokenPtr();
        return token;
    }
    // A success without a caller is none: false must come with an answer.
    if (result == SUCCESS && token.IsNull())
        result = FAILED;

    switch (result) {
    case CONTINUE:
        ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        response.writeResponseTo(ostr);
        ostr.flush();
        break;
    case FAILED:
        if (retryAfter.count() == 0)
            step("Authenticated failed. User \"" + loggedUser + "\" from client " + clientAddress(request),
                 WexaTraceLog::WEXA_DEBUG_LOW);
        // Summed with the throttle's own: the schemes refused unchecked, a
        // Negotiate exchange that failed, a connection's login that no
        // longer holds.
        if (!throttled)
            LoginThrottle::instance().noteFailure(user, address,
                                                  method == WXNHTTPAuthentication::BASIC_METHOD ||
                                                      method == WXNHTTPAuthentication::NEGOTIATE);
        if (busy)
            sendBusy(request, response, istr, ostr, retryAfter);
        else
            challengeClient(request, response, istr, ostr, retryAfter);
        token = TokenPtr();
        break;
    case SUCCESS: {
        // A login's session is found again from the same address.
        const bool basic = method == WXNHTTPAuthentication::BASIC_METHOD;
        if (!openSession(token, response, ostr, basic ? &user : nullptr, basic ? &password : nullptr, address,
                         since)) {
            // Checked against what the account was before its change.
            step("Authenticated failed. User \"" + loggedUser + "\" from client " + clientAddress(request) +
                     ": the account changed while it was checked",
                 WexaTraceLog::WEXA_DEBUG_LOW);
            t_connectionLogin = ConnectionLogin();
            challengeClient(request, response, istr, ostr);
            token = TokenPtr();
            break;
        }
        if (newDevice)
            giveDeviceToken(response, ostr, user, authenticator);
        break;
    }
    }
    return token;
}

bool AuthenticationHelper::openSession(const TokenPtr& token, WXNHTTPResponse& response,
                                       const WXNGenericHTTPOStream& ostr, const WXNString* user,
                                       const WXNString* password, const WXNString& peer,
                                       AccountSessions::Mark since)
{
    const std::string account = accountOf(token);
    WXNString sessionId;
    try {
        sessionId = user != nullptr && password != nullptr
                        ? httpSessionCookieManager.openForLogin(*user, *password, peer, token,
                                                                g_sessionTicks.load(),
                                                                ostr.isSecure(), account, since)
                        : httpSessionCookieManager.openSession(token, g_sessionTicks.load(),
                                                               ostr.isSecure(), account, since);
    } catch (const WexaBaseException& e) {
        securityLog("No session opened: " + e.getMessage(), WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_LOW);
        return true;
    } catch (const HTTPAuthenticationSessionCookieManager::Exception& e) {
        securityLog(WXNString("No session opened: ") + e.what(), WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_LOW);
        return true;
    }
    if (sessionId.isNull())
        return false;
    // Over TLS the cookie must never be sent back in the clear.
    response.setCookie(WXNSmrPtr<WXNHTTPCookie>(
        new HTTPSessionCookie(SESSION_COOKIE, sessionId, ostr.isSecure())));
    step("Authenticated succeeded. context = " +
             HTTPAuthenticationSessionCookieManager::maskSessionId(sessionId),
         WexaTraceLog::WEXA_DEBUG_LOW);
    return true;
}

namespace {

// Steps over the body of a request answered without being served; a
// client waiting to be asked for it is not asked.
void skipBody(const WXNHTTPRequest& request, WXNHTTPResponse& response, WXNGenericHTTPIStream& istr)
{
    if (istr.isContinueAwaited()) {
        response.setConnection("close");
        return;
    }
    try {
        DiscardBuffer discard;
        std::ostream sink(&discard);
        WXNHTTPUtil::readPayload(request, istr, sink);
    } catch (const WexaBaseException& e) {
        // The rest of the body cannot be stepped over: end the connection.
        serverLog("AuthenticationHelper::challengeClient", "Request body not read: " + e.getMessage(),
                  WexaTraceLog::WEXA_TRACE);
        response.setConnection("close");
    }
}

}  // namespace

void AuthenticationHelper::sendBusy(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                    std::chrono::seconds retryAfter)
{
    skipBody(request, response, istr);
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.setStatus("503");
    response.setReasonPhrase("Service Unavailable");
    response.setHeaderField("Retry-After", seconds(retryAfter));
    response.setContentLength(0);
    response.writeResponseTo(ostr);
    ostr.flush();
}

namespace {

// The management calls' path: "/management" and what lies below it.
bool managementCall(const WXNHTTPRequest& request)
{
    const WXNString& uri = request.getUri();
    static const char Prefix[] = "/management";
    const size_t n = sizeof Prefix - 1;
    if (uri.length() < n || WXNString(uri.data(), n).compareTo(Prefix, 0) != 0)
        return false;
    return uri.length() == n || uri[n] == '/' || uri[n] == '?';
}

WXNString challengeText(std::chrono::seconds retryAfter)
{
    if (retryAfter.count() > 0)
        return "Nothing was done: too many logins failed for this account or from this client, and this one was "
               "refused unchecked. Send the call again with the name and password of an account after " +
               seconds(retryAfter) + " s (Retry-After).\n";
    return "Nothing was done: the management calls need the name and password of an account as HTTP Basic "
           "credentials (curl -u NAME:PASSWORD), and this request carried none or the server refused them. Send "
           "the call again with them; GET /management then lists the calls the account may make.\n";
}

}  // namespace

void AuthenticationHelper::challengeClient(const WXNHTTPRequest& request,
                                           WXNHTTPResponse& response,
                                           WXNGenericHTTPIStream& istr,
                                           WXNGenericHTTPOStream& ostr,
                                           std::chrono::seconds retryAfter)
{
    if (retryAfter.count() == 0)
        step("No credentials received. Challenging client for credentials", WexaTraceLog::WEXA_DEBUG_LOW);
    skipBody(request, response, istr);
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.setStatus("401");
    response.setReasonPhrase("Authorization Required");
    if (retryAfter.count() > 0)
        response.setHeaderField("Retry-After", seconds(retryAfter));

    const WXNSmrPtr<QumoSecurityHelper::AuthSchemeList> schemes =
        settings().getAuthenticationSchemeList();
    WXNValSlistIterator<QumoSecurityHelper::HTTP_AuthType> it(*schemes);
    while (it()) {
        switch (it.key()) {
        case QumoSecurityHelper::BASIC: {
            WXNString realm;
            settings().getQumoHTTPRealm(realm);
            response.setWWWAuthenticate(
                WXNHTTPWWWAuthenticate(realm, WXNHTTPAuthentication::BASIC_METHOD));
            break;
        }
        case QumoSecurityHelper::WINDOWSAUTH:
            response.setWWWAuthenticate(
                WXNHTTPWWWAuthenticate(WXNString(), WXNHTTPAuthentication::NEGOTIATE));
            break;
        default:
            // Digest is never offered: no nonce is issued.
            break;
        }
    }
    // A program calling the management interface reads the answer, not a
    // browser's prompt: it is told in words what to send.
    const WXNString body = managementCall(request) ? challengeText(retryAfter) : WXNString();
    if (!body.isNull())
        response.setContentType("text/plain; charset=utf-8");
    response.setContentLength(body.length());
    response.writeResponseTo(ostr);
    if (!body.isNull() && request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
        ostr.write(body.data(), static_cast<std::streamsize>(body.length()));
    ostr.flush();
}

AuthenticationHelper::AuthenticationResult AuthenticationHelper::doNegotiateAuthentication(
    const WXNHTTPRequest& request, WXNHTTPResponse& response,
    const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator, TokenPtr& token)
{
    const WXNString* header = request.getHeaderField(WXNHTTPCodes::Authorization);
    // Without a blank the position is past the end and right() throws the
    // bounds exception, which refuses the request.
    WXNString clientToken = header->right(static_cast<size_t>(header->find(' ')));
    clientToken.trim(WhiteSpace);

    QumoStringCredential startCredential(GSSTokenName, WXNString());
    startCredential.setValue(clientToken);
    WXNSmrPtr<qumo::security::ICredential> updateCredential(
        new QumoStringCredential(GSSTokenName, WXNString()));
    updateCredential->setValue(clientToken);

    const int key = NegotiateAuthState::threadKey();
    try {
        WXNSmrPtr<qumo::security::IContext> context;
        bool started = false;
        try {
            context = negAuthStateMap.get(key);
        } catch (const NegotiateAuthState::Exception& e) {
            if (e.getCode() != NegotiateAuthState::Exception::NOT_FOUND)
                throw;
            started = true;
        }
        if (started) {
            context = authenticator->startGssAuthentication(startCredential);
            if (!context.IsNull())
                negAuthStateMap.add(context, NegotiateTicks);
        } else {
            qumo::security::CredentialsVector update;
            update[GSSTokenName.buffer()] = updateCredential;
            context->update(update);
            authenticator->continueGssAuthentication(context);
        }

        AuthenticationResult result = FAILED;
        WXNString value = "Negotiate";
        // No context: the security manager refused the exchange outright.
        switch (context.IsNull() ? qumo::security::IContext::AUTH_FAILED : context->getAuthenticationStatus()) {
        case qumo::security::IContext::AUTH_SUCCESS:
            token = context->getToken();
            value = negotiateHeader(*context);
            negAuthStateMap.remove(key);
            result = SUCCESS;
            break;
        case qumo::security::IContext::AUTH_CONT:
            value = negotiateHeader(*context);
            result = CONTINUE;
            break;
        default:
            negAuthStateMap.remove(key);
            break;
        }
        response.setHeaderField(WXNHTTPCodes::WWWAuthenticate, value);
        if (result != SUCCESS) {
            response.setStatus("401");
            response.setReasonPhrase("unauthorized");
            response.setContentLength(0);
        }
        return result;
    } catch (...) {
        // A broken exchange is not continued by a later request that this
        // thread serves.
        negAuthStateMap.remove(key);
        throw;
    }
}

bool AuthenticationHelper::isAuthMethodSupported(WXNHTTPAuthentication::AUTHENTICATION_METHOD method)
{
    QumoSecurityHelper::HTTP_AuthType scheme;
    switch (method) {
    case WXNHTTPAuthentication::BASIC_METHOD:
        scheme = QumoSecurityHelper::BASIC;
        break;
    case WXNHTTPAuthentication::DIGEST_METHOD:
    case WXNHTTPAuthentication::CSO_METHOD:
        scheme = QumoSecurityHelper::DIGEST;
        break;
    case WXNHTTPAuthentication::NEGOTIATE:
        scheme = QumoSecurityHelper::WINDOWSAUTH;
        break;
    default:
        return false;
    }
    return settings().getAuthenticationSchemeList()->contains(scheme);
}

void AuthenticationHelper::sendForbidden(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                         WXNGenericHTTPOStream& ostr)
{
    if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_0) {
        response.setProtocol(WXNHTTPCodes::HTTP10);
    } else if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1) {
        response.setProtocol(WXNHTTPCodes::HTTP11);
        response.setConnection("close");
    }
    response.setStatus("403");
    response.setReasonPhrase("Forbidden");
    response.setContentLength(0);
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(ostr);
    ostr.flush();

    const WXNString* host = request.getHost();
    serverLog("AuthenticationHelper::sendForbidden",
              "Forbidden request: " +
                  WXNHTTPUtil::forLog(request.getProtocol() +
                                      (host != nullptr ? *host : WXNString()) + request.getUri()),
              WexaTraceLog::WEXA_ERROR);
}

WXNSmrPtr<WXNValSlist<WXNString> > AuthenticationHelper::getUserNameRoles(const TokenPtr& token,
                                                                         WXNString& userName)
{
    static const char* const Where = "AuthenticationHelper::getUserNameRoles";
    WXNSmrPtr<WXNValSlist<WXNString> > roles;
    try {
        if (!token.IsNull()) {
            WXNSmrPtr<qumo::security::IUserManager> users =
                qumo::security::QumoSecurityManager::getSecurityManager()->getUserManager();
            if (token->getAttributeByName(USER_NAME, userName)) {
                roles = users->getUserRoles(userName, *token);
            } else {
                serverLog(Where, "Attribute '" + USER_NAME + "' not found in SecurityToken",
                          WexaTraceLog::WEXA_TRACE);
            }
        }
    } catch (const WexaBaseException& e) {
        serverLog(Where, e.getMessage(), WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        serverLog(Where, "Unknown Exception", WexaTraceLog::WEXA_ERROR);
    }
    if (roles.IsNull())
        roles = new WXNValSlist<WXNString>();
    return roles;
}
