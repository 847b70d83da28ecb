// LDAP servers, LDAP role mappings and LDAP sign-in through a started
// security manager against a directory server of the test's own (slapd,
// ldap:// and ldaps://). Skips when slapd is not installed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <typeinfo>
#include <cstdlib>

#include "ILDAPServer.h"
#include "KestoAuthenticator.h"
#include "KestoLDAPConfigurationManager.h"
#include "KestoSecurityTokenService.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "KespaLdap.h"
#include "SecurityException.h"
#include "SlapdFixture.h"
#include "provider/LdapServerText.h"
#include "WexaSecurityRole.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

typedef ILDAPRoleMappingEntity Entity;

slapdtest::Slapd* g_slapd = nullptr;

class KestoLdapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!slapdtest::Slapd::available())
            return;
        g_slapd = new slapdtest::Slapd();
        std::string ldif;
        for (const char* uid : {"alice", "bob", "carol", "st*r", "star", "x(1)", "back\\slash"})
            ldif += slapdtest::userEntry(uid, std::string(uid) + "-pass");
        ldif += slapdtest::groupEntry("admins", {"alice"}) + slapdtest::groupEntry("viewers", {"bob", "carol"});
        std::string out;
        EXPECT_EQ(0, g_slapd->add(ldif, &out)) << out << g_slapd->failure();
    }
    static void TearDownTestSuite()
    {
        delete g_slapd;
        g_slapd = nullptr;
    }

    void SetUp() override
    {
        if (g_slapd == nullptr)
            GTEST_SKIP() << "slapd, slapadd, ldapadd or the system schema files are not installed";
        ASSERT_TRUE(g_slapd->started()) << g_slapd->failure();
        install().freshToolkitDirectory();
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
        _manager = start();
        ForceCopySmrPtr(_ldap, _manager->getLDAPConfigurationManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        ForceCopySmrPtr(_users, _manager->getUserManager());
        _admin = _authenticator->authenticate("admin", AdminPassword, "127.0.0.1");
        ASSERT_FALSE(_admin.IsNull());
        install().takeLog();
    }
    void TearDown() override
    {
        _admin = WXNSmrPtr<ISecurityToken>();
        _ldap = WXNSmrPtr<KestoLDAPConfigurationManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        _users = WXNSmrPtr<KestoUserManager>();
        if (_manager)
            stop(_manager);
    }

    struct Server {
        std::string name, protocol = "ldap", host = "127.0.0.1";
        int port = 0;
        std::string bindDN = slapdtest::RootDN, bindPassword = slapdtest::RootPassword;
        std::string certificateFile, clientCertificate, clientKeyFile, clientKeyPassword;
        int timeout = 3000;
        int debugLevel = 0;
    };

    Server plain(const std::string& name) const
    {
        Server s;
        s.name = name;
        s.port = g_slapd->ldapPort();
        return s;
    }
    Server secure(const std::string& name) const
    {
        Server s;
        s.name = name;
        s.protocol = "ldaps";
        s.host = "localhost";
        s.port = g_slapd->ldapsPort();
        s.certificateFile = g_slapd->caFile();
        return s;
    }

    void add(const Server& s, const ISecurityToken* token = nullptr)
    {
        _ldap->addLDAPServer(s.name.c_str(), s.protocol.c_str(), s.host.c_str(), s.port, s.bindDN.c_str(),
                             s.bindPassword.c_str(), slapdtest::People, slapdtest::Groups, "uid", "cn", "cn",
                             "inetOrgPerson", "groupOfUniqueNames", "uniqueMember", s.certificateFile.c_str(),
                             s.clientCertificate.c_str(), s.clientKeyFile.c_str(), s.clientKeyPassword.c_str(),
                             s.timeout, s.debugLevel, token != nullptr ? *token : *_admin);
    }
    void update(const Server& s)
    {
        _ldap->updateLDAPServer(s.name.c_str(), s.protocol.c_str(), s.host.c_str(), s.port, s.bindDN.c_str(),
                                s.bindPassword.c_str(), slapdtest::People, slapdtest::Groups, "uid", "cn", "cn",
                                "inetOrgPerson", "groupOfUniqueNames", "uniqueMember", s.certificateFile.c_str(),
                                s.clientCertificate.c_str(), s.clientKeyFile.c_str(), s.clientKeyPassword.c_str(),
                                s.timeout, s.debugLevel, *_admin);
    }

    static std::string text(const WXNString& s) { return wxntest::str(s); }

    static std::string record(const ILDAPServer& s) { return ktu::ldapServerText(s); }

    std::vector<std::string> listing()
    {
        std::vector<std::string> out;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > list = _ldap->listLDAPServers(*_admin);
        for (uint64_t i = 0; i < list->entries(); ++i)
            out.push_back(record(*list->at(i)));
        return out;
    }

    std::string expectedRecord(const Server& s) const
    {
        return s.name + "|" + s.name + "|" + s.protocol + "|" + s.host + "|" + s.bindDN + "|" + slapdtest::People +
               "|" + slapdtest::Groups + "|uid|cn|inetOrgPerson|groupOfUniqueNames|uniqueMember|" +
               s.certificateFile + "|" + s.clientCertificate + "|" + s.clientKeyFile + "|" + std::to_string(s.port) + "|" +
               std::to_string(s.timeout) + "|" + std::to_string(s.debugLevel);
    }

    // The type and message of the security exception the call throws.
    template <class F>
    static std::string failure(F call)
    {
        try {
            call();
        } catch (AccessDeniedException& e) {
            return "AccessDenied|" + text(e.getMessage());
        } catch (UserDoesntExistException& e) {
            return "UserDoesntExist|" + text(e.getMessage());
        } catch (GroupDoesntExistException& e) {
            return "GroupDoesntExist|" + text(e.getMessage());
        } catch (ObjectDoesntExistException& e) {
            return "ObjectDoesntExist|" + text(e.getMessage());
        } catch (ObjectAlreadyExistsException& e) {
            return "ObjectAlreadyExists|" + text(e.getMessage());
        } catch (InvalidArgumentException& e) {
            return "InvalidArgument|" + text(e.getMessage());
        } catch (OperationFailedException& e) {
            return "OperationFailed|" + text(e.getMessage());
        }
        return "(no exception)";
    }

    // The manager's own lines of the log since the last look.
    static Lines ldapLog()
    {
        Lines lines;
        for (const std::string& line : install().takeLog())
            if (line.compare(0, 30, "KestoLDAPConfigurationManager|") == 0 || line.compare(0, 15, "SecurityChange|") == 0)
                lines.push_back(line);
        return lines;
    }

    std::string roles(const char* config, Entity::RoleMappingType type, const char* name)
    {
        std::string out;
        auto list = _ldap->listLDAPRoleMapping(config, type, name, *_admin);
        for (uint64_t i = 0; i < list->entries(); ++i)
            out += text(list->at(i)->name()) + ";";
        return out;
    }

    WXNSmrPtr<ISecurityToken> signIn(const std::string& user, const std::string& password)
    {
        return _authenticator->authenticate(user.c_str(), password.c_str(), "127.0.0.1");
    }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoLDAPConfigurationManager> _ldap;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<ISecurityToken> _admin;
};

