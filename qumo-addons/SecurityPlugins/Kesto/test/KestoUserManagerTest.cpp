// Sign-in, authorization, the sign-in cache, users and roles and the token
// service, through a started security manager over a real toolkit
// directory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "KestoAuthenticator.h"
#include "KestoCredentialsProvider.h"
#include "KestoSecurityToken.h"
#include "KestoSecurityTokenService.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "SecurityException.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

class KestoManagersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
        QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", true);
        _manager = start();
        _reload();
        install().takeLog();
    }
    void TearDown() override { stop(_manager); }

    void _reload()
    {
        ForceCopySmrPtr(_users, _manager->getUserManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        ForceCopySmrPtr(_tokens, _manager->getSecurityTokenService());
    }
    void restart()
    {
        _users = WXNSmrPtr<KestoUserManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        _tokens = WXNSmrPtr<KestoSecurityTokenService>();
        stop(_manager);
        _manager = start();
        _reload();
    }
    WXNSmrPtr<ISecurityToken> signIn(const char* user, const char* password)
    {
        return _authenticator->authenticate(user, password, "127.0.0.1");
    }
    WXNSmrPtr<ISecurityToken> admin()
    {
        WXNSmrPtr<ISecurityToken> token = signIn("admin", AdminPassword);
        EXPECT_FALSE(token.IsNull());
        return token;
    }
    // The message of the security exception that the call throws.
    template <class E, class F>
    std::string failure(F call)
    {
        try {
            call();
        } catch (E& e) {
            return wxntest::str(e.getMessage());
        }
        return "(no exception)";
    }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<KestoSecurityTokenService> _tokens;
};

TEST_F(KestoManagersTest, AdminSignsInAndIsAuthorizedByItsRole)
{
    EXPECT_TRUE(signIn("admin", "wrong-password").IsNull());
    EXPECT_TRUE(contains(install().takeLog(), "KestoAuthenticator|4|Authentication failed"));
    WXNSmrPtr<ISecurityToken> token = admin();
    WXNString name;
    EXPECT_TRUE(token->getAttributeByName("qumo::security::userName", name));
    EXPECT_EQ("admin", wxntest::str(name));
    WXNString untouched = "x";
    EXPECT_FALSE(token->getAttributeByName("qumo::security::UserName", untouched));
    EXPECT_EQ("x", wxntest::str(untouched));
    install().takeLog();

    EXPECT_TRUE(_authenticator->authorize("root/vantor/qumo", "CreateUser", "method", *token));
    EXPECT_TRUE(contains(install().takeLog(),
                         "KestoAuthenticator|4|Authorization for resource  root/vantor/qumo:CreateUser succeeded."));
    EXPECT_FALSE(_authenticator->authorize("root/cimv2", "CIM_LogicalDisk", "class", *token));
    EXPECT_TRUE(contains(install().takeLog(),
                         "KestoAuthenticator|4|Authorization for resource  root/cimv2:CIM_LogicalDisk failed."));
    // The answer is kept in the token under the role.
    bool cached = true;
    dynamic_cast<KestoSecurityToken&>(*token).getAuthorizationCache()->find(
        "LocalDirectory:admin:root/cimv2:CIM_LogicalDisk:administrator", cached);
    EXPECT_FALSE(cached);

    QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", false);
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "Anything", "class", *token));
    EXPECT_FALSE(anyContains(install().takeLog(), "Authorization for resource"));
    QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", true);

    EXPECT_TRUE(_authenticator->authenticate_digest("Digest x", "h").IsNull());
    EXPECT_TRUE(contains(install().takeLog(),
                         "KestoAuthenticator|2|Unimplemented authenticate_digest method call in KestoSecurityPlugin."));
}

