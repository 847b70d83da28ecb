// TLS connections between two connection objects over a socket pair:
// handshake and traffic, refusal of an untrusted certificate and of a wrong
// host name, bounded reads, early ends, set-up refusals and the alert log.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <list>
#include <memory>
#include <string>

#include <openssl/ssl.h>

#include "TlsTestSupport.h"
#include "TorvaneSSL.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;

namespace {

// A self-signed RSA certificate for localhost (and 127.0.0.1) and its key,
// made by the openssl command.
struct Identity {
    std::string cert;
    std::string key;
};

Identity makeIdentity(const wxntest::TempDir& dir, const std::string& name)
{
    Identity id{dir / (name + ".pem"), dir / (name + ".key")};
    int status = -1;
    tlstest::run("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=localhost "
                 "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                     id.key + " -out " + id.cert + " 2>/dev/null",
                 &status);
    EXPECT_EQ(0, status) << "openssl req for " << name;
    return id;
}

const wxntest::TempDir& dir()
{
    static wxntest::TempDir d;
    return d;
}

const Identity& trusted()
{
    static Identity id = makeIdentity(dir(), "server");
    return id;
}

const Identity& untrusted()
{
    static Identity id = makeIdentity(dir(), "other");
    return id;
}

// Two connected descriptors, each with send and receive time-outs.
struct SocketPair {
    int fd[2] = {-1, -1};
    explicit SocketPair(int timeoutMs = 10000)
    {
        EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fd));
        struct timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        for (int s : fd) {
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        }
    }
    void close(int i)
    {
        if (fd[i] >= 0)
            ::close(fd[i]);
        fd[i] = -1;
    }
    ~SocketPair()
    {
        close(0);
        close(1);
    }
};

std::unique_ptr<TorvaneSSL> server(int& fd, const Identity& id = trusted())
{
    std::unique_ptr<TorvaneSSL> ssl(new TorvaneSSL());
    ssl->initializeSSLCtx(SSL_METH_SSLV23_SERVER);
    std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> options;
    ssl->setOptions(options);
    ssl->loadCertificateForTls(id.cert.c_str(), id.key.c_str());
    ssl->loadCA(id.cert.c_str());
    ssl->setVerifyDepth(5);
    ssl->setVerifyMode(SSL_VER_VERIFY_NONE, false);
    ssl->initializeSSL(fd);
    ssl->setAcceptState();
    return ssl;
}

std::unique_ptr<TorvaneSSL> client(int& fd, const std::string& caFile,
                                   QUMO_SSL_VERIFICATION_MODE mode = SSL_VER_VERIFY_PEER,
                                   const char* host = "localhost")
{
    std::unique_ptr<TorvaneSSL> ssl(new TorvaneSSL());
    ssl->initializeSSLCtx(SSL_METH_SSLV23_CLIENT);
    std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> options{SSL_PROT_IMPL_SSL_OP_NO_SSLV3};
    ssl->setOptions(options);
    ssl->loadCA(caFile.c_str());
    ssl->setVerifyDepth(5);
    ssl->setVerifyMode(mode, true);
    ssl->initializeSSL(fd);
    ssl->setConnectState();
    ssl->setExpectedHostName(host);
    return ssl;
}

const char* const ACCEPTED = "no exception";

// The server's accept on its own thread: its failure text, or ACCEPTED.
std::future<std::string> acceptAsync(TorvaneSSL& ssl)
{
    return std::async(std::launch::async, [&ssl] { return failure([&ssl] { ssl.accept(); }); });
}

// The server's failed accept as "<code>|<text>"; ACCEPTED where it
// succeeds.
std::string acceptFailure(TorvaneSSL& ssl)
{
    try {
        ssl.accept();
    } catch (const WXNNetException& e) {
        return std::to_string(e.GetErrorCode()) + "|" + e.GetMessageText().buffer();
    }
    return ACCEPTED;
}

}  // namespace