TEST_F(KestoLdapTest, ServersAreAddedListedUpdatedAndDeleted)
{
    EXPECT_EQ(std::vector<std::string>(), listing());
    const Server dir = plain("dir");
    const Server dirs = secure("dirs");
    add(dir);
    add(dirs);
    EXPECT_EQ((std::vector<std::string>{expectedRecord(dir), expectedRecord(dirs)}), listing());
    EXPECT_EQ((Lines{"SecurityChange|3|LDAP server \"dir\" added, at \"" + plain("dir").host +
                         "\", by user \"admin\" from an unknown client",
                     "SecurityChange|3|LDAP server \"dirs\" added, at \"localhost\", by user \"admin\" from an "
                     "unknown client"}),
              ldapLog());

    // A record filled before a change keeps its values; a new listing shows the change.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > before = _ldap->listLDAPServers(*_admin);
    WXNString name;
    before->at(0)->getConfigName(name);
    Server changed = dir;
    changed.host = "localhost";
    changed.timeout = 1500;
    update(changed);
    EXPECT_EQ(expectedRecord(dir), record(*before->at(0)));
    EXPECT_EQ((std::vector<std::string>{expectedRecord(changed), expectedRecord(dirs)}), listing());

    // A listed record reads nothing until its first getter.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > unread = _ldap->listLDAPServers(*_admin);
    Server again = changed;
    again.timeout = 2500;
    update(again);
    EXPECT_EQ(expectedRecord(again), record(*unread->at(0)));
    changed = again;

    // A protocol text that names no entry, or one in another case, changes nothing.
    Server upper = changed;
    upper.protocol = "LDAPS";
    update(upper);
    EXPECT_EQ(expectedRecord(changed), listing().at(0));
    install().takeLog();

    _ldap->deleteLDAPServer("dirs", *_admin);
    EXPECT_EQ((std::vector<std::string>{expectedRecord(changed)}), listing());
    EXPECT_EQ((Lines{"SecurityChange|3|LDAP server \"dirs\" deleted, by user \"admin\" from an unknown client"}),
              ldapLog());
}

