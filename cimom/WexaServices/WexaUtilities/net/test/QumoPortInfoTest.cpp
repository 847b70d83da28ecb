#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../test/wxn_test_util.h"
#include "ConfigFileMap.h"
#include "PortData.h"
#include "QumoConfigManager.h"
#include "QumoPortInfo.h"
#include "SAXBuilder.h"
#include "WXNNetUtil.h"
#include "WexaBaseException.h"
#include "dv_si_net.h"
#include "socket_test_support.h"

using qumo::PortData;
using qumo::QumoPortInfo;
using wxntest::str;

namespace {

// Registers the text as the category "Port".
void loadPortSettings(const wxntest::TempDir& dir, const std::string& settings)
{
    dir.write("Port_settings.xml",
              "<?xml version=\"1.0\"?>\n<QumoSettings>\n" + settings + "</QumoSettings>\n");
    WXNSmrPtr<IConfigMap> map(new ConfigFileMap(dir.path().c_str(), "Port_settings.xml"));
    ASSERT_TRUE(map->load());
    QumoConfigManager::getInstance()->add("Port", map);
}

std::vector<std::string> interfaces(const PortData& p)
{
    std::vector<std::string> names;
    for (const WXNSmrPtr<PortData::Interface>& i : p.getInterfaceList())
        names.push_back(str(i->getInterfaceName()));
    return names;
}

WXNSmrPtr<qumo::xml::INode> parseNode(const wxntest::TempDir& dir, const std::string& xml)
{
    const std::string file = dir.write("node.xml", xml);
    qumo::xml::SAXBuilder builder(file.c_str());
    EXPECT_TRUE(builder.parse(true));
    return builder.getRootNode();
}

}  // namespace

