// The SOAP adapter base over a real loopback connection of the HTTP server:
// which requests it claims, the body limits, one parse and dispatch to the
// first registered adapter that accepts, and the fault answers with their
// status (400 for a Sender fault, 500 otherwise) and headers.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <string>

#include "../../../../../WexaUtilities/net/test/HTTPTestServer.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"
#include "SOAPTestAdapter.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"

namespace {

class StateContext : public optest::FakeContext {
public:
    State getCurrentState() override { return current.load(); }
    void registerRequest() override { ++inProgress; }
    void deRegisterRequest() override { --inProgress; }

    std::atomic<State> current{STARTED};
    std::atomic<int> inProgress{0};
};

StateContext& serverContext()
{
    static StateContext context;
    return context;
}

// Registered once for the process, as plug-ins are.
soaptest::TestAdapter& firstAdapter()
{
    static soaptest::TestAdapter adapter(serverContext(), "first", {"Echo"});
    return adapter;
}

soaptest::TestAdapter& secondAdapter()
{
    static soaptest::TestAdapter adapter(serverContext(), "second", {"Echo", "Other"});
    return adapter;
}

// Hands the request to the first adapter, as the request handler does; an
// exception ends the connection.
class AdapterProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection,
                 bool& clientStreamsImported, const qumo::PortData&,
                 const std::vector<qumo::PortData>&) override
    {
        try {
            firstAdapter().processInput(request, response, in, out,
                                        WXNSmrPtr<qumo::security::ISecurityToken>(),
                                        persistConnection, clientStreamsImported);
        } catch (...) {
            persistConnection = false;
        }
    }
};

class AdapterFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new AdapterProcessor();
    }
};

class AdapterServer : public wxnhttptest::BasicTestServer<AdapterFactory> {
public:
    // The base authenticates each request before it reads the body:
    // authentication is off here, and the security log the check writes to
    // exists.
    AdapterServer()
    {
        static const bool once = [] {
            QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                                      false);
            WXNLog::Initialize(WXNLog::SECURITYLOG, new optest::RecordingLog(), "securitylog.txt");
            return true;
        }();
        (void)once;
    }
    std::string exchange(const std::string& bytes, bool endSending = false) const
    {
        wxnhttptest::Client client(port);
        if (!client.connected || !client.send(bytes))
            return "no connection";
        if (endSending)
            ::shutdown(client.fd(), SHUT_WR);
        return client.receive(static_cast<size_t>(-1), 3000);
    }
};

const char* const SOAP12 = "http://www.w3.org/2003/05/soap-envelope";

std::string envelope(const std::string& bodyChild, const char* ns = SOAP12)
{
    return std::string("<s:Envelope xmlns:s=\"") + ns + "\"><s:Header/><s:Body><p:" + bodyChild +
           " xmlns:p=\"urn:p\"/></s:Body></s:Envelope>";
}

std::string post(const std::string& body, const char* type = "application/soap+xml;charset=utf-8")
{
    return std::string("POST /wsman HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n") +
           "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string chunked(const std::string& body, size_t piece)
{
    std::string out =
        "POST /wsman HTTP/1.1\r\nHost: localhost\r\n"
        "Content-Type: application/soap+xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[16];
        snprintf(size, sizeof size, "%zx", part.size());
        out += std::string(size) + ";ext=1\r\n" + part + "\r\n";
    }
    return out + "0\r\nX-Trailer: t\r\n\r\n";
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

}  // namespace

