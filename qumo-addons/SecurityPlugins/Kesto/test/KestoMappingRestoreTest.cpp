// An OS-login mapping update whose new role cannot be given: the account
// keeps the role it had. This program links a service manager in place of
// the toolkit's whose role service refuses to add members to g_refused.
#include "KespaInternal.h"
#include "KestoAuthenticator.h"
#include "KestoOSLoginConfigurationManager.h"
#include "KestoTestSupport.h"
#include "SecurityException.h"

namespace {

std::string g_refused;
// Whether the refusal reads as a role the toolkit does not know.
bool g_refusedAsMissing = false;

class RefusingRoles : public KESPA::ROLE::IRoleManagement {
public:
    explicit RefusingRoles(const KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement>& roles) : _roles(roles) {}
    std::string getServiceName() const override { return _roles->getServiceName(); }
    void listRoleNames(std::vector<std::string>& names) override { _roles->listRoleNames(names); }
    void listRoleNames(const KESPA::TOKEN::Token& token, std::vector<std::string>& names) override
    {
        _roles->listRoleNames(token, names);
    }
    void listRoleNames(const KESPA::AUTHN::Identity& identity, std::vector<std::string>& names) override
    {
        _roles->listRoleNames(identity, names);
    }
    KESPA::RT::SmartPointer<KESPA::ROLE::IRole> createRole(const std::string& name) override
    {
        return _roles->createRole(name);
    }
    void addIdentities(const std::string& role, const KESPA::Set<KESPA::AUTHN::Identity>& identities) override
    {
        if (role == g_refused && g_refusedAsMissing)
            throw KESPA::EXCEPTIONS::ObjectNotFoundException("", role, "Role", -1, nullptr, "No such role",
                                                             __FILE__, __LINE__, __func__);
        if (role == g_refused)
            KESPA_THROW(IOException, "The role store cannot be written");
        _roles->addIdentities(role, identities);
    }
    void removeIdentities(const std::string& role, const KESPA::Set<KESPA::AUTHN::Identity>& identities) override
    {
        _roles->removeIdentities(role, identities);
    }
    bool checkRole(const KESPA::AUTHN::Identity& identity, const std::string& role) override
    {
        return _roles->checkRole(identity, role);
    }

private:
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> _roles;
};

class RefusingServiceManager : public KESPA::IServiceManager {
public:
    KESPA::RT::SmartPointer<KESPA::SVC::IService> retrieveService(const std::string& name,
                                                                  const KESPA::AttributeVector& attributes) override
    {
        KESPA::RT::SmartPointer<KESPA::SVC::IService> service = _toolkit->retrieveService(name, attributes);
        if (name != "RoleManagement" || !service)
            return service;
        return new RefusingRoles(service);
    }

private:
    KESPA::RT::SmartPointer<KESPA::IServiceManager> _toolkit = KESPA::INTERNAL::newServiceManager();
};

}  // namespace

namespace KESPA {
namespace INTERNAL {

RT::SmartPointer<IServiceManager> makeServiceManager()
{
    return new RefusingServiceManager();
}

}  // namespace INTERNAL
}  // namespace KESPA

namespace {

using namespace qumo::security;
using namespace kestotest;

TEST(KestoMappingRestore, AFailedUpdateGivesTheOldRoleBack)
{
    install().freshToolkitDirectory();
    QumoConfigManager::getInstance()->setString("Security", "KestoOSLoginPAMService", "no/such/service");
    std::unique_ptr<KestoSecurityManager> manager = start();
    {
        WXNSmrPtr<KestoOSLoginConfigurationManager> osLogin;
        ForceCopySmrPtr(osLogin, manager->getOSLoginConfigurationManager());
        WXNSmrPtr<ISecurityToken> admin = manager->getAuthenticator()->authenticate("admin", AdminPassword, "host");
        ASSERT_FALSE(admin.IsNull());
        osLogin->addOSLoginRoleMapping("DOM\\olga", ILDAPRoleMappingEntity::USER, "manager", *admin);
        g_refused = "monitor";
        std::string message;
        try {
            osLogin->updateOSLoginRoleMapping("DOM\\olga", ILDAPRoleMappingEntity::USER, "monitor", *admin);
        } catch (OperationFailedException& e) {
            message = wxntest::str(e.getMessage());
        }
        EXPECT_EQ("Map OSLogin Role failed: the role store cannot be written.", message);
        WXNSmrPtr<WXNValSlist<WXNString> > roles =
            osLogin->getRoles("DOM\\olga", ILDAPRoleMappingEntity::USER, *admin);
        ASSERT_EQ(1u, roles->entries());
        EXPECT_EQ("manager", wxntest::str(roles->at(0)));

        // A role gone from the toolkit between the check and the change.
        g_refusedAsMissing = true;
        install().takeLog();
        message.clear();
        try {
            osLogin->addOSLoginRoleMapping("DOM\\bob", ILDAPRoleMappingEntity::USER, "monitor", *admin);
        } catch (OperationFailedException& e) {
            message = wxntest::str(e.getMessage());
        }
        EXPECT_EQ("Map OSLogin Role failed: no such role.", message);
        EXPECT_TRUE(contains(install().takeLog(), "KestoOSLoginConfigurationManager|4|" + message));
        EXPECT_EQ(0u, osLogin->getRoles("DOM\\bob", ILDAPRoleMappingEntity::USER, *admin)->entries());
        g_refused.clear();
        g_refusedAsMissing = false;
    }
    stop(manager);
}

}  // namespace
