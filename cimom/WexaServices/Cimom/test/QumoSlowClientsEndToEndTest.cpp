// The real program qumo and clients that read its answers slowly, with a
// connection time-out of 2 s: one that reads a large answer steadily on a
// kept connection, over HTTP (a socket client) and over HTTPS (openssl
// s_client behind a relay that reads slowly), gets all of it, however long
// after the server wrote its last byte it reads it; one that reads nothing
// of its answer is cut once it has taken nothing for the time-out, and the
// log names it.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "RelayTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

// 1.25 MB: more than a client reading 8 KB every 20 ms takes in the 2 s
// after the server has written the last of it into the system's buffers.
const size_t FILE_SIZE = 1280 * 1024;
const size_t STEP = 8192;
const int PAUSE_MS = 20;
const int RECEIVE_BUFFER = 16384;

std::string fileBytes()
{
    std::string bytes(FILE_SIZE, '\0');
    for (size_t i = 0; i < FILE_SIZE; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 257) % 256);
    return bytes;
}

// A kept connection's GET of the file: no "Connection: close".
const char REQUEST[] = "GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The answer's length once its head is whole: head and Content-Length
// body; 0 before.
size_t answerLength(const std::string& received)
{
    const size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    const std::string field = "Content-Length: ";
    const size_t at = received.find(field);
    if (at == std::string::npos || at > end)
        return 0;
    return end + 4 + std::stoul(received.substr(at + field.size()));
}

// Reads at the pace until the whole answer is there or the connection ends.
rawclient::Exchange readSlowly(int fd)
{
    rawclient::Exchange e;
    e.connected = true;
    char buffer[STEP];
    for (;;) {
        const size_t whole = answerLength(e.received);
        if (whole > 0 && e.received.size() >= whole)
            return e;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            e.ended = true;
            e.reset = n < 0 && errno == ECONNRESET;
            return e;
        }
        e.received.append(buffer, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_MS));
    }
}

class QumoSlowClientsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        ASSERT_GT(httpPort, 0);
        ASSERT_GT(httpsPort, 0);
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.moreQumoSettings = servertest::setting("HTTPConnectionTimeout", "uint32", "2");
        conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::writeFile(dir + "/www/large.bin", file);
        server.reset(new Server(conf, dir));
        ASSERT_TRUE(servertest::startedUp(*server, dir)) << server->output() << serverLog(dir);
    }
    void TearDown() override
    {
        if (server) {
            EXPECT_EQ(4, server->terminate()) << server->output();
        }
    }

    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const std::string file = fileBytes();
    int httpPort = 0;
    int httpsPort = 0;
    std::string conf;
    std::unique_ptr<Server> server;
};

// The head of an answer and whether its body is the file's bytes.
void expectTheFile(const std::string& answer, const char* how)
{
    SCOPED_TRACE(how);
    EXPECT_EQ("HTTP/1.1 200 OK", answer.substr(0, answer.find("\r\n")));
    const size_t end = answer.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, end) << answer.substr(0, 400);
    const std::string body = answer.substr(end + 4);
    EXPECT_EQ(fileBytes().size(), body.size());
    EXPECT_TRUE(body == fileBytes()) << "the body is not the file's bytes";
}

// Before, the server waited for the next request from the moment it had
// written the answer into the system's buffers, and at the time-out reset
// the connection under what the client had still to read.
TEST_F(QumoSlowClientsEndToEnd, ASteadyReaderGetsAllOfALargeAnswer)
{
    {
        const int fd = rawclient::connectTo(httpPort, RECEIVE_BUFFER);
        ASSERT_GE(fd, 0);
        rawclient::sendAll(fd, REQUEST);
        const rawclient::Exchange e = readSlowly(fd);
        ::close(fd);
        EXPECT_FALSE(e.reset) << "reset after " << e.received.size() << " bytes";
        expectTheFile(e.received, "HTTP, a socket client");
    }
    {
        relaytest::Pace slow;
        slow.step = STEP;
        slow.pauseMs = PAUSE_MS;
        slow.receiveBuffer = RECEIVE_BUFFER;
        relaytest::Relay relay(httpsPort, slow);
        ASSERT_GT(relay.port(), 0);
        const std::string request = dir + "/request";
        const std::string answer = dir + "/answer";
        servertest::writeFile(request, REQUEST);
        // s_client ends when the server, the answer taken, lets the idle
        // connection go.
        servertest::run("timeout 120 openssl s_client -quiet -ign_eof -connect 127.0.0.1:" +
                        std::to_string(relay.port()) + " < " + servertest::quoted(request) + " > " +
                        servertest::quoted(answer) + " 2>/dev/null");
        expectTheFile(wxn_test::readFile(answer), "HTTPS, openssl s_client");
    }
    // Neither connection failed: no cut, and no error of the connections
    // (this configuration loads no protocol adapters, which is logged).
    const std::string log = serverLog(dir);
    EXPECT_FALSE(contains(log, "Cut the connection")) << log;
    EXPECT_FALSE(contains(log, "-E- WXN")) << log;
    EXPECT_FALSE(contains(log, "-E- WebServer")) << log;
}

// Before, nothing was logged, and the server held the connection, its
// thread and the answer until the client sent something. (One that stops
// while the answer is still being written is let go by the send time-out,
// now the connection time-out too: the socket's tests show it.)
TEST_F(QumoSlowClientsEndToEnd, AClientThatTakesNothingIsCutAndNamed)
{
    const int fd = rawclient::connectTo(httpPort, 4096);
    ASSERT_GE(fd, 0);
    const int port = relaytest::localPort(fd);
    rawclient::sendAll(fd, REQUEST);
    const std::string line = "-I- WXNHTTPServerWorker: Cut the connection of the client 127.0.0.1:" +
                             std::to_string(port) + ": it took nothing of its answer for 2 s";
    EXPECT_TRUE(cimomtest::waitUntil([&] { return contains(serverLog(dir), line); }, 60))
        << serverLog(dir);
    rawclient::Exchange e;
    rawclient::receiveToEnd(fd, e, 30);
    ::close(fd);
    EXPECT_TRUE(e.ended);
    EXPECT_TRUE(e.reset);
    EXPECT_LT(e.received.size(), FILE_SIZE);
}

}  // namespace
