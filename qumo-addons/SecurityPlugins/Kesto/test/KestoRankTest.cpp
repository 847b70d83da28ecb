// Every change of another account, and of what binds or maps it, stays
// within the caller's rights, through a started security manager: a
// security administrator (whose rights hold the monitor's but not the
// administrator's) changes no administrator's password, expiry or role,
// sets no password quality while an administrator is bound by it, and maps
// no OS-login, LDAP or GSS name to a role it does not hold; each refusal
// says why, and nothing is changed. The administrator does all of it.
#include <functional>

#include "KestoAuthenticator.h"
#include "KestoGSSConfigurationManager.h"
#include "KestoLDAPConfigurationManager.h"
#include "KestoOSLoginConfigurationManager.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "SecurityException.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

const ILDAPRoleMappingEntity::RoleMappingType USER = ILDAPRoleMappingEntity::USER;

class KestoRankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
        _manager = start();
        ForceCopySmrPtr(_users, _manager->getUserManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        ForceCopySmrPtr(_osLogin, _manager->getOSLoginConfigurationManager());
        ForceCopySmrPtr(_ldap, _manager->getLDAPConfigurationManager());
        ForceCopySmrPtr(_gss, _manager->getGSSConfigurationManager());
        _admin = signIn("admin", AdminPassword);
        ASSERT_FALSE(_admin.IsNull());
        _users->createUser("sam", "sam-pass-1", "securityadministrator", *_admin, -1);
        _users->createUser("ada", "ada-pass-1", "administrator", *_admin, -1);
        _users->createUser("mona", "mona-pass-1", "monitor", *_admin, -1);
        _users->createUser("sid", "sid-pass-1", "securityadministrator", *_admin, -1);
        _sam = signIn("sam", "sam-pass-1");
        ASSERT_FALSE(_sam.IsNull());
        _osLogin->addOSLoginRoleMapping("DOM\\wheel", USER, "administrator", *_admin);
        _gss->mapUser("ops\nlead", {"administrator"}, *_admin);
        install().takeLog();
    }
    void TearDown() override
    {
        _admin = _sam = WXNSmrPtr<ISecurityToken>();
        _users = WXNSmrPtr<KestoUserManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        _osLogin = WXNSmrPtr<KestoOSLoginConfigurationManager>();
        _ldap = WXNSmrPtr<KestoLDAPConfigurationManager>();
        _gss = WXNSmrPtr<KestoGSSConfigurationManager>();
        stop(_manager);
    }
    WXNSmrPtr<ISecurityToken> signIn(const char* user, const char* password)
    {
        return _authenticator->authenticate(user, password, "127.0.0.1");
    }
    // "AccessDenied: message" of a refusal, "ok" when the call returns.
    template <class F>
    static std::string outcome(F call)
    {
        try {
            call();
        } catch (AccessDeniedException& e) {
            return "AccessDenied: " + wxntest::str(e.getMessage());
        } catch (SecurityException& e) {
            return "Other: " + wxntest::str(e.getMessage());
        }
        return "ok";
    }
    std::string localRoles(const char* user) { return wxntest::str(_users->getUserRoles(user)->first()); }
    std::string osRoles(const char* name)
    {
        WXNSmrPtr<WXNValSlist<WXNString> > roles = _osLogin->getRoles(name, USER, *_admin);
        return roles->entries() == 0 ? std::string() : wxntest::str(roles->first());
    }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<KestoOSLoginConfigurationManager> _osLogin;
    WXNSmrPtr<KestoLDAPConfigurationManager> _ldap;
    WXNSmrPtr<KestoGSSConfigurationManager> _gss;
    WXNSmrPtr<ISecurityToken> _admin, _sam;
};