TEST_F(KestoLdapTest, ServerOperationsRefuseAsTheySay)
{
    add(plain("dir"));
    install().takeLog();
    const std::string at256(256, 'n');
    add(plain(at256));
    const std::string tooLong =
        "[KestoLDAPConfigurationManager]: KESTO LDAP config name too long. Config name limit is 256 chars ";
    EXPECT_EQ("OperationFailed|" + tooLong, failure([&] { add(plain(std::string(257, 'n'))); }));
    EXPECT_EQ(2u, listing().size());
    EXPECT_TRUE(contains(install().takeLog(), "QUMO|2|" + tooLong));

    EXPECT_EQ("ObjectAlreadyExists|Add LDAP server failed: the LDAP options named dir exist already: choose another "
              "name.",
              failure([&] { add(plain("dir")); }));
    EXPECT_EQ("ObjectDoesntExist|Update LDAP server failed: no LDAP options named nothere.",
              failure([&] { update(plain("nothere")); }));
    EXPECT_EQ("ObjectDoesntExist|Delete LDAP server failed: no LDAP options named nothere.",
              failure([&] { _ldap->deleteLDAPServer("nothere", *_admin); }));
    Server badPort = plain("port");
    badPort.port = 70000;
    EXPECT_EQ("OperationFailed|Add LDAP server failed: the value 70000 of portNumber is outside 1 to 65535.",
              failure([&] { add(badPort); }));
    EXPECT_EQ(2u, listing().size());

    // A caller without the rights: every operation's own text, nothing changed.
    _users->createUser("mona", "mona-password", "monitor", *_admin, -1);
    WXNSmrPtr<ISecurityToken> mona = signIn("mona", "mona-password");
    ASSERT_FALSE(mona.IsNull());
    install().takeLog();
    const std::string denied = " failed: Access denied for user \"mona\" to perform this operation.";
    struct Case {
        const char* label;
        std::function<void()> call;
    } cases[] = {
        {"Add LDAP Server", [&] { add(plain("m"), mona.Get()); }},
        {"List LDAP Servers", [&] { _ldap->listLDAPServers(*mona); }},
        {"Delete LDAP Server", [&] { _ldap->deleteLDAPServer("dir", *mona); }},
        {"Add LDAP RoleMapping", [&] { _ldap->addLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *mona); }},
        {"Update LDAP RoleMapping",
         [&] { _ldap->updateLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *mona); }},
        {"Delete LDAP RoleMapping",
         [&] { _ldap->deleteLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *mona); }},
        {"List LDAP RoleMappings", [&] { _ldap->listLDAPRoleMapping("dir", Entity::USER, "alice", *mona); }},
        {"List LDAP Users", [&] { _ldap->listUsers("dir", *mona); }},
        {"List LDAP Groups", [&] { _ldap->listGroups("dir", *mona); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("AccessDenied|" + std::string(c.label) + denied, failure(c.call)) << c.label;
        EXPECT_EQ(Lines{std::string("KestoLDAPConfigurationManager|2|") + c.label + denied}, ldapLog())
            << c.label;
    }
    EXPECT_EQ(2u, listing().size());
}

