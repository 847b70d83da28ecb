// A verifying HTTPS client checks that the server's certificate names the
// host of the URL: a trusted certificate for "localhost" answers
// https://localhost, and one for another name (and the loop-back address)
// does not, though it answers https://127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "HTTPSTestServer.h"
#include "TlsTestCertificates.h"
#include "WXNHTTPClient.h"
#include "WexaBaseException.h"
#include "socket_test_support.h"

namespace {

// The body the echo server sends back, or "<refused>".
std::string post(const std::string& url)
{
    try {
        WXNHTTPClient client(url.c_str(), true, false, 10000, true);
        std::unique_ptr<std::istream> in(client.post("/echo", WXNString("hello")));
        const std::string text((std::istreambuf_iterator<char>(*in)),
                               std::istreambuf_iterator<char>());
        in.reset();
        client.close();
        return text.find("hello") != std::string::npos ? "answered" : "<refused>";
    } catch (const WexaBaseException&) {
    } catch (const std::exception&) {
    }
    return "<refused>";
}

}  // namespace

TEST(WXNHTTPClientHostName, TheCertificateMustNameTheUrlsHost)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    // "named" is made out to localhost alone; "other" to another name and
    // the loop-back address: which one a client accepts tells whether it
    // checked the URL's host or the address it connected to.
    const struct {
        const char* name;
        const char* subject;
        const char* altNames;
    } made[] = {{"named", "/CN=localhost", "DNS:localhost"},
                {"other", "/CN=elsewhere.example", "DNS:elsewhere.example,IP:127.0.0.1"}};
    for (const auto& m : made) {
        const std::string command =
            std::string("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -subj ") +
            m.subject + " -addext subjectAltName=" + m.altNames + " -keyout '" +
            certs.file((std::string(m.name) + ".key").c_str()) + "' -out '" +
            certs.file((std::string(m.name) + ".crt").c_str()) + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << m.name;
    }

    certs.use("a", "a");
    wxnhttptest::SecureServer server;
    ASSERT_GT(server.port, 0);
    const std::string port = std::to_string(server.port);
    struct Case {
        const char* identity;  // shown by the server and trusted by the client
        const char* host;
        const char* expected;
    } const cases[] = {
        {"named", "localhost", "answered"},
        {"named", "127.0.0.1", "<refused>"},
        {"other", "localhost", "<refused>"},
        {"other", "127.0.0.1", "answered"},
    };
    for (const Case& c : cases) {
        certs.use(c.identity, c.identity);
        EXPECT_EQ(post(std::string("https://") + c.host + ":" + port), c.expected)
            << c.identity << " at " << c.host;
    }
}
