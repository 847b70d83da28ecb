// The real program qumo with authentication on and an HTTPS port: a
// request without credentials or with a wrong password gets 401, an
// account made through the legacy security manager's user manager is let
// in over HTTP and over HTTPS, and the HTTPS port shows a certificate the
// server generated on its first start, with which openssl completes the
// handshake. Text from requests reaches the logs escaped, session
// identifiers only as tags, and the first start's certificate and pass
// phrase are made without error lines. A session opened over HTTPS is not
// accepted over plain HTTP, where a login gets a session of its own. A
// client that sends no TLS to the HTTPS port, or resets its idle TLS
// connection, is one information line naming it, and a connection's steps
// are trace lines.
#include <sys/stat.h>

#include <cctype>
#include <regex>
#include <sstream>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "RelayTestSupport.h"

namespace {

using servertest::contains;
using servertest::freePort;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-e2e-pass";
const char OperatorPassword[] = "0perator:with colon";

// A configuration with authentication on, an HTTP and an HTTPS port, in a
// scratch directory.
class QumoServerSecurityEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        httpPort = freePort();
        httpsPort = freePort();
        ASSERT_GT(httpPort, 0);
        ASSERT_GT(httpsPort, 0);
        ASSERT_NE(httpPort, httpsPort);
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        conf = servertest::writeServerConfig(dir, httpPort, options);
    }

    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int httpPort = 0;
    int httpsPort = 0;
    std::string conf;
};

TEST_F(QumoServerSecurityEndToEnd, CredentialsOverHttpAndHttpsWithAGeneratedCertificate)
{

    ASSERT_EQ(0, servertest::createAccount(conf, dir, AdminPassword, "operator", OperatorPassword,
                                           "monitor"))
        << servertest::accountOutput(dir);
    const std::string certFile = dir + "/certs/server.crt";
    struct stat st;
    ASSERT_NE(0, stat(certFile.c_str(), &st)) << "no certificate before the server's first start";

    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);

    // The first handshake makes the certificate; openssl then verifies the
    // server against it.
    int status = -1;
    std::string handshake = servertest::tlsHandshake(httpsPort, "", &status);
    EXPECT_TRUE(contains(handshake, "CONNECTION ESTABLISHED")) << handshake << serverLog(dir);
    ASSERT_EQ(0, stat(certFile.c_str(), &st)) << serverLog(dir);
    EXPECT_EQ(0600u, st.st_mode & 0777);
    handshake = servertest::tlsHandshake(httpsPort, certFile, &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Verification: OK")) << handshake;
    EXPECT_TRUE(contains(handshake, "Protocol version: TLSv1.")) << handshake;

    const std::string operatorLogin = std::string("operator:") + OperatorPassword;
    struct Case {
        const char* name;
        std::string credentials;
        int status;
    } cases[] = {
        {"no credentials", "", 401},
        {"wrong password", "operator:wrong", 401},
        {"unknown user", "nobody:" + std::string(OperatorPassword), 401},
        {"password of another account", std::string("operator:") + AdminPassword, 401},
        {"account made through the user manager", operatorLogin, 200},
        {"default administrator", std::string("admin:") + AdminPassword, 200},
    };
    const std::string bases[] = {"http://127.0.0.1:" + std::to_string(httpPort),
                                 "https://127.0.0.1:" + std::to_string(httpsPort)};
    for (const std::string& base : bases) {
        for (const Case& c : cases) {
            Reply r = servertest::curl(base + "/hello.txt", c.credentials);
            EXPECT_EQ(c.status, r.status) << base << ": " << c.name << "\n" << r.headers;
            if (c.status == 401) {
                EXPECT_TRUE(contains(r.headers, "WWW-Authenticate: Basic realm="))
                    << base << ": " << c.name;
                EXPECT_EQ("", r.body) << base << ": " << c.name;
            } else {
                EXPECT_EQ("hello from qumo\n", r.body) << base << ": " << c.name;
            }
        }
    }

    // Passwords never reach the logs.
    const std::string logs = serverLog(dir) + wxn_test::readFile(dir + "/logs/securitylog.txt");
    EXPECT_FALSE(contains(logs, OperatorPassword));
    EXPECT_FALSE(contains(logs, AdminPassword));
    EXPECT_EQ(4, server.terminate()) << server.output();
}