// The rule of every manager: letters, digits and ". _ - @" of one script,
// nothing else at either end, and no name of an account there written
// another way; "SEC" beside "sec" would log in on its own.
TEST_F(KestoManagersTest, ANewNameIsNoneOfTheAccountsWrittenAnotherWay)
{
    WXNSmrPtr<ISecurityToken> token = admin();
    _users->createUser("sec", "sec-pass-1", "securityadministrator", *token, -1);
    const std::string made = "give one of letters, digits and . _ - @.";
    const std::string another = " written another way (names that differ only in letter case or in the form of "
                                "their letters are one): choose another name.";
    const struct {
        std::string name;
        bool taken;  // else refused by its form
        std::string message;
    } cases[] = {
        {"SEC", true, "the name \"SEC\" is that of the user \"sec\"" + another},
        {"Sec", true, "the name \"Sec\" is that of the user \"sec\"" + another},
        {"sec", true, "the user \"sec\" exists: choose another name."},
        {"adm\xc4\xb1n", true, "the name \"adm\xc4\xb1n\" is that of the user \"admin\"" + another},
        {"admin\xcc\x81", true, "the name \"admin\xcc\x81\" is that of the user \"admin\"" + another},
        {"\xd1\x95\xd0\xb5\xd1\x81", true, "the name \"\xd1\x95\xd0\xb5\xd1\x81\" is that of the user \"sec\"" + another},
        {"\xef\xbd\x81\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e", false,
         "the name \"\xef\xbd\x81\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e\" holds \"\xef\xbd\x81\" (U+FF41), "
         "which a name may not hold: " + made},
        {"\xe3\x85\xa4", false, "the name \"\xe3\x85\xa4\" holds \"\xe3\x85\xa4\" (U+3164), which a name may not hold: " + made},
        {"admin ", false, "the name \"admin \" ends with white space: give it without."},
        {" admin", false, "the name \" admin\" begins with white space: give it without."},
        {"se c", false, "the name \"se c\" holds the character U+0020, which a name may not hold: " + made},
        {"\xd0\xb0" "dmin", false, "the name \"\xd0\xb0" "dmin\" mixes the scripts Cyrillic and Latin: give one in one script."},
    };
    for (const auto& c : cases) {
        const std::string got =
            c.taken ? failure<ObjectAlreadyExistsException>(
                          [&] { _users->createUser(c.name.c_str(), "long-pass-1", "monitor", *token, -1); })
                    : failure<InvalidArgumentException>(
                          [&] { _users->createUser(c.name.c_str(), "long-pass-1", "monitor", *token, -1); });
        EXPECT_EQ("Create user failed: " + c.message, got) << c.name;
        EXPECT_TRUE(signIn(c.name.c_str(), "long-pass-1").IsNull()) << c.name << " logs in";
    }
    std::vector<std::string> names;
    for (uint64_t i = 0; i < _users->listUsers(*token)->entries(); ++i)
        names.push_back(wxntest::str(_users->listUsers(*token)->at(i)));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"admin", "sec"}), names);
    // A name of one script other than Latin is one.
    _users->createUser("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "ivan-pass-1", "monitor", *token, -1);
    EXPECT_FALSE(signIn("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "ivan-pass-1").IsNull());
}

TEST_F(KestoManagersTest, UsersRolesAndTheirMessages)
{
    WXNSmrPtr<ISecurityToken> token = admin();
    _users->createUser("mona", "mona-pass", "monitor", *token, -1);
    EXPECT_TRUE(contains(install().takeLog(),
                         "SecurityChange|3|Account \"mona\" created with the role \"monitor\", by user \"admin\" "
                         "from an unknown client"));
    WXNSmrPtr<ISecurityToken> mona = signIn("mona", "mona-pass");
    ASSERT_FALSE(mona.IsNull());
    EXPECT_TRUE(_authenticator->authorize("root/cimv2", "CIM_ComputerSystem", "class", *mona));
    EXPECT_FALSE(_authenticator->authorize("root/cimv2", "CIM_LogicalDisk", "class", *mona));

    EXPECT_EQ("Create user failed: Access Denied for user \"mona\" to perform this operation.",
              failure<AccessDeniedException>([&] { _users->createUser("x1", "long-pass", "monitor", *mona, -1); }));
    EXPECT_FALSE(_users->doesUserExist("x1"));
    EXPECT_EQ(1u, _users->listUsers(*mona)->entries() - 1);  // admin and mona
    EXPECT_EQ("monitor", wxntest::str(_users->getUserRoles("mona", *mona)->first()));
    EXPECT_EQ("List user roles operation failed: Access Denied for user \"mona\" to perform this operation.",
              failure<AccessDeniedException>([&] { _users->getUserRoles("admin", *mona); }));

    for (const char* bad : {"", "a/b", "a\\b", "a@b", "a:b", "a\nb"})
        EXPECT_EQ(0u, failure<InvalidArgumentException>([&] {
                          _users->createUser(bad, "long-pass", "monitor", *token, -1);
                      }).find("Create user failed: ")) << bad;
    EXPECT_EQ(0u, failure<InvalidCredentialsException>([&] {
                      _users->createUser("nopass", "", "monitor", *token, -1);
                  }).find("Create user failed: "));
    EXPECT_EQ("Create user failed: the user \"mona\" exists: choose another name.",
              failure<ObjectAlreadyExistsException>(
                  [&] { _users->createUser("mona", "other-pass", "administrator", *token, -1); }));
    EXPECT_FALSE(signIn("mona", "mona-pass").IsNull());
    EXPECT_EQ("Create user failed: an expiry period of one account's own is not offered: a password either never "
              "expires or expires after the days of the password quality.",
              failure<InvalidArgumentException>([&] { _users->createUser("aged", "long-pass", "monitor", *token, 5); }));
    EXPECT_FALSE(_users->doesUserExist("aged"));
    EXPECT_EQ("Create user failed: the role Monitor does not exist.",
              failure<ObjectDoesntExistException>(
                  [&] { _users->createUser("norole", "long-pass", "Monitor", *token, -1); }));
    EXPECT_FALSE(_users->doesUserExist("norole"));

    for (const char* name : {"admin", "Admin", "ADMIN"})
        EXPECT_EQ("Delete user failed: \"admin\" is the default administrator account, which is never deleted.",
                  failure<OperationFailedException>([&] { _users->deleteUser(name, *token); }))
            << name;
    EXPECT_TRUE(_users->doesUserExist("admin"));

    // In words: no source file, build path or toolkit name.
    EXPECT_EQ("Change role failed: the role Manager does not exist.",
              failure<ObjectDoesntExistException>([&] { _users->changeUserRole("mona", "Manager", *token); }));
    _users->changeUserRole("mona", "manager", *token);
    EXPECT_TRUE(contains(install().takeLog(), "SecurityChange|3|Role of account \"mona\" changed from \"monitor\" to \"manager\", by user \"admin\" from an unknown client"));
    EXPECT_EQ("manager", wxntest::str(_users->getUserRoles("mona")->first()));
    EXPECT_EQ(1u, _users->getUserRoles("mona")->entries());

    _users->createUserRole("auditor", *token);
    EXPECT_TRUE(contains(install().takeLog(),
                         "SecurityChange|3|Role \"auditor\" created, by user \"admin\" from an unknown client"));
    EXPECT_TRUE(_users->doesRoleExist("auditor"));
    EXPECT_FALSE(_users->doesRoleExist("Auditor"));

    // Users, roles and memberships survive a restart.
    restart();
    EXPECT_TRUE(_users->doesRoleExist("auditor"));
    EXPECT_EQ("manager", wxntest::str(_users->getUserRoles("mona")->first()));
    token = admin();
    _users->deleteUser("mona", *token);
    EXPECT_TRUE(contains(install().takeLog(), "SecurityChange|3|Account \"mona\" deleted, by user \"admin\" from an unknown client"));
    EXPECT_FALSE(_users->doesUserExist("mona"));
    EXPECT_EQ(0u, failure<ObjectDoesntExistException>([&] { _users->deleteUser("mona", *token); })
                      .find("Delete user failed: "));
}

TEST_F(KestoManagersTest, TheSignInCache)
{
    QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 60);
    restart();
    WXNSmrPtr<ISecurityToken> token = admin();
    _users->createUser("cara", "cara-pass", "monitor", *token, -1);
    install().takeLog();

    WXNSmrPtr<ISecurityToken> first = signIn("cara", "cara-pass");
    WXNSmrPtr<ISecurityToken> second = signIn("cara", "cara-pass");
    EXPECT_EQ(first.Get(), second.Get());
    Lines lines = install().takeLog();
    EXPECT_EQ(1u, count(lines, "KestoAuthenticator|4|Returning cached security token"));
    EXPECT_EQ(1u, count(lines, "KestoAuthenticator|4|Authentication succeeded"));

    // A wrong password reaches the toolkit once.
    EXPECT_TRUE(signIn("cara", "bad-pass").IsNull());
    EXPECT_TRUE(signIn("cara", "bad-pass").IsNull());
    lines = install().takeLog();
    EXPECT_EQ(1u, count(lines, "KestoAuthenticator|4|Authentication failed"));
    EXPECT_EQ(1u, count(lines, "KestoAuthenticator|4|Returning cached security token"));

    // A deleted user's cached sign-in stops at once.
    _users->deleteUser("cara", *token);
    EXPECT_TRUE(signIn("cara", "cara-pass").IsNull());

    // So does every other form of the user text that signed the user in.
    const char* forms[] = {"dora", "LocalDirectory/dora", "dora@LocalDirectory", "DOM\\dora", "localdirectory/dora"};
    _users->createUser("dora", "dora-pass", "monitor", *token, -1);
    for (const char* form : forms)
        EXPECT_FALSE(signIn(form, "dora-pass").IsNull()) << form;
    _users->deleteUser("dora", *token);
    for (const char* form : forms)
        EXPECT_TRUE(signIn(form, "dora-pass").IsNull()) << form;
    QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
}

// The sign-in cache's own lines and each sign-in's outcome, in order.
Lines significant(const Lines& lines)
{
    static const char* const kept[] = {"KestoAuthenticator|4|Security token cache expired. Clearing cache map.",
                                       "KestoAuthenticator|4|Returning cached security token",
                                       "KestoAuthenticator|4|Authentication succeeded",
                                       "KestoAuthenticator|4|Authentication failed"};
    Lines out;
    for (const std::string& line : lines)
        if (std::find(std::begin(kept), std::end(kept), line) != std::end(kept))
            out.push_back(line);
    return out;
}

TEST_F(KestoManagersTest, TheSignInCacheEmptiesWhenItsPeriodHasPassed)
{
    QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 2);
    restart();
    // The two sign-ins must fall within the period the first one opens; on a
    // loaded machine one sign-in can take the whole period, and then the
    // attempt proves nothing and is made again.
    const auto period = std::chrono::seconds(2);
    WXNSmrPtr<ISecurityToken> first, cached;
    Lines lines;
    bool within = false;
    for (int attempt = 0; attempt < 5 && !within; ++attempt) {
        ::usleep(2200 * 1000);
        install().takeLog();
        const auto opened = std::chrono::steady_clock::now();
        first = admin();
        cached = admin();
        within = std::chrono::steady_clock::now() - opened < period;
        lines = install().takeLog();
    }
    ASSERT_TRUE(within) << "no two sign-ins within one period of 2 s in five attempts";
    EXPECT_EQ(first.Get(), cached.Get());
    EXPECT_EQ((Lines{"KestoAuthenticator|4|Security token cache expired. Clearing cache map.",
                     "KestoAuthenticator|4|Authentication succeeded",
                     "KestoAuthenticator|4|Returning cached security token"}),
              significant(lines));
    ::usleep(2200 * 1000);
    WXNSmrPtr<ISecurityToken> fresh = admin();
    EXPECT_NE(first.Get(), fresh.Get());
    EXPECT_EQ((Lines{"KestoAuthenticator|4|Security token cache expired. Clearing cache map.",
                     "KestoAuthenticator|4|Authentication succeeded"}),
              significant(install().takeLog()));
    QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
}