TEST_F(KestoLdapTest, AnEmptyPasswordOnUpdateKeepsTheStoredOne)
{
    Server dir = plain("dir");
    add(dir);
    WXNSmrPtr<WXNValSlist<WXNString> > users = _ldap->listUsers("dir", *_admin);
    ASSERT_EQ(7u, users->entries());
    dir.bindPassword = "";
    update(dir);
    EXPECT_EQ(7u, _ldap->listUsers("dir", *_admin)->entries());
    dir.bindPassword = "wrong";
    update(dir);
    const std::string refused = failure([&] { _ldap->listUsers("dir", *_admin); });
    EXPECT_EQ("InvalidArgument|Error listing LDAP users: the LDAP server 127.0.0.1:" + std::to_string(g_slapd->ldapPort()) +
                  " of dir cannot be reached (bind as cn=admin,dc=example,dc=org: Invalid credentials).",
              refused);
    for (const std::string& line : install().takeLog())
        EXPECT_EQ(std::string::npos, line.find(slapdtest::RootPassword)) << line;
}

TEST_F(KestoLdapTest, UsersAndGroupsAreListed)
{
    add(plain("dir"));
    auto names = [](const WXNSmrPtr<WXNValSlist<WXNString> >& list) {
        std::vector<std::string> out;
        for (uint64_t i = 0; i < list->entries(); ++i)
            out.push_back(text(list->at(i)));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"alice", "back\\slash", "bob", "carol", "st*r", "star", "x(1)"}),
              names(_ldap->listUsers("dir", *_admin)));
    EXPECT_EQ((std::vector<std::string>{"admins", "viewers"}), names(_ldap->listGroups("dir", *_admin)));
    // No authority of that name: the toolkit's failure to hand out its
    // user management passes on.
    EXPECT_THROW(_ldap->listUsers("nothere", *_admin), KESPA::EXCEPTIONS::NullPointerException);
}

