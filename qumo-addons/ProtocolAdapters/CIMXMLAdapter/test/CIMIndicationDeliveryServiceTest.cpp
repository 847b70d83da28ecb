// Indication export to listeners on loop-back ports, plain and TLS: the
// request and its body, the destination forms, the "200 OK" verdict, the
// retries with the options of the first CIM_IndicationService instance
// (here 2 retries 1 s apart; a second instance is ignored with a warning),
// the attempt time-out limits, outbound port binding, certificate and
// name checks, the traffic trace, and the adapter's choice of destinations.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "CIMIndicationDeliveryService.h"
#include "IndicationDeliveryTestSupport.h"
#include "TlsTestCertificates.h"
#include "wxn_test_ports.h"

using namespace cxadelivery;
using cimxmlpa::CIMIndicationDeliveryService;

namespace {

const char* const SOURCE = "CIMIndicationDeliveryService::deliverIndication";
// Where a destination that names no host and no port is delivered.
const int DEFAULT_CIM_PORT = 5988;

// Whether a connection to the port of this host is taken.
bool somethingListensOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return taken;
}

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

// A listener on raw sockets: each connection's request head is kept, the
// scripted answer goes out in its pieces, and how the exporter then ended
// the connection is recorded ("eof" for an orderly close, "reset").
class RawListener {
public:
    explicit RawListener(std::vector<std::string> pieces) : _pieces(std::move(pieces))
    {
        port = wxntest::freeLoopbackPort();
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(_fd, 8) != 0)
            port = 0;
        _thread = std::thread([this] { serve(); });
    }
    ~RawListener()
    {
        _stop = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        _thread.join();
    }
    std::vector<std::string> heads() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _heads;
    }
    // Waits a while for count connections to have ended.
    std::vector<std::string> endings(size_t count = 0) const
    {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> guard(_lock);
                if (_endings.size() >= count)
                    return _endings;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> guard(_lock);
        return _endings;
    }

    int port = 0;

