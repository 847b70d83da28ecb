// qumo::CWebSessionManager: the process-wide store of the administration
// web pages' login sessions. login opens a session and returns its first
// token, a 16-character random text; validate checks a token and the host
// and hands out a fresh token, while earlier ones stay acceptable for a
// while (see CWebSession). Sessions end by logout, logOutByUserName,
// resetToken, or after SessionTimeOut seconds without a successful check,
// which checkSessions and the look-ups of the user data notice. They live
// in memory only.
//
// Tokens are drawn from the cryptographic random source alone; when no
// random data can be had, login opens nothing and returns an empty text.
//
// Thread-safety: every operation holds the manager's recursive lock for
// its whole run, sessions included. The instance is built on the first
// getInstance, once, and never destroyed. Misses are reported through the
// results; only a failing platform lock throws.
#ifndef QUMO_CWEBSESSIONMANAGER_H
#define QUMO_CWEBSESSIONMANAGER_H

#include <cstdint>

#include "AccountSessions.h"
#include "CWebSession.h"
#include "ISecurityToken.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class CWebSessionManager {
public:
    // Seconds without a successful check after which a session is dropped.
    static const uint32_t SessionTimeOut = 3600;

    static CWebSessionManager* getInstance();

    // The new session's token; empty, with nothing opened, when no random
    // data could be had, the password could not be protected, or the
    // account (userName, any case) changed since the mark, which the login
    // took before it checked the password (AccountSessions.h).
    WXNString login(const WXNString& userName, const WXNString& password,
                    const WXNString& uniqueIdentifier,
                    const WXNSmrPtr<security::ISecurityToken>& securityToken,
                    const WXNString& hostName, AccountSessions::Mark since,
                    const WXNValSlist<unsigned int>& roles = WXNValSlist<unsigned int>(),
                    bool secure = false);
    // Removes every session that accepts the token; always true.
    bool logout(const WXNString& token);
    // Removes every session of the user (any case), only those of the host
    // (any case) unless it is empty; true when one was removed.
    bool logOutByUserName(const WXNString& userName, const WXNString& hostName);
    // With useHost: a session of that user and host exists. Otherwise: a
    // session of the user exists, and its host is written to hostName.
    bool isUserLoggedIn(const WXNString& userName, WXNString& hostName, bool useHost);
    // Every session that passes the check (token, host and the scheme it
    // was opened over) gets a fresh token; the last one is returned, or an
    // empty text when none passed (or no random data).
    WXNString validate(const WXNString& token, const WXNString& hostName, bool secure = false);
    // Removes the sessions that pass the check (over either scheme), then
    // registers a placeholder session ("dummy", no password, no security
    // token) under the same token and host.
    void resetToken(const WXNString& token, const WXNString& hostName);
    uint32_t getNumSessions();
    // Drops the sessions idle for more than SessionTimeOut seconds.
    void checkSessions();

    // The look-ups below drop idle sessions first, then use the first
    // session that accepts the token; false (or null) when there is none.
    bool getUsernameAndUniqueId(const WXNString& token, WXNString& userName,
                                WXNString& uniqueIdentifier);
    // Appends the session's first role only, when it has one.
    bool getUserRoles(const WXNString& token, WXNValSlist<unsigned int>& roles);
    bool getUserAuthenticationInfo(const WXNString& token, WXNString& userName,
                                   WXNString& uniqueIdentifier, WXNString& password);
    WXNSmrPtr<security::ISecurityToken> getSecurityToken(const WXNString& token);
    // The session's anti-forgery value (see CWebSession); empty when none.
    WXNString getAntiForgeryValue(const WXNString& token);
    // Clears the three; with a token and a host, fills them from the first
    // session that passes the check (over either scheme).
    void getUserNameAndPasswordAndUniqueId(WXNString& userName, WXNString& password,
                                           WXNString& uniqueIdentifier, const WXNString& token,
                                           const WXNString& hostName);

private:
    CWebSessionManager() {}
    CWebSessionManager(const CWebSessionManager&) = delete;
    CWebSessionManager& operator=(const CWebSessionManager&) = delete;

    // 16 characters of [0-9A-Za-z] from random bytes only; empty when no
    // random data could be had.
    static WXNString _makeToken();
    WXNString _register(const WXNSmrPtr<CWebSession>& session, AccountSessions::Mark since);
    // The first session that accepts the token, or null; lock held.
    WXNSmrPtr<CWebSession> _findByToken(const WXNString& token) const;
    // Drops the expired sessions, then finds the one of token; lock held.
    WXNSmrPtr<CWebSession> _liveSession(const WXNString& token);

    WXNValSlist<WXNSmrPtr<CWebSession> > _sessions;
    WXNCriticalSection _critSect;
};

}  // namespace qumo

#endif
