// The quarantine filter of one process, with persistence on: a base
// directory without a database at first, local filtering off in the QUMO
// settings. Each test puts the list and the switch in the state it needs
// through the filter itself.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "IPFilterTestSupport.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"

namespace {

using iptest::Lines;
using iptest::linesText;

wxntest::TempDir* g_base = nullptr;
sectest::RecordingLog* g_log = nullptr;

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string switches = iptest::boolSetting("EnableLocalIPFiltering", false) +
                                     iptest::boolSetting("LocalIPFilteringPersistence", true);
        ASSERT_NO_FATAL_FAILURE(iptest::makeBase(g_base, switches));
        g_log = iptest::recordServerLog();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

LocalIPFiltering& filter()
{
    return *LocalIPFiltering::getInstance();
}
std::string databasePath()
{
    return *g_base / "LocalIPFilterDatabase.xml";
}
std::string settingsPath()
{
    return *g_base / "settings/QUMO_settings.xml";
}
std::string listed()
{
    return iptest::listText(filter().getQuarantinedIPList());
}

// Empties the list (by the texts it shows) and quarantines entries in order.
void setList(std::initializer_list<const char*> entries)
{
    WXNSmrPtr<WXNValSlist<WXNString> > current = filter().getQuarantinedIPList();
    for (uint64_t i = 0; i < current->entries(); ++i)
        filter().releaseFromQuarantine(current->at(i));
    for (const char* e : entries)
        filter().quarantine(e);
    g_log->take();
}

void setSwitch(bool on)
{
    ASSERT_TRUE(filter().enableLocalIPFiltering(on));
    g_log->take();
}

bool settingValue()
{
    bool value = false;
    EXPECT_TRUE(QumoConfigManager::getInstance()->getBool("QUMO", "EnableLocalIPFiltering", value));
    return value;
}

TEST(WxnLocalIPFiltering, RefusesQuarantinedEndpointsOnTheirPortOrOnAll)
{
    setList({"10.0.0.1", "10.0.0.2:5989", "[fe80::1]:5989", "::ffff:10.0.0.3"});
    EXPECT_EQ(listed(), "10.0.0.1,10.0.0.2:5989,[FE80:0:0:0:0:0:0:1]:5989,0:0:0:0:0:FFFF:A00:3");
    setSwitch(true);

    const struct {
        const char* endpoint;
        bool accepted;
    } cases[] = {
        {"10.0.0.1:5988", false},
        {"10.0.0.1:5989", false},
        {"10.0.0.1", false},
        {"10.0.0.2:5989", false},
        {"10.0.0.2:5988", true},
        {"10.0.0.2", true},
        {"[FE80:0:0:0:0:0:0:1]:5989", false},
        {"[fe80::1]:5989", false},
        {"[fe80::1]:5988", true},
        {"fe80::1", true},
        // An IPv4 endpoint and its IPv4-mapped IPv6 form are one endpoint.
        {"[::ffff:10.0.0.1]:5988", false},
        {"[0:0:0:0:0:FFFF:A00:2]:5989", false},
        {"[::ffff:10.0.0.2]:5988", true},
        {"10.0.0.3:5989", false},
        {"[::FFFF:A00:3]:1", false},
        {"10.0.0.4:5989", true},
        {"[::1]:5989", true},
        {"127.0.0.1:5989", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter().shouldAcceptRequest(c.endpoint), c.accepted) << c.endpoint;
    EXPECT_EQ(linesText(g_log->take()), "");

    // Address parts the filter cannot read: a listed one stays refused,
    // another is let through; both are logged.
    EXPECT_FALSE(filter().shouldAcceptRequest("10.1:5989"));
    EXPECT_TRUE(filter().shouldAcceptRequest("10.5:5989"));
    EXPECT_TRUE(filter().shouldAcceptRequest(""));
    const Lines expected = {
        "LocalIPFiltering|1|Invalid IP address, denying access to: 10.1:5989",
        "LocalIPFiltering|1|Invalid IP address, allowing access to: 10.5:5989",
        "LocalIPFiltering|1|Invalid IP address, allowing access to: ",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    setSwitch(false);
}

TEST(WxnLocalIPFiltering, SwitchedOffAcceptsEveryEndpointAndLogsNothing)
{
    setList({"10.0.0.1"});
    setSwitch(false);
    for (const char* endpoint : {"10.0.0.1", "10.0.0.1:5989", "garbage", "", "10.1:5989"})
        EXPECT_TRUE(filter().shouldAcceptRequest(endpoint)) << endpoint;
    EXPECT_EQ(linesText(g_log->take()), "");
    EXPECT_FALSE(filter().isEnabledLocalIPFiltering());
    EXPECT_TRUE(filter().isPersistentLocalIPFiltering());
}

TEST(WxnLocalIPFiltering, EveryChangeRewritesTheWholeFileInItsLayout)
{
    setList({"10.9.9.9"});
    filter().releaseFromQuarantine("10.9.9.9");
    iptest::expectGolden("LocalIPFilterDatabase-empty.xml", wxntest::readFile(databasePath()));
    g_log->take();

    for (const char* e : {"10.0.0.1", "10.0.0.2:5989", "[fe80::1:2]:5989", "::ffff:10.0.0.3",
                          "192.168.0.1:5989", "10.0.0.1:5988"})
        filter().quarantine(e);
    filter().releaseFromQuarantine("10.0.0.2:5989");
    filter().releaseFromQuarantine("10.0.0.1:5989");
    iptest::expectGolden("LocalIPFilterDatabase.xml", wxntest::readFile(databasePath()));
    EXPECT_EQ(listed(), "10.0.0.1,[FE80:0:0:0:0:0:1:2]:5989,0:0:0:0:0:FFFF:A00:3,192.168.0.1:5989");

    const Lines expected = {
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"10.0.0.1\" added to the local IP filter, by the server itself",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"10.0.0.2:5989\" added to the local IP filter, by the server itself",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"[fe80::1:2]:5989\" added to the local IP filter, by the server itself",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"::ffff:10.0.0.3\" added to the local IP filter, by the server itself",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"192.168.0.1:5989\" added to the local IP filter, by the server itself",
        // A port-less entry covers every port of its address.
        "LocalIPFiltering|3|IP address is already contained in the quarantine list: 10.0.0.1:5988",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Address \"10.0.0.2:5989\" removed from the local IP filter, by the server itself",
        // ... but releasing a port does not release the address.
        "LocalIPFiltering|1|No IP address entry in the quarantine list: 10.0.0.1:5989",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    EXPECT_EQ(wxntest::listDir(g_base->path()),
              (std::vector<std::string>{"LocalIPFilterDatabase.xml", "settings"}));
}

TEST(WxnLocalIPFiltering, ReleaseTakesAnyFormOfTheSameAddressAndPort)
{
    setList({"10.0.0.1:5989", "[fe80::1:2]:5989", "fe80::7"});
    filter().releaseFromQuarantine("10.0.0.1");
    EXPECT_EQ(linesText(g_log->take()),
              "LocalIPFiltering|1|No IP address entry in the quarantine list: 10.0.0.1\n");
    filter().releaseFromQuarantine("[FE80:0000:0:0::1:2]:5989");
    filter().releaseFromQuarantine("FE80:0:0:0:0:0:0:7");
    EXPECT_EQ(listed(), "10.0.0.1:5989");
}

TEST(WxnLocalIPFiltering, EndpointsWithoutAddressAreRefusedByTheChanges)
{
    setList({"10.0.0.1"});
    const std::string before = wxntest::readFile(databasePath());
    const struct {
        bool add;
        const char* text;
        const char* failure;
    } cases[] = {
        {true, "", "Security|quarantine|LocalIPFiltering|Invalid IP address: |-1"},
        {true, "host:5989",
         "Security|quarantine|LocalIPFiltering|Invalid IP address: host:5989|-1"},
        {true, "[fe80::1%1]:5989",
         "Security|quarantine|LocalIPFiltering|Invalid IP address: [fe80::1%1]:5989|-1"},
        {false, "10.0.0.300",
         "Security|releaseFromQuarantine|LocalIPFiltering|Invalid IP address: 10.0.0.300|-1"},
    };
    for (const auto& c : cases) {
        const std::string got = iptest::failure([&] {
            if (c.add)
                filter().quarantine(c.text);
            else
                filter().releaseFromQuarantine(c.text);
        });
        EXPECT_EQ(got, c.failure) << c.text;
    }
    EXPECT_EQ(g_log->take().size(), 4u);
    EXPECT_EQ(listed(), "10.0.0.1");
    EXPECT_EQ(wxntest::readFile(databasePath()), before);
}

TEST(WxnLocalIPFiltering, AFailedRewriteKeepsListAndFileAsTheyWere)
{
    setList({"10.0.0.1", "10.0.0.2:5989", "10.0.0.3"});
    const std::string before = wxntest::readFile(databasePath());
    {
        iptest::Unreplaceable blocked(databasePath());
        EXPECT_EQ(iptest::failure([] { filter().quarantine("[::1]:5989"); }),
                  "Security|quarantine|LocalIPFiltering|Error adding IP address in the Local IP "
                  "database file: [::1]:5989|-1");
        EXPECT_EQ(iptest::failure([] { filter().releaseFromQuarantine("10.0.0.2:5989"); }),
                  "Security|releaseFromQuarantine|LocalIPFiltering|Error deleting Local IP "
                  "address in the IP database file: 10.0.0.2:5989|-1");
        EXPECT_EQ(listed(), "10.0.0.1,10.0.0.2:5989,10.0.0.3");
    }
    const Lines expected = {
        "LocalIPFiltering|3|Updating the IP database file ...",
        "LocalIPFiltering|1|Error opening the Local IP database file for writing ...",
        "LocalIPFiltering|1|LocalIPFiltering: Error adding IP address in the Local IP database "
        "file: [::1]:5989",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "LocalIPFiltering|1|Error opening the Local IP database file for writing ...",
        "LocalIPFiltering|1|LocalIPFiltering: Error deleting Local IP address in the IP "
        "database file: 10.0.0.2:5989",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    EXPECT_EQ(wxntest::readFile(databasePath()), before);
    EXPECT_EQ(wxntest::listDir(g_base->path()),
              (std::vector<std::string>{"LocalIPFilterDatabase.xml", "settings"}));
}

TEST(WxnLocalIPFiltering, TheSwitchIsSavedAndAFailedSaveChangesNothing)
{
    setSwitch(false);
    setList({"10.0.0.1"});
    ASSERT_TRUE(filter().enableLocalIPFiltering(true));
    EXPECT_TRUE(filter().isEnabledLocalIPFiltering());
    EXPECT_NE(wxntest::readFile(settingsPath())
                  .find("Name=\"EnableLocalIPFiltering\" Type=\"boolean\" Value=\"true\""),
              std::string::npos);
    EXPECT_TRUE(settingValue());
    EXPECT_TRUE(filter().enableLocalIPFiltering(true));
    EXPECT_EQ(linesText(g_log->take()),
              "LocalIPFiltering|3|Local IP Filtering value is already set to true\n");

    {
        iptest::Unreplaceable blocked(settingsPath());
        EXPECT_FALSE(filter().enableLocalIPFiltering(false));
        EXPECT_EQ(linesText(g_log->take()),
                  "LocalIPFiltering|1|Error saving new IP filter value in QUMO settings file.\n");
        EXPECT_TRUE(settingValue());
        EXPECT_TRUE(filter().isEnabledLocalIPFiltering());
        EXPECT_FALSE(filter().shouldAcceptRequest("10.0.0.1:5989"));
    }

    EXPECT_TRUE(filter().enableLocalIPFiltering(false));
    EXPECT_FALSE(settingValue());
    EXPECT_NE(wxntest::readFile(settingsPath())
                  .find("Name=\"EnableLocalIPFiltering\" Type=\"boolean\" Value=\"false\""),
              std::string::npos);
    EXPECT_TRUE(filter().shouldAcceptRequest("10.0.0.1:5989"));
}

}  // namespace
