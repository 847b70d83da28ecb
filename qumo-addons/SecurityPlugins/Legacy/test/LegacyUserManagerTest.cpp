// The user manager: first start, the name and role rules, the caller
// checks, password changes, tokens that end with their account's
// generation, and the operations it does not offer.
#include <functional>
#include <memory>
#include <regex>

#include "LegacyAuthenticator.h"
#include "LegacySecurityManager.h"
#include "LegacySecurityToken.h"
#include "LegacyTestSupport.h"
#include "LegacyUserManager.h"
#include "SecurityException.h"

namespace {

using legacytest::install;
using qumo::security::AccessDeniedException;
using qumo::security::ISecurityToken;
using qumo::security::OperationFailedException;

class LegacyUserManagerTest : public ::testing::Test {
protected:
    void SetUp() override { install().reset(); }

    void start() { _manager.reset(new qumo::LegacySecurityManager()); }
    qumo::LegacyUserManager& users() { return *_manager->legacyUserManager(); }
    WXNSmrPtr<ISecurityToken> login(const char* user, const char* password)
    {
        return _manager->getAuthenticator()->authenticate(user, password, "");
    }
    WXNSmrPtr<ISecurityToken> admin()
    {
        WXNSmrPtr<ISecurityToken> token = login("admin", legacytest::AdminPassword);
        EXPECT_FALSE(token.IsNull());
        return token;
    }
    std::string names()
    {
        WXNSmrPtr<WXNValSlist<WXNString> > list = users().listUsers(*admin());
        std::string out;
        for (uint64_t i = 0; i < list->entries(); ++i)
            out += (i ? "," : "") + wxntest::str(list->at(i));
        return out;
    }

