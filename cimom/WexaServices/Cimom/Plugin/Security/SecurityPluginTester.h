// qumo::security::SecurityPluginTester: drives a loaded security plug-in
// through its interfaces and prints what it gets on standard output.
//
// It carries no credentials of its own. The user names and passwords come
// from the settings of category "SecurityPluginTester", which the test that
// uses the harness supplies (a value "$NAME" reads environment variable
// NAME):
//   AdminUser, AdminPassword  the account it authenticates with; the
//                             password is also given to the user it creates
//   NewUser, NewUserRole      the user it creates and that user's role
//   ResetUser, ResetPassword  the user whose password it resets, and to what
// An operation whose settings are missing stops before it calls the plug-in.
//
// Not thread-safe: one tester belongs to one thread. The plug-in object is
// not owned and must outlive the tester.
#ifndef QUMO_SECURITY_SECURITYPLUGINTESTER_H
#define QUMO_SECURITY_SECURITYPLUGINTESTER_H

#include "IAuthenticator.h"
#include "ILDAPConfigurationManager.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "ISecurityTokenService.h"
#include "IUserManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace security {

class SecurityPluginTester {
public:
    static const WXNString SETTINGS_CATEGORY;  // "SecurityPluginTester"

    // Takes the authenticator, LDAP configuration manager, user manager and
    // token service of pMgr.
    explicit SecurityPluginTester(ISecurityManager* pMgr);
    // A tester without services.
    SecurityPluginTester();
    virtual ~SecurityPluginTester();

    // Runs testChangeUserRole(); a SecurityException is logged, not thrown.
    void test();

protected:
    void testChangeUserRole() const;
    void testResetUserPassword() const;
    void testTokenService() const;
    void testDeleteLDAPServer() const;
    void testupdateLDAPServer() const;
    void testListLDAPServers() const;
    void testaddLDAPRoleMapping() const;
    void testupdateLDAPRoleMapping() const;
    void testdeleteLDAPRoleMapping() const;
    void testListLDAPRoleMappings() const;

private:
    SecurityPluginTester(const SecurityPluginTester&);
    SecurityPluginTester& operator=(const SecurityPluginTester&);

    // Authenticates with the configured account; null (after saying so)
    // when that fails or is not configured.
    WXNSmrPtr<ISecurityToken> _logIn(const char* operation) const;
    // The setting; false (after saying so) when it is missing.
    bool _setting(const char* name, const char* operation, WXNString& value) const;

    ISecurityManager* m_pSecurityManager;
    WXNSmrPtr<IAuthenticator> m_pAuthenticator;
    WXNSmrPtr<ILDAPConfigurationManager> m_pConfigMgr;
    WXNSmrPtr<IUserManager> m_pUserMgr;
    WXNSmrPtr<ISecurityTokenService> m_pSecTokenSvc;
};

}  // namespace security
}  // namespace qumo

#endif
