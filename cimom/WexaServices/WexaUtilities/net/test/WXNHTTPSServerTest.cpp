// HTTPS end to end on a loop-back port: a secure listener of the HTTP server
// takes TLS connections from the HTTP client, which verifies the server,
// and answers through TLS; a client that does not trust the server gets no
// answer.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "HTTPSTestServer.h"
#include "TlsTestCertificates.h"
#include "WXNHTTPClient.h"
#include "WXNNetException.h"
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