    std::unique_ptr<qumo::LegacySecurityManager> _manager;
};

TEST_F(LegacyUserManagerTest, FirstStartCreatesOnlyTheAdministratorWithTheConfiguredPassword)
{
    start();
    EXPECT_EQ("admin", names());
    const std::string text = legacytest::readClear(install().accountsFile());
    const std::regex one("<\\?xml version=\"1.0\" \\?>\n<SecurityLocalAccounts>\n"
                         "   <AccountInformation><AccountParam Name=\"username\"><Value>admin"
                         "</Value></AccountParam><AccountParam Name=\"digest\"><Value>\\$6\\$[^<]+"
                         "</Value></AccountParam><AccountParam Name=\"role\"><Value>administrator"
                         "</Value></AccountParam></AccountInformation>\n</SecurityLocalAccounts>\n");
    EXPECT_TRUE(std::regex_match(text, one)) << text;
    EXPECT_EQ(std::string::npos, text.find(legacytest::AdminPassword));
    EXPECT_EQ(std::string::npos, text.find(legacytest::base64("admin:Adm1n-pass")));
    EXPECT_EQ(0600, wxntest::fileMode(install().accountsFile()) & 0777);
    EXPECT_FALSE(wxntest::exists(install().passwordFile()));
    EXPECT_FALSE(wxntest::exists(install().accountsFile() + ".tmp"));
}

// The hash made for the first administrator proves its password: the
// first login skips the hash, a wrong password is still refused, and a
// later start, which only reads the file, proves nothing ahead.
TEST_F(LegacyUserManagerTest, FirstStartRemembersTheAdministratorsNewPasswordOnly)
{
    start();
    EXPECT_EQ(1u, users().rememberedLogins());
    EXPECT_TRUE(login("admin", "Adm1n-wrong").IsNull());
    EXPECT_TRUE(login("nobody", legacytest::AdminPassword).IsNull());
    EXPECT_EQ(1u, users().rememberedLogins());
    EXPECT_FALSE(login("admin", legacytest::AdminPassword).IsNull());
    EXPECT_EQ(1u, users().rememberedLogins());

    _manager.reset();
    start();
    EXPECT_EQ(0u, users().rememberedLogins());
    EXPECT_TRUE(login("admin", "Adm1n-wrong").IsNull());
    EXPECT_EQ(0u, users().rememberedLogins());
    EXPECT_FALSE(login("admin", legacytest::AdminPassword).IsNull());
    EXPECT_EQ(1u, users().rememberedLogins());
}

TEST_F(LegacyUserManagerTest, WithoutAConfiguredPasswordARandomOneGoesToAnOwnerOnlyFile)
{
    QumoConfigManager::getInstance()->setString("Security", "DefaultAdminPassword", "");
    start();
    ASSERT_TRUE(wxntest::exists(install().passwordFile()));
    EXPECT_EQ(0600, wxntest::fileMode(install().passwordFile()) & 0777);
    std::string password = wxntest::readFile(install().passwordFile());
    ASSERT_EQ('\n', password.back());
    password.pop_back();
    EXPECT_EQ(24u, password.size());
    EXPECT_FALSE(login("admin", password.c_str()).IsNull());
    EXPECT_TRUE(login("admin", legacytest::AdminPassword).IsNull());
    // The log says where, never what.
    const legacytest::Lines log = install().takeLog();
    EXPECT_TRUE(legacytest::anyContains(log, install().passwordFile())) << ::testing::PrintToString(log);
    EXPECT_FALSE(legacytest::anyContains(log, password));

    // Written once: a later first start (accounts lost) keeps that password.
    _manager.reset();
    ::unlink(install().accountsFile().c_str());
    start();
    EXPECT_FALSE(login("admin", password.c_str()).IsNull());
}

// This manager's bounds (34 bytes, a letter from a to z first) and the
// rule of every manager: letters, digits and ". _ - @" of one script, and
// no name of an account there written another way.
TEST_F(LegacyUserManagerTest, NameAndRoleRules)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    const std::string name34 = "a" + std::string(33, 'b');
    const std::string invalid = "The username is invalid. The name ";
    const std::string made = "give one of letters, digits and . _ - @.";
    const std::string exists = "The specified user already exists. ";
    const std::string another = " written another way (names that differ only in letter case or in the form of "
                                "their letters are one): choose another name.";
    struct Case {
        std::string name;
        const char* role;
        std::string error;  // empty: created
    } cases[] = {
        {name34, "monitor", ""},
        {name34 + "c", "monitor", invalid + "\"" + name34 + "c\" is longer than 34 bytes: give a shorter one."},
        {"9lives", "monitor", invalid + "\"9lives\" does not begin with a letter from a to z: begin it with one."},
        {"", "monitor", "The username is invalid. The name is empty: " + made},
        {"with:colon", "monitor", invalid + "\"with:colon\" holds \":\" (U+003A), which a name may not hold: " + made},
        {"bob", "InvalidRole", ""},
        {"carol", "Administrator", "The role value specified is invalid. "},
        {"bob", "manager", exists + "The user \"bob\" exists: choose another name."},
        // One account whatever the case or form, and no blank at either end.
        {"Admin", "administrator", exists + "The name \"Admin\" is that of the user \"admin\"" + another},
        {"ADMIN", "monitor", exists + "The name \"ADMIN\" is that of the user \"admin\"" + another},
        {"adm\xc4\xb1n", "monitor", exists + "The name \"adm\xc4\xb1n\" is that of the user \"admin\"" + another},
        {"BoB", "monitor", exists + "The name \"BoB\" is that of the user \"bob\"" + another},
        {"admin ", "administrator", invalid + "\"admin \" ends with white space: give it without."},
        {"admin\t", "administrator", invalid + "\"admin\\x09\" ends with white space: give it without."},
        {"erin\n", "monitor", invalid + "\"erin\\x0a\" ends with white space: give it without."},
        {" erin", "monitor", invalid + "\" erin\" begins with white space: give it without."},
        {"er in", "monitor", invalid + "\"er in\" holds the character U+0020, which a name may not hold: " + made},
        {"\xd0\xb0" "dmin", "monitor",
         invalid + "\"\xd0\xb0" "dmin\" mixes the scripts Cyrillic and Latin: give one in one script."},
        {"\xef\xbd\x81\xef\xbd\x84", "monitor",
         invalid + "\"\xef\xbd\x81\xef\xbd\x84\" holds \"\xef\xbd\x81\" (U+FF41), which a name may not hold: give one "
                   "of letters, digits and . _ - @."},
        {"dave", "securityadministrator", ""},
        {"d.ave_2-x@site", "monitor", ""},
    };
    for (const Case& c : cases) {
        try {
            users().createUser(c.name.c_str(), "pw", c.role, *token, 0);
            EXPECT_EQ("", c.error) << c.name;
        } catch (const OperationFailedException& e) {
            ASSERT_NE("", c.error) << c.name;
            EXPECT_EQ(c.error, wxntest::str(e.getMessage())) << c.name;
            EXPECT_EQ(1, e.getCode()) << c.name;
        }
    }
    EXPECT_EQ("admin," + name34 + ",bob,dave,d.ave_2-x@site", names());
    // The log says why, the name escaped.
    EXPECT_TRUE(legacytest::contains(install().takeLog(),
                                     "QUMO LegacySecurityPlugin|2|User \"erin\\x0a\" was not added: the name "
                                     "\"erin\\x0a\" ends with white space: give it without."));

