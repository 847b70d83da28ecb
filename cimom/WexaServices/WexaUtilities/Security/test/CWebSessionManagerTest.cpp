// The web-session manager: random tokens, rotation on validate, idle
// expiry, logging out, the look-ups, a refused login without random data,
// a login whose account changed while its password was checked, and many
// threads at once. The manager is process-wide, so every case
// uses user names of its own and logs them out again.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "AccountSessions.h"
#include "CWebSessionManager.h"
#include "IAuthenticator.h"
#include "LoginThrottle.h"
#include "FailingRandom.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"
#include "WebSessionTestSupport.h"

using namespace websessiontest;
using qumo::CWebSessionManager;

namespace {

typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

sectest::RecordingLog* g_log = nullptr;

class WxnCWebSessionManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (g_log == nullptr) {
            g_log = new sectest::RecordingLog();
            WXNLog::Initialize(WXNLog::CIMOMLOG, g_log, "cimomlog.txt");
            QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
        }
    }
    void TearDown() override
    {
        for (const std::string& user : _users)
            manager().logOutByUserName(user.c_str(), "");
    }

    static CWebSessionManager& manager() { return *CWebSessionManager::getInstance(); }

    std::string login(const std::string& user, const std::string& host = "host1",
                      const WXNValSlist<unsigned int>& roles = WXNValSlist<unsigned int>())
    {
        _users.insert(user);
        return str(manager().login(user.c_str(), ("pw-" + user).c_str(), ("uid-" + user).c_str(),
                                   TokenPtr(new NamedToken("token-" + user)), host.c_str(), AccountSessions::mark(),
                                   roles));
    }

    std::set<std::string> _users;
};

bool isTokenText(const std::string& token)
{
    if (token.size() != 16)
        return false;
    for (char c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// An account store whose password check lets the test change the account
// while it runs, as a password change, a role change or a deletion
// landing between a page login's check and its session can.
class ChangingAuthenticator : public qumo::security::IAuthenticator {
public:
    std::function<void()> duringCheck;

    TokenPtr authenticate(WXNString const& user, WXNString const&, WXNString const&) const override
    {
        if (duringCheck)
            duringCheck();
        return TokenPtr(new NamedToken("token-" + str(user)));
    }
    TokenPtr authenticate_digest(WXNString const&, WXNString const&) const override { return TokenPtr(); }
    TokenPtr authenticate_certificate(qumo::security::ICertificate const&) const override { return TokenPtr(); }
    bool validateCertificate(qumo::security::ICertificate const&) const override { return false; }
    bool authorize(WXNString const&, WXNString const&, WXNString const&,
                   qumo::security::ISecurityToken const&) const override
    {
        return false;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const&, TokenPtr const&,
                   WXNSmrPtr<IWexaOperation> const&) const override
    {
        return false;
    }
    bool authorizeClient(WXNString const&, WXNString const&, bool, bool) const override { return true; }
    WXNSmrPtr<qumo::security::IContext> startAuthentication(WXNString const&,
                                                            qumo::security::CredentialsVector&) override
    {
        return WXNSmrPtr<qumo::security::IContext>();
    }
    qumo::security::IContext::AuthenticationStatus continueAuthentication(
        WXNSmrPtr<qumo::security::IContext>&) override
    {
        return qumo::security::IContext::AUTH_FAILED;
    }
    WXNSmrPtr<qumo::security::IContext> startGssAuthentication(qumo::security::IStringCredential const&) override
    {
        return WXNSmrPtr<qumo::security::IContext>();
    }
    qumo::security::IContext::AuthenticationStatus continueGssAuthentication(
        WXNSmrPtr<qumo::security::IContext>&) override
    {
        return qumo::security::IContext::AUTH_FAILED;
    }
};

}  // namespace

// A page login as the pages run it: the attempt, the password's check,
// the session. An account changed while its password was checked gets no
// session (a session opened then would outlive the change); changed
// before the attempt or after the session, the login stands or its
// session ends with the change.
TEST_F(WxnCWebSessionManager, ALoginWhoseAccountChangedDuringItsCheckOpensNoSession)
{
    LoginThrottle throttle;
    ChangingAuthenticator store;
    _users.insert("nadia");
    _users.insert("olaf");
    const auto pageLogin = [&](const std::string& user) {
        LoginAttempt attempt(user.c_str(), "192.0.2.1", "Page login", throttle);
        const TokenPtr token = store.authenticate(user.c_str(), "pw", "192.0.2.1");
        attempt.finish(!token.IsNull());
        return str(manager().login(user.c_str(), ("pw-" + user).c_str(), ("uid-" + user).c_str(), token,
                                   "192.0.2.1", attempt.since()));
    };
    const uint32_t before = manager().getNumSessions();
    WXNString host;
    g_log->take();

    store.duringCheck = [] { AccountSessions::ended("NADIA"); };
    EXPECT_EQ("", pageLogin("nadia"));
    EXPECT_FALSE(manager().isUserLoggedIn("nadia", host, false));
    EXPECT_EQ(before, manager().getNumSessions());
    std::vector<std::string> own;  // the manager's lines, not those of a first use
    for (const std::string& line : g_log->take())
        if (line.rfind("CWebSessionManager|", 0) == 0)
            own.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"CWebSessionManager|2|Login of user \"nadia\" refused: the account "
                                        "changed while its password was checked"}),
              own);
    // Another account's change leaves the login its session.
    EXPECT_TRUE(isTokenText(pageLogin("olaf")));

    // Changed before the attempt: the login checks the new password and
    // stands; a change after its session was opened ends the session.
    store.duringCheck = nullptr;
    const std::string after = pageLogin("nadia");
    ASSERT_TRUE(isTokenText(after));
    AccountSessions::ended("nadia");
    EXPECT_EQ("", str(manager().validate(after.c_str(), "192.0.2.1")));
    EXPECT_FALSE(manager().isUserLoggedIn("nadia", host, false));
    EXPECT_TRUE(manager().isUserLoggedIn("olaf", host, false));
}

