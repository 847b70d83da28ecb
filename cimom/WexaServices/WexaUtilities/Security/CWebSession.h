// qumo::CWebSession: one login session of the administration web pages:
// the user, the host that opened it and whether over TLS, the caller's
// security token, the user's role numbers, and the tokens the session accepts (newest first,
// at most MaxNumTokens). The password is kept only enciphered, under a key
// and IV of the session's own; getPassword deciphers it.
//
// Shared through WXNSmrPtr<CWebSession>. Not locked: CWebSessionManager
// changes a session only under its own lock, so every use of a session
// that others can reach goes through the manager.
#ifndef QUMO_CWEBSESSION_H
#define QUMO_CWEBSESSION_H

#include <cstdint>

#include "ISecurityToken.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class CWebSession {
public:
    struct WXNSecurityToken {
        WXNString Token;
        uint32_t TimeStamp;  // when it was issued, seconds since the epoch

        bool operator==(const WXNSecurityToken& other) const
        {
            return Token == other.Token && TimeStamp == other.TimeStamp;
        }
    };

    // Seconds after which a token other than the newest is dropped by check.
    static const uint32_t MaxTokenAge = 1800;
    static const uint32_t MaxNumTokens = 1000;

    // A time source: seconds since the epoch.
    typedef uint32_t (*Clock)();

    // Enciphers the password under a fresh key and IV; when that cannot be
    // done the session keeps no password (see hasProtectedPassword).
    CWebSession(const WXNString& userName, const WXNString& hostName, const WXNString& password,
                const WXNSmrPtr<security::ISecurityToken>& securityToken,
                const WXNString& uniqueIdentifier,
                const WXNValSlist<unsigned int>& roles = WXNValSlist<unsigned int>(),
                bool secure = false);

    const WXNString& getHostName() const { return _hostName; }
    const WXNString& getUserName() const { return _userName; }
    const WXNString& getUniqueIdentifier() const { return _uniqueIdentifier; }
    // Opened over TLS.
    bool isSecure() const { return _secure; }
    WXNValSlist<unsigned int> getUserRoles() const { return _userRoleArray; }
    WXNSmrPtr<security::ISecurityToken> getSecurityToken() const { return _pSecurityToken; }
    // The deciphered password; empty when it could not be deciphered.
    WXNString getPassword() const;
    // False when the password could not be enciphered at construction.
    bool hasProtectedPassword() const { return _passwordProtected; }
    // The session's value against forged form posts: 32 hexadecimal digits
    // of 128 random bits, fixed for the session's life while its tokens
    // roll; empty when no random data could be had.
    const WXNString& getAntiForgeryValue() const { return _antiForgery; }

    // The newest token; empty before the first setToken.
    WXNString getExpectedToken() const;
    // Puts the token in front, dropping the oldest beyond MaxNumTokens.
    void setToken(const WXNString& token);
    // Any accepted token equals it exactly. Neither prunes nor refreshes.
    bool match(const WXNString& token) const;
    // Drops stale tokens (all but the newest older than MaxTokenAge), then
    // matches the token, the host (without regard to case) and the scheme
    // the session was opened over; on success the session counts as
    // active now.
    bool check(const WXNString& token, const WXNString& hostName, bool secure = false);
    // Seconds since the last successful check (or the creation).
    uint32_t getTimeSinceLastActive() const;

protected:
    // Replaces the time source; for tests. Null restores the wall clock.
    static void setClock(Clock clock);
    static uint32_t now();

private:
    void _protectPassword(const WXNString& password);

    WXNString _hostName;
    WXNString _userName;
    WXNSecureBuffer _passwordEnc;
    WXNSmrPtr<security::ISecurityToken> _pSecurityToken;
    WXNString _uniqueIdentifier;
    WXNValSlist<unsigned int> _userRoleArray;
    WXNValSlist<WXNSecurityToken> _tokens;
    uint32_t _timeStamp;
    WXNSecureBuffer _iv;
    WXNSecureBuffer _key;
    bool _passwordProtected;
    bool _secure;
    WXNString _antiForgery;
};

}  // namespace qumo

#endif
