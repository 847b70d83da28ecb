// One web session: its password kept enciphered, its accepted tokens and
// their ageing, the host check and the idle time.
#include <gtest/gtest.h>

#include "WebSessionTestSupport.h"

using namespace websessiontest;
using qumo::CWebSession;

namespace {

WXNSmrPtr<qumo::security::ISecurityToken> token(const char* name)
{
    return WXNSmrPtr<qumo::security::ISecurityToken>(new NamedToken(name));
}

}  // namespace

TEST(WxnCWebSession, KeepsItsDataAndThePasswordOnlyEnciphered)
{
    WXNValSlist<unsigned int> roles;
    roles.append(3);
    roles.append(5);
    const char* passwords[] = {"", "secret", "a much longer pass phrase of forty bytes!!"};
    for (const char* password : passwords) {
        CWebSession session("alice", "Host.example", password, token("t-alice"), "uid-1", roles);
        EXPECT_TRUE(session.hasProtectedPassword()) << password;
        EXPECT_EQ(password, str(session.getPassword())) << password;
        EXPECT_EQ("alice", str(session.getUserName()));
        EXPECT_EQ("Host.example", str(session.getHostName()));
        EXPECT_EQ("uid-1", str(session.getUniqueIdentifier()));
        EXPECT_EQ("t-alice", str(session.getSecurityToken()->toString()));
        EXPECT_EQ(2u, session.getUserRoles().entries());
        EXPECT_EQ("", str(session.getExpectedToken()));
    }
}

TEST(WxnCWebSession, TokensAgeOutExceptTheNewest)
{
    ManualClock clock;
    CWebSession session("bob", "h1", "pw", token("t"), "u");
    session.setToken("first");
    clock.advance(1000);
    session.setToken("second");
    EXPECT_EQ("second", str(session.getExpectedToken()));
    EXPECT_TRUE(session.match("first"));
    EXPECT_FALSE(session.match("First")) << "tokens match exactly";

    struct {
        const char* name;
        uint32_t advance;
        const char* token;
        const char* host;
        bool passes;
    } steps[] = {
        {"other host", 0, "second", "h2", false},
        {"host in another case", 0, "second", "H1", true},
        // "first" is 1800 s old: not more than the limit yet.
        {"old token at the limit", 800, "first", "h1", true},
        {"old token past the limit", 1, "first", "h1", false},
        {"newest never ages", 100000, "second", "h1", true},
        {"unknown token", 0, "third", "h1", false},
    };
    for (const auto& s : steps) {
        clock.advance(s.advance);
        EXPECT_EQ(s.passes, session.check(s.token, s.host)) << s.name;
    }
    EXPECT_FALSE(session.match("first")) << "pruned by check";
}

TEST(WxnCWebSession, OnlyASuccessfulCheckRefreshesTheSession)
{
    ManualClock clock;
    CWebSession session("carol", "h", "pw", token("t"), "u");
    session.setToken("tok");
    clock.advance(50);
    EXPECT_EQ(50u, session.getTimeSinceLastActive());
    EXPECT_FALSE(session.check("tok", "elsewhere"));
    EXPECT_TRUE(session.match("tok"));
    EXPECT_EQ(50u, session.getTimeSinceLastActive());
    EXPECT_TRUE(session.check("tok", "h"));
    EXPECT_EQ(0u, session.getTimeSinceLastActive());
}

TEST(WxnCWebSession, TheThousandAndFirstTokenDropsTheOldest)
{
    CWebSession session("dave", "h", "pw", token("t"), "u");
    for (int i = 0; i < 1001; ++i)
        session.setToken(("t" + std::to_string(i)).c_str());
    EXPECT_FALSE(session.match("t0"));
    EXPECT_TRUE(session.match("t1"));
    EXPECT_TRUE(session.match("t1000"));
    EXPECT_EQ("t1000", str(session.getExpectedToken()));
}