TEST(TorvaneSSL, HandshakeAndTraffic)
{
    tlstest::useNormalToolkit();
    SocketPair pair;
    std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
    std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
    std::future<std::string> accepted = acceptAsync(*s);
    c->connect(3);
    ASSERT_EQ(ACCEPTED, accepted.get());
    c->getVerifyResult();

    ASSERT_EQ(5, c->write("hello", 5));
    char buffer[64] = {};
    ASSERT_EQ(5, s->read(buffer, sizeof(buffer)));
    EXPECT_EQ("hello", std::string(buffer, 5));
    ASSERT_EQ(3, s->write("bye", 3));
    ASSERT_EQ(3, c->read(buffer, sizeof(buffer)));
    EXPECT_EQ("bye", std::string(buffer, 3));

    // Each side hands out the server's certificate as written by openssl.
    const std::string pem = wxntest::readFile(trusted().cert);
    const WXNSecureBuffer peer = c->getPeerCertificate(CERT_FORMAT_PEM);
    EXPECT_EQ(pem, std::string(reinterpret_cast<const char*>(peer.buffer()), peer.size()));
    const WXNSecureBuffer own = s->getCertificate(CERT_FORMAT_PEM);
    EXPECT_EQ(pem, std::string(reinterpret_cast<const char*>(own.buffer()), own.size()));
    EXPECT_EQ(own, s->getCertificate(CERT_FORMAT_PEM));
    EXPECT_LT(0u, s->getCertificate(CERT_FORMAT_BINARY).size());
    EXPECT_TRUE(s->getPeerCertificate(CERT_FORMAT_PEM).isEmpty()) << "no client certificate";

    // After the close notify the reader sees the end, not a failure.
    c->shutdown();
    EXPECT_GE(0, s->read(buffer, sizeof(buffer)));
    s->free();
    s->free();
    c->free();
}

TEST(TorvaneSSL, RefusesUntrustedCertificateAndWrongHostName)
{
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    struct Case {
        const char* name;
        const Identity* serverId;
        const char* host;
        const char* serverSide;  // the server's failure, code and text
    };
    const Case cases[] = {
        {"untrusted certificate", &untrusted(), "localhost",
         "21|The client ended the handshake: it sent the alert \"unknown CA\""},
        {"wrong host name", &trusted(), "wrong.example",
         "21|The client ended the handshake: it sent the alert \"bad certificate\""},
        {"wrong address", &trusted(), "127.0.0.2",
         "21|The client ended the handshake: it sent the alert \"bad certificate\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.take();
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0], *k.serverId);
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert, SSL_VER_VERIFY_PEER, k.host);
        std::future<std::string> accepted =
            std::async(std::launch::async, [&s] { return acceptFailure(*s); });
        const std::string text = failure([&] { c->connect(3); });
        EXPECT_TRUE(contains(text, "Network|Error connecting SSL. Error details:  An error occurred "
                                   "as a result of an SSL protocol failure (error="))
            << text;
        EXPECT_EQ(k.serverSide, accepted.get());
        // The refusal is an alert the client sends and the server receives.
        bool generated = false;
        bool received = false;
        for (const std::string& line : log.take()) {
            generated |= contains(line, "TorvaneSSL|") && contains(line, "SSL Alert generated: Level=fatal(F)");
            received |= contains(line, "SSL Alert received: Level=fatal(F)");
        }
        EXPECT_TRUE(generated);
        EXPECT_TRUE(received);
    }

    // Without peer verification in the handshake the result still tells.
    SocketPair pair;
    std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
    std::unique_ptr<TorvaneSSL> c =
        client(pair.fd[1], trusted().cert, SSL_VER_VERIFY_NONE, "wrong.example");
    std::future<std::string> accepted = acceptAsync(*s);
    c->connect(3);
    EXPECT_EQ(ACCEPTED, accepted.get());
    EXPECT_EQ("TorvaneSSL|getVerifyResult|Verifying server certificate. Error code: 62",
              failure([&] { c->getVerifyResult(); }));
}

TEST(TorvaneSSL, ClientCertificates)
{
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    const QUMO_SSL_VERIFICATION_MODE required =
        static_cast<QUMO_SSL_VERIFICATION_MODE>(SSL_VER_VERIFY_PEER | SSL_VER_VERIFY_FAIL_IF_NO_PEER_CERT);
    {
        // A trusted client certificate passes, each one logged.
        log.take();
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
        s->free();
        s->setVerifyMode(required, false);
        s->initializeSSL(pair.fd[0]);
        s->setAcceptState();
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        c->free();
        c->loadCertificateForTls(trusted().cert.c_str(), trusted().key.c_str());
        c->initializeSSL(pair.fd[1]);
        c->setConnectState();
        std::future<std::string> accepted = acceptAsync(*s);
        c->connect(3);
        ASSERT_EQ(ACCEPTED, accepted.get());
        EXPECT_FALSE(s->getPeerCertificate(CERT_FORMAT_BINARY).isEmpty());
        bool logged = false;
        for (const std::string& line : log.take())
            logged |= contains(line, "TorvaneSSL|4|SSL Certificate Verfication: Subject Name: /CN=localhost [Index 0]");
        EXPECT_TRUE(logged);
    }
    {
        // Without one the server refuses the handshake.
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
        s->free();
        s->setVerifyMode(required, false);
        s->initializeSSL(pair.fd[0]);
        s->setAcceptState();
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        std::future<std::string> accepted = acceptAsync(*s);
        failure([&] {
            c->connect(3);
            char b[4];
            c->read(b, sizeof(b));
        });
        EXPECT_TRUE(contains(accepted.get(), "Network|Error accepting connection. Error details: "));
    }
}

