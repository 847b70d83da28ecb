// The dispatch order of the request handler over a real loop-back listener:
// the server-state rule, the empty POST probe (never for a CIM operation,
// which its adapter answers), the adapter that claims a
// request, the port's blocking and forwarding rules, extension methods, the
// URI rule and the methods the handler does not serve.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FrontEndPluginManager.h"
#include "RequestHandlerTestSupport.h"
#include "WXNHTTPUrlProcessor.h"
#include "wxn_test_util.h"

using qumo::IQumoServer;
using qumo::PortData;

namespace {

// Web access without authentication, the test adapter loaded, and a file
// under the alias "/files".
void setUpOnce(const wxntest::TempDir& files)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setBool("Security", "NonCIMRequest_AuthenticationEnabled", false);
    settings->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    settings->setUint32("QUMO", "HTTPConnectionTimeout", 5);
    fetest::serverLog();
    fetest::securityLog();
    static fetest::UnusedContext context;
    WXNString reason;
    FrontEndPluginManager::getInstance()->loadPlugin("fepmadaptera", context, reason);
    WXNHTTPUrlProcessor::initialize();
    files.write("a.txt", "alpha");
    WXNHTTPUrlProcessor::addAlias("/files", files.path().c_str());
}

struct Case {
    const char* name;
    IQumoServer::State state;
    bool local;
    std::string request;
    const char* status;    // the status line
    const char* expected;  // a header "Name: value" or the body; null: not checked
};

void run(rhtest::Listener& listener, const Case& c)
{
    listener.server.state = c.state;
    listener.server.local = c.local;
    const int before = listener.server.registered.load();
    listener.server.inFlightAtStateRead = 0;
    const std::string answer = listener.exchange(c.request);
    EXPECT_EQ(c.status, rhtest::statusLine(answer)) << c.name << "\n" << answer;
    // Every request is counted from before the state is read (so that a
    // shutdown waits for it or it sees the shutdown) until it has ended,
    // which may be just after its answer was read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (listener.server.deregistered.load() != listener.server.registered.load() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(listener.server.registered.load(), listener.server.deregistered.load()) << c.name;
    EXPECT_GT(listener.server.registered.load(), before) << c.name;
    EXPECT_GE(listener.server.inFlightAtStateRead.load(), 1) << c.name;
    if (c.expected == nullptr)
        return;
    const std::string expected = c.expected;
    const size_t colon = expected.find(": ");
    if (colon != std::string::npos && expected.find(' ') > colon)
        EXPECT_EQ(expected.substr(colon + 2), rhtest::header(answer, expected.substr(0, colon)))
            << c.name << "\n"
            << answer;
    else
        EXPECT_EQ(expected, rhtest::body(answer)) << c.name << "\n" << answer;
}

const IQumoServer::State STARTED = IQumoServer::STARTED;

}  // namespace

