// The cookie store's sessions of password logins: one login (user name,
// password, peer) finds its live session again and gives it the fresh
// token; any other login, and any login after the session ended, gets a
// session of its own. A session opened over TLS is renewed only over TLS.
// A change of an account ends every session of that account, in any
// letter case, and no other's; a login checked before the change opens
// none after it.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "AccountSessions.h"
#include "HTTPAuthenticationSessionCookieManager.h"
#include "LoginThrottle.h"

namespace {

typedef HTTPAuthenticationSessionCookieManager::TokenPtr TokenPtr;

class NamedToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return WXNString(); }
};

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

std::string lowerText(const WXNString& s)
{
    std::string text = str(s);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Login {
    const char* user;
    const char* password;
    const char* peer;
};

WXNString open(HTTPAuthenticationSessionCookieManager& store, const Login& login,
               const TokenPtr& token, size_t ticks = 50, bool secure = false)
{
    return store.openForLogin(login.user, login.password, login.peer, token, ticks, secure,
                              LoginThrottle::accountKey(login.user), AccountSessions::mark());
}

const Login Admin = {"admin", "secret", "127.0.0.1"};

}  // namespace

TEST(WxnHTTPAuthenticationSessionCookieManager, OneLoginKeepsOneSessionHoldingItsLatestToken)
{
    HTTPAuthenticationSessionCookieManager store;
    const TokenPtr first(new NamedToken());
    const WXNString id = open(store, Admin, first);
    ASSERT_EQ(36u, id.length());
    for (int i = 0; i < 200; ++i) {
        const TokenPtr fresh(new NamedToken());
        ASSERT_EQ(str(id), str(open(store, Admin, fresh))) << "login " << i;
        EXPECT_EQ(fresh.Get(), store.get(id).Get()) << "login " << i;
    }
    EXPECT_EQ(1u, store.getDeltaListCount());
}

TEST(WxnHTTPAuthenticationSessionCookieManager, AnyOtherLoginGetsASessionOfItsOwn)
{
    HTTPAuthenticationSessionCookieManager store;
    const WXNString base = open(store, Admin, TokenPtr(new NamedToken()));
    struct {
        const char* name;
        Login login;
    } cases[] = {
        {"other password", {"admin", "changed", "127.0.0.1"}},
        {"other user", {"viewer", "secret", "127.0.0.1"}},
        {"user name in another case", {"Admin", "secret", "127.0.0.1"}},
        {"other peer", {"admin", "secret", "10.0.0.7"}},
        {"no peer", {"admin", "secret", ""}},
        // The fields cannot run into each other.
        {"shifted fields", {"admin", "secret1", "27.0.0.1"}},
        {"empty password", {"admin", "", "127.0.0.1"}},
    };
    size_t sessions = 1;
    for (const auto& c : cases) {
        const TokenPtr token(new NamedToken());
        const WXNString id = open(store, c.login, token);
        EXPECT_NE(str(base), str(id)) << c.name;
        EXPECT_EQ(++sessions, store.getDeltaListCount()) << c.name;
        EXPECT_EQ(str(id), str(open(store, c.login, token))) << c.name << ", again";
        EXPECT_EQ(sessions, store.getDeltaListCount()) << c.name << ", again";
    }
    EXPECT_EQ(str(base), str(open(store, Admin, TokenPtr(new NamedToken()))));
}

TEST(WxnHTTPAuthenticationSessionCookieManager, ASessionOpenedOverTlsIsRenewedOnlyOverTls)
{
    HTTPAuthenticationSessionCookieManager store;
    const TokenPtr token(new NamedToken());
    const WXNString secure = open(store, Admin, token, 50, true);
    const WXNString plain = open(store, Admin, token, 50, false);
    EXPECT_NE(str(secure), str(plain)) << "a plain login found the TLS session";
    EXPECT_EQ(2u, store.getDeltaListCount());
    // Logging in again over TLS keeps the TLS session and its kind.
    ASSERT_EQ(str(secure), str(open(store, Admin, token, 50, true)));
    const WXNString direct = store.openSession(token, 50, true, "admin", AccountSessions::mark());
    struct {
        const char* name;
        WXNString id;
        bool overTls;
        bool renewed;
    } cases[] = {
        {"TLS session over TLS", secure, true, true},
        {"TLS session in the clear", secure, false, false},
        {"TLS session in the clear, other case", WXNString(lowerText(secure).c_str()), false,
         false},
        {"plain session in the clear", plain, false, true},
        {"plain session over TLS", plain, true, true},
        {"session of another method over TLS", direct, true, true},
        {"session of another method in the clear", direct, false, false},
    };
    for (const auto& c : cases) {
        TokenPtr found;
        EXPECT_EQ(c.renewed, store.renew(c.id, 50, found, c.overTls)) << c.name;
        EXPECT_EQ(c.renewed ? token.Get() : nullptr, found.Get()) << c.name;
    }
}

