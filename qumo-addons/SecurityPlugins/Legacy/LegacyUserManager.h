// qumo::LegacyUserManager: the local accounts of the legacy security
// plug-in (name, stored password hash, role), read from the enciphered
// local accounts file once at construction and written back whole after
// every change. It creates the default administrator "admin" when the file
// holds none, lets authorized callers create and delete accounts, change
// passwords and list names, and answers the authenticator: does this name
// and password match, and which role does a caller's account hold. The
// password-policy, role and certificate operations are not offered (one
// warning each).
//
// Passwords are kept as salted crypt(3) SHA-512 hashes; an older Base64
// digest read from the file is accepted once and replaced by a hash at
// that login. A password proved against a hash is remembered for a short
// while (VerifiedCredentials), so that repeated logins skip the hash; every
// change of the accounts forgets them all.
//
// Each account has a generation (PasswordHash::generation), which changes
// when its password is set and when it is made: a token is answered only
// while it names the generation its account has, and deleting an account
// or changing its password ends every session of it (AccountSessions.h).
//
// Owned by LegacySecurityManager. Thread-safety: every operation reads or
// changes the table under the manager's lock, which also covers the file
// write, so logins on request threads never see a half-made change; a
// login checks its password hash on a copy, outside the lock.
#ifndef QUMO_LEGACY_LEGACYUSERMANAGER_H
#define QUMO_LEGACY_LEGACYUSERMANAGER_H

#include <mutex>
#include <string>
#include <unordered_map>

#include "CI_JoinableThread.h"
#include "ICertificateInfo.h"
#include "ISecurityToken.h"
#include "IUserManager.h"
#include "LegacySecurityToken.h"
#include "LegacyUserManagerParser.h"
#include "VerifiedCredentials.h"
#include "WXNValMap.h"

namespace qumo {

class LegacySecurityManager;

class LegacyUserManager : public security::IUserManager {
public:
    // Reads the accounts file and adds the default administrator when there
    // is none; a failure there propagates.
    explicit LegacyUserManager(LegacySecurityManager* pSecurityManager);
    ~LegacyUserManager() override;