    // The file keeps them, in order, across a restart.
    _manager.reset();
    start();
    EXPECT_EQ("admin," + name34 + ",bob,dave,d.ave_2-x@site", names());
}

// A file written before names were compared without regard to case may
// hold two that differ only by it: both still load and log in with their
// own passwords, and no third spelling is added beside them.
TEST_F(LegacyUserManagerTest, AFileWithNamesDifferingOnlyByCaseStillLoads)
{
    start();
    _manager.reset();
    const std::string before = legacytest::readClear(install().accountsFile());
    const size_t end = before.find("</SecurityLocalAccounts>");
    ASSERT_NE(std::string::npos, end) << before;
    ASSERT_TRUE(legacytest::writeClear(
        install().accountsFile(),
        before.substr(0, end) + legacytest::accountLine("bob", legacytest::base64("bob:bob-pw"), "monitor") +
            legacytest::accountLine("Bob", legacytest::base64("Bob:Bob-pw"), "manager") + before.substr(end)));
    start();
    EXPECT_EQ("admin,bob,Bob", names());
    EXPECT_FALSE(login("bob", "bob-pw").IsNull());
    EXPECT_FALSE(login("Bob", "Bob-pw").IsNull());
    EXPECT_TRUE(login("Bob", "bob-pw").IsNull());
    WXNSmrPtr<ISecurityToken> token = admin();
    const struct {
        const char* name;
        const char* like;
    } taken[] = {{"BOB", "The name \"BOB\" is that of the user \"bob\""},
                 {"bob", "The user \"bob\" exists"},
                 {"Bob", "The user \"Bob\" exists"},
                 {"ADMIN", "The name \"ADMIN\" is that of the user \"admin\""}};
    for (const auto& t : taken)
        try {
            users().createUser(t.name, "pw", "monitor", *token, 0);
            ADD_FAILURE() << t.name << " was created";
        } catch (const OperationFailedException& e) {
            EXPECT_EQ(0u, wxntest::str(e.getMessage()).find(std::string("The specified user already exists. ") + t.like))
                << wxntest::str(e.getMessage());
        }
    EXPECT_EQ("admin,bob,Bob", names());
}

TEST_F(LegacyUserManagerTest, CallerChecksAndDeletion)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    users().createUser("mon", "mon-pw", "monitor", *token, 0);
    WXNSmrPtr<ISecurityToken> monitor = login("mon", "mon-pw");
    ASSERT_FALSE(monitor.IsNull());
    install().takeLog();

    EXPECT_EQ(2u, users().listUsers(*monitor)->entries());
    try {
        users().createUser("eve", "pw", "administrator", *monitor, 0);
        ADD_FAILURE() << "a monitor created a user";
    } catch (const AccessDeniedException& e) {
        EXPECT_EQ("Access Denied: the role of \"mon\" does not allow creating an account", wxntest::str(e.getMessage()));
        EXPECT_EQ(2, e.getCode());
    }
    EXPECT_TRUE(legacytest::contains(install().takeLog(),
                                     "QUMO|2|[LegacyUserManager]: Create user failed: Access Denied "
                                     "for user \"mon\" to perform this operation."));
    EXPECT_THROW(users().deleteUser("admin", *monitor), AccessDeniedException);

    // Refused saying why.
    for (const char* name : {"admin", "ADMIN"}) {
        try {
            users().deleteUser(name, *token);
            ADD_FAILURE() << name;
        } catch (const AccessDeniedException& e) {
            EXPECT_EQ("Access Denied: Deletion of \"admin\" user is not allowed", wxntest::str(e.getMessage()))
                << name;
        }
    }
    try {
        users().deleteUser("nobody", *token);
        ADD_FAILURE();
    } catch (const OperationFailedException& e) {
        EXPECT_EQ("User does not exist. ", wxntest::str(e.getMessage()));
    }
    users().createUser("adm2", "adm2-pw", "administrator", *token, 0);
    users().deleteUser("adm2", *token);
    EXPECT_EQ("admin,mon", names());
    EXPECT_TRUE(login("adm2", "adm2-pw").IsNull());
    EXPECT_EQ(0u, users().getUserRoles("admin", *token)->entries());
}