TEST(QumoPortInfo, LoadsXmlAndLegacyEntriesInSettingOrder)
{
    sockettest::Recorder& log = *sockettest::logs().server;
    wxntest::TempDir dir;
    loadPortSettings(dir, R"(
  <QumoSetting Name="HostName" Type="string" Value="array01"/>
  <QumoSetting Name="Port0">
    <port>5988</port>
    <portRange>6000-6010</portRange>
    <port>1</port>
    <secure>TRUE</secure>
    <SLP>false</SLP>
    <TrafficList>
      <traffic type="http_get"><forward>Port1</forward></traffic>
      <traffic type="HTTP_PUT"><reject/></traffic>
      <traffic type="CIM"><allow/></traffic>
      <traffic type="ALL_TRAFFIC"><reject/><allow/></traffic>
      <traffic><reject/></traffic>
      <traffic type="BOGUS"><allow/></traffic>
    </TrafficList>
    <interfaces>
      <interface><ip>127.0.0.1</ip></interface>
      <Interface><HOST>localhost</HOST><other>x</other><ip>::1</ip></Interface>
    </interfaces>
  </QumoSetting>
  <QumoSetting Name="Port1"><portRange>5990-5995,6000</portRange><slp>true</slp></QumoSetting>
  <QumoSetting Name="Port2"><secure>true</secure></QumoSetting>
  <QumoSetting Name="Port3" Type="string" Value="5989:secured:yes_slp"/>
  <QumoSetting Name="Port4" Type="string" Value="5990"/>
  <QumoSetting Name="Port5" Type="string" Value="0:secured"/>
  <QumoSetting Name="Port6" Type="string" Value="abc"/>
  <QumoSetting Name="Port7" Type="string" Value="7000:SECURED:no"/>
  <QumoSetting Name="Port8" Type="string" Value=":secured:yes_slp"/>
  <QumoSetting Name="Port9" Type="uint32" Value="7002"/>
  <QumoSetting Name="Port10" Type="string" Value="7001"/>
)");
    QumoPortInfo info;
    // Start-up ends on the bad entries: nothing says they were skipped.
    EXPECT_FALSE(log.contains("Skipping this port data entry"));
    ASSERT_FALSE(info.getInvalidEntries().empty());
    EXPECT_NE(std::string::npos,
              str(info.getInvalidEntries()[0])
                  .find("Neither \"port\" nor \"portRange\" xml child element not found in port "
                        "configuration xml node"))
        << str(info.getInvalidEntries()[0]);
    EXPECT_EQ("array01", str(info.getHostName()));
    EXPECT_EQ("interop", str(info.getInteropNamespace()));
    EXPECT_TRUE(info.getIpV4InterfaceList().IsNull());
    ASSERT_EQ(5, info.getNumPortDataLoaded());
    const std::vector<PortData>& ports = *info.getPortData();

    struct Expected {
        const char* id;
        uint32_t port;
        const char* range;
        bool secure;
        bool slp;
        size_t rules;
        std::vector<std::string> interfaces;
    };
    const Expected expected[] = {
        {"Port0", 5988, "", true, false, 5, {"127.0.0.1", "localhost", "::1"}},
        {"Port1", 0, "5990-5995,6000", false, true, 0, {}},
        {"Port3", 5989, "", true, true, 0, {}},
        {"Port4", 5990, "", false, false, 0, {}},
        {"Port7", 7000, "", true, false, 0, {}},
    };
    for (size_t i = 0; i < ports.size(); ++i) {
        const Expected& e = expected[i];
        const PortData& p = ports[i];
        EXPECT_EQ(e.id, str(p.getPortID())) << e.id;
        EXPECT_EQ(e.port, p.getPort()) << e.id;
        EXPECT_EQ(e.range, str(p.getPortRange())) << e.id;
        EXPECT_EQ(e.secure, p.isSecure()) << e.id;
        EXPECT_EQ(e.slp, p.isSLPAdvertised()) << e.id;
        EXPECT_EQ(e.rules, p.getSettings()->getTrafficActionList().size()) << e.id;
        EXPECT_EQ(e.interfaces, interfaces(p)) << e.id;
    }

    const PortData& p0 = ports[0];
    WXNString target;
    EXPECT_TRUE(p0.isRequestForwarded(PortData::HTTP_GET, target));
    EXPECT_EQ("Port1", str(target));
    EXPECT_EQ(1, PortData::getForwardedPortDataIndex(ports, target));
    EXPECT_EQ(-1, PortData::getForwardedPortDataIndex(ports, "port1"));
    EXPECT_TRUE(p0.isRequestBlocked(PortData::HTTP_PUT));
    EXPECT_FALSE(p0.isRequestBlocked(PortData::CIM));
    EXPECT_FALSE(p0.isTrafficAllowed(PortData::CIM));
    EXPECT_TRUE(p0.isRequestBlocked(PortData::HTTP_POST));
    EXPECT_EQ(PortData::UNKNOWN, p0.getSettings()->getTrafficActionList()[4].first);
    EXPECT_EQ(PortData::REJECT,
              p0.getSettings()->getTrafficActionList()[3].second->getTrafficAction());

    // Copies share the settings; the chosen port of a range is stored.
    PortData copy = ports[1];
    copy.setPort(5991);
    EXPECT_EQ(5991u, copy.getPort());
    EXPECT_EQ(0u, ports[1].getPort());
    EXPECT_TRUE(copy.getSettings() == ports[1].getSettings());

    // Loading again appends.
    info.loadPortInfo();
    EXPECT_EQ(10, info.getNumPortDataLoaded());
}

