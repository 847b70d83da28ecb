#include "WexaProviderAuthorization.h"

#include "ISecurityToken.h"

WexaProviderAuthorization::WexaProviderAuthorization() {}

WexaProviderAuthorization::WexaProviderAuthorization(WXNString digest, const WXNString& username,
                                                     const WXNString& password)
    : _digest(digest), _username(username), _password(password)
{
}

WexaProviderAuthorization::WexaProviderAuthorization(
    WXNSmrPtr<qumo::security::ISecurityToken> token)
    : _securityToken(token)
{
}

WexaProviderAuthorization::WexaProviderAuthorization(const WexaProviderAuthorization& other)
    : _digest(other._digest), _username(other._username), _password(other._password),
      _securityToken(other._securityToken)
{
}

WexaProviderAuthorization::~WexaProviderAuthorization() {}

const WXNString& WexaProviderAuthorization::_fromToken(const char* attribute, WXNString& field)
{
    // An attribute the token does not know leaves the field empty, so the
    // token is asked again next time.
    if (!_securityToken.IsNull() && field.isNull())
        _securityToken->getAttributeByName(WXNString(attribute), field);
    return field;
}

const WXNString& WexaProviderAuthorization::getDigest()
{
    return _fromToken("digest", _digest);
}

const WXNString& WexaProviderAuthorization::getUsername()
{
    return _fromToken("username", _username);
}

const WXNString& WexaProviderAuthorization::getPassword()
{
    return _fromToken("password", _password);
}

WXNSmrPtr<qumo::security::ISecurityToken> WexaProviderAuthorization::getSecurityToken() const
{
    return _securityToken;
}