TEST_F(KestoLdapTest, RoleMappingsAndTheirMessages)
{
    add(plain("Dir"));
    install().takeLog();
    EXPECT_EQ(1u, _ldap->addLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *_admin));
    EXPECT_EQ(1u, _ldap->addLDAPRoleMapping("Dir", Entity::GROUP, "admins", "administrator", *_admin));
    EXPECT_EQ((Lines{"SecurityChange|3|LDAP user \"alice\" of the LDAP server \"dir\" mapped to the role \"monitor\", "
                     "by user \"admin\" from an unknown client",
                     "SecurityChange|3|LDAP group \"admins\" of the LDAP server \"Dir\" mapped to the role "
                     "\"administrator\", by user \"admin\" from an unknown client"}),
              ldapLog());
    EXPECT_EQ("monitor;", roles("Dir", Entity::USER, "alice"));
    EXPECT_EQ("administrator;", roles("Dir", Entity::GROUP, "admins"));

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string expected;
    } cases[] = {
        {"second role", [&] { _ldap->addLDAPRoleMapping("Dir", Entity::USER, "alice", "manager", *_admin); },
         "ObjectAlreadyExists|Add LDAP Role Mapping failed: Role \"monitor\" already associated to account."},
        {"unknown configuration",
         [&] { _ldap->addLDAPRoleMapping("other", Entity::USER, "alice", "manager", *_admin); },
         "OperationFailed|There is no LDAP server configuration named \"other\": check the name, or add the LDAP "
         "server first."},
        {"user looked up as a group",
         [&] { _ldap->addLDAPRoleMapping("Dir", Entity::UNKNOWN, "bob", "manager", *_admin); },
         "GroupDoesntExist|Group account name does not exist: "},
        {"unknown user", [&] { _ldap->addLDAPRoleMapping("Dir", Entity::USER, "zed", "manager", *_admin); },
         "UserDoesntExist|User account name does not exist: "},
        {"empty name", [&] { _ldap->addLDAPRoleMapping("Dir", Entity::USER, "", "manager", *_admin); },
         "UserDoesntExist|User account name name is not set or contains '*': "},
        {"update without a role",
         [&] { _ldap->updateLDAPRoleMapping("Dir", Entity::USER, "bob", "manager", *_admin); },
         "ObjectDoesntExist|Update LDAP Role Mapping failed: No roles exist for user."},
        {"delete of a role not held",
         [&] { _ldap->deleteLDAPRoleMapping("Dir", Entity::USER, "alice", "manager", *_admin); },
         "ObjectDoesntExist|Delete LDAP Role Mapping failed: No roles exist for user."},
        {"unknown role", [&] { _ldap->addLDAPRoleMapping("Dir", Entity::USER, "bob", "nosuchrole", *_admin); },
         "ObjectDoesntExist|Add LDAP Role Mapping failed: Role does not exist in the Role Management Service: "},
        {"update by identifier",
         [&] { _ldap->updateLDAPRoleMapping(7u, "Dir", Entity::USER, "alice", "manager", *_admin); },
         "OperationFailed|There is no LDAP server configuration named \"7\": check the name, or add the LDAP server "
         "first."},
        {"withdrawn listing", [&] { _ldap->listLDAPRoleMapping(*_admin); },
         "OperationFailed|List LDAP RoleMapping failed: deprecated function called."},
        {"withdrawn deletion", [&] { _ldap->deleteLDAPRoleMapping(3u, *_admin); },
         "OperationFailed|Delete LDAP RoleMapping failed: deprecated function called."},
    };
    for (const Case& c : cases) {
        const std::string got = failure(c.call);
        // Messages that end in the toolkit's text are compared up to it.
        EXPECT_EQ(c.expected, got.substr(0, c.expected.size())) << c.what << ": " << got;
    }
    install().takeLog();
    EXPECT_EQ("monitor;", roles("Dir", Entity::USER, "alice"));
    EXPECT_EQ("", roles("Dir", Entity::USER, "bob"));

    _ldap->updateLDAPRoleMapping("Dir", Entity::USER, "alice", "manager", *_admin);
    EXPECT_EQ("manager;", roles("Dir", Entity::USER, "alice"));
    // The role already held: nothing changes, and no change is written.
    _ldap->updateLDAPRoleMapping("Dir", Entity::USER, "alice", "manager", *_admin);
    EXPECT_EQ("manager;", roles("Dir", Entity::USER, "alice"));
    EXPECT_EQ((Lines{"SecurityChange|3|LDAP user \"alice\" of the LDAP server \"Dir\" mapped to the role \"manager\" "
                     "instead of \"monitor\", by user \"admin\" from an unknown client"}),
              ldapLog());
    // A new role that does not exist: the old one is given back.
    const std::string missing =
        failure([&] { _ldap->updateLDAPRoleMapping("Dir", Entity::USER, "alice", "nosuchrole", *_admin); });
    EXPECT_EQ(0u, missing.find("ObjectDoesntExist|Update LDAP Role Mapping failed: Role does not exist in the Role "
                               "Management Service: "))
        << missing;
    EXPECT_EQ("manager;", roles("Dir", Entity::USER, "alice"));

    _ldap->deleteLDAPRoleMapping("Dir", Entity::USER, "alice", "manager", *_admin);
    _ldap->deleteLDAPRoleMapping("Dir", Entity::GROUP, "admins", "administrator", *_admin);
    EXPECT_EQ("", roles("Dir", Entity::USER, "alice"));
    EXPECT_EQ("", roles("Dir", Entity::GROUP, "admins"));
}