TEST(SOAPProtocolAdapter, ClaimsSOAPContentTypesAndDescribesItself)
{
    const struct {
        const char* type;
        bool claimed;
    } types[] = {
        {"application/soap+xml;charset=utf-8", true},
        {"application/SOAP+XML; charset=utf-8", true},
        {"text/xml", false},
        {nullptr, false},
        {"", false},
    };
    for (const auto& t : types) {
        WXNHTTPRequest request;
        if (t.type)
            request.setHeaderField("Content-Type", t.type);
        EXPECT_EQ(t.claimed, firstAdapter().canProcess(request)) << (t.type ? t.type : "none");
    }
    SOAPProtocolAdapter& a = firstAdapter();
    EXPECT_EQ("SOAP", std::string(a.getProtocol().data()));
    EXPECT_EQ("SOAP Adapter", std::string(a.getAdapterName().data()));
    EXPECT_EQ("1.0", std::string(a.getVersion().data()));
    EXPECT_EQ("SOAP", std::string(a.getCommunicationMechanismDescription().data()));
    EXPECT_FALSE(a.getValidated());
    EXPECT_EQ(1, a.getStatus());
    EXPECT_EQ(0, a.getCommunicationMechanism());
    EXPECT_EQ(2, a.getAdvertisedType());
    EXPECT_FALSE(a.isManagementCommunicationMechanism());
    EXPECT_TRUE(a.isSOAPAdapter());
    EXPECT_TRUE(a.getURL().IsNull());
    EXPECT_EQ(9u, a.getFunctionalProfilesSupported()->entries());
    EXPECT_EQ(9u, a.getFunctionalProfileDescriptions()->entries());
    EXPECT_EQ(1u, a.getAuthenticationMechanismsSupported()->entries());
    EXPECT_FALSE(a.canDeliverIndication(WXNSmrPtr<IWexaObject>()));
}

TEST(SOAPProtocolAdapter, ParsesOnceDispatchesAndAnswersFaults)
{
    optest::recordServerLog();
    secondAdapter();
    AdapterServer server;
    ASSERT_GT(server.port, 0);
    const std::string fullEnvelope = envelope("Echo");
    const struct {
        const char* name;
        std::string request;
        bool endSending;
        const char* status;
        const char* contains;
    } cases[] = {
        {"first acceptor wins", post(envelope("Echo")), false, "HTTP/1.1 200 OK", "handled:first"},
        {"second adapter", post(envelope("Other")), false, "HTTP/1.1 200 OK", "handled:second"},
        {"no adapter", post(envelope("Nothing")), false, "HTTP/1.1 400 Bad Request",
         "<s:Text xml:lang=\"en-US\">No Protocol Adapter to handle incomming SOAP "
         "request</s:Text>"},
        {"malformed XML",
         post(std::string("<s:Envelope xmlns:s=\"") + SOAP12 + "\"><s:Body></s:Envelop>"), false,
         "HTTP/1.1 400 Bad Request", "Fatal at input XML"},
        {"not an envelope", post("<Foo/>"), false, "HTTP/1.1 400 Bad Request", ":Sender</"},
        {"SOAP 1.1", post(envelope("Echo", "http://schemas.xmlsoap.org/soap/envelope/")), false,
         "HTTP/1.1 500 Internal Server Error", "env:VersionMismatch"},
        {"chunked, reassembled", chunked(fullEnvelope, 26), false, "HTTP/1.1 200 OK",
         "handled:first"},
        {"chunked, empty", chunked("", 1), false, "HTTP/1.1 400 Bad Request", ":Sender</"},
        {"over the limit",
         "POST /wsman HTTP/1.1\r\nHost: h\r\nContent-Type: application/soap+xml\r\n"
         "Content-Length: 52428801\r\n\r\n",
         false, "HTTP/1.1 413 Request Entity Too Large", "Connection: close"},
        {"short body", post(fullEnvelope).substr(0, post(fullEnvelope).size() - 5), true,
         "HTTP/1.1 400 Bad Request", "Content-Length: 0"},
        {"no length",
         "POST /wsman HTTP/1.1\r\nHost: h\r\nContent-Type: application/soap+xml\r\n\r\n", false,
         "HTTP/1.1 400 Bad Request", "Content-Length: 0"},
    };
    for (const auto& c : cases) {
        const std::string answer = server.exchange(c.request, c.endSending);
        EXPECT_EQ(c.status, statusLine(answer)) << c.name << "\n" << answer;
        EXPECT_NE(std::string::npos, answer.find(c.contains)) << c.name << "\n" << answer;
        if (std::string(c.status).find(" 200 ") == std::string::npos &&
            std::string(c.status).find(" 4") != std::string::npos &&
            answer.find("<s:Envelope") != std::string::npos) {
            EXPECT_EQ(std::string::npos, answer.find("CIMOperation:")) << c.name;
            EXPECT_NE(std::string::npos,
                      answer.find("Content-Type: application/soap+xml;charset=utf-8\r\n"))
                << c.name;
        }
        EXPECT_EQ(0, serverContext().inProgress.load()) << c.name << ": counted out once";
        serverContext().inProgress = 0;
    }
}

