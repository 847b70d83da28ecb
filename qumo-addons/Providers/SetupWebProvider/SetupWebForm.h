// qumo::webform: what every page family of the setup web provider shares
// to stay safe: the web session taken from its cookie alone, the session's
// anti-forgery value in every form and its check before any change, the
// rights check through the loaded security manager, the refusal of
// cross-site posts and of passwords in a query, escaping of every value
// written into a page, and exactly one complete response per request.
//
// Per request the dispatch opens a RequestScope on its thread; every
// answer's head goes out through writeHead, which adds "X-Frame-Options:
// DENY", the session cookie when a login or renewal asked for it, and
// records that the request is answered. Pages run on the HTTP worker of
// their request; nothing here is shared between requests but the session
// manager and the security manager, which lock themselves.
#ifndef QUMO_SETUP_WEB_FORM_H
#define QUMO_SETUP_WEB_FORM_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AccessDenials.h"
#include "AccountSessions.h"
#include "ClientAdmission.h"
#include "ISecurityToken.h"
#include "SecurityChangeLog.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CIMOMI18N;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

namespace qumo {
namespace security {
class ISecurityManager;
}
namespace webform {

typedef WXNSmrPtr<security::ISecurityToken> TokenPtr;

// The cookie that carries the web session's token, and the form field that
// carries the session's anti-forgery value.
extern const char* const SessionCookie;
extern const char* const FormTokenField;
// Rights are methods of these classes in this namespace.
extern const char* const RightsNamespace;
extern const char* const AdminClass;  // "QumoConfig"
extern const char* const DebugClass;  // "CIMOMDebug"
extern const char* const SetupClass;  // "CIMOMSetup"
// The refusal text of an operation the loaded manager does not offer.
extern const char* const NotSupportedText;
// What a login form says after refused credentials.
extern const char* const LoginFailedText;

// The state of the request being answered on this thread. The changes it
// makes are its client's (SecurityChangeLog::Origin), by the account the
// server authenticated it as or whose session a rights check let in.
class RequestScope {
public:
    // caller: the token the server's own authentication of the request
    // gave, null when it asks for none.
    RequestScope(WXNHTTPRequest& request, bool secure, const TokenPtr& caller = TokenPtr());
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

    // The scope of this thread's request, or null outside a request.
    static RequestScope* current();

