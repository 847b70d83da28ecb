// OS-login and GSS role mappings, the GSS authorization, the interactive
// sign-in and its context, and the GSS classes, through a started security
// manager over a real toolkit directory. The OS-login accounts here carry
// a domain, so no PAM service is asked for them; the PAM service setting
// names no service, so the toolkit offers no OS-login authority.
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "GSS.h"
#include "IChoiceCredential.h"
#include "KespaInternal.h"
#include "KestoAuthenticator.h"
#include "KestoContext.h"
#include "KestoCredentialsProvider.h"
#include "KestoGSSConfigurationManager.h"
#include "KestoOSLoginConfigurationManager.h"
#include "KestoSecurityToken.h"
#include "KestoSecurityTokenService.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "QumoChoiceCredential.h"
#include "QumoStringCredential.h"
#include "SecurityException.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

const char* const NoAuthority =
    "OperationFailed: No OS-login authority is configured: the machine's accounts sign in through the PAM service "
    "that the setting KestoOSLoginPAMService names (\"qumo\" when it is not set), and that service is not installed "
    "(no file of its name in /etc/pam.d).";

const ILDAPRoleMappingEntity::RoleMappingType USER = ILDAPRoleMappingEntity::USER;
const ILDAPRoleMappingEntity::RoleMappingType GROUP = ILDAPRoleMappingEntity::GROUP;

class KestoMappingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
        QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", true);
        QumoConfigManager::getInstance()->setString("Security", "KestoOSLoginPAMService", "no/such/service");
        _manager = start();
        ForceCopySmrPtr(_users, _manager->getUserManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        ForceCopySmrPtr(_osLogin, _manager->getOSLoginConfigurationManager());
        ForceCopySmrPtr(_gss, _manager->getGSSConfigurationManager());
        _admin = _authenticator->authenticate("admin", AdminPassword, "127.0.0.1");
        ASSERT_FALSE(_admin.IsNull());
        _users->createUser("mona", "mona-password", "monitor", *_admin, -1);
        _monitor = _authenticator->authenticate("mona", "mona-password", "127.0.0.1");
        ASSERT_FALSE(_monitor.IsNull());
        install().takeLog();
    }
    void TearDown() override
    {
        _admin = WXNSmrPtr<ISecurityToken>();
        _monitor = WXNSmrPtr<ISecurityToken>();
        _users = WXNSmrPtr<KestoUserManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        _osLogin = WXNSmrPtr<KestoOSLoginConfigurationManager>();
        _gss = WXNSmrPtr<KestoGSSConfigurationManager>();
        stop(_manager);
    }

    // "Kind: message" of what the call throws, "ok" when it returns.
    template <class F>
    std::string outcome(F call)
    {
        try {
            call();
        } catch (AccessDeniedException& e) {
            return "AccessDenied: " + wxntest::str(e.getMessage());
        } catch (ObjectAlreadyExistsException& e) {
            return "AlreadyExists: " + wxntest::str(e.getMessage());
        } catch (ObjectDoesntExistException& e) {
            return "DoesntExist: " + wxntest::str(e.getMessage());
        } catch (InvalidArgumentException& e) {
            return "InvalidArgument: " + wxntest::str(e.getMessage());
        } catch (OperationFailedException& e) {
            return "OperationFailed: " + wxntest::str(e.getMessage());
        }
        return "ok";
    }
    std::string osRoles(const char* name, ILDAPRoleMappingEntity::RoleMappingType type)
    {
        WXNSmrPtr<WXNValSlist<WXNString> > roles = _osLogin->getRoles(name, type, *_admin);
        std::string text;
        for (uint64_t i = 0; i < roles->entries(); ++i)
            text += (i == 0 ? "" : ",") + wxntest::str(roles->at(i));
        return text;
    }
    static std::string joined(const IGSSConfigurationManager::RoleSet& roles)
    {
        std::string text;
        for (const WXNString& role : roles)
            text += (text.empty() ? "" : ",") + wxntest::str(role);
        return text;
    }
    std::string gssUserRoles(const char* name)
    {
        IGSSConfigurationManager::RoleSet roles;
        _gss->getUserRoles(name, roles, *_admin);
        return joined(roles);
    }
    std::string rolesStore() { return readAll(install().toolkitDirectory() + "/kespa-roles.kst"); }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<KestoOSLoginConfigurationManager> _osLogin;
    WXNSmrPtr<KestoGSSConfigurationManager> _gss;
    WXNSmrPtr<ISecurityToken> _admin, _monitor;
};