TEST(TorvaneSSL, BoundedWaitsAndEarlyEnds)
{
    tlstest::useNormalToolkit();
    {
        // An idle peer: the read gives up once the receive time-out is over.
        SocketPair pair(300);
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        std::future<std::string> accepted = acceptAsync(*s);
        c->connect(3);
        ASSERT_EQ(ACCEPTED, accepted.get());
        char buffer[16];
        int code = 0;
        const std::string text = failure([&] {
            try {
                c->read(buffer, sizeof(buffer));
            } catch (const WXNNetException& e) {
                code = e.GetErrorCode();
                throw;
            }
        });
        // The time-out of a plain socket's read, which is no fault.
        EXPECT_EQ("Network|The TLS read timed out: the peer sent nothing within the socket's time-out.", text);
        EXPECT_EQ(5, code);  // WXNSocket::wait's time-out code
    }
    {
        // A peer that never answers the handshake.
        SocketPair pair(200);
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        EXPECT_TRUE(contains(failure([&] { c->connect(2); }),
                             "Network|SSL_Connect: Max retries exceeded. Error details: A read was "
                             "attempted"));
        c->connect(0);  // no attempt at all
    }
    {
        // A peer that goes away: the handshake ends early and throws.
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        pair.close(0);
        EXPECT_TRUE(contains(failure([&] { c->connect(3); }),
                             "Network|Error connecting SSL. Error details:  "));
        SocketPair second;
        std::unique_ptr<TorvaneSSL> s = server(second.fd[0]);
        second.close(1);
        // The server's code of a handshake the peer ended, with its reason.
        EXPECT_EQ("21|The client ended the handshake: it closed the connection", acceptFailure(*s));
    }
}

// A server whose client sends no TLS at all, or goes away without ending
// TLS, learns so by its own code and a reason in words: the client's doing,
// told apart from a fault of the handshake or of the connection.
TEST(TorvaneSSL, ClientsThatSendNoTlsOrGoAway)
{
    tlstest::useNormalToolkit();
    const std::string sslv2 = std::string("\x80\x2e\x01\x00\x02\x00\x15\x00\x00\x00\x10", 11) +
                              std::string(0x15, '\0') + std::string(16, '\x01');
    const struct {
        const char* name;
        std::string sent;
        const char* failure;  // the accept's, code and text
    } hellos[] = {
        {"plain HTTP", "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
         "21|The client sent no TLS handshake: it sent a plain HTTP request"},
        {"a proxy's request", "CONNECT host:443 HTTP/1.1\r\n\r\n",
         "21|The client sent no TLS handshake: it sent a proxy's CONNECT request"},
        {"another protocol", "SSH-2.0-OpenSSH_9.2\r\n",
         "21|The client sent no TLS handshake: what it sent is no TLS record (wrong version number)"},
        {"a record longer than TLS allows", std::string("\x16\x03\x01\x7f\xff", 5) + std::string(64, '\x01'),
         "21|The client sent no TLS handshake: what it sent is no TLS record (packet length too long)"},
        {"an SSL 2 hello", sslv2,
         "21|The client sent no TLS handshake: what it sent is no TLS record (unknown protocol)"},
        // TLS, if broken: the handshake's failure, as before.
        {"a hello cut short", std::string("\x16\x03\x01\x00\x05\x01\x00\x00\x01\x00", 10),
         "-1|Error accepting connection. Error details: An error occurred as a result of an SSL "
         "protocol failure (error=A0000A0)."},
    };
    for (const auto& h : hellos) {
        SCOPED_TRACE(h.name);
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
        ASSERT_EQ(static_cast<ssize_t>(h.sent.size()), ::write(pair.fd[1], h.sent.data(), h.sent.size()));
        EXPECT_EQ(h.failure, acceptFailure(*s));
    }

    // After the handshake, an idle connection the client ends without
    // ending TLS: it closes its side, or it resets the connection (it
    // closes it leaving unread what the server sent).
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        SocketPair pair;
        std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
        std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
        std::future<std::string> accepted = acceptAsync(*s);
        c->connect(3);
        ASSERT_EQ(ACCEPTED, accepted.get());
        if (reset) {
            ASSERT_EQ(1, s->write("x", 1));
            pair.close(1);
        } else {
            ASSERT_EQ(0, ::shutdown(pair.fd[1], SHUT_WR));
        }
        char buffer[16];
        std::string got;
        try {
            got = "returned " + std::to_string(s->read(buffer, sizeof(buffer)));
        } catch (const WXNNetException& e) {
            got = std::to_string(e.GetErrorCode()) + "|" + e.GetMessageText().buffer();
        }
        // A close is the end of the data, as after a close notification.
        EXPECT_EQ(reset ? "22|The client went away: it reset the connection" : "returned 0", got);
    }
}

