// The toolkit over real files: the lockbox and its stores survive a close
// and reopen; a wrong pass phrase, a damaged lockbox and a damaged store
// are refused and left as they were; the password policy, user names,
// native tokens and SAML 2.0 assertions, which are of their account's
// generation alone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Kespa.h"
#include "KespaInternal.h"
#include "KespaSaml.h"
#include "wxn_test_util.h"

namespace {

const char kPass[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string readAll(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::string& path, const std::string& content)
{
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << content;
}

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every line the toolkit logs.
class Capture : public KESPA::LogProvider {
public:
    void log(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

class KespaToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clb_close(nullptr);
        ASSERT_EQ(0, kesto_initialize(_dir.path().c_str(), kPass, 1));
        _app = KESPA::getApplication(KESPA::createApplicationId(
            KESPA::createProductId("QUMO", "Server", "2.7"), "Toolkit Test"));
        _app->assignBootstrapPath(_dir.path());
        _app->setLogProvider(&_log);
    }
    void TearDown() override
    {
        _app->setLogProvider(nullptr);
        clb_close(nullptr);
    }

    template <class T>
    KESPA::RT::SmartPointer<T> service(const char* name)
    {
        KESPA::RT::SmartPointer<T> s = _app->getServiceManager()->retrieveService(name, KESPA::Attributes::Empty);
        return s;
    }
    int reopen(const char* pass = kPass)
    {
        clb_close(nullptr);
        void* handle = nullptr;
        return clb_open((_dir / "kespa.clb").c_str(), pass, 0, &handle);
    }

    wxntest::TempDir _dir;
    KESPA::RT::SmartPointer<KESPA::APP::IApplication> _app;
    Capture _log;
};

TEST_F(KespaToolkitTest, EveryStoreSurvivesACloseAndReopenOwnerOnly)
{
    auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    auto roles = service<KESPA::ROLE::IRoleManagement>("RoleManagement");
    KESPA::UAM::User user = users->createUser("alice", "secret-pass");
    user->setAttributes({KESPA::Attributes::createAttribute("KESPA_PSWD_NEVER_EXPIRE", "")});
    users->saveUser(user);
    roles->createRole("monitor");
    KESPA::Set<KESPA::AUTHN::Identity> who;
    who.insert(user->getIdentity());
    roles->addIdentities("monitor", who);
    KESPA::getOptionsManager(KESPA::createApplicationId(KESPA::createProductId("Q", "S", "1"), "Toolkit Test"))
        ->setOption("Some.Option", "value & more");

    ASSERT_EQ(0, reopen());
    users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    roles = service<KESPA::ROLE::IRoleManagement>("RoleManagement");
    KESPA::UAM::User back = users->retrieveUser("alice");
    EXPECT_TRUE(back->hasAttribute("KESPA_PSWD_NEVER_EXPIRE"));
    std::vector<std::string> held;
    roles->listRoleNames(back->getIdentity(), held);
    EXPECT_EQ(std::vector<std::string>{"monitor"}, held);
    EXPECT_EQ("value & more",
              KESPA::getOptionsManager(
                  KESPA::createApplicationId(KESPA::createProductId("Q", "S", "1"), "Toolkit Test"))
                  ->getOption("Some.Option", ""));
    for (const char* file : {"kespa.clb", "kespa-users.kst", "kespa-roles.kst", "kespa-config.kst",
                             "kespa-certs.kst"})
        EXPECT_EQ(0600u, modeOf(_dir / file)) << file;
    // The stores hold no clear text.
    EXPECT_EQ(std::string::npos, readAll(_dir / "kespa-users.kst").find("alice"));
}

TEST_F(KespaToolkitTest, AnExistingLockboxIsNeverRecreated)
{
    const std::string before = readAll(_dir / "kespa.clb");
    clb_close(nullptr);
    EXPECT_EQ(-51, kesto_initialize(_dir.path().c_str(), kPass, 1));
    EXPECT_EQ(before, readAll(_dir / "kespa.clb"));
}

TEST_F(KespaToolkitTest, RefusedOpeningsLeaveTheFilesAsTheyWere)
{
    service<KESPA::UAM::IUserManagementService>("UserManagement")->createUser("bob", "secret-pass");
    const std::string lockbox = readAll(_dir / "kespa.clb");
    const std::string users = readAll(_dir / "kespa-users.kst");

    EXPECT_EQ(-4, reopen("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"));
    EXPECT_THROW(_app->getServiceManager(), KESPA::EXCEPTIONS::IOException);
    EXPECT_EQ(-2, reopen(""));

    std::string damaged = lockbox;
    damaged[40] ^= 0x01;
    writeAll(_dir / "kespa.clb", damaged);
    EXPECT_EQ(-39, reopen());
    EXPECT_EQ(damaged, readAll(_dir / "kespa.clb"));
    writeAll(_dir / "kespa.clb", "not a lockbox");
    EXPECT_EQ(-29, reopen());
    writeAll(_dir / "kespa.clb", lockbox);

    std::string store = users;
    store[store.size() - 1] ^= 0x01;
    writeAll(_dir / "kespa-users.kst", store);
    EXPECT_EQ(-17, reopen());
    EXPECT_EQ(store, readAll(_dir / "kespa-users.kst"));
    EXPECT_THROW(_app->getServiceManager(), KESPA::EXCEPTIONS::IOException);

    writeAll(_dir / "kespa-users.kst", users);
    ASSERT_EQ(0, reopen());
    EXPECT_NO_THROW(service<KESPA::UAM::IUserManagementService>("UserManagement")->retrieveUser("bob"));
}

TEST_F(KespaToolkitTest, PasswordPolicyAndUserNames)
{
    auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    EXPECT_THROW(users->createUser("carol", "short"), KESPA::EXCEPTIONS::PolicyException);
    EXPECT_THROW(users->createUser("carol", ""), KESPA::EXCEPTIONS::PolicyException);
    EXPECT_THROW(users->createUser("carol", std::string(65, 'x')), KESPA::EXCEPTIONS::PolicyException);
    for (const std::string& name : {std::string(""), std::string("a/b"), std::string("a\\b"),
                                    std::string("a@b"), std::string("a:b"), std::string("a\tb"),
                                    std::string("a\x7f"), std::string(65, 'n')})
        EXPECT_THROW(users->createUser(name, "long-enough"), KESPA::EXCEPTIONS::InvalidArgumentException)
            << name;
    EXPECT_NO_THROW(users->createUser(std::string(64, 'n'), "long-enough"));
    EXPECT_THROW(users->createUser(std::string(64, 'n'), "long-enough"),
                 KESPA::EXCEPTIONS::ObjectAlreadyExistsException);
    EXPECT_THROW(users->retrieveUser("nobody"), KESPA::EXCEPTIONS::ObjectNotFoundException);
}

class Answers : public KESPA::CredentialsProvider {
public:
    Answers(const std::string& user, const std::string& password) : _user(user), _password(password) {}
    bool obtainCredentials(KESPA::AUTHN::CredentialVector& credentials) const override
    {
        for (const KESPA::AUTHN::Credential& c : credentials) {
            const std::string name = c->retrieveCredentialName();
            if (c->instanceOf("Choice"))
                c->assignChoice(0);
            else if (name == "UserNameCredential")
                c->assignValue(_user);
            else if (name == "DomainCredential")
                c->assignValue(".");
            else if (name == "PasswordCredential")
                c->assignValue(_password);
        }
        return true;
    }

private:
    std::string _user, _password;
};

TEST_F(KespaToolkitTest, SignInAndNativeTokens)
{
    service<KESPA::UAM::IUserManagementService>("UserManagement")->createUser("dave", "dave-pass");
    auto authn = service<KESPA::AUTHN::IAuthenticationService>("Authentication");
    auto tokens = service<KESPA::TOKEN::ITokenService>("TokenService");
    EXPECT_TRUE(authn->authenticate({}, Answers("dave", "wrong-pass"), KESPA::Attributes::Empty).isNull());
    EXPECT_TRUE(authn->authenticate({}, Answers("eve", "dave-pass"), KESPA::Attributes::Empty).isNull());
    KESPA::TOKEN::Token token = authn->authenticate({}, Answers("dave", "dave-pass"), KESPA::Attributes::Empty);
    ASSERT_FALSE(token.isNull());
    EXPECT_EQ("dave", tokens->retrievePrincipal(token)->getAccountName());
    EXPECT_EQ(8 * 3600, token->getExpiryTime() - token->getIssueTime());

    KESPA::TOKEN::Token back = tokens->createToken(token->toString(), KESPA::Attributes::Empty);
    EXPECT_EQ("dave", back->getPrincipal()->getAccountName());
    EXPECT_EQ("LocalDirectory", back->getPrincipal()->getAuthorityType());
    EXPECT_EQ(KESPA::TOKEN::KESPA_TokenValid,
              tokens->checkValidity(back, KESPA::Attributes::Empty)->getValidationStatus());

    std::string altered = token->toString();
    altered[10] = altered[10] == 'A' ? 'B' : 'A';
    EXPECT_THROW(tokens->createToken(altered, KESPA::Attributes::Empty),
                 KESPA::EXCEPTIONS::InvalidArgumentException);
    EXPECT_THROW(tokens->createToken(token->toString().substr(0, 20), KESPA::Attributes::Empty),
                 KESPA::EXCEPTIONS::InvalidArgumentException);
    EXPECT_THROW(tokens->createToken("", KESPA::Attributes::Empty), KESPA::EXCEPTIONS::InvalidArgumentException);

    // Failed sign-ins are logged without the password tried.
    EXPECT_EQ((std::vector<std::string>{"Sign-in failed for user dave", "Sign-in failed for user eve"}),
              _log.lines);

    KESPA::TOKEN::Token old(new KESPA::TOKEN::IToken("KESPA_TOKEN_TYPE_NATIVE", token->getPrincipal(), 1000,
                                                     2000, ""));
    EXPECT_EQ(KESPA::TOKEN::KESPA_TokenExpired,
              tokens->checkValidity(old, KESPA::Attributes::Empty)->getValidationStatus());
}

// A token is of the account it signed in to as the account was then: once
// the password is set again, or the account is deleted and made again
// with the same password and role, the token (read back from its text or
// exchanged for an assertion too) has no role and is of no known
// principal, and cannot be exchanged; a sign-in after the change has.
TEST_F(KespaToolkitTest, ATokenEndsWithItsAccountsGeneration)
{
    auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    auto roles = service<KESPA::ROLE::IRoleManagement>("RoleManagement");
    auto authn = service<KESPA::AUTHN::IAuthenticationService>("Authentication");
    auto tokens = service<KESPA::TOKEN::ITokenService>("TokenService");
    roles->createRole("monitor");
    const auto make = [&] {
        KESPA::UAM::User user = users->createUser("gina", "gina-pass-1");
        KESPA::Set<KESPA::AUTHN::Identity> who;
        who.insert(user->getIdentity());
        roles->addIdentities("monitor", who);
        return user->getGeneration();
    };
    const std::string first = make();
    ASSERT_EQ(32u, first.size());
    EXPECT_EQ(first, users->retrieveUser("gina")->getGeneration());
    const auto signIn = [&](const char* password) {
        return authn->authenticate({}, Answers("gina", password), KESPA::Attributes::Empty);
    };
    const auto held = [&](const KESPA::TOKEN::Token& token) {
        std::vector<std::string> names;
        roles->listRoleNames(token, names);
        return names;
    };
    const auto status = [&](const KESPA::TOKEN::Token& token) {
        return tokens->checkValidity(token, KESPA::Attributes::Empty)->getValidationStatus();
    };
    const KESPA::TOKEN::Token before = signIn("gina-pass-1");
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(first, before->getGeneration());
    const KESPA::TOKEN::Token saml =
        tokens->exchangeToken(before, "KESPA_TOKEN_TYPE_SAML_2_0", KESPA::Attributes::Empty, KESPA::Attributes::Empty);
    const std::vector<KESPA::TOKEN::Token> kept = {before, tokens->createToken(before->toString(), KESPA::Attributes::Empty),
                                                   tokens->createToken(saml->toString(), KESPA::Attributes::Empty)};
    for (const KESPA::TOKEN::Token& token : kept) {
        EXPECT_EQ(std::vector<std::string>{"monitor"}, held(token));
        EXPECT_EQ(KESPA::TOKEN::KESPA_TokenValid, status(token));
    }

    users->resetUserPassword("gina", "gina-pass-2");
    const std::string second = users->retrieveUser("gina")->getGeneration();
    EXPECT_NE(first, second);
    const KESPA::TOKEN::Token afterReset = signIn("gina-pass-2");
    EXPECT_EQ(std::vector<std::string>{"monitor"}, held(afterReset));

    users->deleteUser("gina");
    const std::string third = make();
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    const KESPA::TOKEN::Token remade = signIn("gina-pass-1");
    EXPECT_EQ(std::vector<std::string>{"monitor"}, held(remade));
    EXPECT_EQ(KESPA::TOKEN::KESPA_TokenValid, status(remade));

    std::vector<KESPA::TOKEN::Token> stale = kept;
    stale.push_back(afterReset);
    for (const KESPA::TOKEN::Token& token : stale) {
        EXPECT_EQ(std::vector<std::string>{}, held(token)) << token->getTokenType();
        EXPECT_EQ(KESPA::TOKEN::KESPA_TokenPrincipalUnknown, status(token)) << token->getTokenType();
        EXPECT_THROW(tokens->exchangeToken(token, "KESPA_TOKEN_TYPE_NATIVE", KESPA::Attributes::Empty,
                                           KESPA::Attributes::Empty),
                     KESPA::EXCEPTIONS::InvalidArgumentException);
    }
    // A text of the form before generations is none of this toolkit's.
    std::string firstForm = remade->toString();
    firstForm.replace(0, 7, "KESPA1.");
    EXPECT_THROW(tokens->createToken(firstForm, KESPA::Attributes::Empty), KESPA::EXCEPTIONS::InvalidArgumentException);
}

TEST_F(KespaToolkitTest, SamlAssertionsAreSignedAndChecked)
{
    auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    auto roles = service<KESPA::ROLE::IRoleManagement>("RoleManagement");
    auto tokens = service<KESPA::TOKEN::ITokenService>("TokenService");
    KESPA::UAM::User user = users->createUser("frank", "frank-pass");
    roles->createRole("monitor");
    KESPA::Set<KESPA::AUTHN::Identity> who;
    who.insert(user->getIdentity());
    roles->addIdentities("monitor", who);
    KESPA::TOKEN::Token native(new KESPA::TOKEN::IToken("KESPA_TOKEN_TYPE_NATIVE", user->getIdentity(),
                                                        ::time(nullptr), ::time(nullptr) + 60, ""));
    native->setGeneration(user->getGeneration());
    KESPA::TOKEN::Token saml =
        tokens->exchangeToken(native, "KESPA_TOKEN_TYPE_SAML_2_0", KESPA::Attributes::Empty, KESPA::Attributes::Empty);
    const std::string text = saml->toString();
    ASSERT_NE(std::string::npos, text.find("<saml:NameID>frank</saml:NameID>"));

    // The standard tool accepts it with the exported certificate.
    writeAll(_dir / "assertion.xml", text);
    writeAll(_dir / "signer.pem", tokens->retrieveSigningCertificate());
    const std::string command = "xmlsec1 --verify --pubkey-cert-pem '" + (_dir / "signer.pem") +
                                "' --id-attr:ID urn:oasis:names:tc:SAML:2.0:assertion:Assertion '" +
                                (_dir / "assertion.xml") + "' >/dev/null 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));

    KESPA::TOKEN::Token back = tokens->createToken(text, KESPA::Attributes::Empty);
    EXPECT_EQ("frank", back->getPrincipal()->getAccountName());
    EXPECT_EQ("LocalDirectory", back->getPrincipal()->getAuthorityName());
    std::vector<std::string> held;
    roles->listRoleNames(back, held);
    EXPECT_EQ(std::vector<std::string>{"monitor"}, held);

    std::string tampered = text;
    tampered.replace(tampered.find(">frank<"), 7, ">admin<");
    const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                text.substr(text.find("<saml:Assertion"));
    for (const std::string& bad : {tampered, text.substr(0, text.size() / 2), doctype,
                                   std::string("<saml:Assertion xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\"/>")})
        EXPECT_THROW(tokens->createToken(bad, KESPA::Attributes::Empty), KESPA::EXCEPTIONS::InvalidArgumentException);

    // A foreign signer's assertion is refused.
    std::string key, cert;
    {
        wxntest::TempDir other;
        clb_close(nullptr);
        ASSERT_EQ(0, kesto_initialize(other.path().c_str(), kPass, 1));
        key = KESPA::INTERNAL::Context::instance().signingKeyPem();
        cert = KESPA::INTERNAL::Context::instance().signingCertificatePem();
        clb_close(nullptr);
    }
    ASSERT_EQ(0, reopen());
    tokens = service<KESPA::TOKEN::ITokenService>("TokenService");
    const std::string foreign = KESPA::SAML::signAssertion(user->getIdentity(), {"administrator"}, "",
                                                           ::time(nullptr), ::time(nullptr) + 60, key, cert);
    EXPECT_THROW(tokens->createToken(foreign, KESPA::Attributes::Empty), KESPA::EXCEPTIONS::InvalidArgumentException);

    // An expired one is read, and is not valid.
    const std::string expired = KESPA::SAML::signAssertion(
        user->getIdentity(), {"monitor"}, user->getGeneration(), 1000, 2000, KESPA::INTERNAL::Context::instance().signingKeyPem(),
        KESPA::INTERNAL::Context::instance().signingCertificatePem());
    KESPA::TOKEN::Token late = tokens->createToken(expired, KESPA::Attributes::Empty);
    EXPECT_EQ(KESPA::TOKEN::KESPA_TokenExpired,
              tokens->checkValidity(late, KESPA::Attributes::Empty)->getValidationStatus());
}

TEST_F(KespaToolkitTest, AKillDuringABurstOfChangesLosesNoAnsweredOne)
{
    clb_close(nullptr);
    int answers[2];
    ASSERT_EQ(0, ::pipe(answers));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(answers[0]);
        void* handle = nullptr;
        if (clb_open((_dir / "kespa.clb").c_str(), kPass, 0, &handle) != 0)
            ::_exit(2);
        auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
        for (int i = 0;; ++i) {
            users->createUser("burst" + std::to_string(i), "burst-password");
            // Answered: the change is on disk.
            if (::write(answers[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                ::_exit(3);
        }
    }
    ::close(answers[1]);
    int last = -1, got = 0;
    while (last < 30 && ::read(answers[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got))
        last = got;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(answers[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got))
        last = got;
    ::close(answers[0]);
    ASSERT_GE(last, 30);

    ASSERT_EQ(0, reopen());
    auto users = service<KESPA::UAM::IUserManagementService>("UserManagement");
    for (int i = 0; i <= last; ++i)
        EXPECT_NO_THROW(users->retrieveUser("burst" + std::to_string(i))) << i;
}

}  // namespace