class Choices : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        _manager = start();
        install().takeLog();
    }
    void TearDown() override { stop(_manager); }
    std::unique_ptr<KestoSecurityManager> _manager;
};

TEST_F(Choices, TheProviderWalksTheAuthorityChoices)
{
    const WXNString user = "Ldap2/dom\\bob", password = "pw";
    KestoCredentialsProvider provider(user, password, _manager.get());
    EXPECT_EQ("bob", wxntest::str(provider.userName()));
    EXPECT_EQ("dom", wxntest::str(provider.domain()));
    KESPA::AUTHN::Credential choice = KESPA::AUTHN::createCredential("Authority", "Choice", "Authority");
    for (const char* entry : {"LocalDirectory", "LDAP2 server", "LDAP2 other"})
        choice->addChoice(entry);
    KESPA::AUTHN::CredentialVector asked = {choice};
    EXPECT_TRUE(provider.obtainCredentials(asked));
    EXPECT_EQ(1u, choice->retrieveChoiceIndex());
    Lines lines = install().takeLog();
    EXPECT_TRUE(contains(lines,
                         "KestoCredentialsProvider|4|List of authentication Authorities: [LocalDirectory,LDAP2 server,]"));
    EXPECT_TRUE(contains(lines, "KestoCredentialsProvider|4|Assigned choice credential: LDAP2 server"));

    const WXNString bare = "carl";
    KestoCredentialsProvider local(bare, password, _manager.get());
    EXPECT_EQ("LocalDirectory", wxntest::str(local.authority()));
    EXPECT_EQ(".", wxntest::str(local.domain()));
    KESPA::AUTHN::Credential none = KESPA::AUTHN::createCredential("Authority", "Choice", "Authority");
    none->addChoice("LDAP");
    KESPA::AUTHN::CredentialVector again = {none};
    EXPECT_FALSE(local.obtainCredentials(again));
    lines = install().takeLog();
    EXPECT_TRUE(contains(lines, "KestoCredentialsProvider|4|List of authentication Authorities: [LDAP]"));
    EXPECT_TRUE(contains(lines, "KestoCredentialsProvider|2|None of the choices credentials matched"));

    KESPA::AUTHN::CredentialVector renew = {
        KESPA::AUTHN::createCredential("NewPasswordCredential", "String", "New"),
    };
    EXPECT_FALSE(local.obtainCredentials(renew));
    KESPA::AUTHN::CredentialVector expired = {
        KESPA::AUTHN::createCredential("NewPasswordCredential", "Encrypted", "New")};
    EXPECT_THROW(local.obtainCredentials(expired), PasswordExpiredException);
    EXPECT_TRUE(local.isPasswordExpired());
}

