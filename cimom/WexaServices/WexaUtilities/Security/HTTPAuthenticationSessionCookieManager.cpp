#include "HTTPAuthenticationSessionCookieManager.h"

#include <cctype>
#include <cstdint>
#include <random>

#include "CGUIDHelper.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNKeyedDigest.h"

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

// Drawn at the first login; without a key no session is ever found again
// rather than by a guessable key.
const WXNKeyedDigest& loginDigest()
{
    static const WXNKeyedDigest digest;
    return digest;
}

// Identifiers are matched regardless of letter case.
std::string lowered(const WXNString& id)
{
    std::string text(id.isNull() ? "" : id.data(), id.length());
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HTTPAuthenticationSessionCookieManager::HTTPAuthenticationSessionCookieManager() {}

HTTPAuthenticationSessionCookieManager::~HTTPAuthenticationSessionCookieManager() noexcept
{
    // The time-out hook must not run while this object goes away.
    stopThread();
}

bool HTTPAuthenticationSessionCookieManager::renew(const WXNString& sessionId, size_t ticks,
                                                   TokenPtr& token, bool secure)
{
    LockGuard guard(*this);
    // A token that travelled over TLS must not be replayed in the clear.
    if (!secure && _secureSessions.count(lowered(sessionId)) != 0)
        return false;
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

WXNString HTTPAuthenticationSessionCookieManager::addLocked(const TokenPtr& token, size_t ticks, bool secure,
                                                            const std::string& account)
{
    const WXNString id = add(token, ticks);
    if (secure)
        _secureSessions.insert(lowered(id));
    belongs(id, account);
    return id;
}

void HTTPAuthenticationSessionCookieManager::belongs(const WXNString& sessionId, const std::string& account)
{
    const std::string id = lowered(sessionId);
    _accountOfSession[id] = account;
    _sessionsOfAccount[account].insert(id);
}

WXNString HTTPAuthenticationSessionCookieManager::openSession(const TokenPtr& token, size_t ticks,
                                                              bool secure, const std::string& account,
                                                              AccountSessions::Mark since)
{
    LockGuard guard(*this);
    if (!AccountSessions::unchangedSince(since, account))
        return WXNString();
    return addLocked(token, ticks, secure, account);
}

WXNString HTTPAuthenticationSessionCookieManager::openForLogin(const WXNString& user,
                                                               const WXNString& password,
                                                               const WXNString& peer,
                                                               const TokenPtr& token,
                                                               size_t ticks, bool secure,
                                                               const std::string& account,
                                                               AccountSessions::Mark since)
{
    LoginKey login;
    // A plain-HTTP login never finds the session of a TLS one.
    static const WXNString Tls("tls");
    static const WXNString Plain("plain");
    if (!loginDigest().compute({user, password, peer, secure ? Tls : Plain}, login))
        return openSession(token, ticks, secure, account, since);
    // One step, so that a login never finds a session that is going away
    // and the index never names one that is gone.
    LockGuard guard(*this);
    if (!AccountSessions::unchangedSince(since, account))
        return WXNString();
    const std::map<LoginKey, WXNString>::const_iterator found = _sessionOfLogin.find(login);
    WXNString id;
    if (found != _sessionOfLogin.end()) {
        id = found->second;
        // The fresh token replaces the old one, so that a changed role or
        // access right is seen as it would be without the session.
        remove(id);
        add(id, token, ticks);
        // Removing forgot the session's kind and account with the rest of it.
        if (secure)
            _secureSessions.insert(lowered(id));
        belongs(id, account);
    } else {
        id = addLocked(token, ticks, secure, account);
    }
    _sessionOfLogin[login] = id;
    _loginOfSession[id] = login;
    return id;
}

size_t HTTPAuthenticationSessionCookieManager::endAccount(const std::string& account)
{
    LockGuard guard(*this);
    const std::map<std::string, std::set<std::string> >::const_iterator found = _sessionsOfAccount.find(account);
    if (found == _sessionsOfAccount.end())
        return 0;
    // Each removal forgets its session here too.
    const std::set<std::string> ids = found->second;
    size_t ended = 0;
    for (const std::string& id : ids)
        if (remove(WXNString(id.data(), id.size())))
            ++ended;
    return ended;
}

void HTTPAuthenticationSessionCookieManager::forgetLogin(const WXNString& sessionId)
{
    const std::string lower = lowered(sessionId);
    _secureSessions.erase(lower);
    const std::map<std::string, std::string>::iterator owner = _accountOfSession.find(lower);
    if (owner != _accountOfSession.end()) {
        const std::map<std::string, std::set<std::string> >::iterator sessions =
            _sessionsOfAccount.find(owner->second);
        if (sessions != _sessionsOfAccount.end()) {
            sessions->second.erase(lower);
            if (sessions->second.empty())
                _sessionsOfAccount.erase(sessions);
        }
        _accountOfSession.erase(owner);
    }
    const std::map<WXNString, LoginKey>::iterator it = _loginOfSession.find(sessionId);
    if (it == _loginOfSession.end())
        return;
    const std::map<LoginKey, WXNString>::iterator back = _sessionOfLogin.find(it->second);
    if (back != _sessionOfLogin.end() && back->second.equalsIgnoreCase(sessionId))
        _sessionOfLogin.erase(back);
    _loginOfSession.erase(it);
}

void HTTPAuthenticationSessionCookieManager::removeNotify(const TokenPtr&, const WXNString& key)
{
    forgetLogin(key);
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
    forgetLogin(key);
    // One a session: as the logins' steps, a trace line.
    QumoSecurityHelper::log("QUMO", "Authentication context " + maskSessionId(key) + " timed out",
                            WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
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