    void createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                    WXNString const& rNewUserRole, security::ISecurityToken const& rpToken,
                    int passwordAge) override;
    void deleteUser(WXNString const& rDeleteUser, security::ISecurityToken const& rpToken) override;
    void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                        WXNString const& rNewPassword,
                        security::ISecurityToken const& rpToken) override;
    void setPasswordAge(WXNString const& rUserId, int passwordAge,
                        security::ISecurityToken const& rpToken) override;
    int getPasswordAge(WXNString const& rUserId, security::ISecurityToken const& rpToken) override;
    void changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                        WXNString const& rNewPassword) override;
    void setPasswordQuality(int passwordsExpireAfter, int minimumPasswordLength,
                            int maximumPasswordLength, bool specialCharactersRequired,
                            bool alphaNumericMixRequired, bool mixedCaseRequired,
                            int passwordCount, security::ISecurityToken const& rpToken) override;
    void setPasswordQuality(security::PasswordQuality const& passwordQuality,
                            security::ISecurityToken const& rpToken) override;
    void getPasswordQuality(int& passwordsExpireAfter, int& minimumPasswordLength,
                            int& maximumPasswordLength, bool& specialCharactersRequired,
                            bool& alphaNumericMixRequired, bool& mixedCaseRequired,
                            int& passwordCount, security::ISecurityToken const& rpToken) override;
    void getPasswordQuality(security::PasswordQuality& passwordQuality,
                            security::ISecurityToken const& rpToken) override;
    void resetPassword(WXNString const& rUserId, WXNString const& rNewPassword,
                       security::ISecurityToken const& rpToken) override;
    void changeUserRole(WXNString const& rUserId, WXNString const& rNewUserRole,
                        security::ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(security::ISecurityToken const& rpToken) const override;
    // Always a new, empty list.
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(
        WXNString const& rUserId, security::ISecurityToken const& rpToken) const override;
    void createUserRole(WXNString const& rRole, security::ISecurityToken const& rpInvokerToken) override;
    void registerCertificate(security::ICertificate const& cert, WXNString const& roleName,
                             security::ISecurityToken const& rpToken) override;
    void unregisterCertificate(security::ICertificate const& cert,
                               security::ISecurityToken const& rpToken) override;
    void importCertificate(security::ICertificate const& cert,
                           security::ISecurityToken const& rpToken) override;
    void deleteCertificate(WXNString const& issuerName, WXNString const& serialNumber,
                           security::ISecurityToken const& rpToken) override;
    void markCertificateTrusted(WXNString const& issuerName, WXNString const& serialNumber,
                                bool const& status, security::ISecurityToken const& rpToken) override;
    void assignPurpose(WXNString const& issuerName, WXNString const& serialNumber,
                       WXNString const& purpose, security::ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ICertificateInfo> > > listCertificates(
        security::ISecurityToken const& rpToken) override;

    // For the authenticator, without a caller check. rIdentifier is the
    // Basic credential (Base64 of "name:password"): true when it names
    // rName and that account's password; generation, when given, is set to
    // the account's then.
    bool authenticate(WXNString const& rName, WXNString const& rIdentifier, WXNString* generation = nullptr);
    // The role of the account named in a Basic credential; empty when none.
    WXNString getRole(WXNString const& rIdentifier) const;
    // Whether the token's account is still the one it was authenticated
    // for, in the same generation.
    bool isCurrent(const LegacySecurityToken& token) const;
    // The role of the token's account while it is current; empty otherwise.
    WXNString roleOf(const LegacySecurityToken& token) const;
    // The generation of the account of that exact name; empty when none.
    WXNString generationOf(WXNString const& rName) const;
    bool doesUserExist(WXNString const& rName) const;
    // How many proved logins are remembered (expired ones included).
    size_t rememberedLogins() const;

private:
    LegacyUserManager(const LegacyUserManager&);
    LegacyUserManager& operator=(const LegacyUserManager&);

    // Creation without a caller check (the default administrator).
    void createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                    WXNString const& rNewUserRole);
    // hashMadeAhead, when given, is the password's hash being made.
    void _createUserLocked(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                           WXNString const& rNewUserRole,
                           CI_ThreadResult<WXNString>* hashMadeAhead = nullptr);
    // The caller's user id (the casting text logged for a token of another kind).
    WXNString _callerOf(security::ISecurityToken const& rpToken, const char* castingText) const;
    // Throws, after a log line, unless the caller may act on the account:
    // only on one whose role holds no right that the caller's role does not
    // hold; self, when given, is why its own is refused. The lock is held.
    void _requireActsOnLocked(const WXNString& caller, const UserDataEntry& target, const char* operation,
                              const char* self = nullptr) const;
    // The same for a role that the caller gives.
    void _requireGivesLocked(const WXNString& caller, const WXNString& role, const char* operation) const;
    // The role of the account of that exact name; null when there is none.
    WXNString _roleOfLocked(const WXNString& name) const;
    // The caller's user id; throws when the caller may not use the resource.
    WXNString _checkCaller(const char* resource, const char* castingText,
                           const char* denialText, security::ISecurityToken const& rpToken) const;
    // The first password of the default administrator.
    void _recoverDamagedFile(const WXNString& path);
    // The stored form that stands afterwards: the new hash, or the old
    // digest when it could not be replaced.
    WXNString _replaceOldDigest(const UserDataEntry& old, const WXNString& password);
    // The name of the token's account when it is current; empty otherwise.
    // The lock is held.
    WXNString _currentNameLocked(const LegacySecurityToken& token) const;

    // The account the name would pass for (AccountName.h): "Admin" beside
    // "admin" would be two lines a reader cannot tell apart; empty when
    // none. The lock is held.
    WXNString _lookAlikeLocked(const WXNString& name) const;
    bool _holdsNameLocked(const WXNString& name) const;
    bool _createUserAccountTable_local(UserAccountTable& table);
    bool _updateAccountFile();
    void _loadHashTable();

    LegacySecurityManager* m_pSecurityManager;
    WXNValMap<WXNString, unsigned int> _userByName;
    // The generation of each account by its exact name, rebuilt with the
    // index after every change.
    std::unordered_map<std::string, WXNString> _generationByName;
    UserAccountTable _userAccountTable;
    // Guards the table, the index and the file; never held while asking
    // the authenticator.
    mutable std::mutex _lock;
    VerifiedCredentials _verified;
};

}  // namespace qumo

#endif