TEST_F(KestoRankTest, ASecurityAdministratorChangesNothingOfAnAdministrator)
{
    const std::string ada = " Access Denied: the role \"administrator\" of \"ada\" holds rights that the role of "
                            "\"sam\" does not hold";
    const std::string grants = " Access Denied: the role \"administrator\" grants rights that the role of \"sam\" "
                               "does not hold";
    const struct {
        const char* what;
        std::function<void()> call;
        std::string refusal;
    } cases[] = {
        {"expiry of ada", [&] { _users->setPasswordAge("ada", 0, *_sam); }, "Set password age failed:" + ada},
        {"expiry of admin", [&] { _users->setPasswordAge("admin", -1, *_sam); },
         "Set password age failed: Access Denied: the role \"administrator\" of \"admin\" holds rights that the role "
         "of \"sam\" does not hold"},
        {"password of ada, knowing it", [&] { _users->changePassword("ada", "ada-pass-1", "ada-pass-2", *_sam); },
         "Change password failed:" + ada},
        {"password reset of ada", [&] { _users->resetPassword("ada", "ada-pass-3", *_sam); },
         "Reset password failed:" + ada},
        {"deletion of ada", [&] { _users->deleteUser("ada", *_sam); }, "Delete user failed:" + ada},
        {"own deletion", [&] { _users->deleteUser("sam", *_sam); },
         "Delete user failed: Access Denied: an account cannot remove itself"},
        {"role of ada", [&] { _users->changeUserRole("ada", "monitor", *_sam); }, "Change role failed:" + ada},
        {"administrator role for mona", [&] { _users->changeUserRole("mona", "administrator", *_sam); },
         "Change role failed:" + grants},
        // Both sides refused: the role asked for is named first.
        {"administrator role for ada", [&] { _users->changeUserRole("ada", "administrator", *_sam); },
         "Change role failed:" + grants + ", and" + ada.substr(std::string(" Access Denied:").size())},
        {"own role", [&] { _users->changeUserRole("sam", "administrator", *_sam); },
         "Change role failed: Access Denied: an account cannot change its own role"},
        {"a new administrator", [&] { _users->createUser("made", "made-pass-1", "administrator", *_sam, -1); },
         "Create user failed:" + grants},
        {"password quality", [&] { _users->setPasswordQuality(0, 4, 64, false, false, false, 0, *_sam); },
         "Setting password quality failed: Access Denied: the password quality binds every local account, \"ada\" "
         "too: the role \"administrator\" of \"ada\" holds rights that the role of \"sam\" does not hold"},
        {"OS-login administrators", [&] { _osLogin->addOSLoginRoleMapping("DOM\\ops", USER, "administrator", *_sam); },
         "Add OSLogin Role Mapping failed:" + grants},
        {"OS-login administrator made a monitor",
         [&] { _osLogin->updateOSLoginRoleMapping("DOM\\wheel", USER, "monitor", *_sam); },
         "Update OSLogin Role Mapping failed: Access Denied: the role \"administrator\" of "
         "\"wheel@DOM:OSLogin\" holds rights that the role of \"sam\" does not hold"},
        {"OS-login administrator removed",
         [&] { _osLogin->deleteOSLoginRoleMapping("DOM\\wheel", USER, "administrator", *_sam); },
         "Delete OSLogin Role Mapping failed:" + grants},
        {"LDAP administrators",
         [&] { _ldap->addLDAPRoleMapping("dir", USER, "alice", "administrator", *_sam); },
         "Add LDAP Role Mapping failed:" + grants},
        {"LDAP administrator removed",
         [&] { _ldap->deleteLDAPRoleMapping("dir", USER, "alice", "administrator", *_sam); },
         "Delete LDAP Role Mapping failed:" + grants},
        {"GSS administrators", [&] { _gss->mapUser("gina", {"administrator"}, *_sam); }, "mapUser failed:" + grants},
        // A name from the request cannot end the log line.
        {"GSS administrator with a newline in its name made a monitor",
         [&] { _gss->mapUser("ops\nlead", {"monitor"}, *_sam); },
         "mapUser failed: Access Denied: the role \"administrator\" of \"ops\\x0alead\" holds rights that the role "
         "of \"sam\" does not hold"},
        // Within its rights.
        {"expiry of mona", [&] { _users->setPasswordAge("mona", 0, *_sam); }, ""},
        {"own expiry", [&] { _users->setPasswordAge("sam", 0, *_sam); }, ""},
        {"password of sid, knowing it", [&] { _users->changePassword("sid", "sid-pass-1", "sid-pass-2", *_sam); }, ""},
        {"role of mona", [&] { _users->changeUserRole("mona", "securityadministrator", *_sam); }, ""},
        {"OS-login monitors", [&] { _osLogin->addOSLoginRoleMapping("DOM\\staff", USER, "monitor", *_sam); }, ""},
        {"GSS monitors", [&] { _gss->mapGroup("staff", {"monitor"}, *_sam); }, ""},
    };
    for (const auto& c : cases) {
        install().takeLog();
        const std::string got = outcome(c.call);
        EXPECT_EQ(c.refusal.empty() ? "ok" : "AccessDenied: " + c.refusal, got) << c.what;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(anyContains(install().takeLog(), "|2|" + c.refusal)) << c.what;
        }
    }
    // What they would have changed is as it was.
    EXPECT_FALSE(signIn("ada", "ada-pass-1").IsNull());
    EXPECT_EQ(-1, _users->getPasswordAge("ada", *_admin));
    EXPECT_EQ(0, _users->getPasswordAge("admin", *_admin));
    EXPECT_EQ("administrator", localRoles("ada"));
    EXPECT_FALSE(_users->doesUserExist("made"));
    PasswordQuality quality;
    _users->getPasswordQuality(quality, *_admin);
    EXPECT_NE(4, quality.minimumPasswordLength);
    EXPECT_EQ("administrator", osRoles("DOM\\wheel"));
    EXPECT_EQ("", osRoles("DOM\\ops"));
    IGSSConfigurationManager::RoleSet gina;
    _gss->getUserRoles("gina", gina, *_admin);
    EXPECT_TRUE(gina.empty());
    IGSSConfigurationManager::RoleSet lead;
    _gss->getUserRoles("ops\nlead", lead, *_admin);
    EXPECT_EQ(IGSSConfigurationManager::RoleSet{"administrator"}, lead);
    // And what was within its rights is done.
    EXPECT_EQ(0, _users->getPasswordAge("mona", *_admin));
    EXPECT_FALSE(signIn("sid", "sid-pass-2").IsNull());
    EXPECT_EQ("securityadministrator", localRoles("mona"));
    EXPECT_EQ("monitor", osRoles("DOM\\staff"));
}

