// The real program qumo held in start-up and in shutdown by a provider of
// its own (the library qumotestgate): before start-up completes a
// loop-back request is served; once the shutdown has begun no request,
// loop-back ones too, reaches anything (the listeners go before the
// providers are told to raise no more), and the server then ends normally.
// A request met by a stop that waits for a start-up step is answered 503
// with the time to come back after, the stop's time-out. A stop lets the
// call under way finish and answers it, turning the connections that come
// meanwhile away with 503; and a provider whose shutdown outlasts the
// stop's time-out ends the server with its status, past the time-out,
// running nothing of the process's exit beside it.
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"

namespace {

using servertest::contains;
using servertest::exists;
using servertest::freePort;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

// The gate server on a free port, held in its provider's start.
class QumoServerStateEndToEnd : public ::testing::Test {
protected:
    // Starts it with the gate's hold files made.
    void launch(std::initializer_list<const char*> holds,
                const servertest::Options& options = servertest::Options(),
                const std::string& adapters = "")
    {
        port = freePort();
        ASSERT_GT(port, 0);
        const std::string conf = servertest::writeGateServerConfig(dir, port, options, adapters);
        ASSERT_EQ(0, mkdir(gate.c_str(), 0700));
        for (const char* hold : holds)
            servertest::writeFile(gate + "/" + hold, "");
        _server.reset(new Server(conf, dir, {{"QUMO_TEST_GATE_DIR", gate}}));
    }

    // Starts it with the gate's hold files made, and waits for the hold of
    // the start.
    void startHeld(std::initializer_list<const char*> holds)
    {
        ASSERT_NO_FATAL_FAILURE(launch(holds));
        Server& server = *_server;
        ASSERT_TRUE(cimomtest::waitUntil(
            [&] { return !server.running() || exists(gate + "/in-start"); }, 120))
            << server.output() << serverLog(dir);
        ASSERT_TRUE(server.running()) << server.output() << serverLog(dir);
    }

    wxn_test::ScratchDir scratch;
    std::string dir = scratch.path();
    std::string gate = dir + "/gate";
    int port = 0;
    std::unique_ptr<Server> _server;
};

TEST_F(QumoServerStateEndToEnd, ServedDuringStartUpAndUnavailableOnceShuttingDown)
{
    ASSERT_NO_FATAL_FAILURE(startHeld({"hold-start", "hold-shutdown"}));
    Server& server = *_server;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/hello.txt";

    // Providers are being started: over loop-back the listeners serve.
    Reply during = servertest::curl(url);
    EXPECT_EQ(200, during.status) << during.headers;
    EXPECT_EQ("hello from qumo\n", during.body);
    std::string log = serverLog(dir);
    EXPECT_TRUE(contains(log, "Startup Called.")) << log;
    EXPECT_FALSE(contains(log, "Startup Leaving.")) << log;

    unlink((gate + "/hold-start").c_str());
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);

    // The shutdown has stopped the listeners, waited for the requests, and
    // waits for the provider as it tells it to raise no more.
    server.signalTerm();
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return !server.running() || exists(gate + "/in-shutdown"); }, 120))
        << server.output() << serverLog(dir);
    struct Case {
        const char* method;
        const char* path;
    } cases[] = {{"GET", "/hello.txt"},
                 {"HEAD", "/hello.txt"},
                 {"PUT", "/new.txt"},
                 {"DELETE", "/hello.txt"}};
    for (const Case& c : cases) {
        Reply refused =
            servertest::curl("http://127.0.0.1:" + std::to_string(port) + c.path, "", c.method);
        EXPECT_EQ(0, refused.status) << c.method << "\n" << refused.headers << refused.body;
    }
    EXPECT_TRUE(exists(gate + "/in-shutdown")) << "the shutdown still waits for the provider";

    unlink((gate + "/hold-shutdown").c_str());
    EXPECT_EQ(4, server.ended()) << server.output();
    log = serverLog(dir);
    EXPECT_TRUE(contains(log, "Shutdown complete")) << log;
    EXPECT_FALSE(exists(dir + "/www/new.txt"));
}

// A stop that begins while a provider's start is held waits for that step
// before it stops the listeners: a request already on its way (its head
// half sent before the signal) and one sent afterwards meet the stop.
TEST_F(QumoServerStateEndToEnd, ARequestMetByTheStopIsAnswered503WithRetryAfter)
{
    ASSERT_NO_FATAL_FAILURE(startHeld({"hold-start"}));
    Server& server = *_server;
    const int held = rawclient::connectTo(port);
    ASSERT_GE(held, 0);
    rawclient::sendAll(held, "GET /hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n");

    server.signalTerm();
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return !server.running() || contains(serverLog(dir), "Shutdown called - CIMOM is terminating"); },
        120))
        << server.output() << serverLog(dir);
    ASSERT_TRUE(server.running()) << server.output() << serverLog(dir);
    // The test settings' ShutdownTimeout is 60 seconds.
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 60\r\nConnection: close\r\n"
        "Content-Length: 0\r\n\r\n";
    rawclient::sendAll(held, "Connection: close\r\n\r\n");
    rawclient::Exchange first;
    rawclient::receiveToEnd(held, first, 60);
    ::close(held);
    EXPECT_EQ(answer, first.received);
    EXPECT_TRUE(first.ended);
    const rawclient::Exchange later = rawclient::exchange(
        port, "HEAD /hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 60);
    EXPECT_EQ(answer, later.received);
    EXPECT_TRUE(exists(gate + "/in-start")) << "the stop still waits for the start-up step";

    unlink((gate + "/hold-start").c_str());
    EXPECT_EQ(4, server.ended()) << server.output();
    const std::string log = serverLog(dir);
    EXPECT_TRUE(contains(log, "Shutdown complete")) << log;
    EXPECT_TRUE(contains(log, "A GET request for /hello.txt is being rejected, as the CIMOM is shutting down."))
        << log;
}