TEST_F(WxnCWebSessionManager, LoginsGiveRandomTokensAndSessionsOfTheirOwn)
{
    const uint32_t before = manager().getNumSessions();
    std::set<std::string> tokens;
    for (int i = 0; i < 50; ++i) {
        const std::string token = login("erin");
        EXPECT_TRUE(isTokenText(token)) << token;
        tokens.insert(token);
    }
    EXPECT_EQ(50u, tokens.size());
    EXPECT_EQ(before + 50, manager().getNumSessions());
    // Nothing of the user name shows through: the same first character
    // would come up once in 62 tokens by chance.
    size_t sameStart = 0;
    for (const std::string& t : tokens)
        sameStart += t[0] == 'e';
    EXPECT_LT(sameStart, 10u);

    WXNString user, uid, password;
    ASSERT_TRUE(manager().getUserAuthenticationInfo(tokens.begin()->c_str(), user, uid, password));
    EXPECT_EQ("erin", str(user));
    EXPECT_EQ("uid-erin", str(uid));
    EXPECT_EQ("pw-erin", str(password));
    EXPECT_EQ("token-erin", str(manager().getSecurityToken(tokens.begin()->c_str())->toString()));
}

TEST_F(WxnCWebSessionManager, ValidateRotatesTokensForTheRightHostOnly)
{
    ManualClock clock;
    const std::string first = login("frank", "Host1");
    EXPECT_EQ("", str(manager().validate(first.c_str(), "host2")));
    clock.advance(10);

    const std::string second = str(manager().validate(first.c_str(), "HOST1"));
    EXPECT_TRUE(isTokenText(second)) << second;
    EXPECT_NE(first, second);
    // The presented token stays good until it is more than 1800 s old.
    clock.advance(1790);
    EXPECT_TRUE(isTokenText(str(manager().validate(first.c_str(), "host1")))) << "1800 s old";
    clock.advance(1);
    EXPECT_EQ("", str(manager().validate(first.c_str(), "host1"))) << "1801 s old";
    const std::string newest = str(manager().validate(second.c_str(), "host1"));
    EXPECT_TRUE(isTokenText(newest)) << "1791 s old";
    clock.advance(10);
    EXPECT_EQ("", str(manager().validate(second.c_str(), "host1"))) << "1801 s old";
    // The newest one never ages out while the session lives.
    clock.advance(3000);
    EXPECT_TRUE(isTokenText(str(manager().validate(newest.c_str(), "host1"))));
}

