// qumo::LegacySecurityManager: the object the legacy security plug-in's
// entry returns. It owns the plug-in's authenticator, LDAP configuration
// manager and user manager, built in that order by the constructor
// (the user manager reads the local accounts file then) and released in
// the reverse order; each keeps a plain pointer back to the manager.
//
// Ownership: the plug-in loader owns the manager. Thread-safety: the
// fields are set once in the constructor; the getters only read them.
#ifndef QUMO_LEGACY_LEGACYSECURITYMANAGER_H
#define QUMO_LEGACY_LEGACYSECURITYMANAGER_H

#include "ISecurityManager.h"
#include "WXNSmrPtr.h"

namespace qumo {

class LegacyAuthenticator;
class LegacyConfigurationManager;
class LegacyUserManager;

class LegacySecurityManager : public security::ISecurityManager {
public:
    LegacySecurityManager();
    ~LegacySecurityManager() override;

    // "LegacySecurityPlugin".
    void getPluginName(WXNString& rPluginName) const override;
    WXNSmrPtr<security::IAuthenticator> getAuthenticator() const override;
    WXNSmrPtr<security::IUserManager> getUserManager() const override;
    WXNSmrPtr<security::ILDAPConfigurationManager> getLDAPConfigurationManager() const override;

    // The components themselves, for their siblings.
    LegacyAuthenticator* legacyAuthenticator() const;
    LegacyUserManager* legacyUserManager() const;

private:
    LegacySecurityManager(const LegacySecurityManager&);
    LegacySecurityManager& operator=(const LegacySecurityManager&);

    WXNSmrPtr<LegacyAuthenticator> m_pAuthenticator;
    WXNSmrPtr<LegacyConfigurationManager> m_pConfigurationManager;
    WXNSmrPtr<LegacyUserManager> m_pUserManager;
};

}  // namespace qumo

#endif