TEST_F(KestoRankTest, TheAdministratorChangesEveryAccount)
{
    EXPECT_EQ("ok", outcome([&] { _users->setPasswordAge("ada", 0, *_admin); }));
    EXPECT_EQ("ok", outcome([&] { _users->changePassword("ada", "ada-pass-1", "ada-pass-2", *_admin); }));
    EXPECT_EQ("ok", outcome([&] { _users->setPasswordQuality(0, 4, 64, false, false, false, 0, *_admin); }));
    EXPECT_EQ("ok", outcome([&] { _users->changeUserRole("sam", "monitor", *_admin); }));
    EXPECT_EQ("ok", outcome([&] { _osLogin->deleteOSLoginRoleMapping("DOM\\wheel", USER, "administrator", *_admin); }));
    EXPECT_EQ("ok", outcome([&] { _users->deleteUser("ada", *_admin); }));
    const WXNSmrPtr<ISecurityToken> sid = signIn("sid", "sid-pass-1");
    EXPECT_EQ("AccessDenied: Delete user failed: Access Denied: an account cannot remove itself",
              outcome([&] { _users->deleteUser("sid", *sid); }));
    EXPECT_FALSE(_users->doesUserExist("ada"));
    EXPECT_EQ("monitor", localRoles("sam"));
}

}  // namespace