TEST(QumoPortInfo, TrafficRulesDecideInListOrder)
{
    typedef WXNSmrPtr<PortData::ITrafficAction> Action;
    const Action reject(new PortData::RejectTrafficAction());
    const Action allow(new PortData::AllowTrafficAction());
    const Action forward(new PortData::ForwardTrafficAction("Port2"));
    const Action none;
    struct Case {
        const char* what;
        PortData::TrafficRuleList rules;
        PortData::TrafficType type;
        bool blocked;
        bool forwarded;
        bool allowed;
    };
    const Case cases[] = {
        {"all reject before cim allow",
         {{PortData::ALL_TRAFFIC, reject}, {PortData::CIM, allow}}, PortData::CIM, true, false,
         false},
        {"cim allow before all reject",
         {{PortData::CIM, allow}, {PortData::ALL_TRAFFIC, reject}}, PortData::CIM, false, false,
         false},
        {"all forward", {{PortData::ALL_TRAFFIC, forward}}, PortData::HTTP_MPOST, false, true,
         true},
        {"rule without action hides a later reject",
         {{PortData::HTTP_GET, none}, {PortData::HTTP_GET, reject}}, PortData::HTTP_GET, false,
         false, true},
        {"all without action hides everything",
         {{PortData::ALL_TRAFFIC, none}, {PortData::HTTP_PUT, reject}}, PortData::HTTP_PUT,
         false, false, true},
        {"other type only", {{PortData::HTTP_PUT, reject}}, PortData::HTTP_POST, false, false,
         true},
        {"no rules", {}, PortData::CIM, false, false, true},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<PortData::PortSettings> settings(new PortData::PortSettings(false, false, c.rules));
        PortData p("PortX", 1, settings, PortData::InterfaceList());
        EXPECT_EQ(c.blocked, p.isRequestBlocked(c.type)) << c.what;
        EXPECT_EQ(c.forwarded, p.isRequestForwarded(c.type)) << c.what;
        EXPECT_EQ(c.allowed, p.isTrafficAllowed(c.type)) << c.what;
    }

    struct Text {
        const char* text;
        PortData::TrafficType type;
    };
    const Text texts[] = {{"cim", PortData::CIM},           {"Http_Put", PortData::HTTP_PUT},
                          {"HTTP_GET", PortData::HTTP_GET}, {"http_mpost", PortData::HTTP_MPOST},
                          {"HTTP_POST", PortData::HTTP_POST}, {"all_traffic", PortData::ALL_TRAFFIC},
                          {"HTTP_DELETE", PortData::UNKNOWN}, {"", PortData::UNKNOWN}};
    for (const Text& t : texts)
        EXPECT_EQ(t.type, PortData::toTrafficType(t.text)) << t.text;
}

TEST(QumoPortInfo, RefusesXmlEntriesWithoutNameOrPort)
{
    sockettest::Recorder& log = *sockettest::logs().server;
    wxntest::TempDir dir;
    struct Case {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"<QumoSetting><port>5988</port></QumoSetting>",
         "\"Name\" xml property not found in port configuration xml node"},
        {"<QumoSetting Name=\"Port0\"><secure>true</secure></QumoSetting>",
         "Neither \"port\" nor \"portRange\" xml child element not found in port configuration "
         "xml node"},
    };
    for (const Case& c : cases) {
        try {
            PortData p(parseNode(dir, c.xml));
            ADD_FAILURE() << c.xml << " accepted";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ("Configuration", str(e.getType())) << c.xml;
            EXPECT_EQ("qumo::PortData", str(e.getWho())) << c.xml;
            EXPECT_EQ(c.message, str(e.getMessage())) << c.xml;
            EXPECT_EQ(-1, e.getCode()) << c.xml;
        }
        EXPECT_TRUE(log.contains(c.message)) << c.xml;
    }
}

TEST(QumoPortInfo, HostNameFromLocalAddressesOrThePlatform)
{
    sockettest::logs();
    wxntest::TempDir dir;
    loadPortSettings(dir, "  <QumoSetting Name=\"Port0\" Type=\"string\" Value=\"5988\"/>\n");
    QumoConfigManager* config = QumoConfigManager::getInstance();

    config->setString(QumoConfigManager::category_QUMO, "HostNameFormat", "ip");
    QumoPortInfo byAddress;
    WXNSmrPtr<WXNValSlist<WXNString> > local = WXNNetUtil::getLocalIPAddresses(2);
    ASSERT_FALSE(local->isEmpty());
    EXPECT_EQ(str(local->at(0)), str(byAddress.getHostName()));
    ASSERT_FALSE(byAddress.getIpV4InterfaceList().IsNull());
    EXPECT_TRUE(*byAddress.getIpV4InterfaceList() == *local);
    EXPECT_EQ(1, byAddress.getNumPortDataLoaded());

    config->setString(QumoConfigManager::category_QUMO, "HostNameFormat", "");
    QumoPortInfo byName;
    char name[65] = {0};
    ASSERT_EQ(0, dv_si_gethostname(name, 64));
    EXPECT_EQ(std::string(name), str(byName.getHostName()));
    EXPECT_TRUE(byName.getIpV4InterfaceList().IsNull());

    // Given parts are kept as they are.
    QumoPortInfo given("given", QumoPortInfo::PortDataVectorPtr());
    EXPECT_EQ("given", str(given.getHostName()));
    EXPECT_EQ(0, given.getNumPortDataLoaded());
}

