// Indication export to listeners on loop-back ports, plain and TLS: the
// request and its body, the destination forms, the "200 OK" verdict, the
// retries with the options of the first CIM_IndicationService instance
// (here 2 retries 1 s apart; a second instance is ignored with a warning),
// the attempt time-out limits, outbound port binding, certificate and
// name checks, the traffic trace, and the adapter's choice of destinations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "CIMIndicationDeliveryService.h"
#include "IndicationDeliveryTestSupport.h"
#include "TlsTestCertificates.h"
#include "wxn_test_ports.h"

using namespace cxadelivery;
using cimxmlpa::CIMIndicationDeliveryService;

namespace {

const char* const SOURCE = "CIMIndicationDeliveryService::deliverIndication";

World& world()
{
    static World* w = new World({indicationService("first", 2, 1),
                                 indicationService("second", 5, 99)});
    return *w;
}

class IndicationDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", world().failure);
        world().firstDeliveryLog();
        optest::recordServerLog()->take();
        resetListener();
    }
    DeliveryContext context{world()};
};

std::string messageId(const std::string& body)
{
    const size_t at = body.find("MESSAGE ID=\"");
    if (at == std::string::npos)
        return "";
    return body.substr(at + 12, body.find('"', at + 12) - at - 12);
}

}  // namespace

TEST_F(IndicationDelivery, PostsTheExportRequestToEachFormOfDestination)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string at = "127.0.0.1:" + std::to_string(listener.port);
    const struct Case {
        std::string destination;
        std::string uri;
    } cases[] = {
        {"http://" + at + "/cimlistener/one", "/cimlistener/one"},
        {at + "/path", "/path"},
        {"HTTP://" + at, "/"},
        {"  \t" + at + "/x/y \n", "/x/y"},
        {at + "/", "/"},
    };
    CIMIndicationDeliveryService service(context);
    for (const Case& c : cases) {
        EXPECT_TRUE(service.deliverIndication("interop", indication(),
                                              destination(c.destination.c_str()),
                                              CIMIndicationDeliveryService::PropertyList()))
            << c.destination;
        const std::vector<Received> got = listenerState().take();
        ASSERT_EQ(1u, got.size()) << c.destination;
        const Received& r = got[0];
        EXPECT_EQ("POST", r.method) << c.destination;
        EXPECT_EQ(c.uri, r.uri) << c.destination;
        EXPECT_EQ("application/xml; charset=\"utf-8\"", r.contentType) << c.destination;
        EXPECT_EQ("MethodRequest", r.cimExport) << c.destination;
        EXPECT_EQ("ExportIndication", r.cimExportMethod) << c.destination;
        const std::vector<std::string> lines = logTexts(SOURCE);
        ASSERT_EQ(1u, lines.size()) << c.destination;
        EXPECT_NE(std::string::npos, lines[0].find("4|Indication #")) << lines[0];
        EXPECT_NE(std::string::npos,
                  lines[0].find(" delivery to destination 'listener one' succeeded"))
            << lines[0];
    }
}

TEST_F(IndicationDelivery, WritesAValidExportMessageWithTheChosenProperties)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    CIMIndicationDeliveryService service(context);
    CIMIndicationDeliveryService::PropertyList only(new WXNValSlist<WXNString>());
    only->append("Message");
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/l";
    ASSERT_TRUE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                          only));
    const std::vector<Received> got = listenerState().take();
    ASSERT_EQ(1u, got.size());
    const std::string& body = got[0].body;
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                             "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"";
    EXPECT_EQ(head, body.substr(0, head.size())) << body;
    EXPECT_NE(std::string::npos,
              body.find("\" PROTOCOLVERSION=\"1.0\">\n<SIMPLEEXPREQ><EXPMETHODCALL "
                        "NAME=\"ExportIndication\"> \n<EXPPARAMVALUE NAME=\"NewIndication\">\n"
                        "<INSTANCE CLASSNAME=\"CX_TestAlert\""))
        << body;
    const std::string tail = "</EXPPARAMVALUE>\n</EXPMETHODCALL></SIMPLEEXPREQ></MESSAGE></CIM>";
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(tail, body.substr(body.size() - tail.size())) << body;
    EXPECT_NE(std::string::npos, body.find("disk &lt;7&gt; &amp; &quot;more&quot;")) << body;
    EXPECT_EQ(std::string::npos, body.find("\"Severity\"")) << "not in the property list\n"
                                                             << body;
    // The message ID is the time of writing, a CIM datetime.
    EXPECT_EQ(25u, messageId(body).size()) << body;
    bool valid = false;
    const std::string problems = cimtest::xmllint(body, true, valid);
    EXPECT_TRUE(valid) << problems << body;

    // The adapter writes the same message without sending it.
    cimxmlpa::CIMXMLAdapter adapter(context);
    std::ostringstream encoded;
    adapter.encodeIndication(encoded, "interop", indication(), only);
    const std::string mine = encoded.str();
    const std::string id = messageId(mine);
    ASSERT_FALSE(id.empty()) << mine;
    std::string expected = body;
    expected.replace(expected.find(messageId(body)), messageId(body).size(), id);
    EXPECT_EQ(expected, mine);
    std::ostringstream nothing;
    adapter.encodeIndication(nothing, "interop", WXNSmrPtr<IWexaObject>(), only);
    EXPECT_EQ("", nothing.str());
    EXPECT_EQ(1u, matching(logTexts(SOURCE), "1|Indication Delivery failed due to null indication")
                      .size());
}