TEST_F(QumoServerSecurityEndToEnd, RequestTextIsLoggedEscapedAndSessionsOnlyAsTags)
{
    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);

    // The first HTTPS connection makes the pass phrase, key and certificate.
    int status = -1;
    const std::string handshake = servertest::tlsHandshake(httpsPort, "", &status);
    EXPECT_TRUE(contains(handshake, "CONNECTION ESTABLISHED")) << handshake << serverLog(dir);

    const std::string base = "http://127.0.0.1:" + std::to_string(httpPort);
    const std::string admin = std::string("admin:") + AdminPassword;
    // A user name holding a line feed, with a wrong password.
    EXPECT_EQ(401, servertest::curl(base + "/hello.txt", "eve\nFORGED-BY-NAME:wrong").status);
    // A decoded path holding one, after a log-in.
    EXPECT_NE(200, servertest::curl(base + "/nothing%0aFORGED-BY-PATH", admin).status);
    const Reply login = servertest::curl(base + "/hello.txt", admin);
    EXPECT_EQ(200, login.status);
    const std::string field = "Set-Cookie: QumoSecurity=";
    const size_t at = login.headers.find(field);
    ASSERT_NE(std::string::npos, at) << login.headers;
    const std::string id = login.headers.substr(at + field.size(), 36);
    EXPECT_EQ(4, server.terminate()) << server.output();

    const std::string security = wxn_test::readFile(dir + "/logs/securitylog.txt");
    std::string logs = serverLog(dir) + security;
    EXPECT_FALSE(contains(logs, "\nFORGED"));
    EXPECT_TRUE(contains(logs, "eve\\x0aFORGED-BY-NAME")) << logs;
    EXPECT_TRUE(contains(logs, "/nothing\\x0aFORGED-BY-PATH")) << logs;
    // The failure is summed; what is left of the sums is written at the end.
    EXPECT_TRUE(contains(security, " for user \"eve\\x0aFORGED-BY-NAME\": 1 refused after checking, 0 refused "
                                   "unchecked, from 1 client\n"))
        << security;
    for (char& c : logs)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t from = 0; from + 6 <= id.size(); ++from) {
        std::string piece = id.substr(from, 6);
        for (char& c : piece)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(contains(logs, piece)) << piece;
    }
    EXPECT_FALSE(contains(logs, "could not read from the passphrase file"));
    EXPECT_FALSE(contains(logs, "error retrieving the certificate"));
}

// The status of one GET with curl, sending cookie (a "name=value" text)
// when not empty and Basic credentials when not empty; the answer's
// session identifier, if it set one, in session.
int getWithCookie(const std::string& url, const std::string& credentials,
                  const std::string& cookie, std::string& session)
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    std::string command = "curl -s -k --max-time 30 -o /dev/null -D " + servertest::quoted(head) +
                          " -w '%{http_code}'";
    if (!credentials.empty())
        command += " -u " + servertest::quoted(credentials);
    if (!cookie.empty())
        command += " -H " + servertest::quoted("Cookie: " + cookie);
    const int status = atoi(servertest::run(command + " " + servertest::quoted(url)).c_str());
    const std::string headers = wxn_test::readFile(head);
    const std::string field = "Set-Cookie: QumoSecurity=";
    const size_t at = headers.find(field);
    session = at == std::string::npos ? "" : headers.substr(at + field.size(), 36);
    return status;
}

TEST_F(QumoServerSecurityEndToEnd, ATlsSessionIsNeverAcceptedInTheClear)
{
    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    const std::string http = "http://127.0.0.1:" + std::to_string(httpPort) + "/hello.txt";
    const std::string https = "https://127.0.0.1:" + std::to_string(httpsPort) + "/hello.txt";
    const std::string admin = std::string("admin:") + AdminPassword;

    std::string tlsSession;
    ASSERT_EQ(200, getWithCookie(https, admin, "", tlsSession)) << serverLog(dir);
    ASSERT_EQ(36u, tlsSession.size());
    std::string plainSession;
    ASSERT_EQ(200, getWithCookie(http, admin, "", plainSession));
    ASSERT_EQ(36u, plainSession.size());
    EXPECT_NE(tlsSession, plainSession) << "a plain login was handed the TLS session";
    // The same logins again keep their own sessions.
    std::string again;
    EXPECT_EQ(200, getWithCookie(https, admin, "", again));
    EXPECT_EQ(tlsSession, again);
    EXPECT_EQ(200, getWithCookie(http, admin, "", again));
    EXPECT_EQ(plainSession, again);

    const struct {
        const char* what;
        const std::string& url;
        const std::string& session;
        int status;
    } rows[] = {
        {"TLS session over HTTPS", https, tlsSession, 200},
        {"TLS session over HTTP", http, tlsSession, 401},
        {"plain session over HTTP", http, plainSession, 200},
        {"plain session over HTTPS", https, plainSession, 200},
    };
    for (const auto& row : rows) {
        std::string issued;
        EXPECT_EQ(row.status, getWithCookie(row.url, "", "QumoSecurity=" + row.session, issued))
            << row.what;
        EXPECT_EQ("", issued) << row.what;
    }
    EXPECT_EQ(4, server.terminate()) << server.output();
}

// The server log's lines from from on, each from its severity on.
std::vector<std::string> linesFrom(const std::string& log, size_t from)
{
    static const std::regex severity("-[A-Z]- ");
    std::vector<std::string> lines;
    std::istringstream in(log.substr(from < log.size() ? from : log.size()));
    for (std::string line; std::getline(in, line);) {
        std::smatch at;
        lines.push_back(std::regex_search(line, at, severity) ? line.substr(at.position(0)) : line);
    }
    return lines;
}

