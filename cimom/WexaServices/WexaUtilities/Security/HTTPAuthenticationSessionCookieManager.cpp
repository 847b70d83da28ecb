#include "HTTPAuthenticationSessionCookieManager.h"

#include <cctype>
#include <cstdint>
#include <random>

#include "CGUIDHelper.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace {

// Letters that never occur in an identifier, so that no piece of one can
// be read into a tag.
const char TagLetters[] = "ghijklmnopqrstuv";

// Drawn once per process: tags cannot be matched to identifiers computed
// elsewhere.
uint64_t tagKey()
{
    static const uint64_t key = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    return key;
}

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
    // process exits and the crypto library is being torn down. A keyed
    // FNV-1a hash of the identifier (the store ignores letter case),
    // 32 bits of it written as 8 letters.
    uint64_t hash = 14695981039346656037ull ^ tagKey();
    const char* p = sessionId.isNull() ? "" : sessionId.data();
    for (size_t i = 0; i < sessionId.length(); ++i) {
        hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(p[i])));
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 29;
    char tag[9] = {'~'};
    for (int i = 1; i < 9; ++i, hash >>= 4)
        tag[i] = TagLetters[hash & 15];
    return WXNString(tag, sizeof tag);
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
