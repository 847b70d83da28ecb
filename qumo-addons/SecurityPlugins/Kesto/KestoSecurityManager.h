// qumo::security::KestoSecurityManager: the security manager of the Kesto
// plug-in. Its constructor starts the toolkit (version check, identities,
// FIPS choice, configuration directory, lockbox), builds every manager of
// the plug-in and brings the server's roles and the default administrator
// into the toolkit; a manager that exists is fully started.
//
// Ownership: the plug-in loader owns the manager; the manager owns its
// managers, which keep a plain pointer back to it. Thread-safety: after the
// constructor nothing changes but the service caches, which are all filled
// during start-up, so the getters only read.
#ifndef QUMO_KESTO_KESTOSECURITYMANAGER_H
#define QUMO_KESTO_KESTOSECURITYMANAGER_H

#include "ISecurityManager.h"
#include "Kespa.h"
#include "KespaCert.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class KestoAuthenticator;
class KestoUserManager;
class KestoLDAPConfigurationManager;
class KestoConfigurationManager;
class KestoSecurityTokenService;

// The texts of the lockbox error codes, indexed by the negated code.
extern const char* const kestoErrorMessage[54];

// Discards the toolkit's log lines while toolkit logging is off.
class DummyKestoLogProvider : public KESPA::LogProvider {
public:
    void log(const std::string&) override {}
};

class KestoSecurityManager : public ISecurityManager {
public:
    static const char* const kestoVersion;        // "3.0.1"
    static const int KESPA_VERSION_NUMBERS = 3;   // leading parts that must agree
    static const int KESPA_VERSION_DONT_CARE = -1;

    // Raises OperationFailedException or InvalidArgumentException when the
    // toolkit cannot be started; ends the process on a toolkit version that
    // does not match.
    KestoSecurityManager();
    ~KestoSecurityManager() override;

    void getPluginName(WXNString& rPluginName) const override;  // "KestoSecurityPlugin"
    WXNSmrPtr<IAuthenticator> getAuthenticator() const override;
    WXNSmrPtr<IUserManager> getUserManager() const override;
    WXNSmrPtr<IConfigurationManager> getConfigurationManager() const override;
    WXNSmrPtr<ILDAPConfigurationManager> getLDAPConfigurationManager() const override;
    WXNSmrPtr<IOSLoginConfigurationManager> getOSLoginConfigurationManager() const override;
    WXNSmrPtr<IGSSConfigurationManager> getGSSConfigurationManager() const override;
    WXNSmrPtr<ISecurityTokenService> getSecurityTokenService() const override;

    WXNSmrPtr<IGSSConfigurationManager> getGSSAuthorizer() const;

    // The toolkit's services by name, looked up once; a missing service is
    // a NullPointerException, logged and passed on.
    KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> getKestoAuthSvc() const;
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> getKestoRoleMgmtSvc() const;
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> getKestoUserMgmtSvc() const;
    // Bound to that authority; looked up on every call.
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> getKestoUserMgmtSvc(
        const WXNString& authority) const;
    KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> getKestoTokenSvc() const;
    KESPA::RT::SmartPointer<KESPA::CFG::IConfigurationService> getKestoConfigSvc() const;
    KESPA::RT::SmartPointer<KESPA::LKBX::ILockboxService> getKestoLockBoxSvc() const;
    KESPA::RT::SmartPointer<KESPA::CERT::ICertService> getKestoCertMgmtSvc() const;
    KESPA::RT::SmartPointer<KESPA::LOG::ILogService> getKestoLogSvc() const;

    // Version texts "a.b.c[.d]": the first three parts must be equal.
    static bool convertToKespaVersion(const WXNString& version, int parts[4]);
    static bool compareKespaVersions(const int a[4], const int b[4]);
    static bool isCompatible(const WXNString& expected, const WXNString& available);

    // Where the lockbox pass phrase is kept, enciphered under the
    // installation key.
    static const char* const PASS_PHRASE_FILE;  // "kespa.clb.key"

private:
    KestoSecurityManager(const KestoSecurityManager&) = delete;
    KestoSecurityManager& operator=(const KestoSecurityManager&) = delete;

    void initialize();
    void _openLockbox(const WXNString& directory);
    void _releaseMembers();
    template <class T>
    KESPA::RT::SmartPointer<T> _service(KESPA::RT::SmartPointer<T>& cache, const char* name,
                                        const char* missingText, const char* function) const;

    KESPA::RT::SmartPointer<KESPA::IServiceManager> m_pServiceManager;
    mutable KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> m_pAuthSvc;
    mutable KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> m_pRoleMgmtSvc;
    mutable KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> m_pUserMgmtSvc;
    mutable KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> m_pTokenSvc;
    mutable KESPA::RT::SmartPointer<KESPA::CFG::IConfigurationService> m_pConfigSvc;
    mutable KESPA::RT::SmartPointer<KESPA::LKBX::ILockboxService> m_pLockboxSvc;
    mutable KESPA::RT::SmartPointer<KESPA::CERT::ICertService> m_pCertMgmtSvc;
    mutable KESPA::RT::SmartPointer<KESPA::LOG::ILogService> m_pLogSvc;
    KESPA::RT::SmartPointer<KESPA::APP::IProductId> m_iProductId;
    KESPA::RT::SmartPointer<KESPA::APP::IApplicationId> m_iApplicationId;
    KESPA::RT::SmartPointer<KESPA::APP::IApplication> m_iApplication;
    WXNSmrPtr<KestoAuthenticator> m_pAuthenticator;
    WXNSmrPtr<KestoUserManager> m_pUserManager;
    WXNSmrPtr<KestoLDAPConfigurationManager> m_pConfigurationManager;
    WXNSmrPtr<IOSLoginConfigurationManager> m_pOSLoginConfigurationManager;
    WXNSmrPtr<IGSSConfigurationManager> m_pGSSConfigurationManager;
    WXNSmrPtr<KestoConfigurationManager> m_pCfgMgr;
    WXNSmrPtr<KestoSecurityTokenService> m_pTokenService;
};

}  // namespace security
}  // namespace qumo

#endif
