// AuthenticationHelper: whether an HTTP request comes from an
// authenticated caller, and who that is. A request is let in by a session
// cookie ("QumoSecurity") that an earlier authentication handed out, or by
// the credentials of its "Authorization" header, checked by the security
// manager plug-in: Basic (through the login throttle, LoginThrottle.h; a
// connection keeps the Basic credentials it was let in with and goes on
// with them unthrottled; an attempt that the server's bound alone refuses
// is answered 503 with Retry-After), or Negotiate over several round
// trips. A Basic
// login's success also gives a client that keeps this server's cookies
// (it sent one back) a device token (cookie "QumoDevice",
// LoginDeviceToken.h), unless it came with a fresh one of that account,
// which the throttle then holds to a budget of its own. Digest
// and "cso" credentials are refused: this server issues no Digest nonce,
// so such a header could only be one the client made up or replayed.
//
// A cookie session belongs to the account it was opened for: a change of
// that account ends it (AccountSessions.h), and a login whose password was
// checked while the account changed opens none and is challenged again.
//
// Contract of authenticateRequest: true means the request may be served
// with the token filled in (left empty while authentication is switched
// off for the kind of request); false means the 401 challenge, the 403
// refusal or the Negotiate continuation has been written to the output
// stream already, and the caller writes nothing more for this request.
// A missing security plug-in throws to the caller before anything is
// written.
//
// Only static members. The session cookies and the Negotiate exchanges
// live in two timed stores, built when the library is loaded and freed at
// exit. Safe to call from many worker threads at once.
#ifndef AUTHENTICATION_HELPER_H
#define AUTHENTICATION_HELPER_H

#include <chrono>
#include <cstddef>

#include "AccountSessions.h"
#include "HTTPAuthenticationSessionCookieManager.h"
#include "IAuthenticator.h"
#include "ISecurityToken.h"
#include "NegotiateAuthState.h"
#include "WXNHTTPAuthentication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

class AuthenticationHelper {
public:
    enum AuthenticationResult { SUCCESS = 0, CONTINUE = 1, FAILED = 2 };

    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

    // The token attribute that holds the user name.
    static const WXNString USER_NAME;  // "qumo::security::userName"
    // The token attribute that holds the role of the caller's account, for
    // a security manager whose accounts carry one role each and that does
    // not list roles through its user manager.
    static const WXNString USER_ROLE;  // "qumo::security::userRole"
    // The session cookie's name.
    static const WXNString SESSION_COOKIE;  // "QumoSecurity"

    // cimOrWebRequest chooses the setting that switches authentication on:
    // "CIMRequest_AuthenticationEnabled" when true, else
    // "NonCIMRequest_AuthenticationEnabled". A success by credentials sets
    // the session cookie on response; the caller writes the response.
    static bool authenticateRequest(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    bool cimOrWebRequest, WXNGenericHTTPIStream& istr,
                                    WXNGenericHTTPOStream& ostr, TokenPtr& token);
    // As above for a CIM request, with a response of its own that is
    // discarded afterwards: a success hands out no cookie.
    static bool authenticateRequest(const WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                                    WXNGenericHTTPOStream& ostr, TokenPtr& token);

    // The address of the client whose request this thread authenticated
    // last, when that request was given the token; empty otherwise.
    static WXNString clientOf(const qumo::security::ISecurityToken& token);

    // Whether the two tokens are one caller's: the same token, or tokens of
    // the same user. What one caller opened (an enumeration) is its alone.
    static bool sameCaller(const TokenPtr& opener, const TokenPtr& caller);

    // The roles of the token's user, never null (empty when they cannot be
    // found); fills userName from the token. Never throws.
    static WXNSmrPtr<WXNValSlist<WXNString> > getUserNameRoles(const TokenPtr& token,
                                                              WXNString& userName);

protected:
    // Ticks a cookie session lives after its creation and each use (50, so
    // 49 to 50 s); for tests.
    static void setSessionLifetimeTicks(size_t ticks);
    // Cookie sessions that will time out; for tests.
    static size_t sessionCount();
    // Ends a cookie session at once, as its time-out would; false when
    // there is none. For tests.
    static bool endSession(const WXNString& sessionId);

private:
    AuthenticationHelper() = delete;

    // retryAfter, when not zero, tells a client whose attempt was refused
    // unchecked when to try again.
    static void challengeClient(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                std::chrono::seconds retryAfter = std::chrono::seconds(0));
    // The answer to an attempt refused for the server's bound of login
    // checks alone: 503, to be tried again after retryAfter, never taken
    // for a wrong password.
    static void sendBusy(const WXNHTTPRequest& request, WXNHTTPResponse& response, WXNGenericHTTPIStream& istr,
                         WXNGenericHTTPOStream& ostr, std::chrono::seconds retryAfter);
    static TokenPtr validateClient(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                   WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                   TokenPtr& token);
    static void sendForbidden(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                              WXNGenericHTTPOStream& ostr);
    static AuthenticationResult doNegotiateAuthentication(
        const WXNHTTPRequest& request, WXNHTTPResponse& response,
        const WXNSmrPtr<qumo::security::IAuthenticator>& authenticator, TokenPtr& token);
    static bool isAuthMethodSupported(WXNHTTPAuthentication::AUTHENTICATION_METHOD method);
    // Opens a cookie session for the token and sets the cookie. For a login
    // by password (user and password not null) the session that login
    // opened from the same peer before is handed out again while it lives.
    // False, no cookie set, when the token's account changed since the
    // mark, taken before it was authenticated.
    static bool openSession(const TokenPtr& token, WXNHTTPResponse& response,
                            const WXNGenericHTTPOStream& ostr, const WXNString* user,
                            const WXNString* password, const WXNString& peer,
                            AccountSessions::Mark since);
    // Ends every cookie session of the account.
    friend class AccountSessions;
    static void endSessionsOf(const std::string& accountKey);

    static HTTPAuthenticationSessionCookieManager httpSessionCookieManager;
    static NegotiateAuthState negAuthStateMap;
};

#endif
