// The LDAP configuration manager: what it does without a provider, and
// the operations that answer nothing or do nothing.
#include <functional>
#include <memory>

#include "ILDAPServer.h"
#include "LegacyConfigurationManager.h"
#include "LegacySecurityManager.h"
#include "LegacySecurityToken.h"
#include "LegacyTestSupport.h"
#include "RolesTestSupport.h"
#include "SecurityException.h"
#include "WexaProviderPluginManager.h"
#include "WexaSecurityRole.h"

namespace {

using legacytest::install;
using qumo::security::ILDAPRoleMappingEntity;

class LegacyConfigurationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().reset();
        _manager.reset(new qumo::LegacySecurityManager());
        _ldap = _manager->getLDAPConfigurationManager();
    }

    void addServer(const qumo::security::ISecurityToken& token)
    {
        _ldap->addLDAPServer("cfg", "ldaps", "host", 636, "dn", "pw", "u", "g", "uid", "cn", "gn",
                             "person", "group", "member", "cert", "", "", "", 30, 0, token);
    }

    std::string failure(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const WexaBaseException& e) {
            return wxntest::str(e.getMessage());
        }
        return "<no exception>";
    }

    std::unique_ptr<qumo::LegacySecurityManager> _manager;
    WXNSmrPtr<qumo::security::ILDAPConfigurationManager> _ldap;
};

TEST_F(LegacyConfigurationManagerTest, ListingsAreNullAndChangesDoNothing)
{
    // A caller that may do nothing at all.
    qumo::LegacySecurityToken stranger(legacytest::base64("nobody:x").c_str());
    install().takeLog();
    EXPECT_TRUE(_ldap->listLDAPServers(stranger).IsNull());
    EXPECT_TRUE(_ldap->listLDAPRoleMapping(stranger).IsNull());
    EXPECT_TRUE(_ldap->listLDAPRoleMapping(stranger, "x").IsNull());
    const ILDAPRoleMappingEntity::RoleMappingType type = ILDAPRoleMappingEntity::USER;
    EXPECT_TRUE(_ldap->listLDAPRoleMapping("cfg", type, "n", stranger).IsNull());
    EXPECT_TRUE(_ldap->listUsers("cfg", stranger).IsNull());
    EXPECT_TRUE(_ldap->listGroups("cfg", stranger).IsNull());
    _ldap->updateLDAPServer("cfg", "ldap", "h", 389, "", "", "", "", "", "", "", "", "", "", "",
                            "", "", "", 0, 0, stranger);
    _ldap->deleteLDAPServer("cfg", stranger);
    _ldap->updateLDAPRoleMapping(1, "cfg", type, "n", "monitor", stranger);
    _ldap->updateLDAPRoleMapping("cfg", type, "n", "monitor", stranger);
    _ldap->deleteLDAPRoleMapping(1, stranger);
    _ldap->deleteLDAPRoleMapping("cfg", type, "n", "monitor", stranger);
    EXPECT_TRUE(install().takeLog().empty());
}

// What is missing and what to do, as the pages show it.
const char* const MissingProvider =
    "The LDAP servers and role mappings of the legacy security manager are kept by the provider "
    "CommonAuthenticationProvider, which this server has not registered: register it, or use the "
    "toolkit security manager (setting PluginName of the category Security: kesto_security), "
    "which keeps them itself.";

TEST_F(LegacyConfigurationManagerTest, AddsNeedTheProviderBeforeTheCallerIsChecked)
{
    qumo::LegacySecurityToken stranger(legacytest::base64("nobody:x").c_str());
    ASSERT_EQ(nullptr, WexaProviderPluginManager::getWexaProviderPluginManager());
    EXPECT_EQ("Null Wexa Provider Plugin Manager", failure([&] { addServer(stranger); }));
    EXPECT_EQ("Null Wexa Provider Plugin Manager",
              failure([&] {
                  _ldap->addLDAPRoleMapping("srv", ILDAPRoleMappingEntity::GROUP, "g", "monitor",
                                            stranger);
              }));

    // A provider manager without the provider.
    WexaProviderPluginManager providers(
        WXNSmrPtr<IWexaRepository>(new rolestest::ProviderRepository()));
    EXPECT_EQ(MissingProvider, failure([&] { addServer(stranger); }));
    EXPECT_EQ(MissingProvider,
              failure([&] {
                  _ldap->addLDAPRoleMapping("srv", ILDAPRoleMappingEntity::GROUP, "g", "monitor",
                                            stranger);
              }));
}

}  // namespace
