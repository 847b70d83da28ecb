// AccountSessions: what ends with a change of an account. A security
// manager calls ended once it has deleted an account or changed its
// password or its role: every session opened for the account ends, the
// cookie sessions of the request authentication (AuthenticationHelper.h)
// and the administration pages' sessions (CWebSessionManager.h) alike, so
// that neither the old password, nor the old role, nor a later account of
// the same name is served by them. A login that checked its password
// before the change must open no session after it: it takes a mark before
// the check, and the cookie store opens a session only while
// unchangedSince holds for the mark.
//
// Accounts are one whatever their ASCII letter case, as the login throttle
// takes them (LoginThrottle::accountKey).
//
// Thread-safety: any thread. ended takes the session stores' locks after
// its own is released; unchangedSince may be called under a store's lock.
#ifndef ACCOUNT_SESSIONS_H
#define ACCOUNT_SESSIONS_H

#include <cstdint>
#include <string>

#include "WXNString.h"

class AccountSessions {
public:
    typedef uint64_t Mark;

    // The changes of the last MaxRemembered are told account by account;
    // a mark older than that finds every account changed.
    static const size_t MaxRemembered = 4096;

    // Where the changes stand now.
    static Mark mark();
    // Whether no change of the account (its key) was ended since the mark.
    static bool unchangedSince(Mark mark, const std::string& accountKey);
    // Ends every session of the account, after noting its change.
    static void ended(const WXNString& account);

private:
    AccountSessions() = delete;
};

#endif