TEST_F(KestoMappingsTest, OSLoginMappingsAnswerTheirMessages)
{
    KestoOSLoginConfigurationManager& m = *_osLogin;
    const ISecurityToken& admin = *_admin;
    const ISecurityToken& mona = *_monitor;
    const struct {
        std::function<void()> call;
        const char* outcome;
        const char* olgaRoles;  // DOM\olga's roles afterwards
    } steps[] = {
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", USER, "manager", admin); }, "ok", "manager"},
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", USER, "monitor", admin); },
         "AlreadyExists: Add OSLogin Role Mapping failed: Role \"manager\" already associated to account "
         "olga@DOM:OSLogin",
         "manager"},
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", USER, "Manager", admin); },
         "OperationFailed: Add OSLogin Role Mapping failed: Cannot find \"Manager\" role.", "manager"},
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", ILDAPRoleMappingEntity::UNKNOWN, "monitor", admin); },
         "InvalidArgument: Invalid account type: 2", "manager"},
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", USER, "monitor", mona); },
         "AccessDenied: Add OSLogin Role Mapping failed: Access denied for user \"mona\" to perform this operation.",
         "manager"},
        {[&] { m.updateOSLoginRoleMapping("DOM\\olga", USER, "MANAGER", admin); },
         "OperationFailed: Update OSLogin Role Mapping failed: Cannot find \"MANAGER\" role.", "manager"},
        {[&] { m.updateOSLoginRoleMapping("DOM\\olga", USER, "manager", admin); },
         "AlreadyExists: Update OSLogin Role Mapping failed: Role \"manager\" already associated to account "
         "olga@DOM:OSLogin",
         "manager"},
        {[&] { m.updateOSLoginRoleMapping("DOM\\olga", USER, "monitor", mona); },
         "AccessDenied: Update OSLogin Role Mapping failed: Access denied for user \"mona\" to perform this "
         "operation.",
         "manager"},
        {[&] { m.updateOSLoginRoleMapping("DOM\\olga", USER, "monitor", admin); }, "ok", "monitor"},
        {[&] { m.updateOSLoginRoleMapping("DOM\\bob", USER, "monitor", admin); },
         "DoesntExist: Update OSLogin Role Mapping failed: No roles exist for user bob@DOM:OSLogin", "monitor"},
        {[&] { m.deleteOSLoginRoleMapping("DOM\\olga", USER, "manager", admin); },
         "DoesntExist: Delete OSLogin Role Mapping failed: Role \"manager\" is not associated to account "
         "olga@DOM:OSLogin",
         "monitor"},
        {[&] { m.deleteOSLoginRoleMapping("DOM\\olga", USER, "monitor", mona); },
         "AccessDenied: Delete OSLogin Role Mapping failed: Access denied for user \"mona\" to perform this "
         "operation.",
         "monitor"},
        {[&] { m.deleteOSLoginRoleMapping("DOM\\olga", USER, "nosuch", admin); },
         "OperationFailed: Delete OSLogin Role Mapping failed: Cannot find \"nosuch\" role.", "monitor"},
        {[&] { m.getRoles("DOM\\olga", USER, mona); },
         "AccessDenied: Get OSLogin Roles failed: Access denied for user \"mona\" to perform this operation.",
         "monitor"},
        // A group of the same name, and the same user in another domain,
        // are other accounts.
        {[&] { m.addOSLoginRoleMapping("DOM\\olga", GROUP, "administrator", admin); }, "ok", "monitor"},
        {[&] { m.addOSLoginRoleMapping("OTHER\\olga", USER, "administrator", admin); }, "ok", "monitor"},
        {[&] { m.deleteOSLoginRoleMapping("DOM\\olga", USER, "monitor", admin); }, "ok", ""},
        // Without a domain the account is the OS-login authority's, and
        // there is none.
        {[&] { m.addOSLoginRoleMapping("olga", USER, "monitor", admin); },
         NoAuthority, ""},
        {[&] { m.getRoles("olga", USER, admin); },
         NoAuthority, ""},
        {[&] { m.getAuthorityName(); },
         NoAuthority, ""},
    };
    int row = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(step.outcome, outcome(step.call)) << "row " << row;
        EXPECT_EQ(step.olgaRoles, osRoles("DOM\\olga", USER)) << "row " << row;
        ++row;
    }
    EXPECT_EQ("administrator", osRoles("DOM\\olga", GROUP));
    EXPECT_EQ("administrator", osRoles("OTHER\\olga", USER));
}