TEST(QumoPortInfo, MalformedPortTextsAreListedNotGuessed)
{
    sockettest::logs();
    wxntest::TempDir dir;
    struct Case {
        const char* setting;
        const char* invalid;  // the reason, empty when the entry loads
        uint32_t port;
        bool secure;
    };
    const Case cases[] = {
        {"<QumoSetting Name=\"Port0\"><port>5988</port></QumoSetting>", "", 5988, false},
        {"<QumoSetting Name=\"Port0\"><port>\n  5988\n</port><secure>False</secure></QumoSetting>",
         "", 5988, false},
        {"<QumoSetting Name=\"Port0\"><port>2798B</port></QumoSetting>",
         "The port \"2798B\" is not a number from 1 to 65535", 0, false},
        {"<QumoSetting Name=\"Port0\"><port>27990x</port></QumoSetting>",
         "The port \"27990x\" is not a number from 1 to 65535", 0, false},
        {"<QumoSetting Name=\"Port0\"><port>0</port></QumoSetting>",
         "The port \"0\" is not a number from 1 to 65535", 0, false},
        {"<QumoSetting Name=\"Port0\"><port>65536</port></QumoSetting>",
         "The port \"65536\" is not a number from 1 to 65535", 0, false},
        {"<QumoSetting Name=\"Port0\"><port></port></QumoSetting>",
         "The port \"\" is not a number from 1 to 65535", 0, false},
        {"<QumoSetting Name=\"Port0\"><port>5989</port><secure>ture</secure></QumoSetting>",
         "The secure value \"ture\" is neither true nor false", 0, false},
        {"<QumoSetting Name=\"Port0\"><port>5989</port><secure>TRUE</secure></QumoSetting>", "",
         5989, true},
        {"<QumoSetting Name=\"Port0\"><port>5989</port><slp>1</slp></QumoSetting>",
         "The slp value \"1\" is neither true nor false", 0, false},
        {"<QumoSetting Name=\"Port0\" Type=\"string\" Value=\"5990:secured\"/>", "", 5990, true},
        {"<QumoSetting Name=\"Port0\" Type=\"string\" Value=\"2798B:secured\"/>",
         "the value \"2798B:secured\" is not a port", 0, false},
        {"<QumoSetting Name=\"Port0\" Type=\"string\" Value=\"70000\"/>",
         "the value \"70000\" is not a port", 0, false},
        {"<QumoSetting Name=\"Port0\" Type=\"uint32\" Value=\"5988\"/>",
         "a port is an XML element or a text, not a number or flag", 0, false},
    };
    for (const Case& c : cases) {
        loadPortSettings(dir, std::string("  ") + c.setting + "\n");
        QumoPortInfo info;
        if (*c.invalid == '\0') {
            EXPECT_TRUE(info.getInvalidEntries().empty()) << c.setting;
            ASSERT_EQ(1, info.getNumPortDataLoaded()) << c.setting;
            EXPECT_EQ(c.port, (*info.getPortData())[0].getPort()) << c.setting;
            EXPECT_EQ(c.secure, (*info.getPortData())[0].isSecure()) << c.setting;
            continue;
        }
        EXPECT_EQ(0, info.getNumPortDataLoaded()) << c.setting;
        ASSERT_EQ(1u, info.getInvalidEntries().size()) << c.setting;
        EXPECT_EQ("Invalid port setting Port0 in " + dir.path() + "/Port_settings.xml: " + c.invalid,
                  str(info.getInvalidEntries()[0]))
            << c.setting;
    }
}

