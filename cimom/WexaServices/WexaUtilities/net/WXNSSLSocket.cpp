#include "WXNSSLSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>

#include "ISSLSSL.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SSLManager.h"
#include "SSLProtocol.h"
#include "SslSettings.h"
#include "UtilityException.h"
#include "WXNCriticalSection.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSSLKeyTool.h"
#include "WXNSocketsHelper.h"
#include "WexaBaseException.h"
#include "dv_si_net.h"

namespace {

const char* const SOURCE = "WXNSSLSocket";
// The server handshake's time-out, in milliseconds, on a connection that
// has none of its own.
const long AcceptTimeout = 30000;
const int VerifyDepth = 5;
const int ConnectAttempts = 3;

// Serialises the creation, set-up and destruction of connection objects.
WXNCriticalSection wxnSSLSocketInitCritSect;

// The most plain text one TLS record carries.
const size_t RecordSize = 16384;

// The records of one large send leave in full segments while it lasts: the
// TLS layer writes each record on its own, and on a socket that sends
// without delay each would become a segment of its own, which costs both
// ends per segment. The pending part leaves when the send ends.
class Corked {
public:
    Corked(SOCKET sock, bool wanted) : _sock(sock), _on(wanted && set(sock, 1)) {}
    ~Corked()
    {
        if (_on)
            set(_sock, 0);
    }
    Corked(const Corked&) = delete;
    Corked& operator=(const Corked&) = delete;

private:
    static bool set(SOCKET sock, int value)
    {
        return setsockopt(sock, IPPROTO_TCP, TCP_CORK, &value, sizeof value) == 0;
    }
    SOCKET _sock;
    bool _on;
};

void logLine(const WXNString& text, WexaTraceLog::Severity severity,
             WexaTraceLog::Verbosity verbosity, const char* source = SOURCE)
{
    try {
        QumoSecurityHelper::log(source, text, severity, verbosity);
    } catch (const WXNLog::LogException&) {
        // A log that is not set up must not change what the socket does.
    }
}

void trace(const WXNString& text)
{
    logLine(text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
}

void error(const WXNString& text)
{
    logLine(text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
}

void warning(const WXNString& text, WexaTraceLog::Verbosity verbosity)
{
    logLine(text, WexaTraceLog::WEXA_WARNING, verbosity);
}

// Accepts one connection on listener and gives its descriptor and peer
// address to build. The caller has no hold on the descriptor yet, so any
// failure after the accept closes it here.
template <class Build>
auto acceptWith(SOCKET listener, const char* who, Build build)
    -> decltype(build(SOCKET(), WXNSmrPtr<WXNSockAddr>()))
{
    trace(WXNString(who) + ": Accepting ssl socket connections");
    char peer[32];
    int length = sizeof(peer);
    SOCKET sock = -1;
    try {
        sock = WXNSocketsHelper::getInstance()->acceptWXNSocket(
            listener, reinterpret_cast<struct sockaddr*>(peer), &length);
    } catch (const WXNNetException& e) {
        logLine(e.getMessage(), WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        throw WXNNetException(e);
    }
    trace(WXNString(who) + ": Obtained a new ssl connection");
    try {
        WXNSocket plain(sock, -1);
        return build(sock, plain.getSocketAddress());
    } catch (...) {
        try {
            WXNSocketsHelper::getInstance()->closeWXNSocket(sock);
        } catch (const WXNNetException&) {
        }
        throw;
    }
}

QUMO_SSL_VERIFICATION_MODE serverVerifyMode()
{
    switch (QumoSecurityHelper::getInstance()->sslClientAuthentication()) {
    case QumoSecurityHelper::AUTH_OPTIONAL:
        return SSL_VER_VERIFY_PEER;
    case QumoSecurityHelper::AUTH_REQUIRED:
        return static_cast<QUMO_SSL_VERIFICATION_MODE>(SSL_VER_VERIFY_PEER |
                                                       SSL_VER_VERIFY_FAIL_IF_NO_PEER_CERT);
    default:
        return SSL_VER_VERIFY_NONE;
    }
}

}  // namespace

WXNSSLSocket::WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout, bool asClient,
                           bool asListener)
    : WXNSocket(sockAddr, timeout, 1),
      ssl(nullptr),
      _isListener(asListener),
      _isSSLClient(asClient),
      _sslVerifyMode(asClient ? SSL_VER_VERIFY_PEER : SSL_VER_VERIFY_NONE)
{
    trace("Constructing WXNSSLSocket");
    if (_isListener)
        return;
    try {
        _setUp(_getSendSSLClientCertificateOption());
    } catch (...) {
        // The socket is not made: give its descriptor back.
        WXNSocket::closesocket();
        throw;
    }
}

WXNSSLSocket::WXNSSLSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                           bool asClient, bool asListener)
    : WXNSocket(sock, sockAddr, timeout),
      ssl(nullptr),
      _isListener(asListener),
      _isSSLClient(asClient),
      _sslVerifyMode(asClient ? SSL_VER_VERIFY_PEER : SSL_VER_VERIFY_NONE)
{
    trace("Constructing WXNSSLSocket");
    if (!_isListener)
        _setUp(_getSendSSLClientCertificateOption());
}

WXNSSLSocket::WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                           QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient)
    : WXNSSLSocket(sockAddr, timeout, sslVerifyMode, asClient,
                   _getSendSSLClientCertificateOption())
{
}