TEST_F(WxnCWebSessionManager, ATokenIsGoodOnlyOverTheSchemeItsSessionWasOpenedOver)
{
    _users.insert("heidi");
    _users.insert("ivan");
    const std::string overTls = str(manager().login("heidi", "pw-heidi", "uid-heidi",
                                                    TokenPtr(new NamedToken("token-heidi")), "host1",
                                                    AccountSessions::mark(), WXNValSlist<unsigned int>(), true));
    const std::string plain = str(manager().login("ivan", "pw-ivan", "uid-ivan",
                                                  TokenPtr(new NamedToken("token-ivan")), "host1",
                                                  AccountSessions::mark()));
    ASSERT_TRUE(isTokenText(overTls));
    ASSERT_TRUE(isTokenText(plain));
    EXPECT_EQ("", str(manager().validate(overTls.c_str(), "host1", false))) << "a TLS session in the clear";
    EXPECT_EQ("", str(manager().validate(overTls.c_str(), "host1"))) << "plain by default";
    const std::string next = str(manager().validate(overTls.c_str(), "host1", true));
    EXPECT_TRUE(isTokenText(next)) << next;
    EXPECT_EQ("", str(manager().validate(next.c_str(), "host1", false))) << "its renewed token neither";
    EXPECT_EQ("", str(manager().validate(plain.c_str(), "host1", true))) << "a plain session over TLS";
    EXPECT_TRUE(isTokenText(str(manager().validate(plain.c_str(), "host1", false))));
}

TEST_F(WxnCWebSessionManager, IdleSessionsExpireAfterAnHour)
{
    ManualClock clock;
    const std::string token = login("grace");
    clock.advance(3600);
    WXNString user, uid, password;
    EXPECT_TRUE(manager().getUserAuthenticationInfo(token.c_str(), user, uid, password))
        << "exactly 3600 s idle survives";
    EXPECT_FALSE(manager().getSecurityToken(token.c_str()).IsNull());
    clock.advance(1);
    EXPECT_TRUE(manager().getSecurityToken(token.c_str()).IsNull());
    EXPECT_FALSE(manager().getUserAuthenticationInfo(token.c_str(), user, uid, password));

    // A successful validate keeps a session alive; a look-up does not.
    const std::string kept = login("grace");
    clock.advance(3000);
    const std::string next = str(manager().validate(kept.c_str(), "host1"));
    clock.advance(3000);
    manager().checkSessions();
    EXPECT_FALSE(manager().getSecurityToken(next.c_str()).IsNull());
    clock.advance(601);
    EXPECT_TRUE(manager().getSecurityToken(next.c_str()).IsNull());
}

TEST_F(WxnCWebSessionManager, LoggingOut)
{
    const uint32_t before = manager().getNumSessions();
    const std::string a1 = login("heidi", "h1");
    login("Heidi", "h2");
    login("ivan", "h1");
    EXPECT_TRUE(manager().logout("no-such-token"));
    EXPECT_EQ(before + 3, manager().getNumSessions());

    WXNString host;
    EXPECT_TRUE(manager().isUserLoggedIn("HEIDI", host, false));
    EXPECT_EQ("h1", str(host));
    host = "H2";
    EXPECT_TRUE(manager().isUserLoggedIn("heidi", host, true));
    host = "h3";
    EXPECT_FALSE(manager().isUserLoggedIn("heidi", host, true));

    EXPECT_TRUE(manager().logOutByUserName("HEIDI", "H2"));
    EXPECT_EQ(before + 2, manager().getNumSessions());
    EXPECT_FALSE(manager().logOutByUserName("heidi", "h2"));
    EXPECT_TRUE(manager().logout(a1.c_str()));
    EXPECT_EQ(before + 1, manager().getNumSessions());
    EXPECT_TRUE(manager().logOutByUserName("ivan", ""));
    EXPECT_EQ(before, manager().getNumSessions());
}

