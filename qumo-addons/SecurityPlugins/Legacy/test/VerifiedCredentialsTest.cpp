// Remembered logins: the table itself (what matches, expiry, the bound on
// its size) and the user manager's use of it (a
// wrong password, a changed password and a removed account behave exactly
// as without it).
#include <gtest/gtest.h>

#include <memory>

#include "LegacyAuthenticator.h"
#include "LegacySecurityManager.h"
#include "LegacyTestSupport.h"
#include "LegacyUserManager.h"
#include "VerifiedCredentials.h"

namespace {

using qumo::security::ISecurityToken;

struct FakeClock {
    VerifiedCredentials::Clock::time_point now{};
    VerifiedCredentials::Now fn()
    {
        return [this] { return now; };
    }
};

TEST(VerifiedCredentials, OnlyTheSameNamePasswordAndHashMatch)
{
    VerifiedCredentials table;
    table.remember("bob", "pw", "$6$salt$hash");
    struct Case {
        const char* name;
        const char* password;
        const char* hash;
        bool match;
    } cases[] = {
        {"bob", "pw", "$6$salt$hash", true},
        {"bob", "pw2", "$6$salt$hash", false},
        {"bob", "", "$6$salt$hash", false},
        {"Bob", "pw", "$6$salt$hash", false},
        {"bob", "pw", "$6$salt$other", false},
        // The fields cannot slide into each other.
        {"bo", "bpw", "$6$salt$hash", false},
        {"bobpw", "", "$6$salt$hash", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, table.contains(c.name, c.password, c.hash))
            << c.name << "/" << c.password << "/" << c.hash;
    table.clear();
    EXPECT_FALSE(table.contains("bob", "pw", "$6$salt$hash"));
    EXPECT_EQ(0u, table.size());
}

TEST(VerifiedCredentials, EntriesExpireAndARepeatedProofRenewsOne)
{
    FakeClock clock;
    VerifiedCredentials table(4, std::chrono::seconds(120), clock.fn());
    table.remember("bob", "pw", "h");
    clock.now += std::chrono::seconds(119);
    EXPECT_TRUE(table.contains("bob", "pw", "h"));
    table.remember("bob", "pw", "h");
    EXPECT_EQ(1u, table.size());
    clock.now += std::chrono::seconds(119);
    EXPECT_TRUE(table.contains("bob", "pw", "h")) << "renewed by the second proof";
    clock.now += std::chrono::seconds(1);
    EXPECT_FALSE(table.contains("bob", "pw", "h"));
}

TEST(VerifiedCredentials, TheTableIsBoundedAndTheFirstToExpireGivesWay)
{
    FakeClock clock;
    VerifiedCredentials table(3, std::chrono::seconds(60), clock.fn());
    for (const char* name : {"a", "b", "c", "d"}) {
        table.remember(name, "pw", "h");
        clock.now += std::chrono::seconds(1);
    }
    EXPECT_EQ(3u, table.size());
    EXPECT_FALSE(table.contains("a", "pw", "h"));
    for (const char* name : {"b", "c", "d"})
        EXPECT_TRUE(table.contains(name, "pw", "h")) << name;

    VerifiedCredentials off(0);
    off.remember("a", "pw", "h");
    EXPECT_FALSE(off.contains("a", "pw", "h"));
    EXPECT_EQ(0u, off.size());
}

// The key made on a thread of its own serves proofs asked for while it is
// being made, as one made at the first proof does.
TEST(VerifiedCredentials, AKeyMadeAheadServesTheProofsAskedMeanwhile)
{
    VerifiedCredentials table;
    const CI_ThreadResult<void> ahead = table.prepareAhead();
    const CI_ThreadResult<void> again = table.prepareAhead();
    EXPECT_FALSE(table.contains("bob", "pw", "h"));
    table.remember("bob", "pw", "h");
    EXPECT_TRUE(table.contains("bob", "pw", "h"));
    EXPECT_FALSE(table.contains("bob", "pw2", "h"));
    EXPECT_EQ(1u, table.size());

    VerifiedCredentials off(0);
    const CI_ThreadResult<void> none = off.prepareAhead();
    off.remember("a", "pw", "h");
    EXPECT_FALSE(off.contains("a", "pw", "h"));
    EXPECT_EQ(0u, off.size());
}

class RememberedLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        legacytest::install().reset();
        _manager.reset(new qumo::LegacySecurityManager());
    }
    qumo::LegacyUserManager& users() { return *_manager->legacyUserManager(); }
    bool login(const char* user, const char* password)
    {
        return !_manager->getAuthenticator()->authenticate(user, password, "").IsNull();
    }
    WXNSmrPtr<ISecurityToken> admin()
    {
        return _manager->getAuthenticator()->authenticate("admin", legacytest::AdminPassword, "");
    }

    std::unique_ptr<qumo::LegacySecurityManager> _manager;
};

TEST_F(RememberedLoginTest, AProvedLoginIsRememberedAndAWrongPasswordIsStillRefused)
{
    WXNSmrPtr<ISecurityToken> token = admin();
    ASSERT_FALSE(token.IsNull());
    users().createUser("bob", "bob-pw", "monitor", *token, 0);
    ASSERT_EQ(0u, users().rememberedLogins()) << "a change forgets";

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(login("bob", "bob-pw")) << i;
    EXPECT_EQ(1u, users().rememberedLogins()) << "one entry for repeated logins";
    struct Case {
        const char* user;
        const char* password;
    } refused[] = {
        {"bob", "bob-pw "}, {"bob", "bob-p"}, {"bob", ""}, {"BOB", "bob-pw"},
        {"x/bob", "bob-pw"}, {"admin", "bob-pw"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(login(c.user, c.password)) << c.user << ":" << c.password;
    EXPECT_EQ(1u, users().rememberedLogins()) << "failures are never remembered";
    EXPECT_TRUE(login("bob", "bob-pw"));
}

TEST_F(RememberedLoginTest, AChangedPasswordOrARemovedAccountEndsARememberedLogin)
{
    WXNSmrPtr<ISecurityToken> token = admin();
    ASSERT_FALSE(token.IsNull());
    // An administrator's account: the test roles give the monitor a class
    // right the administrator lacks, which would keep it from deletion.
    users().createUser("bob", "old-pw", "administrator", *token, 0);
    ASSERT_TRUE(login("bob", "old-pw"));
    ASSERT_TRUE(login("bob", "old-pw"));

    users().changePassword("bob", "old-pw", "new-pw", *token);
    EXPECT_EQ(0u, users().rememberedLogins());
    EXPECT_FALSE(login("bob", "old-pw"));
    EXPECT_TRUE(login("bob", "new-pw"));
    EXPECT_TRUE(login("bob", "new-pw"));

    users().deleteUser("bob", *token);
    EXPECT_EQ(0u, users().rememberedLogins());
    EXPECT_FALSE(login("bob", "new-pw"));

    // A new account of the same name and password is a new hash: proved
    // afresh, and the old proof never stood for it.
    users().createUser("bob", "new-pw", "administrator", *token, 0);
    EXPECT_TRUE(login("bob", "new-pw"));
    EXPECT_EQ(1u, users().rememberedLogins());
}

}  // namespace