    WXNHTTPRequest& request() const { return _request; }
    bool secure() const { return _secure; }
    const TokenPtr& caller() const { return _caller; }
    bool answered() const { return _answered; }
    void markAnswered() { _answered = true; }
    // The token the answer's cookie is to carry: a new session's or a
    // renewed one; empty cookieExpire ends the cookie.
    void setCookieToken(const WXNString& token);
    void expireCookie();
    bool cookiePending() const { return _cookieSet; }
    const WXNString& cookieToken() const { return _cookieToken; }
    // Where the page this request sends is shown as the outcome of the
    // session's changing form (answerByRedirect); empty: sent as it is.
    void setOutcomePage(const WXNString& session, const WXNString& page);
    const WXNString& outcomeSession() const { return _outcomeSession; }
    const WXNString& outcomePage() const { return _outcomePage; }

private:
    WXNHTTPRequest& _request;
    SecurityChangeLog::Origin _origin;
    RequestScope* _outer;
    bool _secure;
    TokenPtr _caller;
    bool _answered;
    bool _cookieSet;
    WXNString _cookieToken;
    WXNString _outcomeSession;
    WXNString _outcomePage;
};

// ---- sessions -------------------------------------------------------------

// The web session's token from the request's "SecurityToken" cookie; empty
// when there is none.
WXNString sessionToken(const WXNHTTPRequest& request);
// The answer of this request carries the token in the session cookie.
void renewSessionCookie(const WXNString& token);
// The answer of this request ends the session cookie.
void expireSessionCookie();
// Opens a web session for an authenticated caller with the role numbers of
// the user's roles, bound to the scheme of this thread's request, and has
// the answer carry its token; the new token, or empty when none could be
// opened or the account changed since the mark, taken before the password
// was checked (LoginAttempt::since).
WXNString openSession(const WXNString& userName, const WXNString& password, const TokenPtr& token,
                      const WXNString& host, AccountSessions::Mark since);

// One name or value of a form or query: "+" is a blank, "%" and two
// hexadecimal digits a byte; any other "%" stands as it is. Every byte is
// kept, a NUL too: the dispatch refuses a request whose fields hold one
// (refusedField) before any page or call reads a field.
std::string formDecodeBytes(const std::string& text);
WXNString formDecode(const std::string& text);
// Why the fields of a query or form body (the text after its "?") may not
// be read: a field whose name or value holds a NUL byte (sent as %00 or
// as it is), or a field that names something (an account, a role, a group
// or principal, an authority, a certificate, a file or directory, a host)
// holding any other control character or bytes that are no UTF-8 text
// (AccountName::utf8Length: an overlong NUL "%C0%80" too). The reason
// names the field; empty when every field may be read.
WXNString refusedField(const std::string& fields);

// Whether the web session may serve this thread's request: it was opened
// over the request's scheme, and the account the server authenticated the
// request for (when it did) is the session's own.
bool sessionFitsRequest(const WXNString& sessionToken);
// The scheme of this thread's request: true over TLS.
bool requestIsSecure();
// Whether this thread's request came over the loop-back interface.
bool requestIsLoopback();

// ---- forgery --------------------------------------------------------------

// The session's anti-forgery value; empty without a live session.
WXNString antiForgeryValue(const WXNString& sessionToken);
// The hidden form field that carries it.
WXNString antiForgeryField(const WXNString& sessionToken);
// True when the target's "SecurityToken" field equals the session's value
// (compared in constant time); false when either is missing.
bool checkAntiForgery(const WXNString& sessionToken, const WXNString& target);
// True for a request that another site made: an Origin naming another
// origin than the request's own scheme and Host, or "Sec-Fetch-Site:
// cross-site".
bool isCrossSite(const WXNHTTPRequest& request);
// The name of a field of the query of a GET that carries a password or a
// pass phrase, as sent; empty when none does.
WXNString querySecretField(const WXNString& uri);
bool queryCarriesSecret(const WXNString& uri);
bool isPost(const WXNHTTPRequest& request);

// ---- rights ---------------------------------------------------------------

// For its scope, the rights checks on this thread are the server's own
// look-ups (the links and buttons a page shows its role, where a login
// lands, the roles of an account it compares): one that finds a right
// missing refuses the client nothing and is summed in the security log as
// no refusal (AccessDenials::Listing). The check that decides whether the
// request itself is served is made outside one.
typedef AccessDenials::Listing ServerLookUp;

// Whether the caller holds "<className>.<member>" through the loaded
// security manager's authorize; false without a token or a manager.
bool mayUse(const TokenPtr& token, const char* className, const char* member);
// The same for the security token of a web session.
bool sessionMayUse(const WXNString& sessionToken, const char* className, const char* member);

// What more than one site does: an effect needs its one right whichever
// page, site or call asks for it, so that no site lets a role do what
// another refuses it.
enum class Effect {
    SeeClientIPFilter,     // shows the trusted clients and the filtering switch
    SetClientIPFilter,     // changes them
    ChangeServerSettings,  // stores settings read at the next start, and restarts
    StopServer,            // ends the server, to be started again or not
    ResetAccountFiles,     // deletes the directory and the storage system's account files
    CreateAccount          // makes an account with its password
};
// The right "<className>.<member>" an effect needs.
struct Right {
    const char* className;
    const char* member;
};
Right rightOf(Effect effect);
bool sessionMayDo(const WXNString& sessionToken, Effect effect);
// The rights the page, action or management call of any site at path
// (compared ignoring case, without its query) needs: those of every effect
// the path has, or, for a path with none, "<className>.<member>" (none
// without a className).
std::vector<Right> rightsAt(const WXNString& path, const char* className, const char* member);
// Whether the caller holds every right of rightsAt, and there is one.
bool mayOpen(const TokenPtr& token, const WXNString& path, const char* className, const char* member);
// The same for the security token of a web session.
bool sessionMayOpen(const WXNString& sessionToken, const WXNString& path, const char* className,
                    const char* member);
// Throws the refusal, after logging it, when the caller may not give the
// account the role or take it from the account: a caller gives or takes
// only a role whose every right one of its own roles holds, and never
// changes the roles of its own account.
void requireGrantable(const TokenPtr& caller, const WXNString& account, const WXNString& role);
// Whether the caller may give the role to another account: one of its own
// roles holds every right of the role.
bool mayGrant(const TokenPtr& caller, const WXNString& role);
// Why the caller may not change another account (its password, expiry or
// roles), by the rule the security manager enforces: one of the caller's
// roles must hold every right of each role of the account. Empty when it
// may, for its own account, and where the manager lists no roles. For what
// a page offers; the manager refuses whatever a page is sent.
WXNString whyNotChangeable(const TokenPtr& caller, const WXNString& account);
// mayGrant and whyNotChangeable for a page that asks them of many roles or
// accounts: the caller's roles are read once, when first needed. For one
// page's request; not shared between threads.
class CallerRank {
public:
    explicit CallerRank(const TokenPtr& caller);
    bool mayGrant(const WXNString& role) const;
    WXNString whyNotChangeable(const WXNString& account) const;

private:
    bool holds(security::ISecurityManager& m, const WXNString& role) const;

