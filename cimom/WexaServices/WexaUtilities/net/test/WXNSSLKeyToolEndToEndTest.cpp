// What the key and certificate tool writes, used by real tools on loop-back
// ports: openssl s_client and curl talk to an HTTPS listener of the HTTP
// server that shows a certificate the tool generated; openssl reads the
// tool's key, request, certificate and PKCS#12 files; a TLS client socket
// refuses a server it does not trust or whose name does not match; and the
// first connection of a fresh installation makes the pass phrase, key and
// certificate without logging errors about them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "CertificateInfo.h"
#include "HTTPSTestServer.h"
#include "KeyToolTestSupport.h"
#include "Passphrase.h"
#include "QumoConfigManager.h"
#include "WXNNetException.h"
#include "WXNNetUtil.h"
#include "WXNSSLKeyTool.h"
#include "WXNSSLSocket.h"
#include "X509Subject.h"

using namespace keytooltest;

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every command is bounded, so a peer that never answers cannot hang the
// test.
std::string bounded(const std::string& command, int* status)
{
    return run("timeout 30 " + command + " 2>&1", status);
}

// One request over a TLS client socket that verifies the server against
// the trusted store and expects the given name; the answer's first line.
std::string requestAs(int port, const char* expectedName)
{
    WXNSSLSocket client(sockettest::address("127.0.0.1", port), 10000, SSL_VER_VERIFY_PEER, true,
                        false);
    client.setExpectedHostName(expectedName);
    std::string answer;
    try {
        client.connect();
        const std::string request = "GET /check HTTP/1.0\r\n\r\n";
        client.put(request.data(), request.size());
        char buffer[256];
        const int n = client.get(buffer, sizeof(buffer));
        if (n > 0)
            answer.assign(buffer, static_cast<size_t>(n));
    } catch (const WXNNetException& e) {
        answer = "refused: " + str(e.GetMessageText());
    } catch (const WexaBaseException& e) {
        answer = "refused: " + str(e.getMessage());
    }
    client.closesocket();
    return answer.substr(0, answer.find('\r'));
}

}  // namespace

