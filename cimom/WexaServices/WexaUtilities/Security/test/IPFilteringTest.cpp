// The trusted-client filter of one process: a base directory without a
// database at first, filtering off in the QUMO settings. Each test puts the
// list and the switch in the state it needs through the filter itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "QumoConfigManager.h"

namespace {

using iptest::Lines;
using iptest::linesText;
using wxntest::str;

wxntest::TempDir* g_base = nullptr;
sectest::RecordingLog* g_log = nullptr;

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            iptest::makeBase(g_base, iptest::boolSetting("EnableIPFiltering", false)));
        g_log = iptest::recordServerLog();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

IPFiltering& filter()
{
    return *IPFiltering::getInstance();
}
std::string databasePath()
{
    return *g_base / "IPFilterDatabase.xml";
}
std::string settingsPath()
{
    return *g_base / "settings/QUMO_settings.xml";
}
std::string listed()
{
    return iptest::listText(filter().getTrustedClients());
}

// Empties the list (by the texts it shows) and adds entries in order.
void setList(std::initializer_list<const char*> entries)
{
    WXNSmrPtr<WXNValSlist<WXNString> > current = filter().getTrustedClients();
    for (uint64_t i = 0; i < current->entries(); ++i)
        filter().deleteTrustedClient(current->at(i));
    for (const char* e : entries)
        filter().addTrustedClient(e);
    g_log->take();
}

void setSwitch(bool on)
{
    ASSERT_TRUE(filter().enableFiltering(on));
    g_log->take();
}

bool settingValue()
{
    bool value = false;
    EXPECT_TRUE(QumoConfigManager::getInstance()->getBool("QUMO", "EnableIPFiltering", value));
    return value;
}

TEST(WxnIPFiltering, AdmitsListedClientsInEitherFamilyWhileSwitchedOn)
{
    setList({"10.0.0.5", "::ffff:10.0.0.9", "fe80::1", "2001:DB8::0A"});
    EXPECT_EQ(listed(), "10.0.0.5,0:0:0:0:0:FFFF:A00:9,FE80:0:0:0:0:0:0:1,2001:DB8:0:0:0:0:0:A");
    setSwitch(true);

    const struct {
        const char* client;
        bool admitted;
        bool address;
    } cases[] = {
        {"10.0.0.5", true, true},
        {"10.0.0.6", false, true},
        // An IPv4 entry admits the client's IPv4-mapped address, any form.
        {"::ffff:10.0.0.5", true, true},
        {"0:0:0:0:0:FFFF:0A00:0005", true, true},
        {"::FFFF:A00:5", true, true},
        // A mapped entry, as the filter stores it, admits the IPv4 client.
        {"10.0.0.9", true, true},
        {"::ffff:10.0.0.9", true, true},
        {"10.0.0.10", false, true},
        {"FE80::1", true, true},
        {"fe80:0:0:0:0:0:0:1", true, true},
        {"fe80::2", false, true},
        {"2001:db8::a", true, true},
        {"::1", false, true},
        {"127.0.0.1", false, true},
        // Not addresses: refused and logged, names are never resolved.
        {"not-an-address", false, false},
        {"", false, false},
        {"localhost", false, false},
        {"10.0.0.5:v4", false, false},
        {"[10.0.0.5]", false, false},
        {"10.0.0.256", false, false},
        {"1.2.3", false, false},
    };
    Lines expectedLog;
    for (const auto& c : cases) {
        EXPECT_EQ(filter().canClientAccess(c.client), c.admitted) << c.client;
        if (!c.address)
            expectedLog.push_back(std::string("IPFiltering|1|Invalid IP address: ") + c.client);
    }
    EXPECT_EQ(linesText(g_log->take()), linesText(expectedLog));
    setSwitch(false);
}