TEST(WxnHTTPAuthenticationSessionCookieManager, ASessionThatEndedIsNeverHandedOutAgain)
{
    HTTPAuthenticationSessionCookieManager store;
    const WXNString removed = open(store, Admin, TokenPtr(new NamedToken()));
    ASSERT_TRUE(store.remove(removed));
    const WXNString next = open(store, Admin, TokenPtr(new NamedToken()));
    EXPECT_NE(str(removed), str(next));
    EXPECT_EQ(1u, store.getDeltaListCount());

    // One tick: gone within about a second.
    const Login viewer = {"viewer", "look", "127.0.0.1"};
    const WXNString expiring = open(store, viewer, TokenPtr(new NamedToken()), 1);
    for (int i = 0; i < 60 && store.getDeltaListCount() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(1u, store.getDeltaListCount());
    const WXNString after = open(store, viewer, TokenPtr(new NamedToken()));
    EXPECT_NE(str(expiring), str(after));
    EXPECT_THROW(store.get(expiring), HTTPAuthenticationSessionCookieManager::Exception);
    EXPECT_EQ(2u, store.getDeltaListCount());
}

TEST(WxnHTTPAuthenticationSessionCookieManager, AnAccountsChangeEndsItsSessionsAndNoOthers)
{
    HTTPAuthenticationSessionCookieManager store;
    const TokenPtr token(new NamedToken());
    const Login eveHere = {"eve", "secret", "127.0.0.1"};
    const Login eveThere = {"Eve", "other", "10.0.0.7"};
    const Login bob = {"bob", "secret", "127.0.0.1"};
    const WXNString here = open(store, eveHere, token);
    const WXNString there = open(store, eveThere, token, 50, true);
    const WXNString byNegotiate = store.openSession(token, 50, false, "eve", AccountSessions::mark());
    const WXNString bobs = open(store, bob, token);
    const WXNString unnamed = store.openSession(token, 50, false, "", AccountSessions::mark());
    ASSERT_EQ(5u, store.getDeltaListCount());

    EXPECT_EQ(0u, store.endAccount("mallory"));
    EXPECT_EQ(3u, store.endAccount("eve"));
    struct {
        const char* name;
        WXNString id;
        bool lives;
    } cases[] = {
        {"eve's login", here, false},
        {"eve's login in another case, over TLS", there, false},
        {"eve's session of another method", byNegotiate, false},
        {"bob's login", bobs, true},
        {"a session of no account", unnamed, true},
    };
    for (const auto& c : cases) {
        TokenPtr found;
        EXPECT_EQ(c.lives, store.renew(c.id, 50, found, true)) << c.name;
    }
    EXPECT_EQ(2u, store.getDeltaListCount());
    // Eve's next login opens a new session, never the ended one.
    const WXNString again = open(store, eveHere, token);
    EXPECT_FALSE(again.isNull());
    EXPECT_NE(str(here), str(again));
    EXPECT_EQ(1u, store.endAccount(LoginThrottle::accountKey("EVE")));
    EXPECT_EQ(2u, store.getDeltaListCount());
}

TEST(WxnHTTPAuthenticationSessionCookieManager, ALoginCheckedBeforeItsAccountChangedOpensNoSession)
{
    HTTPAuthenticationSessionCookieManager store;
    const TokenPtr token(new NamedToken());
    const AccountSessions::Mark before = AccountSessions::mark();
    AccountSessions::ended("Carol");
    EXPECT_TRUE(store.openForLogin("carol", "secret", "127.0.0.1", token, 50, false, "carol", before).isNull());
    EXPECT_TRUE(store.openSession(token, 50, false, "carol", before).isNull());
    // Another account's change leaves the login its session.
    EXPECT_FALSE(store.openForLogin("dave", "secret", "127.0.0.1", token, 50, false, "dave", before).isNull());
    // Checked after the change: a session.
    const AccountSessions::Mark after = AccountSessions::mark();
    EXPECT_FALSE(store.openForLogin("carol", "secret", "127.0.0.1", token, 50, false, "carol", after).isNull());
    EXPECT_EQ(2u, store.getDeltaListCount());

    // More changes since the mark than are told one by one: no account is
    // taken to be unchanged.
    const AccountSessions::Mark old = AccountSessions::mark();
    for (size_t i = 0; i <= AccountSessions::MaxRemembered; ++i)
        AccountSessions::ended(WXNString(("someone-" + std::to_string(i)).c_str()));
    EXPECT_FALSE(AccountSessions::unchangedSince(old, "dave"));
    EXPECT_TRUE(AccountSessions::unchangedSince(AccountSessions::mark(), "dave"));
}