TEST_F(KestoMappingsTest, APamServiceWithoutItsOwnFileIsNoAuthority)
{
    // PAM would start it as "other"; the machine's accounts are no OS-login
    // authority the setting asked for.
    struct stat status;
    ASSERT_NE(0, ::stat("/etc/pam.d/qumo-absent-service", &status));
    QumoConfigManager::getInstance()->setString("Security", "KestoOSLoginPAMService", "qumo-absent-service");
    EXPECT_EQ(NoAuthority,
              outcome([&] { _osLogin->getAuthorityName(); }));
    EXPECT_EQ(NoAuthority,
              outcome([&] { _osLogin->addOSLoginRoleMapping("olga", USER, "monitor", *_admin); }));
}

TEST_F(KestoMappingsTest, OSLoginSuccessAndFailureLines)
{
    _osLogin->addOSLoginRoleMapping("DOM\\olga", USER, "manager", *_admin);
    _osLogin->updateOSLoginRoleMapping("DOM\\olga", USER, "monitor", *_admin);
    _osLogin->deleteOSLoginRoleMapping("DOM\\olga", USER, "monitor", *_admin);
    (void)outcome([&] { _osLogin->addOSLoginRoleMapping("DOM\\olga", USER, "nosuch", *_admin); });
    Lines mine = install().takeLog();
    mine.erase(std::remove_if(mine.begin(), mine.end(),
                              [](const std::string& l) { return l.compare(0, 33, "KestoOSLoginConfigurationManager|") != 0 && l.compare(0, 15, "SecurityChange|") != 0; }),
               mine.end());
    EXPECT_EQ((Lines{"SecurityChange|3|OS-login user \"DOM\\x5colga\" mapped to the role \"manager\", by user \"admin\" "
                     "from an unknown client",
                     "SecurityChange|3|OS-login user \"DOM\\x5colga\" mapped to the role \"monitor\" instead of "
                     "\"manager\", by user \"admin\" from an unknown client",
                     "SecurityChange|3|Mapping of the OS-login user \"DOM\\x5colga\" to the role \"monitor\" deleted, "
                     "by user \"admin\" from an unknown client",
                     "KestoOSLoginConfigurationManager|2|Add OSLogin Role Mapping failed: Cannot find \"nosuch\" "
                     "role."}),
              mine);
}

// An OS-login user's token carries its groups: its text keeps them, and
// its roles (for the token service and for authorization) are its groups'
// and its own.
TEST_F(KestoMappingsTest, OSLoginTokensHaveTheRolesOfTheirGroupsAndTheirOwn)
{
    _osLogin->addOSLoginRoleMapping("LAB\\staff", GROUP, "monitor", *_admin);
    _osLogin->addOSLoginRoleMapping("LAB\\olga", USER, "manager", *_admin);
    const KESPA::TOKEN::Token signedIn = KESPA::INTERNAL::newNativeToken(
        KESPA::createIdentity(KESPA::createAuthorityId("LAB", "OSLogin"), KESPA::AUTHN::createUserAccount("olga")),
        {"staff", "other"});
    const KESPA::TOKEN::Token reread = _manager->getKestoTokenSvc()->createToken(signedIn->toString(),
                                                                                KESPA::AttributeVector());
    EXPECT_EQ((std::vector<std::string>{"staff", "other"}), reread->getGroups());
    KestoSecurityToken token(_manager.get(), reread);
    WXNSmrPtr<KestoSecurityTokenService> service;
    ForceCopySmrPtr(service, _manager->getSecurityTokenService());
    WXNSmrPtr<WXNValSlist<WXNString> > roles = service->getRoles(token, token);
    ASSERT_EQ(2u, roles->entries());
    EXPECT_EQ("monitor", wxntest::str(roles->at(0)));
    EXPECT_EQ("manager", wxntest::str(roles->at(1)));
    // CIM_ComputerSystem is the monitors': granted through the group.
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", token));
    _osLogin->deleteOSLoginRoleMapping("LAB\\staff", GROUP, "monitor", *_admin);
    KestoSecurityToken later(_manager.get(), reread);
    EXPECT_FALSE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", later));
}