TEST(WXNSSLKeyToolEndToEnd, OpensslAndCurlTalkToAServerShowingAGeneratedCertificate)
{
    Installation inst;
    QumoConfigManager::getInstance()->setString("Security", "SSLCAFile", "server.crt");
    ASSERT_TRUE(WXNSSLKeyTool::generateCertificate());
    const std::string host = str(WXNNetUtil::getLocalHostName());
    ASSERT_FALSE(host.empty());

    int status = -1;
    const std::string described =
        bounded("openssl x509 -in '" + inst.certFile() + "' -noout -serial -subject -text",
                &status);
    EXPECT_EQ(0, status) << described;
    EXPECT_TRUE(contains(described, "CN = " + host)) << described;
    EXPECT_TRUE(contains(described, "O = VANTOR Corporation")) << described;
    EXPECT_TRUE(contains(described, "sha256WithRSAEncryption")) << described;
    // A random positive 64-bit serial: 16 hexadecimal digits.
    const size_t serial = described.find("serial=");
    ASSERT_NE(std::string::npos, serial) << described;
    EXPECT_EQ(16u, described.find('\n', serial) - serial - 7) << described;

    wxnhttptest::SecureServer server;
    ASSERT_GT(server.port, 0);
    const std::string port = std::to_string(server.port);

    const std::string handshake =
        bounded("openssl s_client -connect 127.0.0.1:" + port + " -CAfile '" + inst.certFile() +
                    "' -verify_return_error -brief </dev/null",
                &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Verification: OK")) << handshake;
    EXPECT_TRUE(contains(handshake, "Protocol version: TLSv1.")) << handshake;

    const std::string fetched =
        bounded("curl -sS --max-time 20 --cacert '" + inst.certFile() + "' --resolve " + host +
                    ":" + port + ":127.0.0.1 --data-binary hello https://" + host + ":" + port +
                    "/echo",
                &status);
    EXPECT_EQ(0, status) << fetched;
    EXPECT_TRUE(contains(fetched, "POST /echo 5\nhello")) << fetched;

    // curl refuses the same server under a name the certificate does not
    // carry.
    const std::string misnamed =
        bounded("curl -sS --max-time 20 --cacert '" + inst.certFile() +
                    "' --resolve cimhost.example:" + port + ":127.0.0.1 https://cimhost.example:" +
                    port + "/echo",
                &status);
    EXPECT_NE(0, status) << misnamed;
}

// A suite of its own: the security settings are read once per process.
TEST(WXNSSLKeyToolFirstStart, AFirstConnectionMakesTheCertificateWithoutLoggingErrors)
{
    Installation inst;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setString("Security", "SSLCAFile", "server.crt");
    settings->setBool("Security", "GenerateCertificate", true);
    wxnhttptest::SecureServer server;
    ASSERT_GT(server.port, 0);
    serverLog().clear();

    int status = -1;
    const std::string handshake =
        bounded("openssl s_client -connect 127.0.0.1:" + std::to_string(server.port) +
                    " -brief </dev/null",
                &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Protocol version: TLSv1.")) << handshake;
    EXPECT_TRUE(wxntest::exists(inst.certFile()));
    // Neither errors nor warnings about the files it is about to make.
    for (const sockettest::Recorder::Line& l : serverLog().lines())
        EXPECT_GT(l.severity, qumo::log::ILogDestination::LOGSEV_WARNING)
            << l.source << ": " << l.text;
}

// A suite of its own: the tool keeps the first installation it served.
TEST(WXNSSLKeyToolFiles, OpensslReadsTheKeyRequestCertificateAndPkcs12)
{
    Installation inst;
    CertificateInfo info;
    info.setSubjectName(WXNSmrPtr<X509Subject>(
        new X509Subject("cimhost", "US", "", "", "Test Org", "", "")));
    tool().generateCertificate(info, "key pass phrase");
    wxntest::writeFile(inst.file("request.csr"),
                       text(tool().generateCSR(WXNSmrPtr<X509Subject>(
                           new X509Subject("cimhost", "US", "", "", "Test Org", "", "")))));
    WXNSecureBuffer pkcs12;
    WXNString pkcs12Phrase;
    tool().exportCertificateAndKey(pkcs12, pkcs12Phrase);
    wxntest::writeFile(inst.file("export.p12"), text(pkcs12));
    ::setenv("KEYTOOL_KEY_PASS", Passphrase::GetPassphrase().buffer(), 1);
    ::setenv("KEYTOOL_P12_PASS", pkcs12Phrase.buffer(), 1);

    struct Case {
        const char* name;
        std::string command;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"key", "openssl rsa -in '" + inst.keyFile() + "' -passin env:KEYTOOL_KEY_PASS -check -noout",
         "RSA key ok"},
        {"request", "openssl req -in '" + inst.file("request.csr") + "' -verify -noout -subject",
         "verify OK"},
        {"certificate", "openssl x509 -in '" + inst.certFile() + "' -noout -subject -issuer",
         "CN = cimhost"},
        {"PKCS#12", "openssl pkcs12 -legacy -info -in '" + inst.file("export.p12") +
                        "' -passin env:KEYTOOL_P12_PASS -nodes",
         "-----BEGIN CERTIFICATE-----"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = bounded(c.command, &status);
        EXPECT_EQ(0, status) << c.name << ": " << out;
        EXPECT_TRUE(contains(out, c.expected)) << c.name << ": " << out;
    }
    // The PKCS#12 holds the private key, and no other pass phrase opens the
    // key file.
    int status = -1;
    const std::string bundle = bounded("openssl pkcs12 -legacy -in '" + inst.file("export.p12") +
                                           "' -passin env:KEYTOOL_P12_PASS -nodes -nocerts",
                                       &status);
    EXPECT_TRUE(contains(bundle, "PRIVATE KEY-----")) << bundle;
    bounded("openssl rsa -in '" + inst.keyFile() + "' -passin pass:wrong -noout", &status);
    EXPECT_NE(0, status);
}

TEST(WXNSSLKeyToolEndToEnd, AClientRefusesAnUntrustedOrMisnamedServer)
{
    Installation inst;
    QumoConfigManager& c = *QumoConfigManager::getInstance();
    c.setString("Security", "SSLCAFile", "server.crt");
    CertificateInfo info;
    info.setSubjectName(WXNSmrPtr<X509Subject>(
        new X509Subject("cimhost.test", "US", "", "", "Test Org", "", "")));
    tool().generateCertificate(info, WXNString());
    {
        wxnhttptest::SecureServer server;
        ASSERT_GT(server.port, 0);
        const std::string answered = requestAs(server.port, "cimhost.test");
        EXPECT_TRUE(startsWith(answered, "HTTP/1.0 200")) << answered;
        const std::string misnamed = requestAs(server.port, "other.test");
        EXPECT_TRUE(startsWith(misnamed, "refused: ")) << misnamed;
    }
    // A second certificate of the same name that the client does not trust.
    ASSERT_TRUE(inst.makePair("untrusted", "cimhost.test"));
    c.setString("Security", "SSLCertFile", "untrusted.crt");
    c.setString("Security", "SSLKeyFile", "untrusted.key");
    {
        wxnhttptest::SecureServer server;
        ASSERT_GT(server.port, 0);
        const std::string untrusted = requestAs(server.port, "cimhost.test");
        EXPECT_TRUE(startsWith(untrusted, "refused: ")) << untrusted;
    }
}
