// qumo::security::IUserManager: administration of users, roles, password
// rules and certificates. rpToken is always the token of the caller on
// whose behalf the change is made; failures throw a SecurityException.
#ifndef QUMO_SECURITY_IUSERMANAGER_H
#define QUMO_SECURITY_IUSERMANAGER_H

#include "PasswordQuality.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class ICertificate;
class ICertificateInfo;
class ISecurityToken;

class IUserManager {
public:
    virtual ~IUserManager() {}

    virtual void createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                            WXNString const& rNewUserRole, ISecurityToken const& rpToken,
                            int passwordAge) = 0;
    virtual void deleteUser(WXNString const& rDeleteUser, ISecurityToken const& rpToken) = 0;
    virtual void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                WXNString const& rNewPassword, ISecurityToken const& rpToken) = 0;
    virtual void setPasswordAge(WXNString const& rUserId, int passwordAge,
                                ISecurityToken const& rpToken) = 0;
    virtual int getPasswordAge(WXNString const& rUserId, ISecurityToken const& rpToken) = 0;
    // Without a caller token: the user changes the password itself.
    virtual void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                WXNString const& rNewPassword) = 0;
    virtual void setPasswordQuality(int passwordsExpireAfter, int minimumPasswordLength,
                                    int maximumPasswordLength, bool specialCharactersRequired,
                                    bool alphaNumericMixRequired, bool mixedCaseRequired,
                                    int passwordCount, ISecurityToken const& rpToken) = 0;
    virtual void setPasswordQuality(PasswordQuality const& passwordQuality,
                                    ISecurityToken const& rpToken) = 0;
    virtual void getPasswordQuality(int& passwordsExpireAfter, int& minimumPasswordLength,
                                    int& maximumPasswordLength, bool& specialCharactersRequired,
                                    bool& alphaNumericMixRequired, bool& mixedCaseRequired,
                                    int& passwordCount, ISecurityToken const& rpToken) = 0;
    virtual void getPasswordQuality(PasswordQuality& passwordQuality,
                                    ISecurityToken const& rpToken) = 0;
    virtual void resetPassword(WXNString const& rUserId, WXNString const& rNewPassword,
                               ISecurityToken const& rpToken) = 0;
    virtual void changeUserRole(WXNString const& rUserId, WXNString const& rNewUserRole,
                                ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > listUsers(ISecurityToken const& rpToken) const = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(WXNString const& rUserId,
                                                           ISecurityToken const& rpToken) const = 0;
    virtual void createUserRole(WXNString const& rRole, ISecurityToken const& rpInvokerToken) = 0;
    virtual void registerCertificate(ICertificate const& cert, WXNString const& roleName,
                                     ISecurityToken const& rpToken) = 0;
    virtual void unregisterCertificate(ICertificate const& cert, ISecurityToken const& rpToken) = 0;
    virtual void importCertificate(ICertificate const& cert, ISecurityToken const& rpToken) = 0;
    virtual void deleteCertificate(WXNString const& issuerName, WXNString const& serialNumber,
                                   ISecurityToken const& rpToken) = 0;
    virtual void markCertificateTrusted(WXNString const& issuerName, WXNString const& serialNumber,
                                        bool const& status, ISecurityToken const& rpToken) = 0;
    virtual void assignPurpose(WXNString const& issuerName, WXNString const& serialNumber,
                               WXNString const& purpose, ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > listCertificates(
        ISecurityToken const& rpToken) = 0;
};

}  // namespace security
}  // namespace qumo

#endif
