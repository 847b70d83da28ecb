// The plug-in as the server meets it: loaded by name through the plug-in
// loader, then authentication and authorization through its contract.
#include "AccessDenials.h"
#include "IContext.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "LegacyTestSupport.h"
#include "QumoPluginLoader.h"
#include "SecurityException.h"

namespace {

using legacytest::install;
using qumo::security::ISecurityToken;

qumo::security::ISecurityManager& plugin()
{
    static WXNSmrPtr<qumo::security::ISecurityManager> manager = [] {
        install().reset();
        QumoConfigManager::getInstance()->setString("Security", "PluginName", "legacy_security");
        return qumo::QumoPluginLoader::getQumoPluginLoader()->getSecurityManager();
    }();
    EXPECT_FALSE(manager.IsNull());
    return *manager;
}

class NotLegacyToken : public ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return WXNString(""); }
};

TEST(LegacySecurityPlugin, ServicesOfThePlugIn)
{
    qumo::security::ISecurityManager& manager = plugin();
    WXNString name("old");
    manager.getPluginName(name);
    EXPECT_EQ("LegacySecurityPlugin", wxntest::str(name));
    EXPECT_EQ(manager.getAuthenticator().Get(), manager.getAuthenticator().Get());
    EXPECT_FALSE(manager.getUserManager().IsNull());
    EXPECT_FALSE(manager.getLDAPConfigurationManager().IsNull());
    EXPECT_TRUE(manager.getConfigurationManager().IsNull());
    EXPECT_TRUE(manager.getOSLoginConfigurationManager().IsNull());
    EXPECT_TRUE(manager.getGSSConfigurationManager().IsNull());
    EXPECT_TRUE(manager.getSecurityTokenService().IsNull());
}

TEST(LegacySecurityPlugin, Authentication)
{
    WXNSmrPtr<qumo::security::IAuthenticator> auth = plugin().getAuthenticator();
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {
        {"admin", legacytest::AdminPassword, true},
        {"admin", "Adm1n-pasS", false},
        {"admin", "", false},
        {"Admin", legacytest::AdminPassword, false},
        {"domain/admin", legacytest::AdminPassword, false},
        {"nobody", legacytest::AdminPassword, false},
    };
    install().takeLog();
    for (const Case& c : cases) {
        WXNSmrPtr<ISecurityToken> token = auth->authenticate(c.user, c.password, "host");
        EXPECT_EQ(c.accepted, !token.IsNull()) << c.user << " / " << c.password;
    }
    // A refusal is silent.
    EXPECT_TRUE(install().takeLog().empty());
    WXNSmrPtr<qumo::security::IContext> context;
    EXPECT_EQ(qumo::security::IContext::AUTH_FAILED, auth->continueAuthentication(context));
    EXPECT_EQ(qumo::security::IContext::AUTH_FAILED, auth->continueGssAuthentication(context));
    EXPECT_TRUE(auth->authenticate_digest("Digest x", "h").IsNull());
    EXPECT_TRUE(legacytest::contains(install().takeLog(),
                                     "QUMO|2|[LegacyAuthenticator]: Unimplemented authenticate_digest "
                                     "method call in QumoSecurityPlugin."));
}