    TokenPtr _caller;
    WXNString _who;
    mutable bool _read = false;
    mutable std::vector<WXNString> _roles;
};
// Throws the refusal of a name given for a new account whose form the rule
// of every security manager refuses (AccountName.h), before the manager is
// asked; the manager holds the name to the accounts it has.
void requireNewAccountName(const WXNString& name);
// Whether the loaded security manager lacks the user-manager operation
// (by the name of the operation, such as "changeUserRole", or
// "clientIPFilter" for the trusted-client check of a connection, or
// "ldapServers" for LDAP servers and their role mappings).
bool managerLacks(const char* operation);
// What a page that sets the server's client IP filter says before its
// form where the loaded manager does not apply that filter; else empty.
WXNString clientFilterUnapplied();

// ---- the client IP filters --------------------------------------------------

// The rules of the loaded manager's connection check (ClientAdmission.h):
// the legacy manager asks the local filter alone.
ClientAdmission::Rules clientFilterRules();
// The connection of this thread's request as the filters see it.
ClientAdmission::Connection requestConnection();
// What the filters, as a change would leave them, do to the client of this
// thread's request.
ClientAdmission::Reason verdictForThisClient(const ClientAdmission::Filters& after);
// A text by its key, the English text given (a site's language tables).
typedef std::function<WXNString(const char* key, const char* english)> Texts;
// The sentence that tells a client what the filters do to it: lead (such
// as "If you proceed, this client"), its address in brackets, then "keeps
// its access: <why>." or "loses its access: <why>, and its next connection
// is refused." (texts: "CLIENT_KEEPS", "CLIENT_LISTED", "CLIENT_CUT_OFF").
WXNString clientSentence(ClientAdmission::Reason verdict, const WXNString& lead, const WXNString& address,
                         const WXNString& localEndpoint, const Texts& texts);
WXNString clientSentence(ClientAdmission::Reason verdict, const WXNString& lead,
                         const ClientAdmission::Connection& connection);
// The field with which a request confirms, by the value "Yes", a change of
// the client IP filters that keeps out the client that posts it.
extern const char* const ConfirmLockOutField;  // "ConfirmLockOut"
// What became of a change of the client IP filters.
struct FilterChange {
    ClientAdmission::Reason verdict;  // what the filters as it leaves them do to the posting client
    bool locksOut;                    // they keep that client out
    bool made;                        // its apply ran: it keeps the client in, or the request confirms it
    bool applied;                     // what its apply answered
    bool keptOut;                     // made, the filters in force keep that client out
};
// Decides a change of the client IP filters at the change and makes it,
// one change of any site at a time: propose gives the filters as the
// change would leave them (read from those in force), apply makes it
// (false when it failed). A change that keeps out the client of this
// thread's request is made only when the request's fields (url) confirm
// it; otherwise nothing changes, whatever page came before.
FilterChange changeClientFilters(const WXNString& url, const std::function<ClientAdmission::Proposed()>& propose,
                                 const std::function<bool()>& apply);
// What a question before such a change says, and the answer to the change
// made: how to let clients in again without the pages (plain text).
WXNString lockOutUndoneBy();
WXNString lockedOutNotice();

// ---- writing --------------------------------------------------------------

// The value escaped for a page: CIMUtil::xmlEncode.
WXNString escape(const WXNString& value);
// The attribute of a form that asks the question (a text of the page's
// own, without quotes) before the form posts: a form that destroys.
WXNString askFirst(const char* question);
// Writes the head on a NotEncoded stream with "X-Frame-Options: DENY" and
// the pending session cookie, and marks the request answered.
void writeHead(WXNHTTPResponse& response, WXNGenericHTTPOStream& out);
// The same for a body written as it is made: chunked, or held whole and
// sent with its Content-Length when the stream is reset (for HTTP/1.0).
void writeStreamedHead(WXNHTTPResponse& response, WXNGenericHTTPOStream& out, bool chunked);
// The body of an answer whose head is written; nothing for HEAD, whose
// answer is the head of the GET answer.
void writeBody(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& body);
// The page with its site's name for a title when it has an html element
// but no title of its own (by the path of this thread's request).
std::string titled(const std::string& page);
// One whole answer: head with Content-Length and "Cache-Control:
// no-cache", then the body (an HTML one titled).
void sendPage(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
              const char* reason, const WXNString& body, const char* contentType = "text/html",
              bool closeConnection = false);
// An answer without a body: Content-Length 0 and "Connection: close".
void sendEmpty(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
               const char* reason);
// "404 File Not Found", empty.
void sendNotFound(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request);
// "404 Not Found" for a path of a site that names no page: a page that
// says so (site: "The setup site", ...) with the link back (text backText)
// to the site's main page.
void sendNoSuchPage(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* site,
                    const WXNString& path, const char* back, const char* backText);
// Post, redirect, get: keeps the outcome (HTML) of the session's changing
// form (the last one per account and credentials of the session) and
// answers "303 See Other" to the page with its "Outcome" number, so that a
// reload of the answer shows it again without posting again. At most 4096
// accounts' outcomes (one message block each) are kept, the oldest going
// first; a later form of the same account replaces its outcome.
// closeConnection adds "Connection: close" on HTTP/1.1, for a request
// whose thread is held after its answer.
void redirectWithOutcome(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& session,
                         const WXNString& page, const WXNString& html, bool closeConnection = false);
// The same for pages whose changing forms write their outcome as a whole
// page: from the call on, the page this thread's request sends (sendPage,
// or a site's own page writer through sentAsOutcome) is kept as the
// session's outcome and answered by a redirect to `page`, whose GET shows
// it (keptOutcome). An empty page sends the answer as it is again, for an
// answer after which the server ends: none would be left to show it.
void answerByRedirect(const WXNString& session, const WXNString& page);
// Keeps the page and answers the redirect when answerByRedirect asked for
// it on this thread's request (true); does nothing otherwise (false).
bool sentAsOutcome(WXNGenericHTTPOStream& out, const std::string& page, bool closeConnection = false);
// The value percent-encoded for a query of a page's address.
WXNString queryValue(const WXNString& value);
// The outcome the request's "Outcome" names for the session, or empty
// when it is not the session's last one.
WXNString keptOutcome(const WXNString& session, const WXNString& url);
// "303 See Other" to the page, empty: a login's landing on its page.
void sendSeeOther(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& page);
// A refusal that says what happened and what to do: plain text for the
// management calls, for a page of a site a page with the way back to the
// site's main page; "Connection: close" where the request's body was not
// read (closeConnection).
void sendRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
                 const char* reason, const char* title, const WXNString& text, bool closeConnection);
// "400 Bad Request" for a request whose fields refusedField refuses, why.
void sendFieldRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& why);
// "405 Method Not Allowed" with "Allow: POST" for a GET whose query holds
// a password (queryCarriesSecret).
void sendPostOnly(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request);
// "403 Forbidden" for a post another site made (isCrossSite).
void sendCrossSiteRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request);
// The access-denied page (status 499), in the language of the url's
// "Language" field; with several languages and none chosen, the
// language-selection page instead.
void sendAccessDenied(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url);
// "403 Forbidden" for a live session whose role does not allow the page:
// says so, naming the account, leads back to the menu of the account (the
// first page its role opens, QumoConfig::landingFor; none when empty) and
// offers the site's logout.
void sendRoleRefusal(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& sessionToken,
                     const char* logoutAction, const WXNString& menu);