// Every change of another account stays within the caller's rights: an
// account removes, changes the password of, and gives a role to, only
// where its own role holds every right of the account's or the given role,
// and never removes itself. Here the security administrator's role holds
// neither the administrator's rights nor the monitor's class right.
TEST_F(LegacyUserManagerTest, ChangesStayWithinTheCallersRights)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    users().createUser("mon", "mon-pw", "monitor", *token, 0);
    users().createUser("adm2", "adm2-pw", "administrator", *token, 0);
    users().createUser("sec", "sec-pw", "securityadministrator", *token, 0);
    users().createUser("sec2", "sec2-pw", "securityadministrator", *token, 0);
    WXNSmrPtr<ISecurityToken> sec = login("sec", "sec-pw");
    ASSERT_FALSE(sec.IsNull());
    install().takeLog();
    const std::string heldBy = " holds rights that the role of \"sec\" does not hold";
    const struct {
        const char* what;
        std::function<void()> call;
        std::string reason;  // empty: done
        const char* operation;
    } cases[] = {
        {"sec deletes adm2", [&] { users().deleteUser("adm2", *sec); },
         "the role \"administrator\" of \"adm2\"" + heldBy, "Delete User Failed"},
        {"sec deletes mon", [&] { users().deleteUser("mon", *sec); }, "the role \"monitor\" of \"mon\"" + heldBy,
         "Delete User Failed"},
        {"sec deletes itself", [&] { users().deleteUser("sec", *sec); }, "an account cannot remove itself",
         "Delete User Failed"},
        {"sec changes adm2's password", [&] { users().changePassword("adm2", "adm2-pw", "new-pw", *sec); },
         "the role \"administrator\" of \"adm2\"" + heldBy, "Change Password Operation Failed"},
        {"sec changes adm2's password with a wrong one",
         [&] { users().changePassword("adm2", "not-it", "new-pw", *sec); },
         "the role \"administrator\" of \"adm2\"" + heldBy, "Change Password Operation Failed"},
        {"sec makes an administrator", [&] { users().createUser("made", "made-pw", "administrator", *sec, 0); },
         "the role \"administrator\" grants rights that the role of \"sec\" does not hold", "Create user failed"},
        {"sec makes a monitor", [&] { users().createUser("made", "made-pw", "monitor", *sec, 0); },
         "the role \"monitor\" grants rights that the role of \"sec\" does not hold", "Create user failed"},
        {"sec changes sec2's password", [&] { users().changePassword("sec2", "sec2-pw", "sec2-new", *sec); }, "",
         nullptr},
        {"sec makes a security administrator",
         [&] { users().createUser("made", "made-pw", "securityadministrator", *sec, 0); }, "", nullptr},
        {"sec deletes sec2", [&] { users().deleteUser("sec2", *sec); }, "", nullptr},
        {"admin deletes mon", [&] { users().deleteUser("mon", *token); }, "", nullptr},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            EXPECT_EQ("", c.reason) << c.what;
        } catch (const AccessDeniedException& e) {
            EXPECT_EQ("Access Denied: " + c.reason, wxntest::str(e.getMessage())) << c.what;
            EXPECT_EQ(2, e.getCode()) << c.what;
        }
        const legacytest::Lines log = install().takeLog();
        if (!c.reason.empty()) {
            EXPECT_TRUE(legacytest::contains(log, std::string("QUMO|2|[LegacyUserManager]: ") + c.operation +
                                                      ": refused to user \"sec\": " + c.reason))
                << c.what << ::testing::PrintToString(log);
        }
    }
    EXPECT_EQ("admin,adm2,sec,made", names());
    EXPECT_FALSE(login("adm2", "adm2-pw").IsNull());
    EXPECT_FALSE(login("sec", "sec-pw").IsNull());
}