TEST_F(KestoLdapTest, LdapUsersSignInWithTheRolesOfTheirGroupsAndTheirOwn)
{
    add(plain("dir"));
    add(secure("dirs"));
    _ldap->addLDAPRoleMapping("dir", Entity::GROUP, "admins", "administrator", *_admin);
    _ldap->addLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *_admin);
    _ldap->addLDAPRoleMapping("dir", Entity::USER, "bob", "monitor", *_admin);
    WXNSmrPtr<KestoSecurityTokenService> tokens;
    ForceCopySmrPtr(tokens, _manager->getSecurityTokenService());
    auto roleText = [&](const WXNSmrPtr<ISecurityToken>& token) {
        std::string out;
        WXNSmrPtr<WXNValSlist<WXNString> > list = tokens->getRoles(*token, *token);
        for (uint64_t i = 0; i < list->entries(); ++i)
            out += text(list->at(i)) + ";";
        return out;
    };

    WXNSmrPtr<ISecurityToken> alice = signIn("dir/alice", "alice-pass");
    ASSERT_FALSE(alice.IsNull()) << ::testing::PrintToString(install().takeLog());
    EXPECT_EQ("administrator;monitor;", roleText(alice));
    EXPECT_TRUE(_authenticator->authorize("root/vantor/qumo", "AddLDAPServer", "method", *alice));
    EXPECT_EQ("administrator;monitor;", [&] {
        std::string out;
        auto list = _ldap->listLDAPRoleMapping(*alice, "");
        for (uint64_t i = 0; i < list->entries(); ++i)
            out += text(list->at(i)->name()) + ";";
        return out;
    }());
    WXNSmrPtr<ISecurityToken> bob = signIn("bob@dir", "bob-pass");
    ASSERT_FALSE(bob.IsNull());
    EXPECT_EQ("monitor;", roleText(bob));
    EXPECT_FALSE(_authenticator->authorize("root/vantor/qumo", "AddLDAPServer", "method", *bob));

    // Over ldaps, checked against the test CA and the name "localhost".
    EXPECT_FALSE(signIn("dirs/alice", "alice-pass").IsNull());

    struct Refused {
        const char* user;
        const char* password;
    } refused[] = {{"dir/alice", "bob-pass"}, {"dir/zed", "zed-pass"}, {"dir/alice", "Alice-pass"},
                   {"dir/al*", "alice-pass"}, {"dir/*", "alice-pass"}};
    for (const Refused& r : refused)
        EXPECT_TRUE(signIn(r.user, r.password).IsNull()) << r.user << " " << r.password;

    // An empty password never reaches a bind: no connection is even made.
    const size_t before = g_slapd->operations().size();
    EXPECT_TRUE(signIn("dir/alice", "").IsNull());
    const std::vector<std::string> after = g_slapd->operations();
    for (size_t i = before; i < after.size(); ++i) {
        EXPECT_EQ(std::string::npos, after[i].find(" ACCEPT ")) << after[i];
        EXPECT_EQ(std::string::npos, after[i].find(" BIND ")) << after[i];
    }
}

TEST_F(KestoLdapTest, LdapsChecksTheServersCertificateAndName)
{
    Server wrongName = secure("byaddress");
    wrongName.host = "127.0.0.1";
    Server otherCa = secure("otherca");
    const std::string foreign = g_slapd->directory() + "/foreign.pem";
    wxntest::run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + g_slapd->directory() +
                 "/foreign.key -out " + foreign + " -days 2 -subj '/CN=Foreign CA' 2>&1");
    otherCa.certificateFile = foreign;
    add(secure("good"));
    add(wrongName);
    add(otherCa);
    _ldap->addLDAPRoleMapping("good", Entity::USER, "carol", "monitor", *_admin);
    EXPECT_FALSE(signIn("good/carol", "carol-pass").IsNull());
    for (const char* config : {"byaddress", "otherca"}) {
        EXPECT_TRUE(signIn(std::string(config) + "/carol", "carol-pass").IsNull()) << config;
        const std::string refused =
            failure([&] { _ldap->addLDAPRoleMapping(config, Entity::USER, "carol", "monitor", *_admin); });
        EXPECT_EQ(0u, refused.find("OperationFailed|LDAP Authority could not connect to LDAP server: the "))
            << config << ": " << refused;
    }
}