// Bytes a read left inside the connection are seen without a look at the
// descriptor; a write the peer takes nothing of for the send time-out ends
// with its own code.
TEST(TorvaneSSL, PendingBytesAndAPeerThatReadsNoMore)
{
    tlstest::useNormalToolkit();
    SocketPair pair(300);
    std::unique_ptr<TorvaneSSL> s = server(pair.fd[0]);
    std::unique_ptr<TorvaneSSL> c = client(pair.fd[1], trusted().cert);
    std::future<std::string> accepted = acceptAsync(*s);
    c->connect(3);
    ASSERT_EQ(ACCEPTED, accepted.get());
    EXPECT_FALSE(s->hasPending());
    const std::string record(100, 'r');
    ASSERT_EQ(100, c->write(record.data(), 100));
    char buffer[100];
    ASSERT_EQ(10, s->read(buffer, 10));
    EXPECT_TRUE(s->hasPending());
    ASSERT_EQ(90, s->read(buffer, 90));
    EXPECT_FALSE(s->hasPending());

    const std::string answer(4 * 1024 * 1024, 'a');
    int code = 0;
    const std::string text = failure([&] {
        try {
            s->write(answer.data(), static_cast<int>(answer.size()));
        } catch (const WXNNetException& e) {
            code = e.GetErrorCode();
            throw;
        }
    });
    EXPECT_EQ("Network|The TLS write timed out: the peer took nothing within the socket's send time-out.", text);
    EXPECT_EQ(23, code);
}

