// The shipped configuration with one more provider, the test gate, that
// holds the real server in its providers' start-up: loop-back requests are
// served then, and wbemcli asks the gate's class and shipped classes while
// the gate has not started. Each request waits for the providers it needs
// and answers what the same request answers once the server is ready,
// never an empty success. A CIM-XML request connected while the protocol
// adapters load (a test adapter holds their loading) waits for them, and is
// answered as a ready server answers it, never with 405 and never closed
// unanswered.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"

namespace {

using servertest::contains;
using servertest::freePort;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The shipped configuration made into run on two free ports; the settings
// directory, or empty with why in failure.
std::string shippedRun(const std::string& run, int httpPort, int httpsPort, std::string& failure)
{
    int status = -1;
    std::string conf = servertest::run(
        "QUMO_BUILD_DIR=" + quoted(servertest::buildDir()) + " bash " +
            quoted(servertest::buildDir() + "/source/scripts/make-run-config") + " " + quoted(run) +
            " " + std::to_string(httpPort) + " " + std::to_string(httpsPort) + " 2>&1",
        &status);
    if (status != 0 || conf.empty()) {
        failure = conf;
        return std::string();
    }
    conf.pop_back();
    return conf;
}

// The gate's registration and roles beside the shipped ones.
void addGate(const std::string& providers)
{
    servertest::writeFile(providers + "/GateProvider_prg.xml",
                          "<WexaProvider>\n  <Name Value=\"GateProvider\"/>\n"
                          "  <NAMESPACE Value=\"root/gate\"/>\n  <Vendor Value=\"Qumo tests\"/>\n"
                          "  <PROTOCOLINTERFACE Value=\"CIM\"/>\n  <APIMAPPING Value=\"Native\"/>\n"
                          "  <Type Value=\"Instance\"/>\n  <Location Value=\"qumotestgate\"/>\n"
                          "  <ClassList>\n    <Class Name=\"Gate_Element\">\n"
                          "      <Property Name=\"Name\" Type=\"string\"/>\n    </Class>\n"
                          "  </ClassList>\n</WexaProvider>\n");
    servertest::writeFile(providers + "/GateProvider_Roles.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Roles>\n"
                          "<Authorization nameSpace=\"root/gate\">\n"
                          "<Object Name=\"Gate_Element\"><Role Name=\"administrator\"/></Object>\n"
                          "</Authorization>\n</Roles>\n");
}

struct Ask {
    const char* command;
    const char* path;
};

TEST(QumoStartRequestsEndToEnd, RequestsDuringTheProvidersStartWaitForThemAndAnswerWhole)
{
    wxn_test::ScratchDir scratch;
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    const std::string run = scratch.path() + "/run";
    std::string failure;
    const std::string conf = shippedRun(run, httpPort, httpsPort, failure);
    ASSERT_FALSE(conf.empty()) << failure;
    addGate(run + "/providers");
    const std::string gate = scratch.path() + "/gate";
    ASSERT_EQ(0, mkdir(gate.c_str(), 0700));
    servertest::writeFile(gate + "/hold-start", "");

    Server server(conf, run, {{"QUMO_TEST_GATE_DIR", gate}});
    ASSERT_TRUE(
        cimomtest::waitUntil([&] { return !server.running() || exists(gate + "/in-start"); }, 120))
        << server.output() << serverLog(run);
    ASSERT_TRUE(server.running()) << server.output() << serverLog(run);
    std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    ASSERT_FALSE(password.empty());
    password.pop_back();
    const std::string origin =
        "http://admin:" + password + "@127.0.0.1:" + std::to_string(httpPort);
    auto wbemcli = [&](const Ask& a) {
        return servertest::run("timeout 60 wbemcli " + std::string(a.command) + " " +
                               quoted(origin + a.path) + " 2>&1");
    };

    const std::vector<Ask> asks = {{"ein", "/root/gate:Gate_Element"},
                                   {"ein", "/interop:CIM_RegisteredProfile"},
                                   {"ein", "/root/vantor/qumo:QUMO_Repository"}};
    std::vector<std::string> early(asks.size());
    std::vector<std::thread> clients;
    std::atomic<bool> gateAnswered(false);
    for (size_t i = 0; i < asks.size(); ++i)
        clients.emplace_back([&, i] {
            early[i] = wbemcli(asks[i]);
            if (i == 0)
                gateAnswered = true;
        });
    // The gate's request waits for its start; before, it was answered at
    // once, with nothing.
    const char* const waits = "GateProvider: a request waits for the start-up to end";
    const bool waited = cimomtest::waitUntil(
        [&] { return gateAnswered.load() || contains(serverLog(run), waits); }, 120);
    const bool answeredEarly = gateAnswered.load();
    unlink((gate + "/hold-start").c_str());
    for (std::thread& t : clients)
        t.join();
    ASSERT_TRUE(waited) << serverLog(run);
    EXPECT_FALSE(answeredEarly) << early[0];
    EXPECT_TRUE(contains(serverLog(run), waits)) << serverLog(run);
    ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return contains(server.output(), "-I- QUMO is ready to answer requests"); }, 60))
        << server.output();

    EXPECT_EQ("127.0.0.1:" + std::to_string(httpPort) + "/root/gate:Gate_Element.Name=\"gate\"\n",
              early[0]);
    for (size_t i = 0; i < asks.size(); ++i) {
        SCOPED_TRACE(asks[i].path);
        const std::string ready = wbemcli(asks[i]);
        EXPECT_FALSE(contains(ready, "*")) << ready;
        EXPECT_TRUE(contains(ready, ":")) << ready;
        EXPECT_EQ(ready, early[i]);
    }
    EXPECT_EQ(4, server.terminate()) << server.output();
}

