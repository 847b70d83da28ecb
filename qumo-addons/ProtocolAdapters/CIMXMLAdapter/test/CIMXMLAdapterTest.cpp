// The adapter's identity, its advertised description and the URLs at which
// it is advertised.
#include <gtest/gtest.h>

#include "AdapterTestSupport.h"
#include "CIMXMLUtil.h"

namespace {

using cxatest::TestContext;
using cxatest::text;

qumo::PortData port(uint32_t number, bool secure, bool advertised,
                    const std::vector<const char*>& interfaces)
{
    qumo::PortData::InterfaceList list;
    for (const char* name : interfaces)
        list.push_back(WXNSmrPtr<qumo::PortData::Interface>(new qumo::PortData::Interface(name)));
    return qumo::PortData("Port", number,
                          WXNSmrPtr<qumo::PortData::PortSettings>(
                              new qumo::PortData::PortSettings(secure, advertised)),
                          list);
}

std::vector<std::string> urls(const cimxmlpa::CIMXMLAdapter& adapter)
{
    std::vector<std::string> out;
    IWexaProtocolAdapter::URLList list = adapter.getURL();
    WXNValSlistIterator<WXNSmrPtr<WexaURL> > it(*list);
    while (it()) {
        out.push_back(text(it.key()->getNamespaceType()) + "://" + text(it.key()->getHostName()) +
                      ":" + std::to_string(it.key()->getHostPort()) + "/" +
                      text(it.key()->getNamespace()));
    }
    return out;
}

TEST(CIMXMLAdapter, IdentityAndDescription)
{
    optest::RecordingLog* log = optest::recordServerLog();
    log->take();
    TestContext context;
    cimxmlpa::CIMXMLAdapter adapter(context);
    EXPECT_TRUE(cxatest::contains(log->takeText(),
                                  "cimxmlpa::CIMXMLAdapter|3|Adapter initialized: Name='cim-xml "
                                  "Adapter'; Protocol='cim-xml'"));

    EXPECT_EQ("cim-xml", text(adapter.getProtocol()));
    EXPECT_EQ("cim-xml Adapter", text(adapter.getAdapterName()));
    EXPECT_EQ("1.0", text(adapter.getVersion()));
    EXPECT_FALSE(adapter.getValidated());
    EXPECT_EQ(1, adapter.getStatus());
    EXPECT_EQ(2, adapter.getCommunicationMechanism());
    EXPECT_EQ("CIM-XML", text(adapter.getCommunicationMechanismDescription()));
    EXPECT_TRUE(adapter.isManagementCommunicationMechanism());
    EXPECT_EQ(3, adapter.getAdvertisedType());
    EXPECT_FALSE(adapter.isSOAPAdapter());

    const std::vector<uint16_t> profiles = {2, 3, 5, 6, 7, 9, 10, 11, 12};
    const std::vector<std::string> descriptions = {
        "Basic Read",      "Basic Write", "Instance Manipulation", "Association Traversal",
        "Query Execution", "Indications", "Pulled Read",           "Pulled Read Count",
        "Pulled Query Execution"};
    IWexaProtocolAdapter::NumberList numbers = adapter.getFunctionalProfilesSupported();
    IWexaProtocolAdapter::TextList texts = adapter.getFunctionalProfileDescriptions();
    ASSERT_EQ(profiles.size(), numbers->entries());
    ASSERT_EQ(descriptions.size(), texts->entries());
    for (size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(profiles[i], numbers->at(i)) << "profile " << i;
        EXPECT_EQ(descriptions[i], text(texts->at(i))) << "profile " << i;
    }
    // Each call builds a list of its own.
    EXPECT_NE(&*numbers, &*adapter.getFunctionalProfilesSupported());
    IWexaProtocolAdapter::NumberList mechanisms = adapter.getAuthenticationMechanismsSupported();
    IWexaProtocolAdapter::TextList mechanismTexts = adapter.getAuthenticationMechanismDescriptions();
    ASSERT_EQ(1u, mechanisms->entries());
    EXPECT_EQ(3, mechanisms->at(0));
    ASSERT_EQ(1u, mechanismTexts->entries());
    EXPECT_EQ("Basic", text(mechanismTexts->at(0)));
}

TEST(CIMXMLAdapter, AdvertisedURLs)
{
    struct Case {
        const char* name;
        std::vector<qumo::PortData> ports;
        std::vector<const char*> ipV4;  // empty: no list
        bool emptyList;                  // an empty list rather than none
        std::vector<std::string> expected;
        const char* logged;  // a trace line expected, or null
    };
    const Case cases[] = {
        {"no advertised port", {port(5988, false, false, {}), port(5989, true, false, {})}, {},
         false, {}, nullptr},
        {"secure port, any interface, two addresses",
         {port(5989, true, true, {})},
         {"10.0.0.1", "10.0.0.2"},
         false,
         {"https://10.0.0.1:5989/interop", "https://10.0.0.2:5989/interop"},
         "PortInfo Hostname-qumo.example, Port-5989, visibility-1, isSecure-1"},
        {"interface list names the second address in other letters",
         {port(5989, true, true, {"HOST-B"})},
         {"host-a", "host-b"},
         false,
         {"https://host-b:5989/interop"},
         "NOT adding Interface-host-a for Port-5989, because it is not listed on the "
         "<interfaces> array from Port_settings.xml"},
        {"no address list: the host name per advertised port",
         {port(5988, false, true, {"10.1.1.1"}), port(5990, false, false, {}),
          port(5989, true, true, {})},
         {},
         false,
         {"http://qumo.example:5988/interop", "https://qumo.example:5989/interop"},
         nullptr},
        {"empty address list", {port(5988, false, true, {})}, {}, true,
         {"http://qumo.example:5988/interop"}, nullptr},
    };
    optest::RecordingLog* log = optest::recordServerLog();
    for (const Case& c : cases) {
        TestContext context;
        context.ports.ports->assign(c.ports.begin(), c.ports.end());
        if (!c.ipV4.empty() || c.emptyList) {
            context.ports.ipV4 = new WXNValSlist<WXNString>();
            for (const char* address : c.ipV4)
                context.ports.ipV4->append(WXNString(address));
        }
        cimxmlpa::CIMXMLAdapter adapter(context);
        log->take();
        EXPECT_EQ(c.expected, urls(adapter)) << c.name;
        if (c.logged != nullptr) {
            EXPECT_TRUE(cxatest::contains(log->takeText(),
                                          std::string("cimxmlpa::CIMXMLAdapter::buildWexaURL|4|") +
                                              c.logged))
                << c.name;
        }
    }
}

TEST(CIMXMLAdapter, InputWithoutResponseDoesNothing)
{
    TestContext context;
    cimxmlpa::CIMXMLAdapter adapter(context);
    const std::string raw = cxatest::post(cxatest::message(""));
    wxnhttptest::MemoryIStream in(raw);
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request;
    request.readRequestFrom(in, true);
    bool persist = true;
    bool imported = false;
    adapter.processInput(request, in, out, IWexaProtocolAdapter::SecurityToken(), persist,
                         imported);
    EXPECT_EQ("", out.text());
    EXPECT_TRUE(persist);
    EXPECT_EQ(0, context.registered);
}

}  // namespace
