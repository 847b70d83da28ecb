// KestoUserManager: password changes and resets of local users.
#include <typeinfo>

#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "KestoUserManager.h"
#include "KestoUserManagerSupport.h"

namespace qumo {
namespace security {

using namespace usermanager;

void KestoUserManager::changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                      WXNString const& rNewPassword, ISecurityToken const& rpToken)
{
    const KestoSecurityToken* token = nullptr;
    try {
        token = &dynamic_cast<const KestoSecurityToken&>(rpToken);
    } catch (const std::bad_cast& e) {
        logFailure(kWho, WXNString("Invalid casting in KestoUserManager::changePassword().  ") + e.what());
        throw;
    }
    const std::string own =
        m_pSecurityManager->getKestoTokenSvc()->retrievePrincipal(token->getToken())->getAccountName();
    const bool self = toStd(rUserId) == own;
    const WXNString caller = getUser(rpToken);
    if (!self && !authorize("ChangePassword", rpToken))
        deny("Change password failed: Access Denied for user ", caller);
    if (!self)
        requireActsOn(rpToken, caller, rUserId, "Change password failed: ");
    else
        requireCurrent(rpToken, caller, "Change password failed: ");
    setPassword(rUserId, rCurrentPassword, rNewPassword);
    changed(WXNString("Password of ") + named("account", rUserId) + " changed", caller);
}

void KestoUserManager::changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                      WXNString const& rNewPassword)
{
    setPassword(rUserId, rCurrentPassword, rNewPassword);
    changed(WXNString("Password of ") + named("account", rUserId) + " changed", rUserId);
}

void KestoUserManager::setPassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                   WXNString const& rNewPassword)
{
    const char* prefix = "Change password failed: ";
    try {
        m_pSecurityManager->getKestoUserMgmtSvc()->setUserPassword(toStd(rUserId), toStd(rCurrentPassword),
                                                                   toStd(rNewPassword));
        forgetSignIns(rUserId);
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        translateToolkitFailure(prefix, NOT_FOUND | INVALID_ARGUMENT | POLICY | WRONG_PASSWORD);
    }
}

void KestoUserManager::resetPassword(WXNString const& rUserId, WXNString const& rNewPassword,
                                     ISecurityToken const& rpToken)
{
    const bool allowed = authorize("ResetPassword", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Reset password failed: Access Denied for user ", caller);
    requireActsOn(rpToken, caller, rUserId, "Reset password failed: ",
                  "an account changes its own password with its current one");
    const char* prefix = "Password reset failed: ";
    try {
        m_pSecurityManager->getKestoUserMgmtSvc()->resetUserPassword(toStd(rUserId), toStd(rNewPassword));
        forgetSignIns(rUserId);
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        // No row of its own for a refusal: the last row applies.
        translateToolkitFailure(prefix, NOT_FOUND | INVALID_ARGUMENT | POLICY);
    }
    changed(WXNString("Password of ") + named("account", rUserId) + " reset", caller);
}

}  // namespace security
}  // namespace qumo