private:
    void serve()
    {
        while (!_stop) {
            const int c = ::accept(_fd, nullptr, nullptr);
            if (c < 0)
                return;
            timeval limit{5, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            std::string request;
            char buf[4096];
            size_t headEnd = std::string::npos;
            size_t wanted = 0;
            while (headEnd == std::string::npos || request.size() < wanted) {
                const ssize_t n = ::recv(c, buf, sizeof(buf), 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
                if (headEnd == std::string::npos &&
                    (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
                    const size_t at = request.find("Content-Length: ");
                    wanted = headEnd + 4 +
                             (at == std::string::npos ? 0 : std::strtoul(request.c_str() + at + 16,
                                                                         nullptr, 10));
                }
            }
            for (const std::string& piece : _pieces) {
                ::send(c, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            std::string ending = "timeout";
            const ssize_t n = ::recv(c, buf, sizeof(buf), 0);
            if (n == 0)
                ending = "eof";
            else if (n < 0 && errno == ECONNRESET)
                ending = "reset";
            ::close(c);
            std::lock_guard<std::mutex> guard(_lock);
            _heads.push_back(request.substr(0, headEnd));
            _endings.push_back(ending);
        }
    }

    std::vector<std::string> _pieces;
    int _fd = -1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    mutable std::mutex _lock;
    std::vector<std::string> _heads;
    std::vector<std::string> _endings;
};

const char EXPORT_OK[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
    "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEEXPRSP><EXPMETHODRESPONSE "
    "NAME=\"ExportIndication\"/></SIMPLEEXPRSP></MESSAGE></CIM>";
const char EXPORT_ERROR[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
    "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEEXPRSP><EXPMETHODRESPONSE "
    "NAME=\"ExportIndication\"><ERROR CODE=\"1\" DESCRIPTION=\"listener full\"/>"
    "</EXPMETHODRESPONSE></SIMPLEEXPRSP></MESSAGE></CIM>";

std::string withLength(const std::string& status, const std::string& body,
                       const std::string& extra = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/xml\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunked(const std::string& status, const std::string& body)
{
    std::ostringstream hex;
    hex << std::hex << body.size();
    return "HTTP/1.1 " + status + "\r\nTransfer-Encoding: chunked\r\n\r\n" + hex.str() +
           "\r\n" + body + "\r\n0\r\n\r\n";
}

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

    // A destination of a scheme alone is attempted and fails like any other:
    // three attempts, two pauses. It names the default port, 5988, of this
    // host, where on a shared machine another program may listen; each
    // attempt that finds nothing there logs its exception.
    const bool listenedBefore = somethingListensOn(DEFAULT_CIM_PORT);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.deliverIndication("interop", indication(), destination("http://"),
                                           CIMIndicationDeliveryService::PropertyList()));
    const auto took = std::chrono::steady_clock::now() - began;
    const bool listenedAfter = somethingListensOn(DEFAULT_CIM_PORT);
    EXPECT_EQ(0u, listenerState().take().size());
    const std::vector<std::string> scheme = logTexts(SOURCE);
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_EQ(1u, matching(scheme, " delivery to destination 'listener one' failed").size());
    if (!listenedBefore && !listenedAfter) {
        EXPECT_EQ(3u, matching(scheme, "1|Exception").size());
    } else {
        std::printf("[  NOTE    ] a program listens on port %d: the attempts were answered there\n",
                    DEFAULT_CIM_PORT);
        EXPECT_LE(matching(scheme, "1|Exception").size(), 3u);
    }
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

namespace {

TEST(IndicationDeliveryAnswers, AnAnswerIsReadWholeAndACIMErrorInItFails)
{
    const std::string ok = EXPORT_OK;
    const std::string error = EXPORT_ERROR;
    struct Case {
        const char* what;
        std::string answer;
        bool delivered;
        bool readWhole;
    } cases[] = {
        {"200 with a length", withLength("200 OK", ok), true, true},
        {"200 chunked", chunked("200 OK", ok), true, true},
        {"200 without a length, to the end", "HTTP/1.1 200 OK\r\n\r\n" + ok, true, true},
        {"200 with a CIM error", withLength("200 OK", error), false, true},
        {"200 chunked with a CIM error", chunked("200 OK", error), false, true},
        {"200 with a CIMError header", withLength("200 OK", "", "CIMError: request-not-valid\r\n"),
         false, true},
        {"500", withLength("500 Internal Server Error", ok), false, true},
        {"204, no body whatever the length says", "HTTP/1.1 204 OK\r\nContent-Length: 5\r\n\r\n",
         false, true},
        {"an ERRORS element is no error", withLength("200 OK", "<ERRORS/>"), true, true},
        {"a body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc",
         false, false},
        {"a broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         false},
        {"a length past the bound", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n", false,
         false},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nabcde",
         false, false},
        {"a head without its end", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false, false},
        {"a status line alone, unended", "HTTP/1.1 200 OK", true, false},
        {"nothing", "", false, false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.answer);
        bool readWhole = !c.readWhole;
        EXPECT_EQ(c.delivered, CIMIndicationDeliveryService::parseResponse(&in, &readWhole))
            << c.what;
        EXPECT_EQ(c.readWhole, readWhole) << c.what;
    }
}

}  // namespace

TEST_F(IndicationDelivery, TheAnswerIsReadWholeAndTheConnectionEndsWithoutAReset)
{
    // The answer comes in three pieces; the connection is closed in order
    // only after the last.
    const std::string answer = chunked("200 OK", EXPORT_OK);
    RawListener listener({answer.substr(0, 20), answer.substr(20, 60), answer.substr(80)});
    ASSERT_GT(listener.port, 0);
    CIMIndicationDeliveryService service(context);
    const std::string target = "http://127.0.0.1:" + std::to_string(listener.port) + "/l";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(service.attemptDelivery("interop", indication(), destination(target.c_str()),
                                            CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ((std::vector<std::string>{"eof", "eof", "eof"}), listener.endings(3));
    // Host names the host and the port as the destination gives them.
    for (const std::string& head : listener.heads())
        EXPECT_NE(std::string::npos,
                  head.find("\r\nHost: 127.0.0.1:" + std::to_string(listener.port) + "\r\n"))
            << head;
}

TEST_F(IndicationDelivery, AListenerAnsweringACIMErrorIsRetried)
{
    RawListener listener({withLength("200 OK", EXPORT_ERROR)});
    ASSERT_GT(listener.port, 0);
    CIMIndicationDeliveryService service(context);
    const std::string target = "http://127.0.0.1:" + std::to_string(listener.port) + "/l";
    // One attempt alone, for a caller that schedules the retries.
    EXPECT_FALSE(service.attemptDelivery("interop", indication(), destination(target.c_str()),
                                         CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(1u, listener.endings(1).size());
    uint16_t attempts = 0;
    uint32_t interval = 0;
    CIMIndicationDeliveryService::retryOptions(attempts, interval);
    EXPECT_EQ(2u, attempts);
    EXPECT_EQ(1u, interval);
    // Within the call: the first instance's two retries.
    EXPECT_FALSE(service.deliverIndication("interop", indication(), destination(target.c_str()),
                                           CIMIndicationDeliveryService::PropertyList()));
    EXPECT_EQ(4u, listener.endings(4).size());
    EXPECT_EQ(2u, matching(logTexts(SOURCE), " delivery to destination 'listener one' failed")
                      .size());
}
