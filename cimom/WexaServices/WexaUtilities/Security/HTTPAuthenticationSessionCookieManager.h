// HTTPAuthenticationSessionCookieManager: the timed store of the HTTP
// session cookies: the caller's security token under a session identifier
// of 36 characters drawn from the kernel's random source. A session that
// times out is noted in the security log under a tag, never with its
// identifier.
//
// Thread-safety: as URTSessionManager; renew looks a session up and resets
// its time-out in one step under the store's lock.
#ifndef HTTP_AUTHENTICATION_SESSION_COOKIE_MANAGER_H
#define HTTP_AUTHENTICATION_SESSION_COOKIE_MANAGER_H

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
    // ticks; false, token untouched, when there is no such session.
    bool renew(const WXNString& sessionId, size_t ticks, TokenPtr& token);

    // The form of an identifier in log lines: "~" and a tag of 8 letters
    // derived from it, the same for it in every line of the process
    // whatever its letter case, but holding no part of it.
    static WXNString maskSessionId(const WXNString& sessionId);

protected:
    void timeoutNotify(const TokenPtr& payload, const WXNString& key) override;
    // Throws OperationFailedException when no random data could be had.
    WXNString getSessionId() override;
};

#endif