void sendLanguageSelection(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url);
extern const char* const DeniedReason;
// Whether this thread's request has been answered.
bool answered();
// The server's version text with its build date.
WXNString versionText();
// Whether a supervisor starts the server again once it ends to be
// restarted: scripts/supervise says so in its child's environment.
bool restartedBySupervisor();
// What a page says once the server has stopped to be restarted and no
// supervisor starts it again.
extern const char* const NotRestartedText;
// Ends the server with code once the calling request has been answered:
// the shutdown runs on a thread of its own and, like any shutdown, waits
// for the requests still counted; this one is among them, so it must not
// wait on the request's own thread.
void endServerAfterThisRequest(int code);

// ---- the setup site --------------------------------------------------------

// What the dispatch and the page tools use of the storage-system setup
// site; the site registers it once, before the first request.
struct SetupSite {
    void (*displaySetupPage)(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                             const WXNString& target, bool isPPP);
    CIMOMI18N& (*stringTable)();
    unsigned (*languageCount)(CIMOMI18N& table);
    WXNString (*languageName)(CIMOMI18N& table, unsigned index);
    WXNString (*languageString)(CIMOMI18N& table, const WXNString& language, const char* key);
    void (*helpLink)(std::ostream& out, const WXNString& language, CIMOMI18N& table,
                     bool defaultLanguage);
};
void registerSetupSite(const SetupSite& site);
// The registered site, or null.
const SetupSite* setupSite();

}  // namespace webform
}  // namespace qumo

#endif