// Clients that end a TLS connection themselves (plain HTTP or another
// protocol sent to the HTTPS port, an idle connection reset) are named in
// one information line each, and leave no error or warning: both were
// error lines, the reset one naming nobody. The handshake's steps are
// trace lines, so that connection after connection adds nothing above
// trace.
TEST_F(QumoServerSecurityEndToEnd, ClientsThatEndTheirTlsConnectionAreOneInformationLineEach)
{
    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    int status = -1;
    const std::string handshake = servertest::tlsHandshake(httpsPort, "", &status);
    ASSERT_TRUE(contains(handshake, "CONNECTION ESTABLISHED")) << handshake << serverLog(dir);
    const std::string established =
        "-T- QUMO Webserver: Secure connection has been established with incoming client";
    // What the handshake of the first connection logged is past.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return contains(serverLog(dir), established); }, 30));

    const std::string handshakeLine = "-T- QUMO WebServer: Performing SSL handshake with incoming connection";
    const std::string notCompleted = "-I- WXNSSLSocket::sslAccept: TLS handshake with 127\\.0\\.0\\.1:";
    const struct {
        const char* name;
        std::string sent;        // by a socket client; empty: the case's own client
        std::string line;        // a pattern; CLIENT stands for the client's port
    } cases[] = {
        {"curl speaking plain HTTP", "",
         notCompleted + "[0-9]+ not completed\\. The client sent no TLS handshake: it sent a plain HTTP request"},
        {"a proxy's request", "CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\n",
         notCompleted + "CLIENT not completed\\. The client sent no TLS handshake: it sent a proxy's CONNECT request"},
        {"another protocol", "SSH-2.0-OpenSSH_9.2\r\n",
         notCompleted + "CLIENT not completed\\. The client sent no TLS handshake: what it sent is no TLS record "
                        "\\(wrong version number\\)"},
        {"an idle connection reset", "",
         "-I- WXNSSLSocket: TLS connection with 127\\.0\\.0\\.1:CLIENT ended\\. The client went away: it reset "
         "the connection"},
    };
    const bool reset[] = {false, false, false, true};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const size_t from = serverLog(dir).size();
        int client = -1;
        if (reset[i]) {
            // openssl s_client through a relay, which resets the connection
            // once the server has completed the handshake and waits for a
            // request.
            relaytest::Relay relay(httpsPort);
            ASSERT_GT(relay.port(), 0);
            servertest::run("(timeout 60 openssl s_client -quiet -ign_eof -connect 127.0.0.1:" +
                            std::to_string(relay.port()) + " </dev/null >/dev/null 2>&1 &)");
            ASSERT_TRUE(cimomtest::waitUntil(
                [&] { return contains(serverLog(dir).substr(from), established); }, 30))
                << serverLog(dir).substr(from);
            client = relay.serverSidePort();
            relay.reset();
        } else if (c.sent.empty()) {
            servertest::run("curl -s --max-time 30 -o /dev/null http://127.0.0.1:" + std::to_string(httpsPort) +
                            "/hello.txt");
        } else {
            const int fd = rawclient::connectTo(httpsPort);
            ASSERT_GE(fd, 0);
            client = relaytest::localPort(fd);
            rawclient::sendAll(fd, c.sent);
            rawclient::Exchange e;
            rawclient::receiveToEnd(fd, e, 30);
            ::close(fd);
            EXPECT_TRUE(e.ended);
        }
        std::string pattern = c.line;
        const size_t mark = pattern.find("CLIENT");
        if (mark != std::string::npos)
            pattern.replace(mark, 6, std::to_string(client));
        const std::regex named(pattern);
        std::vector<std::string> lines;
        const bool logged = cimomtest::waitUntil(
            [&] {
                lines = linesFrom(serverLog(dir), from);
                for (const std::string& line : lines)
                    if (std::regex_match(line, named))
                        return true;
                return false;
            },
            30);
        EXPECT_TRUE(logged) << serverLog(dir).substr(from);
        // The one naming the client and nothing else above trace; the
        // handshake's steps before it at trace, for the reset the
        // established one too.
        std::vector<std::string> kept;
        std::vector<std::string> steps;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            if (line.compare(0, 3, "-T-") != 0)
                kept.push_back(line);
            else if (line == handshakeLine || line == established)
                steps.push_back(line);
        }
        ASSERT_EQ(1u, kept.size()) << serverLog(dir).substr(from);
        EXPECT_TRUE(std::regex_match(kept[0], named)) << kept[0];
        std::vector<std::string> expectedSteps{handshakeLine};
        if (reset[i])
            expectedSteps.push_back(established);
        EXPECT_EQ(expectedSteps, steps)
            << serverLog(dir).substr(from);
    }
    EXPECT_EQ(4, server.terminate()) << server.output();
}

}  // namespace
