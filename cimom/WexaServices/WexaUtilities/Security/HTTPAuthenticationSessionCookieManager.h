// HTTPAuthenticationSessionCookieManager: the timed store of the HTTP
// session cookies: the caller's security token under a session identifier
// of 36 characters drawn from the kernel's random source. A session that
// times out is noted in the security log under a tag, never with its
// identifier.
//
// A client that sends its password with every request and never returns
// the cookie would otherwise leave a session behind per request; the
// session a password login opened is therefore found again, by an
// HMAC-SHA-256 of user name, password and peer under a key drawn once per
// process (the password itself is never kept), and handed to the next
// login that proves the same password from the same peer.
//
// Each session belongs to the account it was opened for (its key, as
// AccountSessions.h takes it): endAccount ends them all, and a session is
// opened only while the account has not changed since the caller's mark,
// taken before its password was checked.
//
// Thread-safety: as URTSessionManager; renew, the openings and endAccount
// each run in one step under the store's lock.
#ifndef HTTP_AUTHENTICATION_SESSION_COOKIE_MANAGER_H
#define HTTP_AUTHENTICATION_SESSION_COOKIE_MANAGER_H

#include <array>
#include <map>
#include <set>
#include <string>

#include "AccountSessions.h"
#include "ISecurityToken.h"
#include "URTSessionManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class HTTPAuthenticationSessionCookieManager
    : public qumo::util::URTSessionManager<WXNString, WXNSmrPtr<qumo::security::ISecurityToken> > {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

    HTTPAuthenticationSessionCookieManager();
    ~HTTPAuthenticationSessionCookieManager() noexcept override;

    // The token under the identifier, with the session's time-out reset to
    // ticks; false, token untouched, when there is no such session, or when
    // a session opened over TLS is presented on a connection (secure false)
    // that is not.
    bool renew(const WXNString& sessionId, size_t ticks, TokenPtr& token, bool secure);

    // A new session holding token of the account; secure: opened over TLS.
    // Empty, nothing opened, when the account changed since the mark.
    // Throws as add does.
    WXNString openSession(const TokenPtr& token, size_t ticks, bool secure, const std::string& account,
                          AccountSessions::Mark since);

    // For a login whose password the caller has just verified: the live
    // session this user name and password opened from this peer over the
    // same kind of connection (TLS or not), now holding token (fresh roles
    // and answers) with its time-out reset to ticks; otherwise a new
    // session. Empty as for openSession. Throws as add does.
    WXNString openForLogin(const WXNString& user, const WXNString& password,
                           const WXNString& peer, const TokenPtr& token, size_t ticks,
                           bool secure, const std::string& account, AccountSessions::Mark since);

    // Ends every session of the account; how many there were.
    size_t endAccount(const std::string& account);

    // The form of an identifier in log lines: "~" and a tag of 8 letters
    // derived from it, the same for it in every line of the process
    // whatever its letter case, but holding no part of it.
    static WXNString maskSessionId(const WXNString& sessionId);

protected:
    void removeNotify(const TokenPtr& payload, const WXNString& key) override;
    void timeoutNotify(const TokenPtr& payload, const WXNString& key) override;
    // Throws OperationFailedException when no random data could be had.
    WXNString getSessionId() override;

private:
    typedef std::array<unsigned char, 32> LoginKey;

    void forgetLogin(const WXNString& sessionId);
    // A session added under the lock, of the account.
    WXNString addLocked(const TokenPtr& token, size_t ticks, bool secure, const std::string& account);
    void belongs(const WXNString& sessionId, const std::string& account);

    // Both directions of the login index, guarded by the store's lock.
    std::map<LoginKey, WXNString> _sessionOfLogin;
    std::map<WXNString, LoginKey> _loginOfSession;
    // The sessions opened over TLS, in lower case; under the store's lock.
    std::set<std::string> _secureSessions;
    // The account of each session (in lower case) and the sessions of
    // each account, under the store's lock.
    std::map<std::string, std::string> _accountOfSession;
    std::map<std::string, std::set<std::string> > _sessionsOfAccount;
};

#endif
