// qumo::security::ISecurityManager: the object a security plug-in's entry
// "getQumoSecurityManager" returns. Each getter hands out one service; a
// null answer means the plug-in does not offer it. Shared by all request
// threads; implementations must accept concurrent calls.
#ifndef QUMO_SECURITY_ISECURITYMANAGER_H
#define QUMO_SECURITY_ISECURITYMANAGER_H

#include "IAuthenticator.h"
#include "IConfigurationManager.h"
#include "IGSSConfigurationManager.h"
#include "ILDAPConfigurationManager.h"
#include "IOSLoginConfigurationManager.h"
#include "IPlugin.h"
#include "ISecurityTokenService.h"
#include "IUserManager.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class ISecurityManager : public IPlugin {
public:
    // Each default answers null: the service is not offered.
    virtual WXNSmrPtr<IAuthenticator> getAuthenticator() const;
    virtual WXNSmrPtr<IUserManager> getUserManager() const;
    virtual WXNSmrPtr<IConfigurationManager> getConfigurationManager() const;
    virtual WXNSmrPtr<ILDAPConfigurationManager> getLDAPConfigurationManager() const;
    virtual WXNSmrPtr<IOSLoginConfigurationManager> getOSLoginConfigurationManager() const;
    virtual WXNSmrPtr<IGSSConfigurationManager> getGSSConfigurationManager() const;
    virtual WXNSmrPtr<ISecurityTokenService> getSecurityTokenService() const;
};

}  // namespace security
}  // namespace qumo

#endif