// Names holding filter characters are escaped: each is looked up as
// itself, as the filter slapd received shows, and never matches another
// entry.
TEST_F(KestoLdapTest, NamesAreEscapedInEverySearchFilter)
{
    add(plain("dir"));
    struct Case {
        std::string name;
        std::string filter;  // as slapd logs it
        bool found;
    } cases[] = {
        {"*", "(&(objectClass=inetOrgPerson)(uid=\\2A))", false},
        {"al*", "(&(objectClass=inetOrgPerson)(uid=al\\2A))", false},
        {"alice)(uid=*", "(&(objectClass=inetOrgPerson)(uid=alice\\29\\28uid=\\2A))", false},
        {"st*r", "(&(objectClass=inetOrgPerson)(uid=st\\2Ar))", true},
        {"x(1)", "(&(objectClass=inetOrgPerson)(uid=x\\281\\29))", true},
        {"back\\slash", "(&(objectClass=inetOrgPerson)(uid=back\\5Cslash))", true},
        {std::string("alice\0x", 7), "(&(objectClass=inetOrgPerson)(uid=alice\\00x))", false},
    };
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users = _manager->getKestoUserMgmtSvc("dir");
    for (const Case& c : cases) {
        const size_t before = g_slapd->operations().size();
        std::string found;
        try {
            found = users->retrieveUser(c.name)->getIdentity()->getAccountName();
        } catch (KESPA::EXCEPTIONS::ObjectNotFoundException&) {
            found = "(none)";
        }
        EXPECT_EQ(c.found ? c.name : "(none)", found) << c.filter;
        std::vector<std::string> filters;
        const std::vector<std::string> operations = g_slapd->operations();
        for (size_t i = before; i < operations.size(); ++i) {
            const size_t at = operations[i].find(" filter=\"");
            if (at != std::string::npos)
                filters.push_back(operations[i].substr(at + 9, operations[i].size() - at - 10));
        }
        EXPECT_EQ(std::vector<std::string>{c.filter}, filters);
    }
    EXPECT_EQ("(a\\2ab\\28c\\29d\\5ce\\00)", "(" + KESPA::INTERNAL::ldapFilterValue(std::string("a*b(c)d\\e\0", 10)) + ")");
    // The group side: a group name is escaped too.
    const std::string group =
        failure([&] { _ldap->addLDAPRoleMapping("dir", Entity::GROUP, "admin*", "monitor", *_admin); });
    EXPECT_EQ(0u, group.find("GroupDoesntExist|Group account name does not exist: ")) << group;
}

TEST_F(KestoLdapTest, AStoppedDirectoryFailsWithinTheTimeout)
{
    Server dir = plain("dir");
    dir.timeout = 2000;
    add(dir);
    _ldap->addLDAPRoleMapping("dir", Entity::USER, "alice", "monitor", *_admin);
    g_slapd->stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(signIn("dir/alice", "alice-pass").IsNull());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000 + 1000));
    const std::string refused =
        failure([&] { _ldap->addLDAPRoleMapping("dir", Entity::USER, "bob", "monitor", *_admin); });
    EXPECT_EQ(0u, refused.find("OperationFailed|LDAP Authority could not connect to LDAP server: the "))
        << refused;
    const std::string listed = failure([&] { _ldap->listGroups("dir", *_admin); });
    EXPECT_EQ("InvalidArgument|Error listing LDAP groups: the LDAP server 127.0.0.1:" + std::to_string(g_slapd->ldapPort()) +
                  " of dir cannot be reached (bind: Can't contact LDAP server).",
              listed);
    ASSERT_TRUE(g_slapd->start()) << g_slapd->failure();
    EXPECT_FALSE(signIn("dir/alice", "alice-pass").IsNull());
}

TEST_F(KestoLdapTest, WithoutAConfigurationDirectoryTheUpgradeTouchesNothing)
{
    const std::string directory = install().configDirectory();
    wxntest::writeFile(directory + "/qumo-role-mapping.xml", "unchanged");
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    _ldap->upgradeRoleMapping();
    ::setenv("PELK_QUMO_DIR_CONFIG", directory.c_str(), 1);
    EXPECT_EQ((Lines{"KestoLDAPConfigurationManager::upgradeRoleMapping|3|The configuration directory "
                     "(PELK_QUMO_DIR_CONFIG) is not set: no legacy role mappings file is looked for."}),
              install().takeLog());
    EXPECT_EQ("unchanged", wxntest::readFile(directory + "/qumo-role-mapping.xml"));
    ::unlink((directory + "/qumo-role-mapping.xml").c_str());
}

