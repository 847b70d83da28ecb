// HTTPS end to end on a loop-back port: a secure listener of the HTTP server
// takes TLS connections from the HTTP client, which verifies the server,
// and answers through TLS; a client that does not trust the server gets no
// answer; a client that trickles its handshake in is cut off.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "HTTPSTestServer.h"
#include "QumoConfigManager.h"
#include "TlsTestCertificates.h"
#include "WXNHTTPClient.h"
#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "socket_test_support.h"

namespace {

using wxnhttptest::SecureServer;

std::string answer(WXNHTTPClient& client, const char* body)
{
    std::unique_ptr<std::istream> in(client.post("/echo", WXNString(body)));
    std::string text((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    in.reset();
    client.close();
    return text;
}

}  // namespace

TEST(WXNHTTPSServer, ATricklingHandshakeIsCutOffAtTheConnectionTimeOut)
{
    ::signal(SIGPIPE, SIG_IGN);
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    QumoConfigManager::getInstance()->setUint32("QUMO", "HTTPConnectionTimeout", 1);
    // The TLS library starts on this thread, as with a client of the
    // server, not on the listener's: its process-wide state then ends with
    // the process.
    WXNSSLSocket unused(sockettest::address("127.0.0.1", 1), 1000, SSL_VER_VERIFY_NONE, true,
                        false);
    SecureServer server;
    ASSERT_GT(server.port, 0);
    wxnhttptest::Client slow(server.port);
    ASSERT_TRUE(slow.connected);
    // The head of a ClientHello record, a byte every 200 ms: each receive
    // of the server gets something long before a receive time-out.
    const std::string hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"
                            "0123456789abcdefghijklmnopqrstuv",
                            43);
    const auto started = std::chrono::steady_clock::now();
    bool cut = false;
    size_t sent = 0;
    for (; sent < hello.size() && !cut; ++sent) {
        if (!slow.send(hello.substr(sent, 1))) {
            cut = true;
            break;
        }
        pollfd p = {slow.fd(), POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char c;
            cut = ::recv(slow.fd(), &c, 1, 0) <= 0;
        }
    }
    const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
    EXPECT_TRUE(cut) << "after " << sent << " bytes";
    // One second allowed; more is the machine's load, far less than the
    // 8.6 s the whole trickle takes.
    EXPECT_LT(tookMs, 5000);
    for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
        ::usleep(10000);
    EXPECT_EQ(0, WXNHTTPServerListener::getConnectionCount());
    EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries());
}

TEST(WXNHTTPSServer, AnswersAVerifyingClientThroughTls)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    SecureServer server;
    ASSERT_GT(server.port, 0);
    for (int round = 0; round < 2; ++round) {
        WXNHTTPClient client(server.url("").c_str(), true, false, 10000, true);
        const std::string text = answer(client, "hello");
        EXPECT_EQ(0u, text.find("HTTP/1.0 200")) << text;
        // The text form of the body ends in CRLF: 7 bytes.
        EXPECT_NE(std::string::npos, text.find("POST /echo 7\nhello")) << text;
    }
}

TEST(WXNHTTPSServer, AClientThatDoesNotTrustTheServerGetsNoAnswer)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    // The server shows "b"; clients trust only "a".
    certs.use("b", "a");
    SecureServer server;
    ASSERT_GT(server.port, 0);
    WXNHTTPClient client(server.url("").c_str(), true, false, 10000, true);
    bool answered = false;
    try {
        answered = answer(client, "secret").find("secret") != std::string::npos;
    } catch (const WexaBaseException&) {
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(answered);
}
