#include "ISecurityManager.h"

namespace qumo {
namespace security {

WXNSmrPtr<IAuthenticator> ISecurityManager::getAuthenticator() const
{
    return WXNSmrPtr<IAuthenticator>();
}

WXNSmrPtr<IUserManager> ISecurityManager::getUserManager() const
{
    return WXNSmrPtr<IUserManager>();
}

WXNSmrPtr<IConfigurationManager> ISecurityManager::getConfigurationManager() const
{
    return WXNSmrPtr<IConfigurationManager>();
}

WXNSmrPtr<ILDAPConfigurationManager> ISecurityManager::getLDAPConfigurationManager() const
{
    return WXNSmrPtr<ILDAPConfigurationManager>();
}

WXNSmrPtr<IOSLoginConfigurationManager> ISecurityManager::getOSLoginConfigurationManager() const
{
    return WXNSmrPtr<IOSLoginConfigurationManager>();
}

WXNSmrPtr<IGSSConfigurationManager> ISecurityManager::getGSSConfigurationManager() const
{
    return WXNSmrPtr<IGSSConfigurationManager>();
}

WXNSmrPtr<ISecurityTokenService> ISecurityManager::getSecurityTokenService() const
{
    return WXNSmrPtr<ISecurityTokenService>();
}

}  // namespace security
}  // namespace qumo
