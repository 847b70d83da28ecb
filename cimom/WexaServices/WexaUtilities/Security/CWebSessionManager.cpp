#include "CWebSessionManager.h"

#include <cstring>

#include "LoginThrottle.h"
#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNEntropy.h"

namespace qumo {

namespace {

const char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const uint32_t AlphabetSize = sizeof(Alphabet) - 1;
const size_t TokenLength = 16;
const char Location[] = "CWebSessionManager";

typedef WXNValSlistIterator<WXNSmrPtr<CWebSession> > SessionIterator;

}  // namespace

CWebSessionManager* CWebSessionManager::getInstance()
{
    // Built once even under concurrent first calls; never destroyed.
    static CWebSessionManager* const instance = new CWebSessionManager();
    return instance;
}

WXNString CWebSessionManager::_makeToken()
{
    // The token depends on nothing the caller knows: neither the user
    // name nor an earlier token goes into it.
    WXNEntropy entropy;
    const WXNSecureBuffer bytes = entropy.entropy(TokenLength * 4);
    if (bytes.size() != TokenLength * 4)
        return WXNString();
    char text[TokenLength];
    for (size_t i = 0; i < TokenLength; ++i) {
        uint32_t r;
        std::memcpy(&r, bytes.buffer() + 4 * i, sizeof r);
        text[i] = Alphabet[r % AlphabetSize];
    }
    return WXNString(text, TokenLength);
}

WXNString CWebSessionManager::login(const WXNString& userName, const WXNString& password,
                                    const WXNString& uniqueIdentifier,
                                    const WXNSmrPtr<security::ISecurityToken>& securityToken,
                                    const WXNString& hostName, AccountSessions::Mark since,
                                    const WXNValSlist<unsigned int>& roles, bool secure)
{
    WXNSmrPtr<CWebSession> session(new CWebSession(userName, hostName, password, securityToken,
                                                   uniqueIdentifier, roles, secure));
    if (!session->hasProtectedPassword()) {
        QumoSecurityHelper::log(Location, "Login of user \"" + userName +
                                              "\" refused: the password cannot be protected",
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        return WXNString();
    }
    if (session->getAntiForgeryValue().isNull()) {
        QumoSecurityHelper::log(Location, "Login of user \"" + userName +
                                              "\" refused: no random data for the session",
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        return WXNString();
    }
    return _register(session, since);
}

WXNString CWebSessionManager::_register(const WXNSmrPtr<CWebSession>& session, AccountSessions::Mark since)
{
    const WXNString token = _makeToken();
    if (token.isNull()) {
        QumoSecurityHelper::log(Location, "Login of user \"" + session->getUserName() +
                                              "\" refused: no random data for a session token",
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        return WXNString();
    }
    // Not shared yet, so the first token is set without the lock.
    session->setToken(token);
    // Under the lock that ending the account's sessions takes: a change
    // noted after this check finds the session there and ends it.
    WXNCriticalSectionGuard guard(_critSect);
    if (!AccountSessions::unchangedSince(since, LoginThrottle::accountKey(session->getUserName()))) {
        QumoSecurityHelper::log(Location, "Login of user \"" + WXNHTTPUtil::forLog(session->getUserName()) +
                                              "\" refused: the account changed while its password was checked",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return WXNString();
    }
    _sessions.append(session);
    return token;
}

WXNSmrPtr<CWebSession> CWebSessionManager::_liveSession(const WXNString& token)
{
    checkSessions();
    return _findByToken(token);
}

WXNSmrPtr<CWebSession> CWebSessionManager::_findByToken(const WXNString& token) const
{
    SessionIterator it(_sessions);
    while (it()) {
        if (it.key()->match(token))
            return it.key();
    }
    return WXNSmrPtr<CWebSession>();
}

bool CWebSessionManager::logout(const WXNString& token)
{
    WXNCriticalSectionGuard guard(_critSect);
    SessionIterator it(_sessions);
    while (it()) {
        if (it.key()->match(token))
            it.remove();
    }
    return true;
}

bool CWebSessionManager::logOutByUserName(const WXNString& userName, const WXNString& hostName)
{
    WXNCriticalSectionGuard guard(_critSect);
    bool removed = false;
    SessionIterator it(_sessions);
    while (it()) {
        const CWebSession& session = *it.key();
        if (!session.getUserName().equalsIgnoreCase(userName))
            continue;
        if (!hostName.isNull() && !session.getHostName().equalsIgnoreCase(hostName))
            continue;
        it.remove();
        removed = true;
    }
    return removed;
}

bool CWebSessionManager::isUserLoggedIn(const WXNString& userName, WXNString& hostName,
                                        bool useHost)
{
    WXNCriticalSectionGuard guard(_critSect);
    SessionIterator it(_sessions);
    while (it()) {
        const CWebSession& session = *it.key();
        if (!session.getUserName().equalsIgnoreCase(userName))
            continue;
        if (useHost) {
            if (session.getHostName().equalsIgnoreCase(hostName))
                return true;
            continue;
        }
        hostName = session.getHostName();
        return true;
    }
    return false;
}

WXNString CWebSessionManager::validate(const WXNString& token, const WXNString& hostName,
                                       bool secure)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNString fresh;
    SessionIterator it(_sessions);
    while (it()) {
        CWebSession& session = *it.key();
        if (!session.check(token, hostName, secure))
            continue;
        const WXNString next = _makeToken();
        if (next.isNull()) {
            QumoSecurityHelper::log(Location, "No random data for a fresh session token",
                                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
            return WXNString();
        }
        session.setToken(next);
        fresh = next;
    }
    return fresh;
}

void CWebSessionManager::resetToken(const WXNString& token, const WXNString& hostName)
{
    WXNCriticalSectionGuard guard(_critSect);
    SessionIterator it(_sessions);
    while (it()) {
        if (it.key()->check(token, hostName, it.key()->isSecure()))
            it.remove();
    }
    WXNSmrPtr<CWebSession> placeholder(new CWebSession(
        "dummy", hostName, WXNString(), WXNSmrPtr<security::ISecurityToken>(), WXNString()));
    placeholder->setToken(token);
    _sessions.append(placeholder);
}

uint32_t CWebSessionManager::getNumSessions()
{
    WXNCriticalSectionGuard guard(_critSect);
    return static_cast<uint32_t>(_sessions.entries());
}

void CWebSessionManager::checkSessions()
{
    WXNCriticalSectionGuard guard(_critSect);
    SessionIterator it(_sessions);
    while (it()) {
        if (it.key()->getTimeSinceLastActive() > SessionTimeOut)
            it.remove();
    }
}

bool CWebSessionManager::getUsernameAndUniqueId(const WXNString& token, WXNString& userName,
                                                WXNString& uniqueIdentifier)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNSmrPtr<CWebSession> session = _liveSession(token);
    if (session.IsNull())
        return false;
    userName = session->getUserName();
    uniqueIdentifier = session->getUniqueIdentifier();
    return true;
}

bool CWebSessionManager::getUserRoles(const WXNString& token, WXNValSlist<unsigned int>& roles)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNSmrPtr<CWebSession> session = _liveSession(token);
    if (session.IsNull())
        return false;
    const WXNValSlist<unsigned int> own = session->getUserRoles();
    if (!own.isEmpty())
        roles.append(own.first());
    return true;
}

bool CWebSessionManager::getUserAuthenticationInfo(const WXNString& token, WXNString& userName,
                                                   WXNString& uniqueIdentifier,
                                                   WXNString& password)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNSmrPtr<CWebSession> session = _liveSession(token);
    if (session.IsNull())
        return false;
    userName = session->getUserName();
    uniqueIdentifier = session->getUniqueIdentifier();
    password = session->getPassword();
    return true;
}

WXNSmrPtr<security::ISecurityToken> CWebSessionManager::getSecurityToken(const WXNString& token)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNSmrPtr<CWebSession> session = _liveSession(token);
    if (session.IsNull())
        return WXNSmrPtr<security::ISecurityToken>();
    return session->getSecurityToken();
}

WXNString CWebSessionManager::getAntiForgeryValue(const WXNString& token)
{
    WXNCriticalSectionGuard guard(_critSect);
    WXNSmrPtr<CWebSession> session = _liveSession(token);
    if (session.IsNull())
        return WXNString();
    return session->getAntiForgeryValue();
}

void CWebSessionManager::getUserNameAndPasswordAndUniqueId(WXNString& userName,
                                                           WXNString& password,
                                                           WXNString& uniqueIdentifier,
                                                           const WXNString& token,
                                                           const WXNString& hostName)
{
    userName = WXNString();
    password = WXNString();
    uniqueIdentifier = WXNString();
    if (token.isNull() || hostName.isNull())
        return;
    WXNCriticalSectionGuard guard(_critSect);
    SessionIterator it(_sessions);
    while (it()) {
        CWebSession& session = *it.key();
        if (!session.check(token, hostName, session.isSecure()))
            continue;
        userName = session.getUserName();
        password = session.getPassword();
        uniqueIdentifier = session.getUniqueIdentifier();
        return;
    }
}

}  // namespace qumo