TEST_F(KestoMappingsTest, GSSMappingsAreWholeSetsOfLowerCasedNames)
{
    _gss->mapUser("Gina", {"manager", "monitor"}, *_admin);
    EXPECT_EQ("manager,monitor", gssUserRoles("GINA"));
    // The same set again, and one differing only in letter case: no write.
    const std::string before = rolesStore();
    _gss->mapUser("gina", {"MONITOR", "Manager"}, *_admin);
    EXPECT_EQ(before, rolesStore());
    _gss->mapUser("gina", {"monitor", "administrator"}, *_admin);
    EXPECT_EQ("administrator,monitor", gssUserRoles("Gina"));

    _gss->mapGroup("Staff", {"monitor"}, *_admin);
    IGSSConfigurationManager::RoleSet roles = {"kept"};
    _gss->getGroupRoles("STAFF", roles, *_admin);
    EXPECT_EQ("kept,monitor", joined(roles));
    _gss->mapGroup("staff", {}, *_admin);
    roles.clear();
    _gss->getGroupRoles("staff", roles, *_admin);
    EXPECT_EQ("", joined(roles));
    // A role the toolkit lacks is logged, not raised; the roles before it
    // are written.
    install().takeLog();
    _gss->mapUser("gina", {"aaa-none", "monitor"}, *_admin);
    EXPECT_TRUE(anyContains(install().takeLog(), "KestoGSSConfigurationManager|2|"));
    EXPECT_EQ("monitor", gssUserRoles("gina"));

    // A refused caller changes nothing.
    const struct {
        std::function<void()> call;
        const char* outcome;
    } refused[] = {
        {[&] { _gss->mapUser("gina", {}, *_monitor); },
         "AccessDenied: mapUser failed: Access denied for token: \"mona\"."},
        {[&] { _gss->mapGroup("staff", {"monitor"}, *_monitor); },
         "AccessDenied: mapGroup failed: Access denied for token: \"mona\"."},
        {[&] {
             IGSSConfigurationManager::RoleSet r;
             _gss->getUserRoles("gina", r, *_monitor);
         },
         "AccessDenied: getUserRoles failed: Access denied for token: \"mona\"."},
        {[&] {
             IGSSConfigurationManager::RoleSet r;
             _gss->getGroupRoles("staff", r, *_monitor);
         },
         "AccessDenied: getGroupRoles failed: Access denied for token: \"mona\"."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.outcome, outcome(r.call));
    EXPECT_EQ("monitor", gssUserRoles("gina"));
}

TEST_F(KestoMappingsTest, GSSCallersAreAuthorizedByTheirGroupsThenTheirOwnRoles)
{
    const WXNString resource = "root/cimv2:CIM_ComputerSystem";
    _gss->mapGroup("staff", {"manager", "monitor"}, *_admin);
    _gss->mapUser("gina", {"monitor", "administrator"}, *_admin);
    install().takeLog();
    const struct {
        const char* user;
        std::set<WXNString> groups;
        const char* resourceName;
        bool granted;
        const char* line;
    } cases[] = {
        {"nobody", {}, "root/cimv2:CIM_ComputerSystem", false,
         "KestoGSSConfigurationManager|4|User: nobody is unauthorized for resource: root/cimv2:CIM_ComputerSystem "
         "checked roles: []"},
        {"Gina", {"Staff"}, "root/cimv2:CIM_ComputerSystem", true,
         "KestoGSSConfigurationManager|4|User: Gina is authorized for resource: root/cimv2:CIM_ComputerSystem by "
         "having role: monitor"},
        // monitor, held through the group and directly, is asked once.
        {"gina", {"staff"}, "root/cimv2:Other", false,
         "KestoGSSConfigurationManager|4|User: gina is unauthorized for resource: root/cimv2:Other checked roles: "
         "[administrator,manager,monitor,]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.granted, _gss->isAuthorized(c.user, c.groups, c.resourceName, "class")) << c.user;
        Lines lines = install().takeLog();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.compare(0, 29, "KestoGSSConfigurationManager|") != 0; }),
                    lines.end());
        EXPECT_EQ((Lines{c.line}), lines) << c.user;
    }
    // Through the authenticator: the GSS authorizer's answer.
    gss::GSSSecurityToken member("gina", {"staff"});
    gss::GSSSecurityToken stranger("eve");
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", member));
    EXPECT_FALSE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", stranger));
}

