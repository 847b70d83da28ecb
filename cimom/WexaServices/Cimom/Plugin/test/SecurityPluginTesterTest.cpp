// The security plug-in test harness: credentials come only from the
// settings the test supplies, the one public entry creates the configured
// user and swallows security exceptions only, and the listing operations
// print their fixed layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FakeSecurity.h"
#include "ILogDestination.h"
#include "QumoConfigManager.h"
#include "QumoSecurityManager.h"
#include "SecurityPluginTester.h"
#include "WXNLog.h"

using fakesec::FakeSecurityManager;
using fakesec::FakeSecurityState;
using fakesec::StatePtr;
using qumo::security::SecurityPluginTester;

namespace {

// The protected operations, reachable for the test.
class Tester : public SecurityPluginTester {
public:
    explicit Tester(qumo::security::ISecurityManager* m) : SecurityPluginTester(m) {}
    using SecurityPluginTester::testChangeUserRole;
    using SecurityPluginTester::testResetUserPassword;
    using SecurityPluginTester::testTokenService;
    using SecurityPluginTester::testDeleteLDAPServer;
    using SecurityPluginTester::testupdateLDAPServer;
    using SecurityPluginTester::testListLDAPServers;
    using SecurityPluginTester::testaddLDAPRoleMapping;
    using SecurityPluginTester::testupdateLDAPRoleMapping;
    using SecurityPluginTester::testdeleteLDAPRoleMapping;
    using SecurityPluginTester::testListLDAPRoleMappings;
};

template <class F>
std::string captureStdout(F f)
{
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    try {
        f();
    } catch (...) {
        std::cout.rdbuf(saved);
        throw;
    }
    std::cout.rdbuf(saved);
    return out.str();
}

// Lines of one log, as "source|severity|text".
class RecordingLog : public qumo::log::ILogDestination {
public:
    void log(const char* providerName, Severity severity, uint32_t, const char* msg) override {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(std::string(providerName ? providerName : "") + "|" + std::to_string(severity) + "|" +
                        (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

RecordingLog* g_serverLog = nullptr;
RecordingLog* g_securityLog = nullptr;

// The server registers both logs at start-up; so does this program.
class Logs : public ::testing::Environment {
public:
    void SetUp() override {
        g_serverLog = new RecordingLog();
        g_securityLog = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, g_serverLog, "server");
        WXNLog::Initialize(WXNLog::SECURITYLOG, g_securityLog, "security");
    }
};
::testing::Environment* const g_logs = ::testing::AddGlobalTestEnvironment(new Logs());

void setting(const char* name, const char* value)
{
    QumoConfigManager::getInstance()->setString("SecurityPluginTester", name, value);
}

class WxnSecurityPluginTester : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<FakeSecurityState>();
        state->adminUser = "Site/root";
        state->accounts["Site/root"] = fakesec::Account{"s3cret-from-test", "administrator"};
        state->accounts["operator"] = fakesec::Account{"old", "monitor"};
        setting("AdminUser", "Site/root");
        setting("AdminPassword", "s3cret-from-test");
        setting("NewUser", "alice");
        setting("NewUserRole", "monitor");
        setting("ResetUser", "operator");
        setting("ResetPassword", "fresh-from-test");
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
        g_serverLog->take();
        g_securityLog->take();
    }
    void TearDown() override {
        for (const char* name : {"AdminUser", "AdminPassword", "NewUser", "NewUserRole", "ResetUser",
                                 "ResetPassword"})
            setting(name, "");
    }
    StatePtr state;
};

const std::string ABORT_CHANGE = "\nNull SecurityToken. Aborting testChangeUserRole ()\n";

}  // namespace

TEST_F(WxnSecurityPluginTester, TakesTheServicesInOrderAndCreatesTheConfiguredUser)
{
    FakeSecurityManager manager(state);
    SecurityPluginTester tester(&manager);
    EXPECT_EQ(state->takeCalls(), (std::vector<std::string>{"getAuthenticator", "getLDAPConfigurationManager",
                                                           "getUserManager", "getSecurityTokenService"}));
    EXPECT_EQ(captureStdout([&] { tester.test(); }), "");
    // The new user gets the administrator password of the settings and age 0.
    EXPECT_EQ(state->takeCalls(),
              (std::vector<std::string>{"authenticate Site/root|s3cret-from-test|",
                                        "createUser alice|s3cret-from-test|monitor|Site/root|0"}));
    ASSERT_EQ(state->accounts.count("alice"), 1u);
    EXPECT_EQ(state->accounts["alice"].role, "monitor");
}

TEST_F(WxnSecurityPluginTester, RefusedOrMissingCredentialsStopBeforeAnyChange)
{
    struct {
        const char* what;
        const char* name;   // setting changed
        const char* value;  // "" removes it
        bool authenticates;
    } cases[] = {
        {"wrong password", "AdminPassword", "guess", true},
        {"unknown user", "AdminUser", "LocalDir/admin", true},
        {"no password configured", "AdminPassword", "", false},
        {"no user configured", "AdminUser", "", false},
    };
    for (const auto& c : cases) {
        SetUp();
        setting(c.name, c.value);
        FakeSecurityManager manager(state);
        SecurityPluginTester tester(&manager);
        state->takeCalls();
        EXPECT_EQ(captureStdout([&] { tester.test(); }), ABORT_CHANGE) << c.what;
        std::vector<std::string> calls = state->takeCalls();
        EXPECT_EQ(calls.size(), c.authenticates ? 1u : 0u) << c.what;
        EXPECT_EQ(state->accounts.count("alice"), 0u) << c.what;
    }
}

TEST_F(WxnSecurityPluginTester, MissingNewUserSettingsCreateNothing)
{
    setting("NewUserRole", "");
    FakeSecurityManager manager(state);
    SecurityPluginTester tester(&manager);
    EXPECT_EQ(captureStdout([&] { tester.test(); }), "");
    EXPECT_EQ(state->accounts.count("alice"), 0u);
}

TEST_F(WxnSecurityPluginTester, OnlySecurityExceptionsAreSwallowed)
{
    // The user exists already: the plug-in's ObjectAlreadyExistsException is logged, not thrown.
    state->accounts["alice"] = fakesec::Account{"x", "y"};
    FakeSecurityManager manager(state);
    SecurityPluginTester tester(&manager);
    EXPECT_NO_THROW(tester.test());

    // Without a user manager the null-pointer error leaves test().
    FakeSecurityManager noUsers(state, true, false, true);
    SecurityPluginTester withoutUsers(&noUsers);
    try {
        withoutUsers.test();
        ADD_FAILURE() << "no exception";
    } catch (const qumo::security::SecurityException&) {
        ADD_FAILURE() << "a security exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(fakesec::str(e.getMessage()), "operator->() : Attempt to dereference a NULL pointer");
    }

    // A tester without services fails the same way once it has credentials.
    SecurityPluginTester empty;
    EXPECT_THROW(empty.test(), WexaBaseException);
}

TEST_F(WxnSecurityPluginTester, LogsItsLifeAndSwallowedFailures)
{
    state->accounts["alice"] = fakesec::Account{"x", "y"};
    {
        FakeSecurityManager manager(state);
        SecurityPluginTester tester(&manager);
        tester.test();
    }
    const std::vector<std::string> expected = {"QUMO|4|Constructing SecurityPluginTester",
                                               "QUMO|2|[SecurityPluginTester]user alice exists",
                                               "QUMO|4|Destroying SecurityPluginTester"};
    EXPECT_EQ(g_serverLog->take(), expected);
    EXPECT_EQ(g_securityLog->take(), expected);

    // With security logging off only the server log gets the lines.
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
    { SecurityPluginTester idle; }
    EXPECT_EQ(g_serverLog->take(), std::vector<std::string>{"QUMO|4|Destroying SecurityPluginTester"});
    EXPECT_TRUE(g_securityLog->take().empty());
}

TEST_F(WxnSecurityPluginTester, ResetsTheConfiguredUsersPassword)
{
    FakeSecurityManager manager(state);
    Tester tester(&manager);
    state->takeCalls();
    tester.testResetUserPassword();
    EXPECT_EQ(state->accounts["operator"].password, "fresh-from-test");

    setting("ResetPassword", "");
    state->takeCalls();
    tester.testResetUserPassword();
    EXPECT_EQ(state->takeCalls(), std::vector<std::string>{"authenticate Site/root|s3cret-from-test|"});
    EXPECT_EQ(state->accounts["operator"].password, "fresh-from-test");
}

TEST_F(WxnSecurityPluginTester, RoleMappingOperationsPrintTheMappings)
{
    FakeSecurityManager manager(state);
    Tester tester(&manager);
    const std::string dashes(56, '-');
    std::string out = captureStdout([&] { tester.testaddLDAPRoleMapping(); });
    EXPECT_EQ(out, dashes + "\n\nName: a\nAuthority Name: ldap:a\nQUMO Role: administrator\nIdentifier: 1\n"
                            "Mapping Type: Group Mapping\n");

    // Identifier 9 does not exist: the plug-in's refusal reaches the caller.
    EXPECT_THROW(tester.testupdateLDAPRoleMapping(), qumo::security::ObjectDoesntExistException);

    state->mappings.push_back(fakesec::Mapping{9, "old", "bob", "reader",
                                               qumo::security::ILDAPRoleMappingEntity::USER});
    state->mappings.push_back(fakesec::Mapping{12, "x", "y", "z",
                                               qumo::security::ILDAPRoleMappingEntity::UNKNOWN});
    out = captureStdout([&] { tester.testupdateLDAPRoleMapping(); });
    EXPECT_EQ(out, dashes + "\n\nName: a\nAuthority Name: ldap:a\nQUMO Role: administrator\nIdentifier: 1\n"
                            "Mapping Type: Group Mapping\n"
                            "\nName: kkk\nAuthority Name: ldap:kkk\nQUMO Role: monitor\nIdentifier: 9\n"
                            "Mapping Type: Group Mapping\n"
                            "\nName: y\nAuthority Name: ldap:x\nQUMO Role: z\nIdentifier: 12\n"
                            "Mapping Type: Unknown Mapping\n");

    state->mappings[1].type = qumo::security::ILDAPRoleMappingEntity::USER;
    out = captureStdout([&] { tester.testdeleteLDAPRoleMapping(); });
    EXPECT_EQ(out, dashes + "\n\nName: kkk\nAuthority Name: ldap:kkk\nQUMO Role: monitor\nIdentifier: 9\n"
                            "Mapping Type: User Mapping\n"
                            "\nName: y\nAuthority Name: ldap:x\nQUMO Role: z\nIdentifier: 12\n"
                            "Mapping Type: Unknown Mapping\n");
}

TEST_F(WxnSecurityPluginTester, LDAPServerOperations)
{
    FakeSecurityManager manager(state);
    Tester tester(&manager);
    fakesec::Server test3;
    test3.configName = "test3";
    state->servers.push_back(test3);
    fakesec::Server test1;
    test1.configName = "test1";
    state->servers.push_back(test1);
    state->takeCalls();

    tester.testDeleteLDAPServer();
    tester.testupdateLDAPServer();
    std::vector<std::string> calls = state->takeCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "deleteLDAPServer test1|Site/root");
    // The secrets (bind password, client key pass phrase) go out empty.
    EXPECT_EQ(calls[3], "updateLDAPServer test3|ldap|333.333.333.333|333|cn=test3||ou=users,o=test3|"
                        "ou=groups,o=test3|uid|cn|cn|person|groupOfNames|member|test3-ca.pem|"
                        "test3-client.pem|test3-client.key||30000|0|Site/root");
    ASSERT_EQ(state->servers.size(), 1u);

