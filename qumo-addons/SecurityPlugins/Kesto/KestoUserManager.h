// qumo::security::KestoUserManager: administers the toolkit's local users,
// their passwords and password rules, its roles, and the certificate store
// with the role mappings of client certificates. Every operation with a
// caller's token first asks the authenticator whether the caller holds the
// right (a method of "root/vantor/qumo"); a change of another account, of
// the role it is given or of the password quality that binds it is held
// to the caller's rank as well (KestoRank), whichever road it comes by. It
// translates toolkit failures into the server's security exceptions, in
// words (each logged first), and undoes half-done changes.
//
// Owned by KestoSecurityManager. Thread-safety: keeps no state of its own;
// the toolkit serialises its stores; certificate changes run one at a time
// under m_certLock (KestoUserManagerCertificates.cpp).
#ifndef QUMO_KESTO_KESTOUSERMANAGER_H
#define QUMO_KESTO_KESTOUSERMANAGER_H

#include <mutex>

#include "IUserManager.h"
#include "Kespa.h"
#include "WXNReaderWriterLock.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class KestoRank;
class KestoSecurityManager;

class KestoUserManager : public IUserManager {
public:
    typedef KESPA::RT::SmartPointer<KESPA::APP::IApplicationId> ApplicationId;
    static const WXNString g_sNamespace;  // "root/vantor/qumo"
    static const WXNString g_sAuthType;   // "method"
    static WXNReaderWriterLock m_certLock;

    KestoUserManager(KestoSecurityManager* pSecurityManager, ApplicationId pAppId);
    ~KestoUserManager() override;

    void createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                    WXNString const& rNewUserRole, ISecurityToken const& rpToken, int passwordAge) override;
    void deleteUser(WXNString const& rDeleteUser, ISecurityToken const& rpToken) override;
    void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                        WXNString const& rNewPassword, ISecurityToken const& rpToken) override;
    void setPasswordAge(WXNString const& rUserId, int passwordAge, ISecurityToken const& rpToken) override;
    int getPasswordAge(WXNString const& rUserId, ISecurityToken const& rpToken) override;
    void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                        WXNString const& rNewPassword) override;
    void setPasswordQuality(int passwordsExpireAfter, int minimumPasswordLength, int maximumPasswordLength,
                            bool specialCharactersRequired, bool alphaNumericMixRequired,
                            bool mixedCaseRequired, int passwordCount,
                            ISecurityToken const& rpToken) override;
    void setPasswordQuality(PasswordQuality const& passwordQuality, ISecurityToken const& rpToken) override;
    void getPasswordQuality(int& passwordsExpireAfter, int& minimumPasswordLength,
                            int& maximumPasswordLength, bool& specialCharactersRequired,
                            bool& alphaNumericMixRequired, bool& mixedCaseRequired, int& passwordCount,
                            ISecurityToken const& rpToken) override;
    void getPasswordQuality(PasswordQuality& passwordQuality, ISecurityToken const& rpToken) override;
    void resetPassword(WXNString const& rUserId, WXNString const& rNewPassword,
                       ISecurityToken const& rpToken) override;
    void changeUserRole(WXNString const& rUserId, WXNString const& rNewUserRole,
                        ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(ISecurityToken const& rpToken) const override;
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(WXNString const& rUserId,
                                                   ISecurityToken const& rpToken) const override;
    void createUserRole(WXNString const& rRole, ISecurityToken const& rpInvokerToken) override;
    void registerCertificate(ICertificate const& cert, WXNString const& roleName,
                             ISecurityToken const& rpToken) override;
    void unregisterCertificate(ICertificate const& cert, ISecurityToken const& rpToken) override;
    void importCertificate(ICertificate const& cert, ISecurityToken const& rpToken) override;
    void deleteCertificate(WXNString const& issuerName, WXNString const& serialNumber,
                           ISecurityToken const& rpToken) override;
    void markCertificateTrusted(WXNString const& issuerName, WXNString const& serialNumber,
                                bool const& status, ISecurityToken const& rpToken) override;
    void assignPurpose(WXNString const& issuerName, WXNString const& serialNumber,
                       WXNString const& purpose, ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > listCertificates(
        ISecurityToken const& rpToken) override;

    // Exact, case-sensitive names; toolkit exceptions pass on.
    bool doesUserExist(const WXNString& rUser) const;
    bool doesRoleExist(const WXNString& rRoleName) const;

    // For the security manager's start-up: no right is checked.
    void createRole(const WXNString& rRole);
    void createUser(const WXNString& rNewUser, const WXNString& rNewUserPassword,
                    const WXNString& rNewUserRole, int passwordAge);
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers() const;
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(const WXNString& rUserId) const;

private:
    KestoUserManager(const KestoUserManager&) = delete;
    KestoUserManager& operator=(const KestoUserManager&);

    bool authorize(WXNString sResourceName, ISecurityToken const& rpToken) const;
    WXNString getUser(ISecurityToken const& rpToken) const;
    WXNSmrPtr<WXNValSlist<WXNString> > extractRolesFromCert(ISecurityToken const& rpToken) const;
    // Drops every cached sign-in of the local user, under any form of the
    // name, and ends every session of it (AccountSessions.h), so no old
    // password, role or deleted account outlives the change.
    void forgetSignIns(const WXNString& rUserId) const;
    // Whether the caller acting on its own account is that account as it
    // is now; refused in words otherwise.
    void requireCurrent(ISecurityToken const& rpToken, const WXNString& caller, const char* prefix) const;
    // Changes the password with the current one; the callers log it.
    void setPassword(WXNString const& rUserId, WXNString const& rCurrentPassword, WXNString const& rNewPassword);
    // Throws the refusal (prefix, "Access Denied: " and why) of a change of
    // another account unless one of the caller's roles holds every right of
    // each role of the account; self, when given, is why the caller's own
    // account is refused. An unknown account is left to the toolkit, which
    // names it.
    void requireActsOn(ISecurityToken const& rpToken, const WXNString& caller, const WXNString& rUserId,
                       const char* prefix, const char* self = nullptr) const;
    // The same for the role that a change gives.
    void requireGives(ISecurityToken const& rpToken, const WXNString& caller, const WXNString& rRole,
                      const char* prefix) const;
    // Both with the caller's rank read once, for a change that asks both.
    void requireActsOn(const KestoRank& rank, const WXNString& rUserId, const char* prefix,
                       const char* self = nullptr) const;
    void requireGives(const KestoRank& rank, const WXNString& rRole, const char* prefix) const;
    // The same for a change of the password quality, which binds every
    // local account.
    void requireBindsOnlyLesser(ISecurityToken const& rpToken, const WXNString& caller, const char* prefix) const;
    bool doesCertificateExist(const WXNString& issuerName, const WXNString& serialNumber) const;

    KestoSecurityManager* m_pSecurityManager;
    ApplicationId m_pAppId;
    std::mutex m_createLock;
};

}  // namespace security
}  // namespace qumo

#endif