TEST_F(KestoMappingsTest, InteractiveSignIn)
{
    // The caller's credentials are not handed on: the first step asks for
    // the user name only, as there is one authority.
    CredentialsVector offered;
    WXNSmrPtr<ICredential> name(new QumoStringCredential("UserNameCredential", ""));
    name->setValue("admin");
    offered["UserNameCredential"] = name;
    WXNSmrPtr<IContext> context = _authenticator->startAuthentication("any", offered);
    ASSERT_FALSE(context.IsNull());
    EXPECT_EQ(IContext::AUTH_CONT, context->getAuthenticationStatus());
    EXPECT_TRUE(context->getToken().IsNull());
    CredentialsVector wanted = context->getCredentials();
    ASSERT_EQ(1u, wanted.size());
    EXPECT_EQ(ICredential::STRING, wanted.begin()->second->getType());
    EXPECT_EQ("UserNameCredential", wanted.begin()->first);
    EXPECT_EQ("", wxntest::str(wanted.begin()->second->getValue()));

    // A map without it is refused.
    EXPECT_EQ("InvalidArgument: The credential UserNameCredential is missing",
              outcome([&] { context->update(CredentialsVector()); }));
    context->update(offered);
    EXPECT_EQ(IContext::AUTH_CONT, _authenticator->continueAuthentication(context));
    wanted = context->getCredentials();
    ASSERT_EQ(1u, wanted.size());
    EXPECT_EQ("PasswordCredential", wanted.begin()->first);

    auto answer = [&](const char* password) {
        CredentialsVector given;
        WXNSmrPtr<ICredential> secret(new QumoStringCredential("PasswordCredential", ""));
        secret->setValue(password);
        given["PasswordCredential"] = secret;
        context->update(given);
        return _authenticator->continueAuthentication(context);
    };
    // A refused password is asked again; the right one signs in.
    EXPECT_EQ(IContext::AUTH_CONT, answer("wrong-1"));
    EXPECT_EQ("PasswordCredential", context->getCredentials().begin()->first);
    EXPECT_EQ(IContext::AUTH_SUCCESS, answer(AdminPassword));
    EXPECT_EQ(IContext::AUTH_SUCCESS, context->getAuthenticationStatus());
    WXNSmrPtr<ISecurityToken> one = context->getToken(), two = context->getToken();
    ASSERT_FALSE(one.IsNull());
    EXPECT_NE(one.Get(), two.Get());
    WXNString user, again;
    dynamic_cast<KestoSecurityToken&>(*one).getUserID(user);
    dynamic_cast<KestoSecurityToken&>(*two).getUserID(again);
    EXPECT_EQ("admin", wxntest::str(user));
    EXPECT_EQ("admin", wxntest::str(again));

    // Three refused rounds fail the sign-in.
    context = _authenticator->startAuthentication("any", offered);
    context->update(offered);
    ASSERT_EQ(IContext::AUTH_CONT, _authenticator->continueAuthentication(context));
    EXPECT_EQ(IContext::AUTH_CONT, answer("wrong-1"));
    EXPECT_EQ(IContext::AUTH_CONT, answer("wrong-2"));
    EXPECT_EQ(IContext::AUTH_FAILED, answer("wrong-3"));
    EXPECT_TRUE(context->getToken().IsNull());
    EXPECT_TRUE(context->getCredentials().empty());

    // A context of another sign-in: the null-dereference error.
    WXNSmrPtr<IContext> foreign(new gss::GSSContext());
    EXPECT_THROW(_authenticator->continueAuthentication(foreign), WexaBaseException);
}