TEST_F(IndicationDelivery, RetriesAListenerThatFailsAndLogsTheFailure)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    resetListener("500", "Internal Server Error");
    CIMIndicationDeliveryService service(context);
    const std::string target = "http://127.0.0.1:" + std::to_string(listener.port) + "/fail";
    EXPECT_FALSE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                           CIMIndicationDeliveryService::PropertyList()));
    const std::vector<Received> got = listenerState().take();
    // The first instance's two retries, one second apart, each with a
    // freshly written message.
    ASSERT_EQ(3u, got.size());
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_GE(got[i].at - got[i - 1].at, std::chrono::milliseconds(950)) << i;
        EXPECT_NE(messageId(got[i].body), messageId(got[i - 1].body)) << i;
    }
    const std::vector<std::string> all = logTexts();
    EXPECT_EQ(1u, matching(world().firstDeliveryLog(),
                           "CIMIndicationDeliveryService::setupDeliveryRetryOptions|2|Found 2 "
                           "instances of class interop:CIM_IndicationService but expected only "
                           "1. Taking the values from the first non-null instance.")
                      .size());
    const std::vector<std::string> results =
        matching(all, " delivery to destination 'listener one' failed");
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(0u, results[0].find("1|Indication #")) << results[0];

    // A later delivery counts on, and an answer with 200 OK ends at once.
    resetListener("200", "OK");
    EXPECT_TRUE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                          CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(1u, listenerState().take().size());
    const std::vector<std::string> next = matching(logTexts(SOURCE), "Indication #");
    ASSERT_EQ(1u, next.size());
    const size_t first = results[0].find('#');
    const size_t second = next[0].find('#');
    EXPECT_EQ(std::atoi(results[0].c_str() + first + 1) + 1,
              std::atoi(next[0].c_str() + second + 1));

    // A destination of a scheme alone is attempted and fails like any other.
    EXPECT_FALSE(service.deliverIndication("interop", indication(), destination("http://"),
                                           CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(0u, listenerState().take().size());
    EXPECT_EQ(3u, matching(logTexts(SOURCE), "1|Exception").size());
}

TEST_F(IndicationDelivery, RefusesWithoutAnAttempt)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string at = "127.0.0.1:" + std::to_string(listener.port);
    const std::string ftp = "ftp://" + at + "/x";
    const struct Case {
        const char* name;
        WXNSmrPtr<IWexaObject> indication;
        WXNSmrPtr<IWexaObject> destination;
        std::string log;  // the one line of the deliverer
    } cases[] = {
        {"null destination", indication(), WXNSmrPtr<IWexaObject>(),
         "1|Indication Delivery failed due to null destination"},
        {"null indication", WXNSmrPtr<IWexaObject>(), destination(at.c_str()),
         "1|Indication Delivery failed due to null indication"},
        {"no Destination", indication(), destination(nullptr),
         " delivery to destination 'listener one' failed"},
        {"no Name", indication(), destination(nullptr, nullptr),
         " delivery to destination '' failed"},
        {"other scheme", indication(), destination(ftp.c_str()), "1|Invalid destination: " + ftp},
    };
    CIMIndicationDeliveryService service(context);
    for (const Case& c : cases) {
        EXPECT_FALSE(service.deliverIndication("interop", c.indication, c.destination,
                                               CIMIndicationDeliveryService::PropertyList()))
            << c.name;
        const std::vector<std::string> lines = logTexts(SOURCE);
        ASSERT_EQ(1u, lines.size()) << c.name;
        EXPECT_NE(std::string::npos, lines[0].find(c.log)) << c.name << ": " << lines[0];
    }
    EXPECT_EQ(0u, listenerState().take().size());
}