TEST_F(WxnCWebSessionManager, LookUps)
{
    WXNValSlist<unsigned int> roles;
    roles.append(3);
    roles.append(5);
    const std::string token = login("judy", "h1", roles);

    WXNValSlist<unsigned int> got;
    ASSERT_TRUE(manager().getUserRoles(token.c_str(), got));
    ASSERT_EQ(1u, got.entries()) << "only the first role";
    EXPECT_EQ(3u, got.first());
    WXNValSlist<unsigned int> none;
    EXPECT_TRUE(manager().getUserRoles(login("judy").c_str(), none));
    EXPECT_TRUE(none.isEmpty());

    WXNString user, uid;
    EXPECT_TRUE(manager().getUsernameAndUniqueId(token.c_str(), user, uid));
    EXPECT_EQ("judy", str(user));
    EXPECT_EQ("uid-judy", str(uid));
    EXPECT_FALSE(manager().getUsernameAndUniqueId("unknown", user, uid));

    WXNString password("x");
    user = "x";
    uid = "x";
    manager().getUserNameAndPasswordAndUniqueId(user, password, uid, "", "h1");
    EXPECT_EQ("", str(user) + str(password) + str(uid));
    manager().getUserNameAndPasswordAndUniqueId(user, password, uid, token.c_str(), "h1");
    EXPECT_EQ("judy|pw-judy|uid-judy", str(user) + "|" + str(password) + "|" + str(uid));
    manager().getUserNameAndPasswordAndUniqueId(user, password, uid, token.c_str(), "h2");
    EXPECT_EQ("", str(user) + str(password) + str(uid));
}

TEST_F(WxnCWebSessionManager, ResetTokenLeavesAPlaceholder)
{
    const std::string token = login("kim", "h1");
    manager().resetToken(token.c_str(), "h1");
    WXNString user, uid;
    ASSERT_TRUE(manager().getUsernameAndUniqueId(token.c_str(), user, uid));
    EXPECT_EQ("dummy", str(user));
    EXPECT_EQ("", str(uid));
    EXPECT_TRUE(manager().getSecurityToken(token.c_str()).IsNull());
    WXNString host;
    EXPECT_FALSE(manager().isUserLoggedIn("kim", host, false));
    manager().logout(token.c_str());
}

TEST_F(WxnCWebSessionManager, WithoutRandomDataTheLoginIsRefused)
{
    const std::string token = login("mallory");
    const uint32_t before = manager().getNumSessions();
    g_log->take();
    {
        sectest::FailingRandom failing;
        EXPECT_EQ("", login("mallory"));
        EXPECT_EQ("", str(manager().validate(token.c_str(), "host1")));
    }
    EXPECT_EQ(before, manager().getNumSessions());
    bool refused = false;
    for (const std::string& l : g_log->take())
        refused = refused || l.find("Login of user \"mallory\" refused") != std::string::npos;
    EXPECT_TRUE(refused);
    // Nothing was broken for later logins.
    EXPECT_TRUE(isTokenText(login("mallory")));
}

TEST_F(WxnCWebSessionManager, ManyThreadsAtOnce)
{
    const int Threads = 8;
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        const std::string user = "worker" + std::to_string(t);
        login(user);  // remembered for the clean-up
        threads.emplace_back([&failures, user] {
            CWebSessionManager& m = *CWebSessionManager::getInstance();
            for (int i = 0; i < 30; ++i) {
                WXNString token = m.login(user.c_str(), "pw", "uid", TokenPtr(), "h", AccountSessions::mark());
                WXNString next = m.validate(token, "h");
                WXNString name, uid, password;
                if (next.isNull() || !m.getUserAuthenticationInfo(next, name, uid, password) ||
                    str(name) != user || str(password) != "pw")
                    ++failures;
                m.checkSessions();
                m.getNumSessions();
                m.logout(i % 2 ? token : next);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
}