TEST(LegacySecurityPlugin, AuthorizationByRoleWithACachePerToken)
{
    qumo::security::ISecurityManager& manager = plugin();
    WXNSmrPtr<qumo::security::IAuthenticator> auth = manager.getAuthenticator();
    WXNSmrPtr<ISecurityToken> admin = auth->authenticate("admin", legacytest::AdminPassword, "");
    ASSERT_FALSE(admin.IsNull());
    manager.getUserManager()->createUser("mon", "mon-pw", "monitor", *admin, 0);
    WXNSmrPtr<ISecurityToken> monitor = auth->authenticate("mon", "mon-pw", "");
    ASSERT_FALSE(monitor.IsNull());
    // A fresh token: the creation above cached the creator's answer.
    admin = auth->authenticate("admin", legacytest::AdminPassword, "");

    struct Case {
        const char* who;
        ISecurityToken* token;
        const char* nameSpace;
        const char* resource;
        const char* type;
        bool granted;
    } cases[] = {
        {"monitor", monitor.Get(), "root/cimv2", "CIM_ComputerSystem", "class", true},
        {"monitor", monitor.Get(), "root/vantor/qumo", "CreateUser", "method", false},
        {"monitor", monitor.Get(), "root/vantor/qumo", "ListUsers", "method", true},
        {"admin", admin.Get(), "root/vantor/qumo", "CreateUser", "method", true},
        {"admin", admin.Get(), "root/cimv2", "CIM_LogicalDisk", "class", false},
    };
    AccessDenials::instance().takeSummary(true);
    for (const Case& c : cases) {
        install().takeLog();
        EXPECT_EQ(c.granted, auth->authorize(c.nameSpace, c.resource, c.type, *c.token))
            << c.who << " " << c.resource;
        const legacytest::Lines lines = install().takeLog();
        EXPECT_TRUE(legacytest::contains(lines,
                                         std::string("QUMO|4|") +
                                             (c.granted ? "Authorization succeeded on "
                                                        : "Authorization failed  on ") +
                                             c.resource))
            << ::testing::PrintToString(lines);
        // The second answer comes from the token's cache: no line but a
        // refusal's, which is summed too.
        EXPECT_EQ(c.granted, auth->authorize(c.nameSpace, c.resource, c.type, *c.token));
        const std::string refusal = std::string("QUMO|4|Access denied to user \"") +
                                    (c.token == monitor.Get() ? "mon" : "admin") +
                                    "\" from client unknown: " + c.type + " " + c.nameSpace + ":" + c.resource;
        EXPECT_EQ(c.granted ? legacytest::Lines() : legacytest::Lines{refusal}, install().takeLog())
            << c.who << " " << c.resource;
    }
    // Each refusal counted, the cached ones too.
    std::vector<std::string> sums;
    for (const WXNString& line : AccessDenials::lines(AccessDenials::instance().takeSummary(true))) {
        const std::string text(line.data(), line.length());
        sums.push_back(text.substr(text.find(" s ") + 3));
    }
    EXPECT_EQ((std::vector<std::string>{
                  "for user \"admin\": 2 refusals of 1 resource (the first: class root/cimv2:CIM_LogicalDisk), "
                  "from 1 client",
                  "for user \"mon\": 2 refusals of 1 resource (the first: method root/vantor/qumo:CreateUser), "
                  "from 1 client",
                  "from client unknown: 4 refusals, for 2 users"}),
              sums);

    // A token of another plug-in.
    NotLegacyToken foreign;
    EXPECT_THROW(auth->authorize("root/cimv2", "CIM_ComputerSystem", "class", foreign),
                 std::bad_cast);
    QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", false);
    EXPECT_TRUE(auth->authorize("root/cimv2", "Anything", "class", foreign));
    QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", true);

    // Loopback connections pass while local filtering is off.
    EXPECT_TRUE(auth->authorizeClient("127.0.0.1", "127.0.0.1", false, true));
    EXPECT_TRUE(auth->authorizeClient("10.0.0.2", "10.0.0.1", false, false));
}

TEST(LegacySecurityPlugin, TokensCarryTheRoleOfTheirAccount)
{
    qumo::security::ISecurityManager& manager = plugin();
    WXNSmrPtr<qumo::security::IAuthenticator> auth = manager.getAuthenticator();
    WXNSmrPtr<ISecurityToken> admin = auth->authenticate("admin", legacytest::AdminPassword, "");
    ASSERT_FALSE(admin.IsNull());
    manager.getUserManager()->createUser("sec", "sec-pw", "securityadministrator", *admin, 0);
    manager.getUserManager()->createUser("mgr", "mgr-pw", "manager", *admin, 0);
    const struct {
        const char* user;
        const char* password;
        const char* role;
    } cases[] = {{"admin", legacytest::AdminPassword, "administrator"},
                 {"sec", "sec-pw", "securityadministrator"},
                 {"mgr", "mgr-pw", "manager"}};
    for (const auto& c : cases) {
        WXNSmrPtr<ISecurityToken> token = auth->authenticate(c.user, c.password, "");
        ASSERT_FALSE(token.IsNull()) << c.user;
        WXNString role("kept");
        EXPECT_TRUE(token->getAttributeByName("qumo::security::userRole", role)) << c.user;
        EXPECT_EQ(c.role, wxntest::str(role)) << c.user;
        // The user manager lists no roles; the token is where they are.
        EXPECT_EQ(0u, manager.getUserManager()->getUserRoles(c.user, *admin)->entries()) << c.user;
    }
    manager.getUserManager()->deleteUser("sec", *admin);
    manager.getUserManager()->deleteUser("mgr", *admin);
}

}  // namespace