TEST_F(IndicationDelivery, KeepsTheAttemptTimeoutWithinItsLimits)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/t";
    const struct Case {
        const char* value;
        const char* warning;  // empty: none
    } cases[] = {
        {"0", "2|Delivery attempt timeout of 0 (zero) is not allowed and is being changed to "
              "the default value of 2 seconds"},
        {"4294968", "2|Requested indication initial delivery timeout of 4294968 is being "
                    "reduced to 4294967 because of implementation limits"},
        {"4294967", ""},
        {"5", ""},
    };
    CIMIndicationDeliveryService service(context);
    for (const Case& c : cases) {
        QumoConfigManager::getInstance()->setUint32("Indication", "DeliveryAttemptTimeout",
                                                    static_cast<uint32_t>(std::atoll(c.value)));
        EXPECT_TRUE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                              CIMIndicationDeliveryService::PropertyList()))
            << c.value;
        const std::vector<std::string> warnings = matching(logTexts(SOURCE), "2|");
        if (*c.warning == '\0') {
            EXPECT_TRUE(warnings.empty()) << c.value << ": " << warnings.size();
        } else {
            ASSERT_EQ(1u, warnings.size()) << c.value;
            EXPECT_EQ(c.warning, warnings[0]) << c.value;
        }
    }
    EXPECT_EQ(4u, listenerState().take().size());
}