// A GetClass of the repository's class as the administrator, after which
// the server closes the connection.
std::string getRepositoryClass(const std::string& password)
{
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"7\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetClass\">"
        "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/>"
        "<NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\">"
        "<CLASSNAME NAME=\"QUMO_Repository\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ>"
        "</MESSAGE></CIM>";
    const std::string basic =
        servertest::run("printf %s " + quoted("admin:" + password) + " | base64 -w0");
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\nAuthorization: Basic " +
           basic +
           "\r\nCIMOperation: MethodCall\r\nCIMMethod: GetClass\r\nCIMObject: root/vantor/qumo"
           "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string bodyOf(const std::string& answer)
{
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// A test adapter in the shipped list holds the loading of the adapters;
// a GetClass is connected and sent meanwhile, authentication on. Held
// before the CIM-XML adapter, the request was answered 405 (no adapter
// took it); held after it, the adapter met a server object not yet made
// and the connection was closed with no answer and no line in the log.
TEST(QumoStartRequestsEndToEnd, ARequestSentWhileTheAdaptersLoadIsAnsweredAsAReadyServerAnswersIt)
{
    const struct {
        const char* name;
        const char* adapters;
    } cases[] = {
        {"held before the CIM-XML adapter", "fepmadaptera,cimxml_adapter,TavraAdapter,wsman_adapter"},
        {"held after the CIM-XML adapter", "cimxml_adapter,fepmadaptera,TavraAdapter,wsman_adapter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxn_test::ScratchDir scratch;
        const int httpPort = freePort();
        const int httpsPort = freePort();
        ASSERT_GT(httpPort, 0);
        ASSERT_GT(httpsPort, 0);
        const std::string run = scratch.path() + "/run";
        std::string failure;
        const std::string conf = shippedRun(run, httpPort, httpsPort, failure);
        ASSERT_FALSE(conf.empty()) << failure;
        const std::string list = conf + "/FrontEndPluginManager_settings.xml";
        std::string settings = wxn_test::readFile(list);
        const std::string shipped = "\"cimxml_adapter,TavraAdapter,wsman_adapter\"";
        ASSERT_TRUE(contains(settings, shipped)) << settings;
        settings.replace(settings.find(shipped), shipped.size(), std::string("\"") + c.adapters + "\"");
        servertest::writeFile(list, settings);
        const std::string hold = scratch.path() + "/hold-adapters";
        servertest::writeFile(hold, "");

        Server server(conf, run, {{"QUMO_TEST_ADAPTER_HOLD", hold}});
        ASSERT_TRUE(cimomtest::waitUntil(
            [&] { return !server.running() || exists(hold + ".reached"); }, 120))
            << server.output() << serverLog(run);
        ASSERT_TRUE(server.running()) << server.output() << serverLog(run);
        // The first start has written the administrator's password by now.
        std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        ASSERT_FALSE(password.empty()) << serverLog(run);
        password.pop_back();
        const std::string request = getRepositoryClass(password);
        rawclient::Exchange early;
        const int fd = rawclient::connectTo(httpPort);
        ASSERT_GE(fd, 0);
        rawclient::sendAll(fd, request);
        unlink(hold.c_str());
        rawclient::receiveToEnd(fd, early, 60);
        ::close(fd);
        ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);

        const rawclient::Exchange ready = rawclient::exchange(httpPort, request);
        EXPECT_EQ("HTTP/1.1 200 OK", ready.statusLine()) << ready.received;
        EXPECT_TRUE(contains(bodyOf(ready.received), "<CLASS NAME=\"QUMO_Repository\""))
            << ready.received;
        EXPECT_TRUE(early.ended);
        EXPECT_FALSE(early.reset);
        EXPECT_EQ("HTTP/1.1 200 OK", early.statusLine()) << early.received;
        EXPECT_TRUE(bodyOf(ready.received) == bodyOf(early.received)) << early.received;
        EXPECT_EQ(4, server.terminate()) << server.output();
    }
}

}  // namespace
