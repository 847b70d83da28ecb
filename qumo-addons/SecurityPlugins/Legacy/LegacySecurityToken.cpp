#include "LegacySecurityToken.h"

#include "AuthenticationHelper.h"
#include "QumoSecurityHelper.h"

namespace qumo {

LegacySecurityToken::LegacySecurityToken(WXNString identifier, WXNString role, WXNString generation)
    : m_iUniqueIdentifier(identifier),
      m_role(role),
      m_generation(generation),
      m_authCache(new AuthorizationCache(hashKeyWXNString, 150))
{
}

LegacySecurityToken::~LegacySecurityToken() {}

bool LegacySecurityToken::getAttributeByName(WXNString const& attribute, WXNString& value)
{
    if (attribute.equals(AuthenticationHelper::USER_ROLE)) {
        if (m_role.isNull())
            return false;
        value = m_role;
        return true;
    }
    if (!attribute.equals(AuthenticationHelper::USER_NAME))
        return false;
    // No user part, or an empty one, names nobody.
    WXNString user;
    getUserID(user);
    if (user.isNull())
        return false;
    value = user;
    return true;
}

WXNString LegacySecurityToken::toString() const
{
    return WXNString("");
}

WXNString LegacySecurityToken::getUniqueIdentifier() const
{
    return m_iUniqueIdentifier;
}

void LegacySecurityToken::getUserID(WXNString& userId) const
{
    QumoSecurityHelper::getInstance()->parseHTTPBasicResponse(m_iUniqueIdentifier, userId);
}

WXNSmrPtr<LegacySecurityToken::AuthorizationCache> LegacySecurityToken::getAuthorizationCache() const
{
    return m_authCache;
}

}  // namespace qumo
