// The HTTP server end to end on a free loop-back port: curl and wbemcli as
// clients, protocol errors answered by the worker, persistence, pipelining,
// a slow client, the interim answer to a client that waits to send its
// body, admission limits and the IP filter.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../../Cimom/Plugin/test/TestContextHandler.h"
#include "../../test/wxn_child_process.h"
#include "HTTPTestServer.h"
#include "ILogDestination.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WXNHTTPServerListener.h"

using wxnhttptest::Client;
using wxnhttptest::TestServer;

namespace {

const char* const CURL = "/usr/bin/curl";
const char* const WBEMCLI = "/usr/bin/wbemcli";

class WxnHttpServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setUint32("QUMO", "HTTPConnectionTimeout", 5);
        settings->setUint32("Security", "ExternalConnectionLimit", 100);
        settings->setUint32("Security", "ExternalConnectionLimitPerHost", 100);
    }

    // Runs a client program with a bounded time.
    wxn_test::ChildResult run(const std::vector<std::string>& args, double limit = 30)
    {
        return wxn_test::runChild(args, _dir.path(), {}, limit);
    }
    // Runs a shell line (for input redirection) with a bounded time.
    wxn_test::ChildResult shell(const std::string& line, double limit = 30)
    {
        return run({"/bin/sh", "-c", line}, limit);
    }
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = _dir.path() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return path;
    }

    // Waits (bounded) until the admission counts are back at their rest.
    static bool countsSettle(int connections)
    {
        for (int i = 0; i < 500; ++i) {
            if (WXNHTTPServerListener::getConnectionCount() == connections)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    wxn_test::ScratchDir _dir;
};

TEST_F(WxnHttpServer, CurlKeepsTheConnectionForTwoRequests)
{
    TestServer server;
    ASSERT_GT(server.port, 0);
    wxn_test::ChildResult r =
        run({CURL, "-sS", "-v", "--max-time", "20", server.url("/a"), server.url("/b?x=1")});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("GET /a 0\nGET /b?x=1 0\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("Re-using existing connection")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("< Content-Length: 9")) << r.err;
    EXPECT_EQ(2, server.factory.served.load());
    EXPECT_TRUE(countsSettle(0));
}

TEST_F(WxnHttpServer, CurlChunkedBodiesBothWays)
{
    TestServer server;
    std::string upload;
    for (int i = 0; i < 3000; ++i)
        upload += "payload line " + std::to_string(i) + "\n";
    const std::string path = file("upload.txt", upload);

    wxn_test::ChildResult sent =
        run({CURL, "-sS", "--max-time", "20", "-H", "Transfer-Encoding: chunked",
             "--data-binary", "@" + path, server.url("/upload")});
    ASSERT_EQ(0, sent.status) << sent.err;
    EXPECT_EQ("POST /upload " + std::to_string(upload.size()) + "\n" + upload, sent.out);

    wxn_test::ChildResult chunked =
        run({CURL, "-sS", "--max-time", "20", "-D", "-", server.url("/chunked")});
    ASSERT_EQ(0, chunked.status) << chunked.err;
    EXPECT_EQ(0u, chunked.out.find("HTTP/1.1 200 OK\r\n")) << chunked.out;
    EXPECT_NE(std::string::npos, chunked.out.find("Transfer-encoding: chunked\r\n"));
    const std::string body = wxnhttptest::chunkedBody();
    EXPECT_EQ(body, chunked.out.substr(chunked.out.size() - body.size()));
    EXPECT_EQ(std::string::npos, chunked.out.find("Content-Length"));
}

TEST_F(WxnHttpServer, CurlHeadAndErrors)
{
    TestServer server;
    wxn_test::ChildResult head = run({CURL, "-sS", "--max-time", "20", "-I", server.url("/h")});
    ASSERT_EQ(0, head.status) << head.err;
    EXPECT_EQ(0u, head.out.find("HTTP/1.1 200 OK\r\n")) << head.out;
    EXPECT_NE(std::string::npos, head.out.find("Content-Length: 10\r\n")) << head.out;

    // HTTP/1.1 without a host.
    wxn_test::ChildResult noHost = run({CURL, "-sS", "--max-time", "20", "-D", "-", "-H", "Host:",
                                        server.url("/x")});
    ASSERT_EQ(0, noHost.status) << noHost.err;
    EXPECT_EQ("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
              noHost.out);

    // A request line of four words.
    wxn_test::ChildResult badLine = run({CURL, "-sS", "--max-time", "20", "-D", "-",
                                         "--request-target", "/a b", server.url("/")});
    ASSERT_EQ(0, badLine.status) << badLine.err;
    EXPECT_EQ("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", badLine.out);

    // An HTTP/2.0 request line, sent raw through curl's telnet client.
    const std::string path = file("h2.txt", "GET / HTTP/2.0\r\nHost: h\r\n\r\n");
    wxn_test::ChildResult version =
        shell(std::string(CURL) + " -sS --max-time 5 telnet://127.0.0.1:" +
              std::to_string(server.port) + " < " + path);
    EXPECT_EQ("HTTP/2.0 505 HTTP Version Not Supported\r\nContent-Length: 0\r\n\r\n",
              version.out);
    // curl's own HTTP/2 preface gets the same answer, which it cannot read.
    wxn_test::ChildResult prior =
        run({CURL, "-sS", "--max-time", "10", "--http2-prior-knowledge", server.url("/")});
    EXPECT_NE(0, prior.status);
    EXPECT_TRUE(countsSettle(0));
}

TEST_F(WxnHttpServer, WbemcliExchangesAMessage)
{
    TestServer server;
    wxn_test::ChildResult r =
        run({WBEMCLI, "-nl", "ei",
             "http://127.0.0.1:" + std::to_string(server.port) + "/root/cimv2:CIM_ComputerSystem"});
    EXPECT_NE(std::string::npos, (r.out + r.err).find("the test server serves no classes"))
        << r.out << r.err;
    EXPECT_EQ(1, server.factory.served.load());
}

TEST_F(WxnHttpServer, TheWorkerAnswersProtocolErrors)
{
    TestServer server;
    struct Case {
        std::string request;
        std::string answer;
    } cases[] = {
        {"GET  / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
        {"GET /%ZZ HTTP/1.0\r\n\r\n", "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
        {"GET / HTTP/2.0\r\n\r\n",
         "HTTP/2.0 505 HTTP Version Not Supported\r\nContent-Length: 0\r\n\r\n"},
        {"GET / HTTP/1.1\r\nHost:\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"GET / HTTP/1.1\r\nHost: h\r\nCookie: a=1\r\nCookie: b=2\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        // HTTP/1.0 is served once, whatever it asks for.
        {"GET /one HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET /two HTTP/1.0\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nGET /one 0\n"},
        {"GET /a HTTP/1.1\r\nHost: h\r\nConnection: CLOSE\r\n\r\n"
         "GET /b HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nGET /a 0\n"},
        {"POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        // Framing the server cannot be sure of ends the connection, with
        // the chunk bytes unread.
        {"POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\nhello\r\n0\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 40\r\n\r\n"
         "abcGET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: xchunked\r\nContent-Length: 3\r\n\r\n"
         "abc",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nTransfer-Encoding : chunked\r\nContent-Length: 3\r\n\r\n"
         "abc",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"POST /f HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n",
         "HTTP/1.1 501 Not Implemented\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        // An answer saying the connection closes closes it.
        {"GET /forbidden HTTP/1.1\r\nHost: h\r\n\r\nGET /next HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        // A chunked body past the size limit, announced by its first chunk.
        {"POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3200001\r\n",
         "HTTP/1.1 413 Request Entity Too Large\r\nConnection: close\r\nContent-Length: 0"
         "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Client client(server.port);
        ASSERT_TRUE(client.connected);
        client.send(c.request);
        if (c.request.back() == 'b')
            ::shutdown(client.fd(), SHUT_WR);
        EXPECT_EQ(c.answer, client.receive()) << c.request;
        EXPECT_TRUE(client.closed) << c.request;
    }
    EXPECT_TRUE(countsSettle(0));
}

// A client that asks to be told before it sends its body hears "100
// Continue" when the processor starts reading the body, and only then;
// an answer given without the body ends the connection, so that the body
// the client may still send is never read as a request.
TEST_F(WxnHttpServer, AClientWaitingToSendItsBodyIsToldWhenItIsRead)
{
    TestServer server;
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const struct {
        const char* what;
        std::string head;
        std::string body;
        bool interim;
        std::string answer;
    } cases[] = {
        {"a length", "POST /e HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n",
         "hello", true,
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n\r\nPOST /e 5\nhello"},
        {"chunks, in a list and in capitals",
         "PUT /c HTTP/1.1\r\nHost: h\r\nExpect: foo, 100-CONTINUE\r\nTransfer-Encoding: chunked\r\n\r\n",
         "3\r\nabc\r\n0\r\n\r\n", true,
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nPUT /c 3\nabc"},
        {"an empty body",
         "POST /z HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n", "",
         false, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nPOST /z 0\n"},
        {"another expectation",
         "POST /o HTTP/1.1\r\nHost: h\r\nExpect: 100-continued\r\nContent-Length: 2\r\n\r\n", "ok",
         false, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nPOST /o 2\nok"},
    };
    for (const auto& c : cases) {
        Client client(server.port);
        ASSERT_TRUE(client.connected) << c.what;
        client.send(c.head);
        if (c.interim) {
            EXPECT_EQ(interim, client.receive(interim.size())) << c.what;
        }
        client.send(c.body);
        EXPECT_EQ(c.answer, client.receive(c.answer.size())) << c.what;
        // The connection goes on.
        client.send("GET /close HTTP/1.1\r\nHost: h\r\n\r\n");
        const std::string closing = client.receive();
        EXPECT_EQ(0u, closing.find("HTTP/1.1 200 OK\r\nConnection: close\r\n")) << c.what << "\n" << closing;
        EXPECT_TRUE(client.closed) << c.what;
    }

    // Body bytes sent with the head: the client is not waiting.
    {
        Client client(server.port);
        client.send("POST /b HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n"
                    "Connection: close\r\n\r\nab");
        EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nPOST /b 2\nab",
                  client.receive());
        EXPECT_TRUE(client.closed);
    }
    // HTTP/1.0 knows no interim answers: none comes while the server waits
    // for the body.
    {
        Client client(server.port);
        client.send("POST /t HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
        EXPECT_EQ("", client.receive(1, 300));
        client.send("ab");
        EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nPOST /t 2\nab",
                  client.receive());
        EXPECT_TRUE(client.closed);
    }
    // Answered without its body: no interim answer, and the connection
    // ends, so what the client sends next is never taken for a request.
    for (const char* framing : {"Content-Length: 5\r\n", "Transfer-Encoding: chunked\r\n"}) {
        Client client(server.port);
        client.send(std::string("POST /unread HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n") + framing +
                    "\r\n");
        const std::string answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        EXPECT_EQ(answer, client.receive(answer.size())) << framing;
        client.send("GET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ("", client.receive()) << framing;
        EXPECT_TRUE(client.closed) << framing;
    }
    EXPECT_TRUE(countsSettle(0));
}

TEST_F(WxnHttpServer, RepeatedEqualLengthsFrameOneBody)
{
    TestServer server;
    Client client(server.port);
    client.send("POST /same HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n"
                "abcGET /close HTTP/1.1\r\nHost: h\r\n\r\n");
    const std::string answers = client.receive();
    EXPECT_NE(std::string::npos, answers.find("POST /same 3\nabc")) << answers;
    EXPECT_NE(std::string::npos, answers.find("GET /close 0\n")) << answers;
    EXPECT_EQ(2, server.factory.served.load());
}

TEST_F(WxnHttpServer, PipelinedRequestsAreAnsweredInTurn)
{
    TestServer server;
    Client client(server.port);
    client.send("POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc"
                "POST /2 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                "2\r\nde\r\n0\r\n\r\n"
                "GET /close HTTP/1.1\r\nHost: h\r\n\r\n");
    const std::string expected =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n\r\nPOST /1 3\nabc"
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nPOST /2 2\nde"
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: 13"
        "\r\n\r\nGET /close 0\n";
    EXPECT_EQ(expected, client.receive());
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(3, server.factory.served.load());
}

TEST_F(WxnHttpServer, ASlowClientIsFreedWhileOthersAreServed)
{
    QumoConfigManager::getInstance()->setUint32("QUMO", "HTTPConnectionTimeout", 1);
    TestServer server;
    Client slow(server.port);
    ASSERT_TRUE(slow.connected);
    const std::string request = "GET /slow HTTP/1.1\r\nHost: h\r\n\r\n";
    size_t sent = 0;
    bool freed = false;
    // One byte a second; meanwhile other clients are served.
    for (; sent < request.size() && !freed; ++sent) {
        // A send refused because the server has closed the connection is
        // the same freeing, seen from the other side.
        if (!slow.send(request.substr(sent, 1))) {
            freed = true;
            break;
        }
        Client other(server.port);
        other.send("GET /other HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_NE(std::string::npos, other.receive().find("GET /other 0\n"));
        pollfd p = {slow.fd(), POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0) {
            char c;
            freed = ::recv(slow.fd(), &c, 1, 0) <= 0;
        }
    }
    // Freed before the request was whole; how many seconds that took
    // depends on the machine's load, not on the server.
    EXPECT_TRUE(freed);
    EXPECT_LT(sent, request.size());
    EXPECT_TRUE(countsSettle(0));
    EXPECT_GE(server.factory.served.load(), 1);
}

TEST_F(WxnHttpServer, PreProcessingWithoutACommunicationThreadServesNormally)
{
    TestContextHandler::install();
    QumoConfigManager::getInstance()->setBool("QUMO", "PermitRequestPreProcessing", true);
    TestServer server;
    Client client(server.port);
    client.send("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(std::string::npos, client.answer("GET /x 0\n").find("GET /x 0\n"));
    EXPECT_GE(TestContextHandler::entryCalls(), 1u);
    QumoConfigManager::getInstance()->setBool("QUMO", "PermitRequestPreProcessing", false);
}

// Request pre-processing on, with the test context handler's communication
// thread in the given mode; both back to their defaults afterwards.
class PreProcessing {
public:
    explicit PreProcessing(TchCommunication mode)
    {
        TestContextHandler::install();
        TestContextHandler::reset();
        TestContextHandler::setCommunication(mode);
        QumoConfigManager::getInstance()->setBool("QUMO", "PermitRequestPreProcessing", true);
    }
    ~PreProcessing()
    {
        QumoConfigManager::getInstance()->setBool("QUMO", "PermitRequestPreProcessing", false);
        TestContextHandler::reset();
    }
};

TEST_F(WxnHttpServer, TheCommunicationThreadMayServeAConnectionItself)
{
    PreProcessing hook(TCH_HANDLE);
    TestServer server;
    Client client(server.port);
    ASSERT_TRUE(client.connected);
    client.send("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
    // What the handler wrote, then the close; the request is never read.
    EXPECT_EQ(TEST_CONTEXT_HANDLER_HANDLED_TEXT, client.receive());
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(1u, TestContextHandler::handleRequestCalls());
    EXPECT_EQ(0, server.factory.served.load());
    EXPECT_TRUE(countsSettle(0));
    EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries());
}

// The server log's lines above a severity, while it lives (the log owns
// the destination it is given).
class ServerLogLines {
public:
    using Severity = qumo::log::ILogDestination::Severity;
    ServerLogLines() { WXNLog::Initialize(WXNLog::CIMOMLOG, new Destination(_lines), "cimomlog.txt"); }
    ~ServerLogLines() { WXNLog::close(WXNLog::CIMOMLOG); }
    std::vector<std::string> atOrAbove(Severity level)
    {
        std::lock_guard<std::mutex> guard(_lines.lock);
        std::vector<std::string> texts;
        for (const auto& line : _lines.lines)
            if (line.first <= level)
                texts.push_back(line.second);
        return texts;
    }

private:
    struct Lines {
        std::mutex lock;
        std::vector<std::pair<Severity, std::string>> lines;
    };
    class Destination : public qumo::log::ILogDestination {
    public:
        explicit Destination(Lines& lines) : _to(lines) {}
        void log(const char*, Severity severity, uint32_t, const char* msg) override
        {
            std::lock_guard<std::mutex> guard(_to.lock);
            _to.lines.push_back({severity, msg ? msg : ""});
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}

    private:
        Lines& _to;
    };
    Lines _lines;
};

// A request whose handler fails with something other than an HTTP or a
// network error gets no answer; the log says whose and why.
TEST_F(WxnHttpServer, ARequestWhoseHandlerFailsIsResetAndNamedInTheLog)
{
    TestServer server;
    ASSERT_GT(server.port, 0);
    std::vector<std::string> lines;
    {
        ServerLogLines log;
        Client client(server.port);
        ASSERT_TRUE(client.connected);
        client.send("GET /fails HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_EQ("", client.receive());
        EXPECT_TRUE(client.closed);
        ASSERT_TRUE(countsSettle(0));
        lines = log.atOrAbove(qumo::log::ILogDestination::LOGSEV_WARNING);
        sockaddr_in self = {};
        socklen_t size = sizeof(self);
        ASSERT_EQ(0, getsockname(client.fd(), reinterpret_cast<sockaddr*>(&self), &size));
        const std::string local = "127.0.0.1:" + std::to_string(ntohs(self.sin_port));
        ASSERT_EQ(1u, lines.size()) << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ("The connection of the client " + local +
                      " was reset: serving its request failed: The CIMOM is shutting down.",
                  lines[0]);
    }
}

TEST_F(WxnHttpServer, AThrowingPreProcessingHookClosesAndGivesThePlacesBack)
{
    // One place overall and per host: a place kept by a failed connection
    // would turn the next client away.
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setUint32("Security", "ExternalConnectionLimit", 1);
    settings->setUint32("Security", "ExternalConnectionLimitPerHost", 1);
    PreProcessing hook(TCH_THROW_WEXA);
    TestServer server("::1");
    ASSERT_GT(server.port, 0);
    const TchCommunication throws[] = {TCH_THROW_WEXA, TCH_THROW_OTHER, TCH_THROW_WEXA};
    for (TchCommunication mode : throws) {
        TestContextHandler::setCommunication(mode);
        Client client(server.port, true);
        ASSERT_TRUE(client.connected) << mode;
        client.send("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ("", client.receive()) << mode;
        EXPECT_TRUE(client.closed) << mode;
        ASSERT_TRUE(countsSettle(0)) << mode;
        EXPECT_EQ(0, WXNHTTPServerListener::getHostConnectionCount("0:0:0:0:0:0:0:1")) << mode;
        EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries()) << mode;
    }
    EXPECT_EQ(3u, TestContextHandler::handleRequestCalls());
    EXPECT_EQ(0, server.factory.served.load());

    TestContextHandler::setCommunication(TCH_DECLINE);
    Client client(server.port, true);
    client.send("GET /after HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(std::string::npos, client.receive().find("GET /after 0\n"));
    EXPECT_EQ(1, server.factory.served.load());
}

TEST_F(WxnHttpServer, ADecliningCommunicationThreadLeavesTheConnectionServed)
{
    PreProcessing hook(TCH_DECLINE);
    TestServer server;
    Client client(server.port);
    // Offered once per connection, not per request.
    client.send("GET /one HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(std::string::npos, client.answer("GET /one 0\n").find("GET /one 0\n"));
    client.send("GET /two HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(std::string::npos, client.receive().find("GET /two 0\n"));
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(1u, TestContextHandler::handleRequestCalls());
    EXPECT_EQ(2, server.factory.served.load());
    EXPECT_TRUE(countsSettle(0));
}

TEST_F(WxnHttpServer, AConnectionClosedUnusedGivesItsPlacesBack)
{
    TestServer server;
    for (int i = 0; i < 3; ++i) {
        Client client(server.port);
        ASSERT_TRUE(client.connected);
    }
    EXPECT_TRUE(countsSettle(0));
    EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries());
    EXPECT_EQ(0, server.factory.served.load());
}

TEST_F(WxnHttpServer, AdmissionLimitsAndTheIPFilter)
{
    QumoConfigManager::getInstance()->setUint32("Security", "ExternalConnectionLimitPerHost", 1);
    // Not the IPv4 loop-back text, so the limits apply.
    TestServer server("::1");
    ASSERT_GT(server.port, 0);
    Client first(server.port, true);
    first.send("GET /first HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(std::string::npos, first.answer("GET /first 0\n").find("GET /first 0\n"));
    EXPECT_EQ(1, WXNHTTPServerListener::getConnectionCount());

    Client second(server.port, true);
    second.send("GET /second HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ("", second.receive());
    EXPECT_TRUE(second.closed);
    EXPECT_EQ(1, WXNHTTPServerListener::getConnectionCount());
    EXPECT_EQ(1, WXNHTTPServerListener::getHostConnectionCount("0:0:0:0:0:0:0:1"));

    first.close();
    ASSERT_TRUE(countsSettle(0));
    server.filter.allow = false;
    Client refused(server.port, true);
    refused.send("GET /refused HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ("", refused.receive());
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ("0:0:0:0:0:0:0:1", server.filter.lastPeer());
    EXPECT_TRUE(countsSettle(0));
    EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries());
    EXPECT_EQ(1, server.factory.served.load());
}

TEST_F(WxnHttpServer, TheLoopBackListenerCountsButNeverRefuses)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setUint32("Security", "ExternalConnectionLimit", 1);
    settings->setUint32("Security", "ExternalConnectionLimitPerHost", 1);
    TestServer server;
    Client first(server.port);
    Client second(server.port);
    for (Client* c : {&first, &second})
        c->send("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(std::string::npos, first.answer("GET /x 0\n").find("GET /x 0\n"));
    EXPECT_NE(std::string::npos, second.answer("GET /x 0\n").find("GET /x 0\n"));
    EXPECT_EQ(2, WXNHTTPServerListener::getConnectionCount());
    EXPECT_EQ(2, WXNHTTPServerListener::getHostConnectionCount("127.0.0.1"));
    first.close();
    second.close();
    EXPECT_TRUE(countsSettle(0));
}

}  // namespace