WXNSSLSocket::WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                           QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient,
                           bool sendClientCert)
    : WXNSocket(sockAddr, timeout, 1),
      ssl(nullptr),
      _isListener(false),
      _isSSLClient(asClient),
      _sslVerifyMode(sslVerifyMode)
{
    trace("Constructing WXNSSLSocket");
    try {
        _setUp(sendClientCert);
    } catch (...) {
        WXNSocket::closesocket();
        throw;
    }
}

WXNSSLSocket::WXNSSLSocket(WXNSocket sock, long timeout)
    : WXNSocket(sock.getSocket(), sock.getSocketAddress(), timeout),
      ssl(nullptr),
      _isListener(false),
      _isSSLClient(false),
      _sslVerifyMode(SSL_VER_VERIFY_NONE)
{
    trace("Constructing WXNSSLSocket");
}

WXNSSLSocket::WXNSSLSocket(const WXNSSLSocket& rhs)
    : WXNSocket(rhs),
      ssl(nullptr),
      _isListener(rhs._isListener),
      _isSSLClient(rhs._isSSLClient),
      _sslVerifyMode(rhs._sslVerifyMode),
      _expectedHostName(rhs._expectedHostName)
{
    trace("Constructing WXNSSLSocket");
    // The descriptor stays rhs's as well: a failure leaves it open.
    if (!_isListener)
        _setUp(_getSendSSLClientCertificateOption());
}

WXNSSLSocket::~WXNSSLSocket()
{
    try {
        trace("Destroying WXNSSLSocket");
        if (!_isListener) {
            WXNCriticalSectionGuard guard(wxnSSLSocketInitCritSect);
            _destroyCTX();
        }
    } catch (...) {
        try {
            error("Unknown exception caught in destructor");
        } catch (...) {
        }
    }
}

bool WXNSSLSocket::_getSendSSLClientCertificateOption()
{
    bool send = true;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getBool("Security", "SendSSLClientCertificate", send);
    return send;
}

void WXNSSLSocket::_setUp(bool sendClientCert)
{
    WXNCriticalSectionGuard guard(wxnSSLSocketInitCritSect);
    try {
        _initializeCTX(_isSSLClient, sendClientCert);
        _bind();
    } catch (...) {
        _destroyCTX();
        throw;
    }
}

void WXNSSLSocket::_initializeCTX(bool asClient, bool sendClientCert)
{
    try {
        ssl = SSLManager::createSSL();
        if (ssl == nullptr)
            _nullSSL("connect()");
        QumoSecurityHelper* security = QumoSecurityHelper::getInstance();
        QUMO_SSL_SSL_METH method = SSL_METH_SSLV23_SERVER;
        qumo::security::SSLProtocol::getVersion(security->getSSLProtocolVersion(), asClient,
                                                method);
        ssl->initializeSSLCtx(method);
        const WXNString ciphers = security->getSSLCipherSuite();
        if (ciphers.length() != 0)
            ssl->setCipherList(ciphers.data());
        std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> options = security->getSSLProtocolOptions();
        ssl->setOptions(options);
        if (!asClient) {
            _loadOwnCertificate();
        } else if (sendClientCert) {
            // Presenting a certificate is a client's offer, not its
            // protection: without one it still encrypts and verifies.
            try {
                _loadOwnCertificate();
            } catch (const UtilityException& e) {
                warning("Continuing without a client certificate: " + e.getMessage(),
                        WexaTraceLog::WEXA_DEBUG_MEDIUM);
            }
        }
        WXNSSLKeyTool::instance()->loadCA(ssl);
        _setVerificationMode();
    } catch (const WexaBaseException& e) {
        error("Error initializing SSL context: " + e.getMessage());
        throw;
    } catch (const std::exception& e) {
        // A failed set-up never leaves a socket behind that talks without it.
        error(WXNString("Unknown error initializing SSL context: ") + e.what());
        throw WXNNetException(WXNString("Error initializing SSL context: ") + e.what(), 0);
    }
}

