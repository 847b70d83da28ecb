// The cookie store's sessions of password logins: one login (user name,
// password, peer) finds its live session again and gives it the fresh
// token; any other login, and any login after the session ended, gets a
// session of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "HTTPAuthenticationSessionCookieManager.h"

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

struct Login {
    const char* user;
    const char* password;
    const char* peer;
};

WXNString open(HTTPAuthenticationSessionCookieManager& store, const Login& login,
               const TokenPtr& token, size_t ticks = 50)
{
    return store.openForLogin(login.user, login.password, login.peer, token, ticks);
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
