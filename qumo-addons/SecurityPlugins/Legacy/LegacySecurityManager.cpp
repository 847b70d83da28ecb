#include "LegacySecurityManager.h"

#include "LegacyAuthenticator.h"
#include "LegacyConfigurationManager.h"
#include "LegacyUserManager.h"

namespace qumo {

LegacySecurityManager::LegacySecurityManager()
{
    // The members release what was built when a later step throws.
    m_pAuthenticator = new LegacyAuthenticator(this);
    m_pConfigurationManager = new LegacyConfigurationManager(this);
    m_pUserManager = new LegacyUserManager(this);
    ClientAdmission::announceAtStart(LegacyAuthenticator::ClientFilterRules);
}

LegacySecurityManager::~LegacySecurityManager()
{
    m_pUserManager = static_cast<LegacyUserManager*>(nullptr);
    m_pConfigurationManager = static_cast<LegacyConfigurationManager*>(nullptr);
    m_pAuthenticator = static_cast<LegacyAuthenticator*>(nullptr);
}

void LegacySecurityManager::getPluginName(WXNString& rPluginName) const
{
    rPluginName = "LegacySecurityPlugin";
}

WXNSmrPtr<security::IAuthenticator> LegacySecurityManager::getAuthenticator() const
{
    WXNSmrPtr<security::IAuthenticator> shared;
    CopySmrPtr(shared, m_pAuthenticator);
    return shared;
}

WXNSmrPtr<security::IUserManager> LegacySecurityManager::getUserManager() const
{
    WXNSmrPtr<security::IUserManager> shared;
    CopySmrPtr(shared, m_pUserManager);
    return shared;
}

WXNSmrPtr<security::ILDAPConfigurationManager> LegacySecurityManager::getLDAPConfigurationManager() const
{
    WXNSmrPtr<security::ILDAPConfigurationManager> shared;
    CopySmrPtr(shared, m_pConfigurationManager);
    return shared;
}

LegacyAuthenticator* LegacySecurityManager::legacyAuthenticator() const
{
    return m_pAuthenticator.Get();
}

LegacyUserManager* LegacySecurityManager::legacyUserManager() const
{
    return m_pUserManager.Get();
}

}  // namespace qumo