void WXNSSLSocket::_loadOwnCertificate()
{
    const WexaTraceLog::Verbosity medium = WexaTraceLog::WEXA_DEBUG_MEDIUM;
    bool generate = false;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getBool("Security", "GenerateCertificate", generate);
    // A first start makes the certificate: trying to load it first would
    // only log errors about a file that is not meant to be there yet.
    struct stat status;
    const bool none =
        ::stat(SslSettings().certFileName().buffer(), &status) != 0 && errno == ENOENT;
    if (!(generate && none)) {
        trace("Loading existing SSL certificate...");
        try {
            WXNSSLKeyTool::instance()->loadCertificateForTls(ssl);
            return;
        } catch (const UtilityException& e) {
            warning("_initializeCTX: Exception " + e.getMessage(), medium);
            if (!generate) {
                warning("Cannot load the certificate and not configured to generate one", medium);
                throw;
            }
        }
    }
    trace("Generating new SSL certificate...");
    if (!WXNSSLKeyTool::generateCertificate())
        return;
    trace("SSL certificate generation completed");
    trace("Loading new SSL certificate");
    try {
        WXNSSLKeyTool::instance()->loadCertificateForTls(ssl);
    } catch (const UtilityException& e) {
        warning("_initializeCTX: Exception " + e.getMessage(), medium);
        throw;
    }
}

void WXNSSLSocket::_setVerificationMode()
{
    if (ssl == nullptr) {
        error("_setVerificationMode(): Torvane SSL object is NULL.");
        return;
    }
    ssl->setVerifyDepth(VerifyDepth);
    if (_isSSLClient)
        ssl->setVerifyMode(_sslVerifyMode, true);
    else
        ssl->setVerifyMode(serverVerifyMode(), false);
}

void WXNSSLSocket::_bind()
{
    try {
        ssl->initializeSSL(_socket);
        if (_isSSLClient)
            ssl->setConnectState();
        else
            ssl->setAcceptState();
    } catch (const WexaBaseException& e) {
        error("Error creating SSL object (" + e.getMessage() + ")");
        throw;
    }
}

void WXNSSLSocket::_destroyCTX()
{
    if (ssl != nullptr) {
        delete ssl;
        ssl = nullptr;
    }
}

void WXNSSLSocket::_nullSSL(const char* where) const
{
    const WXNString text = WXNString(where) + ": Torvane SSL object is NULL.";
    error(text);
    throw WXNNetException(text, 0);
}

WXNSSLSocket* WXNSSLSocket::ptr_acceptssl(long timeout)
{
    return acceptWith(_socket, "ptr_acceptssl()",
                      [timeout](SOCKET sock, const WXNSmrPtr<WXNSockAddr>& peer) {
                          std::unique_ptr<WXNSSLSocket> accepted(
                              new WXNSSLSocket(sock, peer, timeout, false, false));
                          accepted->_fixAddresses();
                          return accepted.release();
                      });
}

WXNSSLSocket WXNSSLSocket::acceptssl(long timeout)
{
    return acceptWith(_socket, "acceptssl()",
                      [timeout](SOCKET sock, const WXNSmrPtr<WXNSockAddr>& peer) {
                          return WXNSSLSocket(sock, peer, timeout, false, false);
                      });
}

void WXNSSLSocket::sslAccept()
{
    if (ssl == nullptr)
        _nullSSL("sslAccept()");
    const char* step = "_setRcvTimeout";
    try {
        // The whole handshake gets the time a request head gets; the TLS
        // adapter takes the receive time-out as its bound.
        _setRcvTimeout(_timeout > 0 ? _timeout : AcceptTimeout);
        _sendWithoutDelay(_socket);
        step = "SSL_accept()";
        ssl->accept();
        step = "_setRcvTimeout";
        _setRcvTimeout(_timeout);
    } catch (const WXNNetException& e) {
        // The one line of a failed handshake, naming the client.
        const WXNString client = getPeerIP() + ":" + getPeerPort();
        if (e.GetErrorCode() == ISSLSSL::PeerEndedHandshake)
            logLine("TLS handshake with " + client + " not completed. " + e.GetMessageText(),
                    WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW, "WXNSSLSocket::sslAccept");
        else
            logLine(WXNString("WXNNetException at ") + step + " with " + client + ": " + e.getMessage(),
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, "WXNSSLSocket::sslAccept");
        throw;
    } catch (...) {
        logLine(WXNString("Unknown exception at ") + step + " with " + getPeerIP() + ":" + getPeerPort(),
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, "WXNSSLSocket::sslAccept");
        throw;
    }
}