// An account changes its own password with its current one without the
// right to change others'.
TEST_F(LegacyUserManagerTest, OwnPasswordWithoutTheChangePasswordRight)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    users().createUser("mon", "mon-pw", "monitor", *token, 0);
    users().createUser("mon2", "mon2-pw", "monitor", *token, 0);
    WXNSmrPtr<ISecurityToken> monitor = login("mon", "mon-pw");
    ASSERT_FALSE(monitor.IsNull());
    EXPECT_THROW(users().changePassword("mon", "wrong", "new-pw", *monitor), AccessDeniedException);
    EXPECT_THROW(users().changePassword("mon2", "mon2-pw", "new-pw", *monitor), AccessDeniedException);
    users().changePassword("mon", "mon-pw", "new-pw", *monitor);
    EXPECT_TRUE(login("mon", "mon-pw").IsNull());
    EXPECT_FALSE(login("mon", "new-pw").IsNull());
    EXPECT_FALSE(login("mon2", "mon2-pw").IsNull());
}

TEST_F(LegacyUserManagerTest, ChangePassword)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    users().createUser("bob", "old-pw", "administrator", *token, 0);
    EXPECT_THROW(users().changePassword("bob", "wrong", "new-pw", *token), AccessDeniedException);
    users().changePassword("bob", "old-pw", "new-pw", *token);
    EXPECT_TRUE(login("bob", "old-pw").IsNull());
    EXPECT_FALSE(login("bob", "new-pw").IsNull());
    EXPECT_TRUE(legacytest::contains(install().takeLog(),
                                     "SecurityChange|3|Password of account \"bob\" changed, by user \"admin\" from "
                                     "an unknown client"));

    // A write that fails changes nothing, in memory or on disk.
    const std::string before = legacytest::readClear(install().accountsFile());
    ASSERT_EQ(0, ::mkdir((install().accountsFile() + ".tmp").c_str(), 0700));
    try {
        users().changePassword("bob", "new-pw", "third-pw", *token);
        ADD_FAILURE();
    } catch (const OperationFailedException& e) {
        EXPECT_EQ("Unable to write to file", wxntest::str(e.getMessage()));
    }
    EXPECT_THROW(users().createUser("carl", "pw", "monitor", *token, 0), OperationFailedException);
    EXPECT_THROW(users().deleteUser("bob", *token), OperationFailedException);
    ::rmdir((install().accountsFile() + ".tmp").c_str());
    EXPECT_FALSE(login("bob", "new-pw").IsNull());
    EXPECT_TRUE(login("bob", "third-pw").IsNull());
    EXPECT_EQ("admin,bob", names());
    EXPECT_EQ(before, legacytest::readClear(install().accountsFile()));
}