// A toolkit answer of the test's own making: any status, any credentials.
class MadeResponse : public KESPA::AUTHN::IAuthenticationResponse {
public:
    MadeResponse(int status, const KESPA::AUTHN::CredentialVector& credentials)
        : _status(status), _credentials(credentials)
    {
    }
    KESPA::AUTHN::CredentialVector& getCredentials() override { return _credentials; }
    const KESPA::AUTHN::CredentialVector& getCredentials() const override { return _credentials; }
    KESPA::AUTHN::KESPA_AuthenticationStatus getAuthenticationStatus() const override
    {
        return static_cast<KESPA::AUTHN::KESPA_AuthenticationStatus>(_status);
    }
    KESPA::TOKEN::Token getToken() const override { return KESPA::TOKEN::Token(); }

private:
    int _status;
    KESPA::AUTHN::CredentialVector _credentials;
};

TEST_F(KestoMappingsTest, ContextUpdateAndStatusConversion)
{
    KESPA::AUTHN::Credential choice = KESPA::AUTHN::createCredential("AuthorityCredential", "Choice", "Authority");
    choice->addChoice("LocalDirectory");
    choice->addChoice("OSLogin");
    KESPA::AUTHN::Credential user = KESPA::AUTHN::createCredential("UserNameCredential", "String", "User");
    KESPA::AUTHN::Credential message = KESPA::AUTHN::createCredential("Notice", "Message", "Hello");
    KESPA::RT::SmartPointer<MadeResponse> response = new MadeResponse(0, {user, choice});
    KestoContext context(_manager.get(), response.get());

    WXNSmrPtr<ICredential> text(new QumoStringCredential("AuthorityCredential", ""));
    WXNSmrPtr<ICredential> name(new QumoStringCredential("UserNameCredential", ""));
    name->setValue("olga");
    WXNSmrPtr<QumoChoiceCredential> picked(new QumoChoiceCredential("AuthorityCredential", "", {}));
    picked->setChoiceIndex(1);
    WXNSmrPtr<ICredential> pickedCredential;
    CopySmrPtr(pickedCredential, picked);
    WXNSmrPtr<QumoChoiceCredential> beyond(new QumoChoiceCredential("AuthorityCredential", "", {}));
    beyond->setChoiceIndex(2);
    WXNSmrPtr<ICredential> beyondCredential;
    CopySmrPtr(beyondCredential, beyond);

    // A text under a choice's name: refused, the user name before it kept.
    EXPECT_EQ("InvalidArgument: The credential AuthorityCredential is not a choice",
              outcome([&] { context.update({{"UserNameCredential", name}, {"AuthorityCredential", text}}); }));
    EXPECT_TRUE(user->assigned());
    EXPECT_FALSE(choice->assigned());
    EXPECT_EQ("InvalidArgument: The choice of the credential AuthorityCredential is not offered",
              outcome([&] { context.update({{"UserNameCredential", name}, {"AuthorityCredential", beyondCredential}}); }));
    EXPECT_EQ("ok", outcome([&] {
                  context.update({{"UserNameCredential", name}, {"AuthorityCredential", pickedCredential},
                                  {"Unasked", text}});
              }));
    EXPECT_EQ("olga", user->retrieveValue());
    EXPECT_EQ("OSLogin", choice->retrieveValue());

    KestoContext noticing(_manager.get(), KESPA::RT::SmartPointer<MadeResponse>(new MadeResponse(0, {message})).get());
    EXPECT_EQ("InvalidArgument: The credential Notice is of a kind that cannot be answered",
              outcome([&] { noticing.update({{"Notice", text}}); }));

    const struct {
        int toolkit;
        IContext::AuthenticationStatus context;
        const char* converted;
    } statuses[] = {
        {0, IContext::AUTH_CONT, "0"},
        {1, IContext::AUTH_SUCCESS, "1"},
        {2, IContext::AUTH_FAILED, "2"},
        {7, IContext::AUTH_CONT, "InvalidArgument: Unknown authentication status 7"},
    };
    for (const auto& s : statuses) {
        KestoContext c(_manager.get(), KESPA::RT::SmartPointer<MadeResponse>(new MadeResponse(s.toolkit, {})).get());
        EXPECT_EQ(s.context, c.getAuthenticationStatus()) << s.toolkit;
        std::string converted;
        const std::string thrown = outcome([&] {
            converted = std::to_string(KestoContext::cvtStatusKespa2Qumo(
                static_cast<KESPA::AUTHN::KESPA_AuthenticationStatus>(s.toolkit)));
        });
        EXPECT_EQ(s.converted, thrown == "ok" ? converted : thrown) << s.toolkit;
    }
}