void WXNSSLSocket::connect()
{
    if (ssl == nullptr)
        _nullSSL("connect()");
    const auto started = std::chrono::steady_clock::now();
    WXNSocket::connect();
    _sendWithoutDelay(_socket);
    long remaining = -1;
    if (_connectTimeout >= 0) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        remaining = _connectTimeout - static_cast<long>(elapsed);
        if (remaining <= 0) {
            const char* text = "connect() call succeeded but took too much time before SSL_connect";
            warning(text, WexaTraceLog::WEXA_DEBUG_MEDIUM);
            throw WXNNetException(text, 4);
        }
        // The kernel time-out has whole seconds: less than one left still
        // gets one rather than none.
        if (remaining < 1000)
            remaining = 1000;
    }
    _setRcvTimeout(remaining);
    if (_sslVerifyMode & SSL_VER_VERIFY_PEER) {
        const WXNString expected =
            _expectedHostName.length() != 0 ? _expectedHostName : _sockAddr->getAddress();
        ssl->setExpectedHostName(expected);
    }
    ssl->connect(ConnectAttempts);
    _checkVerification();
}

void WXNSSLSocket::_checkVerification()
{
    const bool required = (_sslVerifyMode & SSL_VER_VERIFY_PEER) != 0;
    try {
        ssl->getVerifyResult();
        warning("Certificate verified.", WexaTraceLog::WEXA_DEBUG_LOW);
        return;
    } catch (const WexaBaseException& e) {
        warning(e.getMessage(), WexaTraceLog::WEXA_DEBUG_LOW);
        if (required)
            throw WXNNetException(e.getMessage(), 0);
    } catch (...) {
        warning("Unknown error veryfing certificate", WexaTraceLog::WEXA_DEBUG_LOW);
        if (required)
            throw WXNNetException("Unknown error veryfing certificate", 0);
    }
}

int WXNSSLSocket::get(char* buffer, size_t bufsize)
{
    if (ssl == nullptr)
        _nullSSL("get()");
    // The wait of a plain socket, which counts a peer taking what was sent
    // as not idle; what the connection holds already is read at once.
    if (_timeout > 0 && !ssl->hasPending()) {
        try {
            wait(static_cast<int>(_timeout > 0x7fffffff ? 0x7fffffff : _timeout));
        } catch (const WXNNetException&) {
            trace("SSL read ended: The TLS read timed out: the peer sent nothing within the socket's time-out.");
            throw;
        }
    }
    int result = 0;
    try {
        result = ssl->read(buffer, static_cast<int>(bufsize > 0x7fffffff ? 0x7fffffff : bufsize));
    } catch (const WXNNetException& e) {
        // An idle peer (a browser keeping its connection) is no fault, nor
        // one that goes away, which is named.
        if (e.GetErrorCode() == ISSLSSL::RecvTimedOut)
            trace("SSL read ended: " + e.GetMessageText());
        else if (e.GetErrorCode() == ISSLSSL::PeerEndedConnection)
            logLine("TLS connection with " + getPeerIP() + ":" + getPeerPort() + " ended. " +
                        e.GetMessageText(),
                    WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW);
        else
            error("SSL read error: " + e.getMessage());
        throw;
    } catch (const WexaBaseException& e) {
        error("SSL read error: " + e.getMessage());
        throw;
    }
    // The peer closed the TLS connection.
    if (result < 0)
        return 0;
    if (result > 0 && getInputTrace())
        captureInputTrace(buffer, static_cast<size_t>(result));
    return result;
}

int WXNSSLSocket::put(const char* buffer, size_t n)
{
    const Corked corked(_socket, n > RecordSize);
    return _write(buffer, n);
}

int WXNSSLSocket::_write(const char* buffer, size_t n)
{
    if (ssl == nullptr)
        _nullSSL("put()");
    int result = 0;
    try {
        result = ssl->write(buffer, static_cast<int>(n > 0x7fffffff ? 0x7fffffff : n));
    } catch (const WXNNetException& e) {
        // A peer that reads no more is named by whoever ends its connection.
        if (e.GetErrorCode() == ISSLSSL::SendTimedOut) {
            _notePeerStalled();
            trace("SSL write ended: " + e.GetMessageText());
        } else {
            error("SSL write error: " + e.getMessage());
        }
        throw;
    } catch (const WexaBaseException& e) {
        error("SSL write error: " + e.getMessage());
        throw;
    }
    if (result > 0 && getOutputTrace())
        captureOutputTrace(buffer, static_cast<size_t>(result));
    return result;
}