    std::string out = captureStdout([&] { tester.testListLDAPServers(); });
    EXPECT_EQ(out, std::string(56, '-') +
                       "\nAuthority Name: ldap:test3\nBind DN: cn=test3\nServer Name:333.333.333.333\n"
                       "User Search Path:ou=users,o=test3\nGroup Search Path:ou=groups,o=test3\n"
                       "User Object Class:person\nGroup Object Class:groupOfNames\nUser ID Attribute:uid\n"
                       "Group Name Attribute:cn\nGroup Member Attribute:member\nCertificate File:test3-ca.pem\n"
                       "Client Certificate File:test3-client.pem\n"
                       "Client Certificate Key File:test3-client.key\nProtocol:ldap\nPort Number:333\n"
                       "LDAP Timeout:30000\nLDAP Debug level:0\n");
}

TEST_F(WxnSecurityPluginTester, EveryOperationAuthenticatesFirst)
{
    setting("AdminPassword", "wrong");
    FakeSecurityManager manager(state);
    Tester tester(&manager);
    struct {
        void (Tester::*op)() const;
        const char* name;
    } ops[] = {
        {&Tester::testChangeUserRole, "testChangeUserRole"},
        {&Tester::testResetUserPassword, "testResetUserPassword"},
        {&Tester::testTokenService, "testTokenService"},
        {&Tester::testDeleteLDAPServer, "testDeleteLDAPServer"},
        {&Tester::testupdateLDAPServer, "testupdateLDAPServer"},
        {&Tester::testListLDAPServers, "testListLDAPServers"},
        {&Tester::testaddLDAPRoleMapping, "testaddLDAPRoleMapping"},
        {&Tester::testupdateLDAPRoleMapping, "testupdateLDAPRoleMapping"},
        {&Tester::testdeleteLDAPRoleMapping, "testdeleteLDAPRoleMapping"},
        {&Tester::testListLDAPRoleMappings, "testListLDAPRoleMappings"},
    };
    for (const auto& o : ops) {
        state->takeCalls();
        std::string out = captureStdout([&] { (tester.*o.op)(); });
        EXPECT_EQ(out, std::string("\nNull SecurityToken. Aborting ") + o.name + " ()\n") << o.name;
        EXPECT_EQ(state->takeCalls(), std::vector<std::string>{"authenticate Site/root|wrong|"}) << o.name;
    }
}

TEST_F(WxnSecurityPluginTester, DrivesTheLoadedSecurityPlugin)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setString("Security", "PluginName", "testsecurityplugin");
    settings->setString("TestSecurityPlugin", "AdminUser", "Site/root");
    settings->setString("TestSecurityPlugin", "AdminPassword", "s3cret-from-test");
    WXNSmrPtr<qumo::security::ISecurityManager> manager = qumo::security::QumoSecurityManager::getSecurityManager();
    ASSERT_FALSE(manager.IsNull());
    {
        SecurityPluginTester tester(manager.Get());
        EXPECT_EQ(captureStdout([&] { tester.test(); }), "");
    }
    WXNSmrPtr<qumo::security::ISecurityToken> admin =
        manager->getAuthenticator()->authenticate("Site/root", "s3cret-from-test", "");
    ASSERT_FALSE(admin.IsNull());
    WXNSmrPtr<WXNValSlist<WXNString> > roles = manager->getUserManager()->getUserRoles("alice", *admin);
    ASSERT_EQ(roles->entries(), 1u);
    EXPECT_EQ(fakesec::str(roles->at(0)), "monitor");
    EXPECT_FALSE(manager->getAuthenticator()->authenticate("alice", "s3cret-from-test", "").IsNull());
}
