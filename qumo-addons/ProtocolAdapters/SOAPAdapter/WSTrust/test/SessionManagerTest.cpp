// The WS-Trust session store: sessions bound to their principal, a session
// ended by removeItem no longer found, and the time-out thread that erases
// ended and expired sessions and runs only while sessions exist.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ISecurityToken.h"
#include "QumoConfigManager.h"
#include "SessionManager.h"

using qumo::ws::trust::SessionManager;

namespace {

class Context : public qumo::security::IContext {
public:
    AuthenticationStatus getAuthenticationStatus() const override { return AUTH_CONT; }
    WXNSmrPtr<qumo::security::ISecurityToken> getToken() const override
    {
        return WXNSmrPtr<qumo::security::ISecurityToken>();
    }
    qumo::security::CredentialsVector getCredentials() const override { return qumo::security::CredentialsVector(); }
    void update(qumo::security::CredentialsVector const&) override {}
};

WXNSmrPtr<qumo::security::IContext> context() { return WXNSmrPtr<qumo::security::IContext>(new Context()); }

void setTimeout(uint32_t seconds)
{
    QumoConfigManager::getInstance()->setUint32("Security", "WSTrustSessionTimeout", seconds);
}

// Waits up to limitMs for done().
template <class Done>
bool waitFor(Done done, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

}  // namespace

TEST(SessionManager, SessionsAreBoundToTheirPrincipalAndEndWhenRemoved)
{
    setTimeout(600);
    SessionManager* store = SessionManager::getInstance();
    EXPECT_EQ(store, SessionManager::getInstance());
    WXNSmrPtr<qumo::security::IContext> alice = context();
    store->add("uuid:a", alice, "alice");
    WXNSmrPtr<qumo::security::IContext> anonymous = context();
    store->add("uuid:b", anonymous);
    EXPECT_EQ(alice.Get(), store->getItem("uuid:a", "alice").Get());
    EXPECT_TRUE(store->getItem("uuid:a", "mallory").IsNull());
    EXPECT_TRUE(store->getItem("uuid:a").IsNull());
    // Keys match exactly, although the map orders them ignoring case.
    EXPECT_TRUE(store->getItem("UUID:A", "alice").IsNull());
    EXPECT_EQ(anonymous.Get(), store->getItem("uuid:b").Get());
    EXPECT_TRUE(store->getItem("uuid:none").IsNull());

    // Ended: never found again, and erased by the next pass (which may
    // already have come: the time-out thread runs its first as it starts).
    store->removeItem("uuid:a");
    store->removeItem("uuid:none");
    EXPECT_TRUE(store->getItem("uuid:a", "alice").IsNull());
    EXPECT_TRUE(waitFor([&] { return !store->contains("uuid:a"); }, 3000));
    EXPECT_TRUE(store->contains("uuid:b"));
    store->removeItem("uuid:b");
    EXPECT_TRUE(waitFor([&] { return store->size() == 0 && !store->isTimeoutThreadRunning(); }, 3000));
}

TEST(SessionManager, CountdownFromTheSettingAndThreadRestarts)
{
    SessionManager* store = SessionManager::getInstance();
    ASSERT_TRUE(waitFor([&] { return !store->isTimeoutThreadRunning(); }, 3000));
    setTimeout(0);
    WXNSmrPtr<qumo::security::IContext> c = context();
    store->add("uuid:zero", c);
    EXPECT_TRUE(store->isTimeoutThreadRunning());
    EXPECT_TRUE(waitFor([&] { return !store->contains("uuid:zero"); }, 2500));

    setTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    store->add("uuid:two", c);
    EXPECT_TRUE(store->isTimeoutThreadRunning());
    // Still there after a second; gone after about two.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_FALSE(store->getItem("uuid:two").IsNull());
    EXPECT_TRUE(waitFor([&] { return !store->contains("uuid:two"); }, 4000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(waitFor([&] { return !store->isTimeoutThreadRunning(); }, 2000));

    // Adding the same key again keeps one entry that still expires.
    setTimeout(0);
    store->add("uuid:same", c);
    store->add("uuid:same", c);
    EXPECT_TRUE(waitFor([&] { return store->size() == 0 && !store->isTimeoutThreadRunning(); }, 3000));
    setTimeout(600);
}
