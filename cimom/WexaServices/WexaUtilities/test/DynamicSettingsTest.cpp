// DynamicSettings: the table of run-time-changeable settings, the gate its
// getters, setters and property queries put in front of the configuration
// manager, and the save that writes only the table's settings back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ConfigFileMap.h"
#include "DynamicSettings.h"
#include "QumoConfigManager.h"
#include "wxn_test_util.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

QumoConfigManager& mgr()
{
    return *QumoConfigManager::getInstance();
}

DynamicSettings& dyn()
{
    return *DynamicSettings::getInstance();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
}

std::string setting(const std::string& name, const std::string& type, const std::string& value)
{
    return "<QumoSetting Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\"/>";
}

// Each test loads its categories from files of its own directory and
// registers them, replacing whatever an earlier test left in the manager.
class WxnDynamicSettings : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // Writes <category>_settings.xml and registers it as the category.
    std::string loadCategory(const std::string& category, const std::string& text)
    {
        std::string name = category + "_settings.xml";
        writeFile(dir + "/" + name, text);
        WXNSmrPtr<IConfigMap> map(new ConfigFileMap(dir.c_str(), name.c_str()));
        EXPECT_TRUE(map->load()) << name;
        EXPECT_TRUE(mgr().add(category.c_str(), map)) << name;
        return dir + "/" + name;
    }

    wxntest::TempDir tmp;
    std::string dir = tmp.path();
};

TEST(WxnDynamicSettingsTable, HoldsTheChangeableSettingsInOrder)
{
    struct Category {
        const char* name;
        std::vector<std::string> settings;
    } expected[] = {
        {"QUMO",
         {"CimTransactionTimeout", "WebTransactionTimeout", "HTTPTransferEncoding",
          "QumoConfigPageEnabled", "AuthorizeLeafClass", "DefaultPulledEnumOperationTimeout",
          "PullOpsMaxProviderBlockTimeout", "MaxPulledEnumSessions"}},
        {"Indication", {"IndicationSlicingEnabled", "DeliveryAttemptTimeout"}},
        {"SLPReg", {"interval", "retrytimes"}},
        {"Security",
         {"CIMRequest_AuthenticationEnabled", "NonCIMRequest_AuthenticationEnabled",
          "SecurityLoggingEnabled", "SSLClientAuthentication", "SendSSLClientCertificate",
          "HTTPRealmIdentifier", "GenerateCertificate", "WSTrustSessionTimeout"}},
        {"ServerProfile", {"ServerProfilePollingInterval"}},
    };

    const DynamicSettings::SettingsMap& map = dyn().getMap();
    EXPECT_EQ(5u, map.entries());
    size_t total = 0;
    for (const Category& c : expected) {
        WXNSmrPtr<WXNValSlist<WXNString> > names;
        ASSERT_TRUE(map.find(c.name, names)) << c.name;
        ASSERT_FALSE(names.IsNull()) << c.name;
        std::vector<std::string> got;
        WXNValSlistIterator<WXNString> it(*names);
        while (it())
            got.push_back(str(it.key()));
        EXPECT_EQ(c.settings, got) << c.name;
        total += got.size();
    }
    EXPECT_EQ(21u, total);
}

TEST(WxnDynamicSettingsTable, IsDynamicIsCaseSensitive)
{
    struct Case {
        const char* category;
        const char* name;
        bool dynamic;
    } cases[] = {
        {"QUMO", "CimTransactionTimeout", true},
        {"QUMO", "cimtransactiontimeout", false},
        {"qumo", "CimTransactionTimeout", false},
        {"QUMO", "BaseDir", false},
        {"QUMO", "", false},
        {"Port", "CimTransactionTimeout", false},
        {"Port", "HTTPPort", false},
        {"", "", false},
        {"SLPReg", "interval", true},
        {"SLPReg", "Interval", false},
        {"Security", "WSTrustSessionTimeout", true},
        {"Indication", "WSTrustSessionTimeout", false},
        {"ServerProfile", "ServerProfilePollingInterval", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dynamic, dyn().isDynamic(c.category, c.name)) << c.category << "/" << c.name;
}

TEST(WxnDynamicSettingsTable, RacingFirstCallsShareOneInstance)
{
    // Each test runs in its own process, so these are the first calls.
    const int n = 8;
    std::vector<DynamicSettings*> seen(n, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&seen, i] { seen[i] = DynamicSettings::getInstance(); });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < n; ++i) {
        ASSERT_NE(nullptr, seen[i]);
        EXPECT_EQ(seen[0], seen[i]) << "thread " << i;
    }
    EXPECT_EQ(seen[0], DynamicSettings::getInstance());
}

