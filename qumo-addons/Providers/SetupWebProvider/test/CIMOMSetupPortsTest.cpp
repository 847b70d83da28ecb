// The port pairs of the management server and the IPv4 address check.
#include <gtest/gtest.h>

#include "CIMOMSetup.h"
#include "ConfigInMemoryMap.h"
#include "QumoConfigManager.h"
#include "SetupSiteTestLog.h"

namespace {

::testing::Environment* const g_log = ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());

using qumo::CIMOMSetup;

TEST(CIMOMSetupAddress, AcceptsDottedIPv4AddressesOnly)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0.0.0.0", true},         {"10.0.0.1", true},        {"010.000.1.1", true},
        {"255.255.255.254", true}, {"127.0.0.1", true},       {"255.255.255.255", false},
        {"1.2.3", false},          {"1.2.3.4.5", false},      {"1.2.3.256", false},
        {"256.1.1.1", false},      {"1..2.3", false},         {" 1.2.3.4", false},
        {"1.2.3.4 ", false},       {"", false},               {"1.2.3.", false},
        {".1.2.3", false},         {"+1.2.3.4", false},       {"a.b.c.d", false},
        {"1.2.3.4a", false},       {"::1", false},            {"1.2.3.0000255", true},
        {"1.2.3.99999999999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, CIMOMSetup::_isValidIPAddress(c.text)) << "\"" << c.text << "\"";
}

TEST(CIMOMSetupAddress, HostNamesHoldNoBlank)
{
    EXPECT_TRUE(CIMOMSetup::_isValidHostName("storage-1.example"));
    EXPECT_TRUE(CIMOMSetup::_isValidHostName(""));
    EXPECT_FALSE(CIMOMSetup::_isValidHostName("storage 1"));
}

// A fresh in-memory "NetworkPort" category holding the given keys.
void portSettings(std::initializer_list<std::pair<const char*, uint32_t> > values)
{
    WXNSmrPtr<IConfigMap> map(new ConfigInMemoryMap("NetworkPort"));
    QumoConfigManager::getInstance()->add("NetworkPort", map);
    for (const auto& v : values)
        QumoConfigManager::getInstance()->setUint32("NetworkPort", v.first, v.second);
}

TEST(CIMOMSetupPorts, TheActivePairIsTheConfiguredPairItEquals)
{
    const struct {
        uint32_t activeNonSecure, activeSecure;
        const char* active;
        const char* inactive;
    } cases[] = {
        {5988, 5989, "5988/5989", "80/443"},
        {80, 443, "80/443", "5988/5989"},
        // Neither pair: pair 2 is reported as active.
        {1, 2, "80/443", "5988/5989"},
        {5988, 443, "80/443", "5988/5989"},
    };
    for (const auto& c : cases) {
        portSettings({{"ActiveSecurePort", c.activeSecure},
                      {"ActiveNonSecurePort", c.activeNonSecure},
                      {"PortPair1SecurePort", 5989},
                      {"PortPair1NonSecurePort", 5988},
                      {"PortPair2SecurePort", 443},
                      {"PortPair2NonSecurePort", 80}});
        WXNString active, inactive, error("untouched");
        ASSERT_TRUE(CIMOMSetup::_getCurrentNetworkPortSettings(active, inactive, error));
        EXPECT_EQ(WXNString(c.active), active) << c.activeNonSecure << "/" << c.activeSecure;
        EXPECT_EQ(WXNString(c.inactive), inactive);
        EXPECT_EQ(WXNString("untouched"), error);
        const std::string incorrect =
            std::string(c.active) == "80/443" && c.activeSecure != 443
                ? "qumo::CIMOMSetup::_getCurrentNetworkPortSettings|1|The current network port "
                  "values are incorrect - Secure: " + std::to_string(c.activeSecure) +
                      " Non Secure: " + std::to_string(c.activeNonSecure) + "\n"
                : std::string(c.activeNonSecure == 5988 && c.activeSecure == 443
                                  ? "qumo::CIMOMSetup::_getCurrentNetworkPortSettings|1|The "
                                    "current network port values are incorrect - Secure: 443 Non "
                                    "Secure: 5988\n"
                                  : "");
        EXPECT_EQ(incorrect, setuptest::takeLog());
    }
}

TEST(CIMOMSetupPorts, AMissingKeyIsNamedInTheErrorText)
{
    const char* keys[] = {"ActiveSecurePort",       "ActiveNonSecurePort",
                          "PortPair1SecurePort",    "PortPair1NonSecurePort",
                          "PortPair2SecurePort",    "PortPair2NonSecurePort"};
    const char* texts[] = {
        "The Active Secure Port could not be retrieved from the Network Port settings.",
        "The Active Non Secure Port could not be retrieved from the Network Port settings.",
        "The Secure Port for port pair 1 could not be retrieved from the Network Port settings.",
        "The Non Secure Port for port pair 1 could not be retrieved from the Network Port "
        "settings.",
        "The Secure Port for port pair 2 could not be retrieved from the Network Port settings.",
        "The Non Secure Port for port pair 2 could not be retrieved from the Network Port "
        "settings.",
    };
    const char* lines[] = {
        "Could not retrieve the current Active SecurePort ",
        "Could not retrieve the current Active Non SecurePort ",
        "Could not retrieve the Secure Port for port pair 1 ",
        "Could not retrieve the Non Secure Port for port pair 1 ",
        "Could not retrieve the Secure Port for port pair 2 ",
        "Could not retrieve the Non Secure Port for port pair 2 ",
    };
    for (int missing = 0; missing < 6; ++missing) {
        setuptest::takeLog();
        portSettings({});
        for (int k = 0; k < 6; ++k)
            if (k != missing)
                QumoConfigManager::getInstance()->setUint32("NetworkPort", keys[k], 100 + k);
        WXNString active("a"), inactive("i"), error;
        EXPECT_FALSE(CIMOMSetup::_getCurrentNetworkPortSettings(active, inactive, error));
        EXPECT_EQ(WXNString(texts[missing]), error) << keys[missing];
        EXPECT_EQ(WXNString("a"), active);
        EXPECT_EQ(WXNString("i"), inactive);
        EXPECT_EQ(std::string("qumo::CIMOMSetup::_getCurrentNetworkPortSettings|1|") +
                      lines[missing] + "\n",
                  setuptest::takeLog());
    }
}

}  // namespace
