// The change log: one line per change naming what, who and from which
// client, in the server log and the change log (the latter only while
// SecurityLoggingEnabled holds); the origins of a thread's requests,
// nested and ended in any order; a setting's change only for a request,
// a secret one without its values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "SecurityChangeLog.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

using wxntest::str;

typedef std::vector<std::string> Lines;

struct Logs {
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* changes = nullptr;
};

// Registered once in a process; each case starts from empty ones.
Logs& logs()
{
    static Logs* registered = [] {
        Logs* l = new Logs();
        l->server = new sectest::RecordingLog();
        l->changes = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, l->server, "cimomlog.txt");
        WXNLog::Initialize(WXNLog::SECURITYCHANGELOG, l->changes, "securitychanges.txt");
        return l;
    }();
    return *registered;
}

class WxnSecurityChangeLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
        logs().server->take();
        logs().changes->take();
    }
};

TEST_F(WxnSecurityChangeLog, ALineNamesWhatWhoAndWhereInBothLogs)
{
    EXPECT_FALSE(SecurityChangeLog::inRequest());
    SecurityChangeLog::record("Account \"a\" created");
    {
        SecurityChangeLog::Origin request("10.0.0.1", "alice");
        EXPECT_TRUE(SecurityChangeLog::inRequest());
        SecurityChangeLog::record("Account \"b\" deleted");
        SecurityChangeLog::record("Password of account \"b\" changed", "bob");
    }
    {
        SecurityChangeLog::Origin unknown("", "");
        SecurityChangeLog::record("Role \"r\" created");
        SecurityChangeLog::Origin page("10.0.0.3");
        SecurityChangeLog::Origin::actingAs("carol");
        SecurityChangeLog::record("Setting \"x\" changed");
    }
    SecurityChangeLog::record("Role \"s\" created", "dave");
    const Lines expected{
        "SecurityChange|3|Account \"a\" created, by the server itself",
        "SecurityChange|3|Account \"b\" deleted, by user \"alice\" from client 10.0.0.1",
        "SecurityChange|3|Password of account \"b\" changed, by user \"bob\" from client 10.0.0.1",
        "SecurityChange|3|Role \"r\" created, by an unknown user from an unknown client",
        "SecurityChange|3|Setting \"x\" changed, by user \"carol\" from client 10.0.0.3",
        "SecurityChange|3|Role \"s\" created, by user \"dave\" from an unknown client",
    };
    EXPECT_EQ(expected, logs().server->take());
    EXPECT_EQ(expected, logs().changes->take());
    // Names from a request can end no line.
    EXPECT_EQ("\"eve\\x0aSecurityChange|3|forged\"", str(SecurityChangeLog::quoted("eve\nSecurityChange|3|forged")));

    // Without the security log, the server log alone; a log left out has none.
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
    SecurityChangeLog::record("Account \"c\" created");
    EXPECT_EQ(Lines{"SecurityChange|3|Account \"c\" created, by the server itself"}, logs().server->take());
    EXPECT_EQ(Lines(), logs().changes->take());
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
    SecurityChangeLog::record("The lines of the server log deleted", WXNString(), WXNLog::CIMOMLOG);
    EXPECT_EQ(Lines(), logs().server->take());
    EXPECT_EQ(Lines{"SecurityChange|3|The lines of the server log deleted, by the server itself"},
              logs().changes->take());
}

// A nested origin takes what it lacks from the one in force; origins ended
// out of order (a scope replaced by the next before it ends) leave the one
// still open in force, and none once all have ended.
TEST_F(WxnSecurityChangeLog, OriginsNestAndEndInAnyOrder)
{
    std::unique_ptr<SecurityChangeLog::Origin> first(new SecurityChangeLog::Origin("10.0.0.1", "alice"));
    std::unique_ptr<SecurityChangeLog::Origin> second(new SecurityChangeLog::Origin("", "bob"));
    EXPECT_EQ("x, by user \"bob\" from client 10.0.0.1", str(SecurityChangeLog::line("x")));
    first.reset();
    EXPECT_EQ("x, by user \"bob\" from client 10.0.0.1", str(SecurityChangeLog::line("x")));
    std::unique_ptr<SecurityChangeLog::Origin> third(new SecurityChangeLog::Origin("10.0.0.9"));
    EXPECT_EQ("x, by user \"bob\" from client 10.0.0.9", str(SecurityChangeLog::line("x")));
    second.reset();
    EXPECT_EQ("x, by user \"bob\" from client 10.0.0.9", str(SecurityChangeLog::line("x")));
    third.reset();
    EXPECT_FALSE(SecurityChangeLog::inRequest());
    EXPECT_EQ("x, by the server itself", str(SecurityChangeLog::line("x")));
}

TEST_F(WxnSecurityChangeLog, ASettingsChangeIsARequestsAndASecretsHasNoValues)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    // The server's own, outside a request: none.
    settings->setString("ChangeTest", "Level", "low");
    {
        SecurityChangeLog::Origin request("10.0.0.5", "admin");
        settings->setString("ChangeTest", "Level", "high");
        settings->setString("ChangeTest", "Level", "high");
        settings->setUint32("ChangeTest", "Count", 7);
        settings->setBool("ChangeTest", "On", true);
        settings->setString("ChangeTest", "BindPassword", "s3cret");
        settings->setString("ChangeTest", "BindPassword", "0ther");
        settings->setString("ChangeTest", "Phrase", "a\nb");
        const SecurityChangeLog::Unlogged bookkeeping;
        settings->setBool("ChangeTest", "On", false);
    }
    EXPECT_EQ((Lines{"SecurityChange|3|Setting \"ChangeTest/Level\" changed from \"low\" to \"high\", by user "
                     "\"admin\" from client 10.0.0.5",
                     "SecurityChange|3|Setting \"ChangeTest/Count\" set to \"7\", by user \"admin\" from client "
                     "10.0.0.5",
                     "SecurityChange|3|Setting \"ChangeTest/On\" set to \"true\", by user \"admin\" from client "
                     "10.0.0.5",
                     "SecurityChange|3|Setting \"ChangeTest/BindPassword\" changed, by user \"admin\" from client "
                     "10.0.0.5",
                     "SecurityChange|3|Setting \"ChangeTest/BindPassword\" changed, by user \"admin\" from client "
                     "10.0.0.5",
                     "SecurityChange|3|Setting \"ChangeTest/Phrase\" set to \"a\\x0ab\", by user \"admin\" from "
                     "client 10.0.0.5"}),
              logs().changes->take());
}

}  // namespace