TEST_F(WxnDynamicSettings, GettersAndSettersPassOnlyTableSettings)
{
    loadCategory("QUMO", "<QumoSettings>\r\n" +
                             setting("CimTransactionTimeout", "sint32", "600") + "\r\n" +
                             setting("MaxPulledEnumSessions", "uint32", "4") + "\r\n" +
                             setting("AuthorizeLeafClass", "boolean", "true") + "\r\n" +
                             setting("HTTPTransferEncoding", "string", "chunked") + "\r\n" +
                             setting("BaseDir", "string", "/opt/qumo") + "\r\n" +
                             setting("Workers", "uint32", "12") + "\r\n" +
                             "</QumoSettings>\r\n");

    int32_t s = -7;
    EXPECT_TRUE(dyn().getSint32("QUMO", "CimTransactionTimeout", s));
    EXPECT_EQ(600, s);
    uint32_t u = 0;
    EXPECT_TRUE(dyn().getUint32("QUMO", "MaxPulledEnumSessions", u));
    EXPECT_EQ(4u, u);
    bool b = false;
    EXPECT_TRUE(dyn().getBool("QUMO", "AuthorizeLeafClass", b));
    EXPECT_TRUE(b);
    WXNString text;
    EXPECT_TRUE(dyn().getString("QUMO", "HTTPTransferEncoding", text));
    EXPECT_EQ("chunked", str(text));

    // The manager's own result counts: a kind that does not convert fails
    // and leaves the default in place.
    b = true;
    EXPECT_FALSE(dyn().getBool("QUMO", "HTTPTransferEncoding", b));
    EXPECT_TRUE(b);
    // A table setting that no file defines.
    u = 99;
    EXPECT_FALSE(dyn().getUint32("QUMO", "PullOpsMaxProviderBlockTimeout", u));
    EXPECT_EQ(99u, u);

    // Settings the manager holds but the table does not name stay hidden.
    text = "default";
    EXPECT_FALSE(dyn().getString("QUMO", "BaseDir", text));
    EXPECT_EQ("default", str(text));
    u = 1;
    EXPECT_FALSE(dyn().getUint32("QUMO", "Workers", u));
    EXPECT_EQ(1u, u);
    EXPECT_FALSE(dyn().getSint32("QUMO", "cimtransactiontimeout", s));

    // Setters change the manager in memory only.
    const std::string file = dir + "/QUMO_settings.xml";
    const std::string before = readFile(file);
    EXPECT_TRUE(dyn().setSint32("QUMO", "CimTransactionTimeout", 300));
    EXPECT_TRUE(dyn().setUint32("QUMO", "MaxPulledEnumSessions", 10));
    EXPECT_TRUE(dyn().setBool("QUMO", "AuthorizeLeafClass", false));
    EXPECT_TRUE(dyn().setString("QUMO", "HTTPTransferEncoding", "length"));
    EXPECT_TRUE(mgr().getSint32("QUMO", "CimTransactionTimeout", s));
    EXPECT_EQ(300, s);
    EXPECT_TRUE(mgr().getUint32("QUMO", "MaxPulledEnumSessions", u));
    EXPECT_EQ(10u, u);
    EXPECT_TRUE(mgr().getBool("QUMO", "AuthorizeLeafClass", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(dyn().getString("QUMO", "HTTPTransferEncoding", text));
    EXPECT_EQ("length", str(text));
    EXPECT_EQ(before, readFile(file));

    // Setters refuse everything outside the table and change nothing.
    EXPECT_FALSE(dyn().setUint32("QUMO", "Workers", 1));
    EXPECT_FALSE(dyn().setString("QUMO", "BaseDir", "/elsewhere"));
    EXPECT_FALSE(dyn().setBool("Port", "HTTPEnabled", true));
    EXPECT_FALSE(dyn().setSint32("QUMO", "cimtransactiontimeout", 5));
    EXPECT_TRUE(mgr().getUint32("QUMO", "Workers", u));
    EXPECT_EQ(12u, u);
    EXPECT_TRUE(mgr().getString("QUMO", "BaseDir", text));
    EXPECT_EQ("/opt/qumo", str(text));
    b = false;
    EXPECT_FALSE(mgr().getBool("Port", "HTTPEnabled", b));
    EXPECT_FALSE(mgr().getSint32("QUMO", "cimtransactiontimeout", s));
}

TEST_F(WxnDynamicSettings, PropertyTypesAndTexts)
{
    loadCategory("ServerProfile", "<QumoSettings>\r\n" +
                                      setting("ServerProfilePollingInterval", "uint32", "60") +
                                      "\r\n" + setting("Hidden", "string", "secret") + "\r\n" +
                                      "</QumoSettings>\r\n");
    loadCategory("Security", "<QumoSettings>\r\n" +
                                 setting("SecurityLoggingEnabled", "boolean", "true") + "\r\n" +
                                 setting("HTTPRealmIdentifier", "string",
                                         "$WXN_DYN_TEST_REALM") + "\r\n" +
                                 setting("WSTrustSessionTimeout", "sint32", "-5") + "\r\n" +
                                 "</QumoSettings>\r\n");
    ASSERT_EQ(0, ::setenv("WXN_DYN_TEST_REALM", "Qumo realm", 1));

    struct Case {
        const char* category;
        const char* name;
        QumoConfigManager::ValueType type;
        const char* text;
    } cases[] = {
        {"ServerProfile", "ServerProfilePollingInterval", DynamicSettings::UINT, "60"},
        {"Security", "SecurityLoggingEnabled", DynamicSettings::BOOL, "true"},
        {"Security", "HTTPRealmIdentifier", DynamicSettings::STRING, "Qumo realm"},
        // The stored kind counts, not the kind the reading code expects.
        {"Security", "WSTrustSessionTimeout", DynamicSettings::SINT, "-5"},
        // In the table, but no file defines it.
        {"Security", "GenerateCertificate", DynamicSettings::UNKNOWN, ""},
        {"SLPReg", "interval", DynamicSettings::UNKNOWN, ""},
        // Defined, but not in the table.
        {"ServerProfile", "Hidden", DynamicSettings::UNKNOWN, ""},
        {"serverprofile", "ServerProfilePollingInterval", DynamicSettings::UNKNOWN, ""},
        {"Port", "HTTPPort", DynamicSettings::UNKNOWN, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, dyn().getPropertyType(c.category, c.name))
            << c.category << "/" << c.name;
        EXPECT_EQ(c.text, str(dyn().getProperty(c.category, c.name)))
            << c.category << "/" << c.name;
    }
    // The manager does know the hidden one.
    EXPECT_EQ(QumoConfigManager::STRING, mgr().getPropertyType("ServerProfile", "Hidden"));
    EXPECT_EQ("secret", str(QumoConfigManager::getProperty("Hidden", "ServerProfile")));
    ::unsetenv("WXN_DYN_TEST_REALM");
}

// A Security file with every table setting but one, two settings of its
// own, and text outside the settings that the save must keep.
std::string securityFile(const std::string& ssl, const std::string& realm,
                         const std::string& timeout, const std::string& other)
{
    return "<?xml version=\"1.0\"?>\r\n"
           "<QumoSettings>\r\n"
           "  <!-- authentication -->\r\n" +
           setting("CIMRequest_AuthenticationEnabled", "boolean", "true") + "\r\n" +
           setting("NonCIMRequest_AuthenticationEnabled", "boolean", "true") + "\r\n" +
           setting("SecurityLoggingEnabled", "boolean", "true") + "\r\n" +
           setting("SSLClientAuthentication", "string", ssl) + "\r\n\r\n" +
           setting("SendSSLClientCertificate", "boolean", "false") + "\r\n" +
           setting("HTTPRealmIdentifier", "string", realm) + "\r\n" +
           setting("WSTrustSessionTimeout", "uint32", timeout) + "\r\n" +
           setting("PasswordFile", "string", other) + "\r\n" +
           setting("LockoutCount", "uint32", "3") + "\r\n" +
           "</QumoSettings>\r\n";
}

TEST_F(WxnDynamicSettings, SaveRefusesAnySettingOutsideTheTable)
{
    const std::string file =
        loadCategory("Security", securityFile("Optional", "realm", "600", "pw.dat"));
    const std::string before = readFile(file);
    ASSERT_TRUE(dyn().setString("Security", "SSLClientAuthentication", "Required"));
    ASSERT_TRUE(mgr().setUint32("Security", "LockoutCount", 9));

    WXNValMap<WXNString, bool> mixed(hashKeyWXNString, 150);
    mixed.insert("SSLClientAuthentication", true);
    mixed.insert("LockoutCount", false);
    EXPECT_FALSE(dyn().save("Security", &mixed));
    EXPECT_EQ(before, readFile(file));

    // Names compare case-sensitively here as well.
    WXNValMap<WXNString, bool> wrongCase(hashKeyWXNString, 150);
    wrongCase.insert("sslclientauthentication", true);
    EXPECT_FALSE(dyn().save("Security", &wrongCase));
    EXPECT_EQ(before, readFile(file));

    // A category outside the table saves nothing, with or without a set.
    const std::string portFile =
        loadCategory("Port", "<QumoSettings>\r\n" + setting("HTTPPort", "uint32", "5988") +
                                 "\r\n</QumoSettings>\r\n");
    const std::string portBefore = readFile(portFile);
    ASSERT_TRUE(mgr().setUint32("Port", "HTTPPort", 1));
    EXPECT_FALSE(dyn().save("Port", nullptr));
    WXNValMap<WXNString, bool> portSet(hashKeyWXNString, 150);
    portSet.insert("HTTPPort", true);
    EXPECT_FALSE(dyn().save("Port", &portSet));
    EXPECT_EQ(portBefore, readFile(portFile));
}

TEST_F(WxnDynamicSettings, SaveWithoutSetWritesEveryTableSettingFromMemory)
{
    const std::string file =
        loadCategory("Security", securityFile("Optional", "realm", "600", "pw.dat"));
    ASSERT_TRUE(dyn().setString("Security", "SSLClientAuthentication", "Required"));
    ASSERT_TRUE(dyn().setString("Security", "HTTPRealmIdentifier", "a&b \"c\""));
    ASSERT_TRUE(dyn().setUint32("Security", "WSTrustSessionTimeout", 1200));
    // A table setting the file does not hold is added to it.
    ASSERT_TRUE(dyn().setBool("Security", "GenerateCertificate", true));
    // Others of the file keep their text even when memory differs.
    ASSERT_TRUE(mgr().setString("Security", "PasswordFile", "changed.dat"));

    EXPECT_TRUE(dyn().save("Security", nullptr));
    std::string expected = securityFile("Required", "a&amp;b &quot;c&quot;", "1200", "pw.dat");
    expected.insert(expected.rfind("</QumoSettings>"),
                    "<QumoSetting Name=\"GenerateCertificate\" Type=\"boolean\" Value=\"true\"/>\r\n");
    EXPECT_EQ(expected, readFile(file));
}

TEST_F(WxnDynamicSettings, SaveWithSetWritesOnlyTheChosenSettings)
{
    const std::string file =
        loadCategory("Security", securityFile("Optional", "realm", "600", "pw.dat"));
    ASSERT_TRUE(dyn().setString("Security", "SSLClientAuthentication", "Required"));
    ASSERT_TRUE(dyn().setString("Security", "HTTPRealmIdentifier", "other realm"));
    ASSERT_TRUE(dyn().setUint32("Security", "WSTrustSessionTimeout", 30));

    WXNValMap<WXNString, bool> chosen(hashKeyWXNString, 150);
    chosen.insert("WSTrustSessionTimeout", true);
    chosen.insert("HTTPRealmIdentifier", false);
    EXPECT_TRUE(dyn().save("Security", &chosen));
    EXPECT_EQ(securityFile("Optional", "realm", "30", "pw.dat"), readFile(file));
}

TEST_F(WxnDynamicSettings, SaveWithEmptySetLeavesTheFileAlone)
{
    const std::string file =
        loadCategory("Security", securityFile("Optional", "realm", "600", "pw.dat"));
    ASSERT_TRUE(dyn().setString("Security", "SSLClientAuthentication", "Required"));
    // Gone from disk: an empty set must not even read it, let alone write it.
    ASSERT_EQ(0, ::unlink(file.c_str()));

    WXNValMap<WXNString, bool> empty(hashKeyWXNString, 150);
    EXPECT_TRUE(dyn().save("Security", &empty));
    EXPECT_NE(0, ::access(file.c_str(), F_OK));
    // Without a set the save does need the file, and fails without it.
    EXPECT_FALSE(dyn().save("Security", nullptr));
}

TEST_F(WxnDynamicSettings, SaveOfATableCategoryTheManagerLacksFails)
{
    // Nothing registers ServerProfile in this test's process.
    EXPECT_FALSE(dyn().save("ServerProfile", nullptr));
}

} // namespace
