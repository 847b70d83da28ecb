#include "CWebSession.h"

#include <atomic>

#include "WXNCipherTool.h"
#include "WXNEntropy.h"
#include "WXNTime.h"

namespace qumo {

namespace {

uint32_t wallClock()
{
    return static_cast<uint32_t>(WXNTime().seconds());
}

std::atomic<CWebSession::Clock>& clockSource()
{
    static std::atomic<CWebSession::Clock> source(&wallClock);
    return source;
}

}  // namespace

void CWebSession::setClock(Clock clock)
{
    clockSource().store(clock != nullptr ? clock : &wallClock);
}

uint32_t CWebSession::now()
{
    return clockSource().load()();
}

CWebSession::CWebSession(const WXNString& userName, const WXNString& hostName,
                         const WXNString& password,
                         const WXNSmrPtr<security::ISecurityToken>& securityToken,
                         const WXNString& uniqueIdentifier, const WXNValSlist<unsigned int>& roles,
                         bool secure)
    : _hostName(hostName),
      _userName(userName),
      _pSecurityToken(securityToken),
      _uniqueIdentifier(uniqueIdentifier),
      _userRoleArray(roles),
      _timeStamp(now()),
      _passwordProtected(false),
      _secure(secure)
{
    _protectPassword(password);
    static const char Hex[] = "0123456789abcdef";
    WXNEntropy entropy;
    const WXNSecureBuffer bytes = entropy.entropy(16);
    if (bytes.size() == 16) {
        char text[32];
        for (size_t i = 0; i < 16; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes.buffer()[i]);
            text[2 * i] = Hex[b >> 4];
            text[2 * i + 1] = Hex[b & 15];
        }
        _antiForgery = WXNString(text, sizeof text);
    }
}

void CWebSession::_protectPassword(const WXNString& password)
{
    WXNCipherTool generator;
    WXNSecureBuffer key = generator.generateCipherKey();
    WXNSecureBuffer iv = generator.generateIV();
    if (key.isEmpty() || iv.isEmpty())
        return;
    WXNCipherTool cipher;
    cipher.setCipher(key, iv);
    WXNSecureBuffer enciphered = cipher.encrypt(WXNSecureBuffer(password));
    // Padding makes even an empty password one block long.
    if (enciphered.isEmpty())
        return;
    _key = key;
    _iv = iv;
    _passwordEnc = enciphered;
    _passwordProtected = true;
}

WXNString CWebSession::getPassword() const
{
    if (!_passwordProtected)
        return WXNString();
    WXNCipherTool cipher;
    cipher.setCipher(_key, _iv);
    WXNSecureBuffer clear = cipher.decrypt(_passwordEnc);
    return WXNString(reinterpret_cast<const char*>(clear.buffer()), clear.size());
}

WXNString CWebSession::getExpectedToken() const
{
    return _tokens.isEmpty() ? WXNString() : _tokens.first().Token;
}

void CWebSession::setToken(const WXNString& token)
{
    while (_tokens.entries() >= MaxNumTokens)
        _tokens.removeLast();
    WXNSecurityToken entry;
    entry.Token = token;
    entry.TimeStamp = now();
    _tokens.prepend(entry);
}

bool CWebSession::match(const WXNString& token) const
{
    WXNValSlistIterator<WXNSecurityToken> it(_tokens);
    while (it()) {
        if (it.key().Token == token)
            return true;
    }
    return false;
}

bool CWebSession::check(const WXNString& token, const WXNString& hostName, bool secure)
{
    const uint32_t time = now();
    // The newest token never ages out; older ones do.
    WXNValSlistIterator<WXNSecurityToken> it(_tokens);
    if (it()) {
        while (it()) {
            if (time - it.key().TimeStamp > MaxTokenAge)
                it.remove();
        }
    }
    // A token made over TLS is never good in the clear, nor the reverse.
    const bool ok = match(token) && hostName.equalsIgnoreCase(_hostName) && secure == _secure;
    if (ok)
        _timeStamp = time;
    return ok;
}

uint32_t CWebSession::getTimeSinceLastActive() const
{
    return now() - _timeStamp;
}

}  // namespace qumo