TEST_F(KestoMappingsTest, GSSClassesAndTheGSSSignIn)
{
    gss::GSSSecurityToken two("gina", {"b-team", "a-team"});
    gss::GSSSecurityToken none("eve");
    EXPECT_EQ("User: gina, Groups:[a-team,b-team,]", wxntest::str(two.toString()));
    EXPECT_EQ("User: eve, Groups:[]", wxntest::str(none.toString()));
    WXNString value = "untouched";
    EXPECT_FALSE(two.getAttributeByName("UserName", value));
    EXPECT_EQ("untouched", wxntest::str(value));
    EXPECT_TRUE(two.getAttributeByName("username", value));
    EXPECT_EQ("gina", wxntest::str(value));

    gss::GSSCredential credential((WXNBuffer()));
    credential.setValue("YWJj");
    EXPECT_EQ(3u, credential.getBuffer().size());
    EXPECT_EQ("YWJj", wxntest::str(credential.getValue()));
    EXPECT_EQ("GSSToken", wxntest::str(credential.getName()));
    EXPECT_EQ(ICredential::GSS, credential.getType());

    gss::GSSContext context;
    WXNSmrPtr<ICredential> next(new QumoStringCredential("GSSToken", ""));
    next->setValue("ZGVm");
    context.update({{"GSSToken", next}});
    const CredentialsVector reply = context.getCredentials();
    ASSERT_EQ(1u, reply.size());
    EXPECT_EQ("GCC credential", reply.begin()->first);
    EXPECT_EQ("ZGVm", wxntest::str(reply.begin()->second->getValue()));

    // No mechanism: the sign-in is refused without an exception.
    EXPECT_TRUE(gss::GSS::getInstance().IsNull());
    QumoStringCredential token("GSSToken", "");
    token.setValue("YWJj");
    EXPECT_TRUE(_authenticator->startGssAuthentication(token).IsNull());
    WXNSmrPtr<IContext> held(new gss::GSSContext());
    EXPECT_EQ(IContext::AUTH_FAILED, _authenticator->continueGssAuthentication(held));
    WXNSmrPtr<IContext> nothing;
    EXPECT_EQ(IContext::AUTH_FAILED, _authenticator->continueGssAuthentication(nothing));
}

// Eight administrators at once on one account's mappings: four on its
// OS-login mapping (each adding then deleting a role of its own), four on
// its GSS roles (each writing a set of one role of its own). Every answer
// and every state seen must be one that some serial order of the calls
// gives: never two OS-login roles, every GSS set one of those written.
TEST_F(KestoMappingsTest, ConcurrentChangesOfOneAccount)
{
    const char* const roles[] = {"administrator", "manager", "monitor", "securityadministrator"};
    std::atomic<int> impossible(0), unexpected(0);
    std::atomic<int> added[4] = {}, deleted[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string add = outcome([&] { _osLogin->addOSLoginRoleMapping("DOM\\conc", USER, roles[t], *_admin); });
                if (add == "ok")
                    ++added[t];
                else if (add.find("already associated to account conc@DOM:OSLogin") == std::string::npos)
                    ++unexpected;
                if (_osLogin->getRoles("DOM\\conc", USER, *_admin)->entries() > 1)
                    ++impossible;
                const std::string del = outcome([&] { _osLogin->deleteOSLoginRoleMapping("DOM\\conc", USER, roles[t], *_admin); });
                if (del == "ok")
                    ++deleted[t];
                else if (del.find("is not associated to account conc@DOM:OSLogin") == std::string::npos)
                    ++unexpected;
            }
        });
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                _gss->mapUser("conc", {roles[t]}, *_admin);
                IGSSConfigurationManager::RoleSet seen;
                _gss->getUserRoles("Conc", seen, *_admin);
                if (seen.size() != 1)
                    ++impossible;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, impossible.load());
    EXPECT_EQ(0, unexpected.load());
    int adds = 0;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(added[t].load(), deleted[t].load()) << roles[t];
        adds += added[t].load();
    }
    EXPECT_GT(adds, 0);
    EXPECT_EQ("", osRoles("DOM\\conc", USER));
    const std::string last = gssUserRoles("conc");
    EXPECT_TRUE(last == roles[0] || last == roles[1] || last == roles[2] || last == roles[3]) << last;
}

}  // namespace