TEST(RequestHandlerDispatch, StateRulesProbeAdapterExtensionsUriAndMethods)
{
    wxntest::TempDir files;
    setUpOnce(files);
    rhtest::Listener listener({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(listener.port, 0);
    const std::string close = "Host: h\r\nConnection: close\r\n";
    const Case cases[] = {
        {"remote before start-up", IQumoServer::STARTING, false,
         "GET /files/a.txt HTTP/1.1\r\n" + close + "\r\n", "HTTP/1.1 503 Service Unavailable",
         "Connection: close"},
        {"loop-back before start-up", IQumoServer::STARTING, true,
         "GET /files/a.txt HTTP/1.1\r\n" + close + "\r\n", "HTTP/1.1 200 OK", "alpha"},
        {"loop-back while shutting down", IQumoServer::SHUTTING_DOWN, true,
         "GET /files/a.txt HTTP/1.0\r\n\r\n", "HTTP/1.0 503 Service Unavailable", "Retry-After: 300"},
        {"remote when started", STARTED, false, "GET /files/a.txt HTTP/1.1\r\n" + close + "\r\n",
         "HTTP/1.1 200 OK", "alpha"},
        {"empty POST probe", STARTED, true,
         "POST /anything HTTP/1.1\r\n" + close + "Content-Length: 0\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Length: 0"},
        {"empty POST that an adapter would claim, not a CIM operation", STARTED, true,
         "POST /a/cimom HTTP/1.1\r\n" + close + "Content-Length: 0\r\n\r\n", "HTTP/1.1 200 OK",
         ""},
        {"empty CIM operation goes to its adapter", STARTED, true,
         "POST /a/cimom HTTP/1.1\r\n" + close +
             "CIMOperation: MethodCall\r\nCIMMethod: GetInstance\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 200 OK", "adapter a /a/cimom"},
        {"empty CIM operation in an extension group goes to its adapter", STARTED, true,
         "M-POST /a/cimom HTTP/1.1\r\n" + close +
             "Man: http://www.dmtf.org/cim/mapping.http/v1.0 ; ns=73\r\n"
             "73-CIMOperation: MethodCall\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 200 OK", "adapter a /a/cimom"},
        {"adapter claims", STARTED, true,
         "POST /a/cimom HTTP/1.1\r\n" + close + "Content-Length: 3\r\n\r\nabc", "HTTP/1.1 200 OK",
         "adapter a /a/cimom"},
        {"extension method without a mandatory group", STARTED, true,
         "M-POST /x HTTP/1.1\r\n" + close + "Content-Length: 3\r\n\r\nabc",
         "HTTP/1.1 510 Not Extended", "Content-Length: 0"},
        {"extension method in lower case", STARTED, true,
         "m-post /x HTTP/1.1\r\n" + close + "Content-Length: 3\r\n\r\nabc",
         "HTTP/1.1 510 Not Extended", nullptr},
        {"URI ending in /.", STARTED, true, "GET /files/. HTTP/1.1\r\n" + close + "\r\n",
         "HTTP/1.1 403 Forbidden", "Content-Length: 0"},
        {"URI holding /./", STARTED, true, "GET /files/./a.txt HTTP/1.1\r\n" + close + "\r\n",
         "HTTP/1.1 403 Forbidden", nullptr},
        {"a dot inside a name", STARTED, true, "GET /files/a.b HTTP/1.1\r\n" + close + "\r\n",
         "HTTP/1.1 404 Not Found", nullptr},
        {"DELETE over HTTP/1.1", STARTED, true, "DELETE /files/a.txt HTTP/1.1\r\n" + close + "\r\n",
         "HTTP/1.1 405 Method Not Allowed", "Connection: close"},
        {"DELETE over HTTP/1.0", STARTED, true, "DELETE /files/a.txt HTTP/1.0\r\n\r\n",
         "HTTP/1.0 403 Forbidden", "Connection: none"},
    };
    for (const Case& c : cases)
        run(listener, c);

    const std::vector<std::string> lines = fetest::serverLog().take();
    EXPECT_TRUE(fetest::hasLine(lines,
                                "RequestHandler::process|1|A GET request for /files/a.txt "
                                "is being rejected, as the CIMOM is not yet started and "
                                "the request is not over loopback."));
    EXPECT_TRUE(fetest::hasLine(lines,
                                "RequestHandler::process|1|A GET request for /files/a.txt "
                                "is being rejected, as the CIMOM is shutting down."));
    EXPECT_TRUE(fetest::hasLine(lines,
                                "RequestHandler::sendServiceUnavailable|1|Service "
                                "unavailable: HTTP/1.1h/files/a.txt"));
}

TEST(RequestHandlerDispatch, PortRulesBlockForwardAndRedirect)
{
    wxntest::TempDir files;
    setUpOnce(files);
    WXNSmrPtr<PortData::PortSettings> rules(new PortData::PortSettings(false, false));
    typedef WXNSmrPtr<PortData::ITrafficAction> Action;
    rules->addTrafficAction(PortData::HTTP_GET,
                            Action(new PortData::ForwardTrafficAction("Port1")));
    rules->addTrafficAction(PortData::HTTP_PUT,
                            Action(new PortData::ForwardTrafficAction("Port2")));
    rules->addTrafficAction(PortData::HTTP_POST,
                            Action(new PortData::ForwardTrafficAction("Port0")));
    rules->addTrafficAction(PortData::HTTP_MPOST,
                            Action(new PortData::ForwardTrafficAction("Port9")));
    rules->addTrafficAction(PortData::UNKNOWN, Action(new PortData::RejectTrafficAction()));
    const PortData ruled("Port0", 0, rules, PortData::InterfaceList());
    rhtest::Listener listener(
        {ruled, rhtest::plainPort("Port1", 5989, true), rhtest::plainPort("Port2", 443, true)});
    ASSERT_GT(listener.port, 0);
    const Case cases[] = {
        {"GET forwarded, IPv6 host", STARTED, true,
         "GET /files/a.txt?x=1 HTTP/1.1\r\nHost: [fe80::1]:5988\r\n\r\n",
         "HTTP/1.1 301 Moved Permanently", "Location: https://[fe80::1]:5989/files/a.txt?x=1"},
        {"GET forwarded, plain host", STARTED, true,
         "GET /files/a.txt HTTP/1.0\r\nHost: array01:5988\r\n\r\n",
         "HTTP/1.0 301 Moved Permanently", "Location: https://array01:5989/files/a.txt"},
        {"PUT forwarded to the default port", STARTED, true,
         "PUT /files/b HTTP/1.1\r\nHost: [fe80::1]:5988\r\nContent-Length: 1\r\n\r\nb",
         "HTTP/1.1 301 Moved Permanently", "Location: https://[fe80::1]/files/b"},
        {"POST forwarded to its own port", STARTED, true,
         "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx",
         "HTTP/1.1 500 Internal Server Error", "Content-Length: 0"},
        {"M-POST forwarded to a missing port", STARTED, true,
         "M-POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx",
         "HTTP/1.1 500 Internal Server Error", nullptr},
        {"HEAD is unknown traffic, blocked", STARTED, true,
         "HEAD /files/a.txt HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 405 Method Not Allowed",
         "Connection: close"},
        {"blocked over HTTP/1.0", STARTED, true, "HEAD /files/a.txt HTTP/1.0\r\n\r\n",
         "HTTP/1.0 403 Forbidden", nullptr},
        {"an adapter's request is CIM traffic", STARTED, true,
         "POST /both HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx",
         "HTTP/1.1 200 OK", "adapter a /both"},
    };
    for (const Case& c : cases)
        run(listener, c);

    const std::vector<std::string> security = fetest::securityLog().take();
    bool blocked = false;
    bool misconfigured = false;
    for (const std::string& line : security) {
        blocked = blocked || line.find("Blocking  access to HEAD method on h/files/a.txt") !=
                                 std::string::npos;
        misconfigured =
            misconfigured || line.find(
                                 "Port configuration error: Port ID Port0 is marked for forward "
                                 "redirection, but no forward information was found or port "
                                 "forwards to itself.") != std::string::npos;
    }
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(misconfigured);
}

TEST(RequestHandlerDispatch, AdministrationSitesInTheClearAreSentToTLSFirst)
{
    wxntest::TempDir files;
    setUpOnce(files);
    rhtest::Listener listener({rhtest::plainPort("Port0", 0), rhtest::plainPort("Port1", 5989, true)});
    ASSERT_GT(listener.port, 0);
    const std::string host = "Host: array01:5988\r\n";
    const Case cases[] = {
        {"setup site", STARTED, true, "GET /qumosetup HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 301 Moved Permanently", "Location: https://array01:5989/qumosetup"},
        {"administration login with its query", STARTED, true,
         "GET /QumoConfig/WebLogin?Language=0 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 301 Moved Permanently",
         "Location: https://array01:5989/QumoConfig/WebLogin?Language=0"},
        {"support login posted, never read", STARTED, true,
         "POST /qumodebug/webLogin HTTP/1.1\r\n" + host + "Content-Length: 20\r\n\r\nUsername=a&Password=",
         "HTTP/1.1 301 Moved Permanently", "Location: https://array01:5989/qumodebug/webLogin"},
        {"empty post", STARTED, true, "POST /QumoConfig/Main HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n",
         "HTTP/1.1 301 Moved Permanently", "Location: https://array01:5989/QumoConfig/Main"},
        {"second administration site", STARTED, true, "HEAD /QEQumoConfig HTTP/1.0\r\n" + host + "\r\n",
         "HTTP/1.0 301 Moved Permanently", "Location: https://array01:5989/QEQumoConfig"},
        {"support site's root with a slash", STARTED, false, "GET /QumoDebug/ HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 301 Moved Permanently", "Location: https://array01:5989/QumoDebug/"},
        {"a longer first segment is another path", STARTED, true,
         "GET /qumosetupx HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", "HTTP/1.1 400 Bad Request",
         "Content-Length: 0"},
        {"a management call read", STARTED, true,
         "GET /management/listUsers HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         "HTTP/1.1 301 Moved Permanently", "Location: https://array01:5989/management/listUsers"},
        {"a management call posted is refused, saying where to send it", STARTED, true,
         "POST /Management/addUser HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\nUsername=a",
         "HTTP/1.1 403 Forbidden",
         "The management calls are answered over HTTPS only: nothing was done. Send the call to "
         "https://array01:5989/Management/addUser\n"},
        {"a longer first segment than the management calls' is another path", STARTED, true,
         "GET /managementx HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", "HTTP/1.1 400 Bad Request",
         "Content-Length: 0"},
    };
    for (const Case& c : cases)
        run(listener, c);

    // Without a TLS port the sites are not served in the clear either.
    rhtest::Listener plainOnly({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(plainOnly.port, 0);
    run(plainOnly, {"no TLS port", STARTED, true, "GET /QumoConfig HTTP/1.1\r\n" + host + "\r\n",
                    "HTTP/1.1 403 Forbidden", "Content-Length: 0"});
}

TEST(RequestHandlerDispatch, HelpersOfTheDispatch)
{
    const struct {
        const char* text;
        const char* pattern;
        int count;
    } counts[] = {{"", ":", 0}, {"a:b:c", ":", 2}, {"aaaa", "aa", 2}, {"[fe80::1]:5988", ":", 3}};
    for (const auto& c : counts)
        EXPECT_EQ(c.count, RequestHandler::countOccurences(c.text, c.pattern)) << c.text;

    const struct {
        const char* method;
        PortData::TrafficType type;
    } types[] = {{"GET", PortData::HTTP_GET},   {"PUT", PortData::HTTP_PUT},
                 {"POST", PortData::HTTP_POST}, {"M-POST", PortData::HTTP_MPOST},
                 {"HEAD", PortData::UNKNOWN},   {"DELETE", PortData::UNKNOWN}};
    for (const auto& t : types) {
        WXNHTTPRequest request("HTTP/1.1", "/", t.method);
        EXPECT_EQ(t.type, RequestHandler::translateRequestTrafficType(request)) << t.method;
    }

    EXPECT_TRUE(RequestHandler::isDefaultPort(rhtest::plainPort("a", 443, true)));
    EXPECT_TRUE(RequestHandler::isDefaultPort(rhtest::plainPort("b", 80, false)));
    EXPECT_FALSE(RequestHandler::isDefaultPort(rhtest::plainPort("c", 80, true)));
    const std::vector<PortData> list{rhtest::plainPort("a", 5988),
                                     rhtest::plainPort("b", 5989, true)};
    EXPECT_EQ(1, RequestHandler::getAvailableSecurePortIndex(list));
}