void WXNSSLSocket::putv(const struct iovec* pieces, int count)
{
    // The pieces leave as one stream of full records: whole records go from
    // the caller's memory, and what is left over of a piece fills one
    // record's buffer with the start of the next ones, so the framing
    // between pieces never becomes a record of its own.
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += pieces[i].iov_len;
    const Corked corked(_socket, total > RecordSize);
    char staged[RecordSize];
    size_t held = 0;
    for (int i = 0; i < count; ++i) {
        const char* bytes = static_cast<const char*>(pieces[i].iov_base);
        size_t length = pieces[i].iov_len;
        if (held > 0) {
            const size_t take = length < RecordSize - held ? length : RecordSize - held;
            memcpy(staged + held, bytes, take);
            held += take;
            bytes += take;
            length -= take;
            if (held < RecordSize)
                continue;
            putAll(staged, held);
            held = 0;
        }
        const size_t whole = length - length % RecordSize;
        putAll(bytes, whole);
        held = length - whole;
        memcpy(staged, bytes + whole, held);
    }
    if (held > 0)
        putAll(staged, held);
}

void WXNSSLSocket::putAll(const char* bytes, size_t count)
{
    while (count > 0) {
        const int sent = _write(bytes, count);
        if (sent <= 0)
            throw WXNNetException("send : the connection took no bytes", 0);
        const size_t took = static_cast<size_t>(sent) < count ? static_cast<size_t>(sent) : count;
        bytes += took;
        count -= took;
    }
}

void WXNSSLSocket::putFile(int fd, int64_t offset, int64_t count)
{
    if (ssl == nullptr)
        _nullSSL("putFile()");
    _putFileByReading(fd, offset, count);
}

void WXNSSLSocket::closesocket()
{
    if (_isListener) {
        WXNSocket::closesocket();
        return;
    }
    trace("Closing socket connection");
    try {
        if (ssl != nullptr) {
            const int result = ssl->shutdown();
            if (result <= 0) {
                WXNString text = "Error closing socket connection. Error code: ";
                text += WXNString(std::to_string(result).c_str());
                if (result == 0)
                    text += " Client Likely closed connection, error is expected.";
                logLine(text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
            }
        } else {
            error("closesocket(): Torvane SSL object is NULL.");
        }
    } catch (...) {
        logLine("closesocket (): Ignoring exception thrown !!", WexaTraceLog::WEXA_TRACE,
                WexaTraceLog::WEXA_DEBUG_LOW);
    }
    if (ssl != nullptr) {
        try {
            ssl->free();
        } catch (...) {
            logLine("closesocket (): Ignoring exception thrown !!", WexaTraceLog::WEXA_TRACE,
                    WexaTraceLog::WEXA_DEBUG_LOW);
        }
    } else {
        error("closesocket(): Torvane SSL object is NULL.");
    }
    // After the close notification, so that it is the last the peer reads.
    _drainBeforeClose();
    dv_err_t err = dv_si_shutdown(_socket, SHUT_RDWR);
    if (err != 0) {
        const WXNString text = WXNString("WXNSSLSocket(): Ignoring exception thrown: shutdown : ") +
                               WexaBaseException::getErrorText(err);
        // A peer that has already gone is how connections normally end.
        if (err == ENOTCONN || err == ECONNRESET)
            logLine(text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        else
            error(text);
    }
    WXNSocket::closesocket();
}

bool WXNSSLSocket::isSecure() const
{
    return true;
}

namespace {

template <class Call>
WXNSecureBuffer certificateOf(ISSLSSL* ssl, const char* who, Call call)
{
    if (ssl == nullptr)
        throw WexaBaseException("WXNSSLSocket", "QUMO", who, "SSL object is NULL.", -1);
    try {
        return call(*ssl);
    } catch (const WexaBaseException& e) {
        throw WexaBaseException(e.getType(), e.getWhere(), e.getWho(), e.getMessage(),
                                e.getCode());
    } catch (...) {
        throw WexaBaseException("WXNSSLSocket", "QUMO", who,
                                "Unknown exception while retrieving certificate from SSL.", -1);
    }
}

}  // namespace

WXNSecureBuffer WXNSSLSocket::getCertificate(const QUMO_CERT_FORMAT& format)
{
    return certificateOf(ssl, "getCertificate",
                         [&](ISSLSSL& s) { return s.getCertificate(format); });
}

WXNSecureBuffer WXNSSLSocket::getPeerCertificate(const QUMO_CERT_FORMAT& format)
{
    return certificateOf(ssl, "getPeerCertificate",
                         [&](ISSLSSL& s) { return s.getPeerCertificate(format); });
}
