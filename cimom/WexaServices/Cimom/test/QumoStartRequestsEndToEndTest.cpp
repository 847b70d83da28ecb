// The shipped configuration with one more provider, the test gate, that
// holds the real server in its providers' start-up: loop-back requests are
// served then, and wbemcli asks the gate's class and shipped classes while
// the gate has not started. Each request waits for the providers it needs
// and answers what the same request answers once the server is ready,
// never an empty success.
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "QumoServerTestSupport.h"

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
    int status = -1;
    std::string conf = servertest::run(
        "QUMO_BUILD_DIR=" + quoted(servertest::buildDir()) + " bash " +
            quoted(servertest::buildDir() + "/source/scripts/make-run-config") + " " + quoted(run) +
            " " + std::to_string(httpPort) + " " + std::to_string(httpsPort) + " 2>&1",
        &status);
    ASSERT_EQ(0, status) << conf;
    conf.pop_back();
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

}  // namespace