// Each fault is logged as one line naming it and the peer, never the
// envelope: a warning for the client's mistake, whatever the version.
TEST(SOAPProtocolAdapter, EachFaultIsOneLogLineWithoutTheEnvelope)
{
    sectest::RecordingLog* log = optest::recordServerLog();
    secondAdapter();
    AdapterServer server;
    ASSERT_GT(server.port, 0);
    const std::string warning = std::string("processOperation|") + std::to_string(sectest::RecordingLog::LOGSEV_WARNING) + "|";
    const struct {
        const char* name;
        std::string request;
        std::string line;  // the start of the one line of the fault
    } cases[] = {
        {"no adapter", post(envelope("Nothing")),
         warning + "Request refused: s:Sender: No Protocol Adapter to handle incomming SOAP request; peer 127.0.0.1:"},
        {"malformed XML", post(std::string("<s:Envelope xmlns:s=\"") + SOAP12 + "\"><s:Body></s:Envelop>"),
         warning + "Request refused: s:Sender: Fatal at input XML"},
        {"SOAP 1.1", post(envelope("Echo", "http://schemas.xmlsoap.org/soap/envelope/")),
         warning + "Request refused: env:VersionMismatch: "},
    };
    for (const auto& c : cases) {
        log->take();
        server.exchange(c.request, false);
        std::vector<std::string> lines;
        for (const std::string& l : log->take())
            if (l.compare(0, 17, "processOperation|") == 0)
                lines.push_back(l);
        ASSERT_EQ(1u, lines.size()) << c.name;
        EXPECT_EQ(c.line, lines[0].substr(0, c.line.size())) << c.name << "\n" << lines[0];
        EXPECT_EQ(std::string::npos, lines[0].find("Envelope")) << c.name << "\n" << lines[0];
        EXPECT_EQ(std::string::npos, lines[0].find('\n')) << c.name;
    }
}

// A request pipelined behind a chunked one with a trailer on a kept-alive
// connection starts at its first byte.
TEST(SOAPProtocolAdapter, PipelinedBehindAChunkedRequest)
{
    optest::recordServerLog();
    AdapterServer server;
    ASSERT_GT(server.port, 0);
    wxnhttptest::Client client(server.port);
    ASSERT_TRUE(client.connected);
    ASSERT_TRUE(client.send(chunked(envelope("Echo"), 7) + post(envelope("Other"))));
    const std::string answers = client.receive(static_cast<size_t>(-1), 3000);
    const size_t first = answers.find("handled:first");
    ASSERT_NE(std::string::npos, first) << answers;
    EXPECT_NE(std::string::npos, answers.find("handled:second", first)) << answers;
}

TEST(SOAPProtocolAdapter, ShuttingDownAnswersNothing)
{
    optest::recordServerLog();
    AdapterServer server;
    ASSERT_GT(server.port, 0);
    const struct {
        IWexaOperationHandlerContext::State state;
        bool served;
    } states[] = {
        {IWexaOperationHandlerContext::STARTING, true},
        {IWexaOperationHandlerContext::SHUTTING_DOWN, false},
        {IWexaOperationHandlerContext::SHUT_DOWN, false},
    };
    for (const auto& s : states) {
        serverContext().current = s.state;
        const std::string answer = server.exchange(post(envelope("Echo")));
        EXPECT_EQ(s.served, answer.find("handled:first") != std::string::npos) << s.state;
        if (!s.served) {
            EXPECT_EQ("", answer) << s.state;
        }
        EXPECT_EQ(0, serverContext().inProgress.load()) << s.state;
    }
    serverContext().current = IWexaOperationHandlerContext::STARTED;
}
