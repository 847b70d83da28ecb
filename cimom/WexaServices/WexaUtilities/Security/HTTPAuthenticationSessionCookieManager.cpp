#include "HTTPAuthenticationSessionCookieManager.h"

#include "CGUIDHelper.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace {

// Of 128 random bits, the 35 of the first 8 characters are shown; the rest
// cannot be guessed.
const size_t MaskedLength = 8;

}  // namespace

HTTPAuthenticationSessionCookieManager::HTTPAuthenticationSessionCookieManager() {}

HTTPAuthenticationSessionCookieManager::~HTTPAuthenticationSessionCookieManager() noexcept
{
    // The time-out hook must not run while this object goes away.
    stopThread();
}

bool HTTPAuthenticationSessionCookieManager::renew(const WXNString& sessionId, size_t ticks,
                                                   TokenPtr& token)
{
    LockGuard guard(*this);
    try {
        TokenPtr found = get(sessionId);
        resetTimeout(sessionId, ticks);
        token = found;
        return true;
    } catch (const Exception& e) {
        if (e.getCode() != Exception::NOT_FOUND)
            throw;
    }
    return false;
}

WXNString HTTPAuthenticationSessionCookieManager::maskSessionId(const WXNString& sessionId)
{
    // No crypto here: the ticking thread masks too, also while the
    // process exits and the crypto library is being torn down.
    return WXNString::toLowerCase(sessionId).left(MaskedLength) + "...";
}

void HTTPAuthenticationSessionCookieManager::timeoutNotify(const TokenPtr&, const WXNString& key)
{
    QumoSecurityHelper::log("QUMO", "Authentication context " + maskSessionId(key) + " timed out",
                            WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW);
}

WXNString HTTPAuthenticationSessionCookieManager::getSessionId()
{
    const WXNString id = CGUIDHelper::GenerateGUID();
    if (id.isNull())
        throw qumo::security::OperationFailedException(
            "HTTPAuthenticationSessionCookieManager.cpp", "getSessionId",
            "No random data for a session identifier");
    return id;
}