// The lines of the server log that hold text.
std::vector<std::string> linesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> found;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t begin = log.rfind('\n', at) + 1;
        found.push_back(log.substr(begin, log.find('\n', at) - begin));
    }
    return found;
}

std::string holdCall()
{
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"7\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"Hold\">"
        "<LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"gate\"/>"
        "</LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"Gate_Element\"><KEYBINDING NAME=\"Name\">"
        "<KEYVALUE VALUETYPE=\"string\">gate</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</LOCALINSTANCEPATH></METHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\nCIMOperation: MethodCall\r\n"
           "CIMMethod: Hold\r\nCIMObject: root%2Fgate%3AGate_Element.Name%3D%22gate%22\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A stop that finds a call under way (the provider holds it) stops taking
// requests, lets the call finish and answers it whole before it closes;
// the connections that come meanwhile, a file's and a call's, are turned
// away with 503 and the time to come back after.
TEST_F(QumoServerStateEndToEnd, AStopAnswersTheCallUnderWayAndTurnsNewOnesAway)
{
    ASSERT_NO_FATAL_FAILURE(launch({"hold-call"}, servertest::Options(), "cimxml_adapter"));
    Server& server = *_server;
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    const int call = rawclient::connectTo(port);
    ASSERT_GE(call, 0);
    rawclient::sendAll(call, holdCall());
    ASSERT_TRUE(cimomtest::waitUntil([&] { return !server.running() || exists(gate + "/in-call"); }, 120))
        << server.output() << serverLog(dir);

    server.signalTerm();
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return !server.running() || contains(serverLog(dir), "Shutdown waiting for requests to clear."); },
        120))
        << server.output() << serverLog(dir);
    const std::string refused =
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 60\r\nConnection: close\r\n"
        "Content-Length: 0\r\n\r\n";
    struct Case {
        const char* name;
        std::string request;
    } cases[] = {
        {"a file", "GET /hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"a call", holdCall()},
    };
    for (const Case& c : cases) {
        const rawclient::Exchange e = rawclient::exchange(port, c.request, 60);
        EXPECT_EQ(refused, e.received) << c.name;
        EXPECT_TRUE(e.ended && !e.reset) << c.name;
    }
    EXPECT_TRUE(server.running()) << "the stop waits for the call";

    unlink((gate + "/hold-call").c_str());
    rawclient::Exchange answered;
    rawclient::receiveToEnd(call, answered, 60);
    ::close(call);
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"7\" PROTOCOLVERSION=\"1.0\">\n<SIMPLERSP><METHODRESPONSE NAME=\"Hold\">"
        "<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE>\n</RETURNVALUE></METHODRESPONSE>"
        "</SIMPLERSP></MESSAGE></CIM>\n\n";
    char size[16];
    snprintf(size, sizeof size, "%04zX", body.size());
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n"
              "CIMOperation: MethodResponse\r\nTransfer-encoding: chunked\r\n\r\n" +
                  std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n",
              answered.received);
    EXPECT_TRUE(answered.ended && !answered.reset);
    EXPECT_EQ(4, server.ended()) << server.output();
    const std::string log = serverLog(dir);
    EXPECT_TRUE(contains(log, "Shutdown complete")) << log;
    const std::vector<std::string> waits = linesWith(log, "Shutdown waiting for requests to clear.");
    ASSERT_EQ(1u, waits.size()) << log;
    EXPECT_TRUE(contains(waits[0], "-I- ")) << waits[0];
}

// A provider still ending its background work, or still shutting down,
// when ShutdownTimeout has passed, at work the whole time on what its
// library keeps, is left to the end of the process: the server says what it
// left and ends with its status within the time-out, no exit handler or
// static destructor running beside the provider.
TEST_F(QumoServerStateEndToEnd, AProviderPastTheStopsTimeOutIsLeftToTheEnd)
{
    const struct Case {
        const char* name;
        const char* hold;
        const char* reached;
        const char* left;
    } cases[] = {
        {"its background work", "hold-background", "in-background",
         "the background work of the provider GateProvider; the providers' shutdown."},
        {"its shutdown", "hold-provider-shutdown", "in-provider-shutdown",
         "the shutdown of the provider GateProvider."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own in a directory of its own.
        _server.reset();
        dir = scratch.path() + "/" + c.hold;
        ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
        gate = dir + "/gate";
        servertest::Options options;
        options.shutdownSeconds = 1;
        ASSERT_NO_FATAL_FAILURE(launch({c.hold}, options));
        Server& server = *_server;
        ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);

        const auto signalled = std::chrono::steady_clock::now();
        server.signalTerm();
        EXPECT_EQ(4, server.ended()) << server.output() << serverLog(dir);
        const auto took = std::chrono::steady_clock::now() - signalled;
        EXPECT_TRUE(exists(gate + "/" + c.reached)) << serverLog(dir);
        EXPECT_LT(took, std::chrono::seconds(6)) << server.output() << serverLog(dir);
        const std::string log = serverLog(dir);
        EXPECT_FALSE(contains(log, "Shutdown complete")) << log;
        const std::vector<std::string> left = linesWith(log, "Shutdown left unfinished");
        ASSERT_EQ(1u, left.size()) << log;
        EXPECT_TRUE(contains(left[0], "-E- CIMOM: Shutdown left unfinished within its time-out of 1 s: " +
                                          std::string(c.left)))
            << left[0];
    }
}

}  // namespace