TEST(WxnIPFiltering, SwitchedOffAdmitsAnyTextAndLogsNothing)
{
    setList({"10.0.0.5"});
    setSwitch(false);
    for (const char* client : {"10.0.0.5", "10.0.0.6", "::1", "garbage", "", "fe80::1%1"})
        EXPECT_TRUE(filter().canClientAccess(client)) << client;
    EXPECT_EQ(linesText(g_log->take()), "");
}

TEST(WxnIPFiltering, EveryChangeRewritesTheWholeFileInItsLayout)
{
    setList({"10.9.9.9"});
    filter().deleteTrustedClient("10.9.9.9");
    iptest::expectGolden("IPFilterDatabase-empty.xml", wxntest::readFile(databasePath()));
    g_log->take();

    // A new file takes the old one's place by rename; it is never rewritten in place.
    // The old file stays open so that its inode number cannot be handed out again.
    const int old = ::open(databasePath().c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    struct stat before;
    ASSERT_EQ(::fstat(old, &before), 0);
    for (const char* a :
         {"192.168.1.20", "::1", "fe80::1:2", "::ffff:10.0.0.7", "10.0.0.5", "192.168.1.20"})
        filter().addTrustedClient(a);
    struct stat after;
    ASSERT_EQ(::stat(databasePath().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    ::close(old);
    filter().deleteTrustedClient("0:0:0:0:0:0:0:1");
    iptest::expectGolden("IPFilterDatabase.xml", wxntest::readFile(databasePath()));
    EXPECT_EQ(listed(), "192.168.1.20,FE80:0:0:0:0:0:1:2,0:0:0:0:0:FFFF:A00:7,10.0.0.5");

    const Lines expected = {
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"192.168.1.20\" added to the IP filter, by the server itself",
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"0:0:0:0:0:0:0:1\" added to the IP filter, by the server itself",
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"FE80:0:0:0:0:0:1:2\" added to the IP filter, by the server itself",
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"0:0:0:0:0:FFFF:A00:7\" added to the IP filter, by the server itself",
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"10.0.0.5\" added to the IP filter, by the server itself",
        "IPFiltering|3|IP address is already contained in the list of trusted clients: "
        "192.168.1.20",
        "IPFiltering|3|Updating the IP database file ...",
        "SecurityChange|3|Trusted client \"0:0:0:0:0:0:0:1\" removed from the IP filter, by the server itself",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    // Nothing but the database and the settings: no temporary file stays.
    EXPECT_EQ(wxntest::listDir(g_base->path()),
              (std::vector<std::string>{"IPFilterDatabase.xml", "settings"}));
}

TEST(WxnIPFiltering, TextThatIsNoAddressIsRefusedAndUnlistedDeletesOnlyLog)
{
    setList({"10.0.0.1"});
    const std::string before = wxntest::readFile(databasePath());
    const struct {
        bool add;
        const char* text;
        const char* failure;
    } cases[] = {
        {true, "", "Security|AddTrustedClient|IPFiltering|Invalid IP address: |-1"},
        {true, "host.example",
         "Security|AddTrustedClient|IPFiltering|Invalid IP address: host.example|-1"},
        {true, "10.0.0.1:5989",
         "Security|AddTrustedClient|IPFiltering|Invalid IP address: 10.0.0.1:5989|-1"},
        {false, "10.0.0.300",
         "Security|DeleteTrustedClient|IPFiltering|Invalid IP address: 10.0.0.300|-1"},
        {false, "10.1.1.1", "<no exception>"},
    };
    Lines expectedLog;
    for (const auto& c : cases) {
        const std::string got = iptest::failure([&] {
            if (c.add)
                filter().addTrustedClient(c.text);
            else
                filter().deleteTrustedClient(c.text);
        });
        EXPECT_EQ(got, c.failure) << c.text;
    }
    const Lines expected = {
        "IPFiltering|1|IPFiltering: Invalid IP address: ",
        "IPFiltering|1|IPFiltering: Invalid IP address: host.example",
        "IPFiltering|1|IPFiltering: Invalid IP address: 10.0.0.1:5989",
        "IPFiltering|1|IPFiltering: Invalid IP address: 10.0.0.300",
        "IPFiltering|1|No IP address entry in the list of trusted clients: 10.1.1.1",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    EXPECT_EQ(listed(), "10.0.0.1");
    EXPECT_EQ(wxntest::readFile(databasePath()), before);
}

TEST(WxnIPFiltering, AFailedRewriteKeepsListAndFileAsTheyWere)
{
    setList({"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    const std::string before = wxntest::readFile(databasePath());
    {
        iptest::Unreplaceable blocked(databasePath());
        EXPECT_EQ(iptest::failure([] { filter().addTrustedClient("10.0.0.4"); }),
                  "Security|AddTrustedClient|IPFiltering|Error adding IP address in the IP "
                  "database file: 10.0.0.4|-1");
        EXPECT_EQ(iptest::failure([] { filter().deleteTrustedClient("10.0.0.2"); }),
                  "Security|DeleteTrustedClient|IPFiltering|Error deleting IP address in the IP "
                  "database file: 10.0.0.2|-1");
        EXPECT_EQ(listed(), "10.0.0.1,10.0.0.2,10.0.0.3");
    }
    const Lines expected = {
        "IPFiltering|3|Updating the IP database file ...",
        "IPFiltering|1|Error opening the IP database file for writing ...",
        "IPFiltering|1|IPFiltering: Error adding IP address in the IP database file: 10.0.0.4",
        "IPFiltering|3|Updating the IP database file ...",
        "IPFiltering|1|Error opening the IP database file for writing ...",
        "IPFiltering|1|IPFiltering: Error deleting IP address in the IP database file: 10.0.0.2",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
    EXPECT_EQ(wxntest::readFile(databasePath()), before);
    EXPECT_EQ(wxntest::listDir(g_base->path()),
              (std::vector<std::string>{"IPFilterDatabase.xml", "settings"}));

    filter().deleteTrustedClient("10.0.0.2");
    EXPECT_EQ(listed(), "10.0.0.1,10.0.0.3");
}

TEST(WxnIPFiltering, TheSwitchIsSavedAndAFailedSaveChangesNothing)
{
    setSwitch(false);
    setList({"10.0.0.1"});
    ASSERT_TRUE(filter().enableFiltering(true));
    EXPECT_NE(wxntest::readFile(settingsPath())
                  .find("Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\""),
              std::string::npos);
    EXPECT_TRUE(settingValue());
    EXPECT_EQ(linesText(g_log->take()), "");

    EXPECT_TRUE(filter().enableFiltering(true));
    EXPECT_EQ(linesText(g_log->take()),
              "IPFiltering|3|IP Filtering value is already set to true\n");

    {
        iptest::Unreplaceable blocked(settingsPath());
        EXPECT_FALSE(filter().enableFiltering(false));
        EXPECT_EQ(linesText(g_log->take()),
                  "IPFiltering|1|Error saving new IP filter value in QUMO settings file.\n");
        // Memory, file and filter all keep filtering on.
        EXPECT_TRUE(settingValue());
        EXPECT_FALSE(filter().canClientAccess("10.0.0.2"));
    }
    EXPECT_NE(wxntest::readFile(settingsPath())
                  .find("Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\""),
              std::string::npos);

    EXPECT_TRUE(filter().enableFiltering(false));
    EXPECT_FALSE(settingValue());
    EXPECT_NE(wxntest::readFile(settingsPath())
                  .find("Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"false\""),
              std::string::npos);
    EXPECT_TRUE(filter().canClientAccess("10.0.0.2"));
    EXPECT_TRUE(filter().enableFiltering(false));
    EXPECT_EQ(linesText(g_log->take()),
              "IPFiltering|3|IP Filtering value is already set to false\n");
}

}  // namespace