// A token is of its account as it was at the login: after its password is
// changed, or after the account is deleted and a later one of its name is
// made (an administrator, with the same password), the token is granted
// nothing, not even what it was granted before, and acts as nobody; the
// account's generation changes with each. Tokens of a login after the
// change, and other accounts' tokens, are untouched.
TEST_F(LegacyUserManagerTest, ATokenEndsWithItsAccountsGeneration)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    users().createUser("eve", "eve-pw", "monitor", *token, 0);
    users().createUser("ann", "ann-pw", "monitor", *token, 0);
    const auto authenticator = [&]() -> qumo::LegacyAuthenticator& { return *_manager->legacyAuthenticator(); };
    const auto mayCreate = [&](const WXNSmrPtr<ISecurityToken>& t) {
        return authenticator().authorize("root/vantor/qumo", "CreateUser", "method", *t);
    };
    const auto mayRead = [&](const WXNSmrPtr<ISecurityToken>& t) {
        return authenticator().authorize("root/cimv2", "CIM_ComputerSystem", "class", *t);
    };
    const WXNString first = authenticator().accountGeneration("eve");
    ASSERT_EQ(32u, first.length());
    EXPECT_TRUE(authenticator().accountGeneration("nobody").isNull());
    EXPECT_TRUE(authenticator().accountGeneration("LocalDirectory/eve").isNull());
    WXNSmrPtr<ISecurityToken> before = login("eve", "eve-pw");
    WXNSmrPtr<ISecurityToken> ann = login("ann", "ann-pw");
    ASSERT_TRUE(mayRead(before));
    EXPECT_FALSE(mayCreate(before));

    users().changePassword("eve", "eve-pw", "eve-pw-2", *before);
    const WXNString second = authenticator().accountGeneration("eve");
    EXPECT_NE(wxntest::str(first), wxntest::str(second));
    EXPECT_FALSE(mayRead(before)) << "granted from its cache";
    EXPECT_THROW(users().changePassword("eve", "eve-pw-2", "eve-pw-3", *before), AccessDeniedException);
    WXNSmrPtr<ISecurityToken> changed = login("eve", "eve-pw-2");
    EXPECT_TRUE(mayRead(changed));

    users().deleteUser("eve", *token);
    EXPECT_TRUE(authenticator().accountGeneration("eve").isNull());
    users().createUser("eve", "eve-pw-2", "administrator", *token, 0);
    const WXNString third = authenticator().accountGeneration("eve");
    EXPECT_NE(wxntest::str(second), wxntest::str(third));
    for (const WXNSmrPtr<ISecurityToken>& stale : {before, changed}) {
        EXPECT_FALSE(mayRead(stale));
        EXPECT_FALSE(mayCreate(stale)) << "the later account's rights";
        EXPECT_THROW(users().listUsers(*stale), AccessDeniedException);
        EXPECT_THROW(users().createUser("made", "made-pw", "monitor", *stale, 0), AccessDeniedException);
    }
    EXPECT_TRUE(mayCreate(login("eve", "eve-pw-2")));
    EXPECT_TRUE(mayRead(ann));
    EXPECT_EQ("admin,ann,eve", names());
}

TEST_F(LegacyUserManagerTest, OperationsNotOfferedWarnAndChangeNothing)
{
    start();
    WXNSmrPtr<ISecurityToken> token = admin();
    qumo::LegacyUserManager& u = users();
    qumo::security::PasswordQuality quality;
    int i = 7;
    bool b = true;
    struct Case {
        std::function<void()> call;
        const char* warning;
    } cases[] = {
        {[&] { u.setPasswordAge("admin", 3, *token); }, "setPasswordAge operation not implemented"},
        {[&] { EXPECT_EQ(0, u.getPasswordAge("admin", *token)); },
         "getPasswordAge operation not implemented"},
        {[&] { u.changePassword("admin", legacytest::AdminPassword, "x"); },
         "changePassword operation not implemented"},
        {[&] { u.setPasswordQuality(1, 2, 3, true, true, true, 4, *token); },
         "setPasswordQuality operation not implemented"},
        {[&] { u.setPasswordQuality(quality, *token); }, "setPasswordQuality operation not implemented"},
        {[&] { u.getPasswordQuality(i, i, i, b, b, b, i, *token); },
         "getPasswordQuality operation not implemented"},
        {[&] { u.getPasswordQuality(quality, *token); }, "getPasswordQuality operation not implemented"},
        {[&] { u.resetPassword("admin", "x", *token); }, "resetPassword operation not implemented"},
        {[&] { u.changeUserRole("admin", "monitor", *token); },
         "changeUserRole operation not implemented"},
        {[&] { u.createUserRole("r", *token); }, "createUserRole operation not implemented"},
        {[&] { u.deleteCertificate("i", "s", *token); }, "delete operation not implemented."},
        {[&] { u.markCertificateTrusted("i", "s", b, *token); },
         "mark certificate as trusted/untrusted operation not implemented."},
        {[&] { u.assignPurpose("i", "s", "p", *token); },
         "assign purpose to a certificate operation not implemented."},
        {[&] { EXPECT_TRUE(u.listCertificates(*token).IsNull()); },
         "list certificates operation not implemented."},
    };
    install().takeLog();
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(legacytest::Lines{std::string("QUMO|2|LegacyUserManager::") + c.warning},
                  install().takeLog())
            << c.warning;
    }
    EXPECT_EQ(7, i);
    EXPECT_TRUE(b);
    EXPECT_EQ(0, quality.passwordsExpireAfter);
    EXPECT_FALSE(login("admin", legacytest::AdminPassword).IsNull());
}

}  // namespace