TEST(QumoPortInfo, OnePortForTwoListenersOnOneAddressIsListed)
{
    sockettest::logs();
    wxntest::TempDir dir;
    const std::string local = "<interfaces><interface><ip>127.0.0.1</ip></interface></interfaces>";
    const std::string other = "<interfaces><interface><ip>127.0.0.2</ip></interface></interfaces>";
    const std::string upper = "<interfaces><interface><host>LOCALHOST</host></interface></interfaces>";
    const std::string lower = "<interfaces><interface><ip>::1</ip><host>localhost</host></interface></interfaces>";
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> invalid;  // after "Invalid port setting "
    };
    const std::string file = " in " + dir.path() + "/Port_settings.xml: ";
    const Case cases[] = {
        {"one port on one address",
         "<QumoSetting Name=\"Port0\"><port>5988</port>" + local + "</QumoSetting>"
         "<QumoSetting Name=\"Port1\"><port>5988</port><secure>true</secure>" + local + "</QumoSetting>",
         {"Port1" + file + "port 5988 on 127.0.0.1 is Port0's too; the HTTP listener (Port0) and the "
                           "HTTPS listener (Port1) cannot share one port: give each its own"}},
        {"one port on every address",
         "<QumoSetting Name=\"Port0\"><port>5988</port><secure>true</secure></QumoSetting>"
         "<QumoSetting Name=\"Port1\" Type=\"string\" Value=\"5988\"/>",
         {"Port1" + file + "port 5988 is Port0's too; the HTTPS listener (Port0) and the HTTP "
                           "listener (Port1) cannot share one port: give each its own"}},
        {"every address beside one",
         "<QumoSetting Name=\"Port0\"><port>5988</port>" + local + "</QumoSetting>"
         "<QumoSetting Name=\"Port1\"><port>5988</port></QumoSetting>",
         {"Port1" + file + "port 5988 is Port0's too; the HTTP listener (Port0) and the HTTP "
                           "listener (Port1) cannot share one port: give each its own"}},
        {"a host name in another letter case",
         "<QumoSetting Name=\"Port0\"><port>6000</port>" + upper + "</QumoSetting>"
         "<QumoSetting Name=\"Port1\"><port>6000</port>" + lower + "</QumoSetting>",
         {"Port1" + file + "port 6000 on localhost is Port0's too; the HTTP listener (Port0) and the "
                           "HTTP listener (Port1) cannot share one port: give each its own"}},
        {"the third entry on the first one's port",
         "<QumoSetting Name=\"Port0\"><port>5988</port></QumoSetting>"
         "<QumoSetting Name=\"Port1\"><port>5989</port></QumoSetting>"
         "<QumoSetting Name=\"Port2\"><port>5988</port><secure>true</secure></QumoSetting>",
         {"Port2" + file + "port 5988 is Port0's too; the HTTP listener (Port0) and the HTTPS "
                           "listener (Port2) cannot share one port: give each its own"}},
        {"one port on two addresses",
         "<QumoSetting Name=\"Port0\"><port>5988</port>" + local + "</QumoSetting>"
         "<QumoSetting Name=\"Port1\"><port>5988</port><secure>true</secure>" + other + "</QumoSetting>",
         {}},
        {"two ports", "<QumoSetting Name=\"Port0\"><port>5988</port></QumoSetting>"
                      "<QumoSetting Name=\"Port1\"><port>5989</port><secure>true</secure></QumoSetting>",
         {}},
        {"two ranges", "<QumoSetting Name=\"Port0\"><portRange>6000-6001</portRange><slp>true</slp></QumoSetting>"
                       "<QumoSetting Name=\"Port1\"><portRange>6000-6001</portRange><slp>true</slp></QumoSetting>",
         {}},
    };
    for (const Case& c : cases) {
        loadPortSettings(dir, c.settings + "\n");
        QumoPortInfo info;
        std::vector<std::string> invalid;
        for (const WXNString& line : info.getInvalidEntries())
            invalid.push_back(str(line).substr(std::string("Invalid port setting ").size()));
        EXPECT_EQ(c.invalid, invalid) << c.what;
    }
}