TEST(TorvaneSSL, SetUpRefusals)
{
    tlstest::useNormalToolkit();
    const std::string ctxNull = "SSL context is NULL";
    const std::string objNull = "SSL object is NULL";
    std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> none;
    TorvaneSSL fresh;
    EXPECT_EQ("TorvaneSSL|setOptions|" + ctxNull, failure([&] { fresh.setOptions(none); }));
    EXPECT_EQ("TorvaneSSL|setCipherList|" + ctxNull, failure([&] { fresh.setCipherList("HIGH"); }));
    EXPECT_EQ("TorvaneSSL|loadCA|" + ctxNull, failure([&] { fresh.loadCA("x"); }));
    EXPECT_EQ("TorvaneSSL|loadCertAndPKey|loadCertAndPKey(): SSL context is NULL.",
              failure([&] { fresh.loadCertAndPKey("a", "b"); }));
    int fd = -1;
    EXPECT_EQ("TorvaneSSL|initializeSSL|" + ctxNull, failure([&] { fresh.initializeSSL(fd); }));
    EXPECT_EQ("TorvaneSSL|getVerifyResult|" + objNull, failure([&] { fresh.getVerifyResult(); }));
    EXPECT_EQ("TorvaneSSL|getCertificate|" + objNull,
              failure([&] { fresh.getCertificate(CERT_FORMAT_PEM); }));
    EXPECT_EQ("TorvaneSSL|read|" + objNull, failure([&] {
                  char b[4];
                  fresh.read(b, 4);
              }));
    fresh.free();

    for (int meth : {10, -1})
        EXPECT_EQ("TorvaneSSL|initializeSSLCtx|Invalid SSL Method option",
                  failure([&] { fresh.initializeSSLCtx(static_cast<QUMO_SSL_SSL_METH>(meth)); }));
    for (int meth = SSL_METH_SSLV3_CLIENT; meth <= SSL_METH_TLSV11_SERVER; ++meth)
        EXPECT_EQ("TorvaneSSL|initializeSSLCtx|Error creating new SSL method",
                  failure([&] { fresh.initializeSSLCtx(static_cast<QUMO_SSL_SSL_METH>(meth)); }))
            << "method " << meth;

    TorvaneSSL ssl;
    ssl.initializeSSLCtx(SSL_METH_TLSV12_SERVER);
    // Lists naming null-cipher or anonymous suites are refused; exclusions
    // of them are fine.
    for (const char* list : {"aNULL", "eNULL", "NULL-SHA256", "ADH-AES128-SHA", "HIGH:AECDH-AES128-SHA",
                             "ALL:+aNULL", "nonsense"})
        EXPECT_EQ("TorvaneSSL|setCipherList|Error setting cipher list",
                  failure([&] { ssl.setCipherList(list); }))
            << list;
    for (const char* list : {"HIGH:!aNULL", "ECDHE+AESGCM", "ALL:-ADH:!eNULL"})
        EXPECT_EQ(1, ssl.setCipherList(list)) << list;
    EXPECT_EQ(SSL_SESS_CACHE_MODE_SERVER, ssl.setSessionCacheMode(SSL_SESS_CACHE_MODE_OFF));
    EXPECT_EQ(SSL_SESS_CACHE_MODE_OFF, ssl.setSessionCacheMode(SSL_SESS_CACHE_MODE_BOTH));
    EXPECT_EQ(0, ssl.setQuietShutdown(1));
    ssl.loadCA((dir() / "missing.pem").c_str());
    EXPECT_EQ("TorvaneSSL|useCertificateFile|Error loading certificate file",
              failure([&] { ssl.useCertificateFile(trusted().cert.c_str(), SSL_CERT_FILETYPE_ASN1); }));
    ssl.useCertificateFile(trusted().cert.c_str(), SSL_CERT_FILETYPE_PEM);
    ssl.usePrivateKeyFile(trusted().key.c_str(), SSL_CERT_FILETYPE_PEM);
    ssl.loadCertAndPKey(trusted().cert.c_str(), trusted().key.c_str());
    EXPECT_EQ("TorvaneCert|readCertificate|the certificate file /nonexistent.pem cannot be read: check its name and "
              "that the server may read it",
              failure([&] { ssl.loadCertificateForTls("/nonexistent.pem", trusted().key.c_str()); }));
    EXPECT_EQ("TorvaneSSL|loadCertificateForTls|Could not load private key from private key file",
              failure([&] { ssl.loadCertificateForTls(trusted().cert.c_str(), untrusted().key.c_str()); }));
}

TEST(TorvaneSSL, AlertLines)
{
    sectest::RecordingLog& log = tlstest::useNormalToolkit();
    SSL_CTX* ctx = SSL_CTX_new(TLS_method());
    SSL* ssl = SSL_new(ctx);
    struct Case {
        int where;
        int alert;
        const char* line;  // "" when nothing is logged
    };
    const Case cases[] = {
        {SSL_CB_READ_ALERT, (SSL3_AL_FATAL << 8) | SSL_AD_HANDSHAKE_FAILURE,
         "TorvaneSSL|4|SSL Alert received: Level=fatal(F), Message=handshake failure(HF), "
         "Description=The sender was unable to negotiate an acceptable set of security parameters "
         "given the options available."},
        {SSL_CB_WRITE_ALERT, (SSL3_AL_WARNING << 8) | SSL_AD_CLOSE_NOTIFY,
         "TorvaneSSL|4|SSL Alert generated: Level=warning(W), Message=close notify(CN), "
         "Description=The connection shall be closed."},
        {SSL_CB_READ_ALERT, (SSL3_AL_FATAL << 8) | SSL_AD_UNKNOWN_CA,
         "TorvaneSSL|4|SSL Alert received: Level=fatal(F), Message=unknown CA(CA), "
         "Description=Invalid alert message."},
        {SSL_CB_HANDSHAKE_START, 1, ""},
    };
    for (const Case& k : cases) {
        log.take();
        ssl_state_info_cb(ssl, k.where, k.alert);
        const std::vector<std::string> lines = log.take();
        if (*k.line == '\0') {
            EXPECT_TRUE(lines.empty()) << k.where;
            continue;
        }
        ASSERT_EQ(1u, lines.size()) << k.line;
        EXPECT_EQ(k.line, lines[0]);
    }
    ssl_state_info_cb(nullptr, SSL_CB_READ_ALERT, 0);
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("WXNSSLSocket|1|ssl_state_info_cb(): SSL object is NULL.", lines[0]);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
}