TEST_F(KestoManagersTest, TheTokenService)
{
    WXNSmrPtr<ISecurityToken> token = admin();
    WXNSmrPtr<ISecurityToken> saml = _tokens->exchangeToken(*token);
    const WXNString text = saml->toString();
    EXPECT_EQ(0u, wxntest::str(text).find("<?xml"));
    WXNSmrPtr<ISecurityToken> back = _tokens->createToken(text);
    EXPECT_EQ("admin", wxntest::str(_tokens->getIdentityName(*back, *back)));
    WXNSmrPtr<WXNValSlist<WXNString> > roles = _tokens->getRoles(*back, *token);
    ASSERT_EQ(1u, roles->entries());
    EXPECT_EQ("administrator", wxntest::str(roles->first()));
    EXPECT_TRUE(_tokens->checkValidity(*back));
    EXPECT_EQ(8 * 3600, _tokens->getExpirationTime(*back) - _tokens->getCreationTime(*back));

    std::string tampered = wxntest::str(text);
    tampered.replace(tampered.find(">admin<"), 7, ">root!<");
    // Refused in words: the toolkit's sentence, not its exception's name.
    for (const std::string& bad : {tampered, wxntest::str(text).substr(0, 100), std::string("garbage")}) {
        const std::string refused = failure<OperationFailedException>([&] { _tokens->createToken(bad.c_str()); });
        EXPECT_EQ(0u, refused.find("createToken operation failed: the ")) << refused;
        EXPECT_EQ(std::string::npos, refused.find("Exception")) << refused;
    }

    _users->createUser("mo", "mo-pass-word", "monitor", *token, -1);
    WXNSmrPtr<ISecurityToken> mo = signIn("mo", "mo-pass-word");
    EXPECT_EQ("Get roles operation failed: Access denied for user \"mo\" to perform this operation.",
              failure<AccessDeniedException>([&] { _tokens->getRoles(*token, *mo); }));
    EXPECT_EQ("monitor", wxntest::str(_tokens->getRoles(*mo, *mo)->first()));
}

}  // namespace