// Client certificates for a server that demands one: the key file as it
// stands or enciphered under its password, which is stored enciphered and
// never logged; a wrong key password is refused.
TEST_F(KestoLdapTest, ClientCertificatesWithPlainAndEncipheredKeys)
{
    slapdtest::Slapd strict(true);
    ASSERT_TRUE(strict.started()) << strict.failure();
    std::string out;
    ASSERT_EQ(0, strict.add(slapdtest::userEntry("dora", "dora-pass"), &out)) << out;
    const std::pair<std::string, std::string> plainKey = strict.clientCertificate("plainclient", "");
    const std::pair<std::string, std::string> cipheredKey = strict.clientCertificate("client", "key-pass-phrase");
    struct Case {
        const char* name;
        std::string certificate, key, keyPassword;
        bool signsIn;
    } cases[] = {
        {"nocertificate", "", "", "", false},
        {"plainkey", plainKey.first, plainKey.second, "", true},
        {"cipheredkey", cipheredKey.first, cipheredKey.second, "key-pass-phrase", true},
        {"wrongkeypassword", cipheredKey.first, cipheredKey.second, "not-the-pass-phrase", false},
    };
    for (const Case& c : cases) {
        Server s = secure(c.name);
        s.port = strict.ldapsPort();
        s.certificateFile = strict.caFile();
        s.clientCertificate = c.certificate;
        s.clientKeyFile = c.key;
        s.clientKeyPassword = c.keyPassword;
        add(s);
        EXPECT_EQ(c.signsIn, !signIn(std::string(c.name) + "/dora", "dora-pass").IsNull()) << c.name;
    }
    const std::string refused =
        failure([&] { _ldap->addLDAPRoleMapping("wrongkeypassword", Entity::USER, "dora", "monitor", *_admin); });
    EXPECT_EQ(0u, refused.find("OperationFailed|LDAP Authority could not connect to LDAP server: the "))
        << refused;
    EXPECT_NE(std::string::npos, refused.find("cannot be opened with its password")) << refused;
    for (const std::string& line : install().takeLog())
        EXPECT_EQ(std::string::npos, line.find("pass-phrase")) << line;
    for (const std::string& file : wxntest::listDir(install().toolkitDirectory()))
        EXPECT_EQ(std::string::npos, wxntest::readFile(install().toolkitDirectory() + "/" + file).find("key-pass-phrase"))
            << file;
}

// libldap's debug lines are written at the configured level, but never
// those that print whole messages, and so never a password.
TEST_F(KestoLdapTest, TheDebugLevelNeverPrintsAPassword)
{
    Server dir = plain("dir");
    dir.debugLevel = 65535;
    add(dir);
    const std::string captured = install().toolkitDirectory() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    const bool signedIn = !signIn("dir/alice", "alice-pass").IsNull();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_TRUE(signedIn);
    const std::string debug = wxntest::readFile(captured);
    EXPECT_NE(std::string::npos, debug.find("ldap_sasl_bind")) << debug;
    EXPECT_EQ(std::string::npos, debug.find("alice-pass")) << debug;
    EXPECT_EQ(std::string::npos, debug.find(slapdtest::RootPassword)) << debug;
    dir.debugLevel = 0;
    update(dir);
    EXPECT_FALSE(signIn("dir/alice", "alice-pass").IsNull());
}

// A token of another class: the authenticator's check refuses to read it
// and its cast failure passes on; nothing is changed.
TEST_F(KestoLdapTest, ATokenOfAnotherClassIsNotTaken)
{
    class ForeignToken : public ISecurityToken {
    public:
        bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
        WXNString toString() const override { return "foreign"; }
    } foreign;
    EXPECT_THROW(add(plain("dir"), &foreign), std::bad_cast);
    EXPECT_THROW(_ldap->listLDAPServers(foreign), std::bad_cast);
    EXPECT_EQ(std::vector<std::string>(), listing());
}

}  // namespace