TEST_F(IndicationDelivery, BindsTheFirstListedOutboundPortThatIsFree)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/p";
    // No port above 65535 can be bound (nor one of its lower 16 bits in its
    // place); listed high first, they are tried in ascending order.
    QumoConfigManager::getInstance()->setString("Indication", "OutboundConnectionPorts",
                                                "70001,70000");
    {
        CIMIndicationDeliveryService none(context);
        EXPECT_FALSE(none.deliverIndication("interop", indication(), destination(target.c_str()),
                                            CIMIndicationDeliveryService::PropertyList()));
        EXPECT_EQ(0u, listenerState().take().size());
        const std::vector<std::string> all = logTexts();
        const std::vector<std::string> tried =
            matching(all, "unsuccessfully set for outbound connections");
        // Three attempts, each trying both ports.
        ASSERT_EQ(6u, tried.size());
        for (size_t i = 0; i < tried.size(); ++i)
            EXPECT_EQ(std::string("3|Local port localhost:") + (i % 2 == 0 ? "70000" : "70001") +
                          " unsuccessfully set for outbound connections",
                      tried[i]);
        EXPECT_EQ(3u, matching(all, "1|Exception: Error binding to local port.").size());
    }
    // A free port listed after them comes first in ascending order: it is
    // bound, the search stops, and the delivery goes out from it.
    const int port = wxntest::freeLoopbackPort();
    ASSERT_GT(port, 0);
    QumoConfigManager::getInstance()->setString(
        "Indication", "OutboundConnectionPorts", ("70000," + std::to_string(port)).c_str());
    CIMIndicationDeliveryService service(context);
    EXPECT_TRUE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                          CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(1u, listenerState().take().size());
    const std::vector<std::string> all = logTexts();
    EXPECT_TRUE(matching(all, "localhost:70000").empty());
    EXPECT_EQ(1u, matching(all, "3|Local port localhost:" + std::to_string(port) +
                                    " successfully set for outbound connections")
                      .size());
    // A list that does not parse leaves the local port free.
    QumoConfigManager::getInstance()->setString("Indication", "OutboundConnectionPorts", "9-x");
    CIMIndicationDeliveryService unparsed(context);
    EXPECT_TRUE(unparsed.deliverIndication("interop", indication(), destination(target.c_str()),
                                           CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(1u, listenerState().take().size());
    EXPECT_TRUE(matching(logTexts(), "Local port").empty());
}

TEST_F(IndicationDelivery, OverTLSTheListenerMustBeTrustedAndNamed)
{
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    // "other" names another host only, not the address the delivery uses.
    ASSERT_EQ(0, std::system(("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -subj "
                              "/CN=elsewhere.example -addext subjectAltName=DNS:elsewhere.example "
                              "-keyout '" + certs.file("other.key") + "' -out '" +
                              certs.file("other.crt") + "' >/dev/null 2>&1")
                                 .c_str()));
    certs.use("a", "a");
    wxnhttptest::BasicTestServer<RecordingFactory> listener("127.0.0.1", true);
    ASSERT_GT(listener.port, 0);
    const std::string target = "https://127.0.0.1:" + std::to_string(listener.port) + "/secure";
    const struct Case {
        const char* identity;  // what the listener shows
        const char* trusted;   // what the deliverer trusts
        bool delivered;
    } cases[] = {
        {"a", "a", true},
        {"a", "b", false},
        {"other", "other", false},
    };
    CIMIndicationDeliveryService service(context);
    for (const Case& c : cases) {
        certs.use(c.identity, c.trusted);
        EXPECT_EQ(c.delivered,
                  service.deliverIndication("interop", indication(), destination(target.c_str()),
                                            CIMIndicationDeliveryService::PropertyList()))
            << c.identity << " trusted " << c.trusted;
        const std::vector<Received> got = listenerState().take();
        if (c.delivered) {
            ASSERT_EQ(1u, got.size()) << c.identity;
            EXPECT_EQ("/secure", got[0].uri);
        } else {
            EXPECT_EQ(0u, got.size()) << c.identity;
            EXPECT_EQ(3u, matching(logTexts(SOURCE), "1|Exception: ").size()) << c.identity;
        }
    }
}

TEST_F(IndicationDelivery, TheAdapterServesOnlyCIMXMLListenerDestinations)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/a";
    cimxmlpa::CIMXMLAdapter adapter(context);
    const struct Case {
        const char* className;
        bool served;
    } cases[] = {
        {"CIM_ListenerDestinationCIMXML", true},
        {"cim_listenerdestinationcimxml", true},
        {"CX_Listener", true},
        {"CIM_ListenerDestinationWSManagement", false},
        {"CIM_ListenerDestination", false},
        {"CX_Unknown", false},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<IWexaObject> d = destination(target.c_str(), "listener one", c.className);
        EXPECT_EQ(c.served, adapter.canDeliverIndication(d)) << c.className;
        logTexts();
        EXPECT_EQ(c.served, adapter.deliverIndication("interop", indication(), d,
                                                      IWexaProtocolAdapter::PropertyList()))
            << c.className;
        EXPECT_EQ(c.served ? 1u : 0u, listenerState().take().size()) << c.className;
        // A destination of another kind is left to the next adapter quietly.
        EXPECT_EQ(c.served ? 1u : 0u, logTexts(SOURCE).size()) << c.className;
    }
    EXPECT_FALSE(adapter.canDeliverIndication(WXNSmrPtr<IWexaObject>()));
    EXPECT_FALSE(adapter.deliverIndication("interop", indication(), WXNSmrPtr<IWexaObject>(),
                                           IWexaProtocolAdapter::PropertyList()));
    EXPECT_TRUE(logTexts(SOURCE).empty());
}

TEST_F(IndicationDelivery, TracesTheTrafficOnlyWhenAsked)
{
    sectest::RecordingLog* trace = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::HTTP_TRACE_LOG, trace, "HTTP_trace.log");
    WXNLog::setHTTPTraceDest(WXNLog::HTTP_TRACE_LOG);
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/traced";
    CIMIndicationDeliveryService service(context);
    for (bool on : {false, true}) {
        QumoConfigManager::getInstance()->setBool("Log", "TraceIndications", on);
        QumoConfigManager::getInstance()->setUint32("Log", "TraceIndicationsBufSize", 65536);
        trace->take();
        EXPECT_TRUE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                              CIMIndicationDeliveryService::PropertyList()))
            << on;
        EXPECT_EQ(1u, listenerState().take().size()) << on;
        const std::string traced = trace->takeText();
        EXPECT_EQ(on, traced.find("ExportIndication") != std::string::npos) << on << "\n" << traced;
    }
}
