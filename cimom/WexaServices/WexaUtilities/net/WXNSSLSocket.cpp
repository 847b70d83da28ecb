#include "WXNSSLSocket.h"

#include <sys/socket.h>

#include <memory>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "WXNLog.h"
#include "WXNCriticalSection.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNNetException.h"
#include "WXNSocketsHelper.h"
#include "WexaBaseException.h"
#include "dv_si_net.h"

namespace {

const char* const SOURCE = "WXNSSLSocket";
// Why no connection object can be made in this build.
const char* const NO_ADAPTER = " The TLS adapter is not loaded.";

// Serialises the creation, set-up and destruction of connection objects.
WXNCriticalSection wxnSSLSocketInitCritSect;

void logLine(const WXNString& text, WexaTraceLog::Severity severity,
             WexaTraceLog::Verbosity verbosity)
{
    try {
        QumoSecurityHelper::log(SOURCE, text, severity, verbosity);
    } catch (const WXNLog::LogException&) {
        // A log that is not set up must not change what the socket does.
    }
}

void trace(const char* text)
{
    logLine(text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
}

}  // namespace

WXNSSLSocket::WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout, bool asClient,
                           bool asListener)
    : WXNSocket(sockAddr, timeout, 1),
      ssl(nullptr),
      _isListener(asListener),
      _isSSLClient(asClient),
      _sslVerifyMode(SSL_VER_VERIFY_NONE)
{
    trace("Constructing WXNSSLSocket");
    if (_isListener) {
        return;
    }
    try {
        _setUp(_getSendSSLClientCertificateOption(), false);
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
      _sslVerifyMode(SSL_VER_VERIFY_NONE)
{
    trace("Constructing WXNSSLSocket");
    if (!_isListener) {
        _setUp(_getSendSSLClientCertificateOption(), false);
    }
}

WXNSSLSocket::WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                           QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient)
    : WXNSocket(sockAddr, timeout, 1),
      ssl(nullptr),
      _isListener(false),
      _isSSLClient(asClient),
      _sslVerifyMode(sslVerifyMode)
{
    trace("Constructing WXNSSLSocket");
    _setUp(_getSendSSLClientCertificateOption(), true);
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
    _setUp(sendClientCert, true);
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
      _sslVerifyMode(rhs._sslVerifyMode)
{
    trace("Constructing WXNSSLSocket");
    if (!_isListener) {
        _setUp(_getSendSSLClientCertificateOption(), true);
    }
}

WXNSSLSocket& WXNSSLSocket::operator=(const WXNSSLSocket& rhs)
{
    if (this != &rhs) {
        _socket = rhs._socket;
        _timeout = rhs._timeout;
        _sockAddr = rhs._sockAddr;
        _isListener = rhs._isListener;
        ssl = rhs.ssl;
    }
    return *this;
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
            logLine("Unknown exception caught in destructor", WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_LOW);
        } catch (...) {
        }
    }
}

bool WXNSSLSocket::_getSendSSLClientCertificateOption() const
{
    bool send = true;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr) {
        config->getBool("Security", "SendSSLClientCertificate", send);
    }
    return send;
}

void WXNSSLSocket::_initializeCTX(bool, bool)
{
    // The connection object comes from the TLS adapter, which this build
    // does not load: there is none, and the socket stays without one.
    logLine(WXNString("connect(): Torvane SSL object is NULL.") + NO_ADAPTER,
            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    ssl = nullptr;
}

void WXNSSLSocket::_initializeCTX(QUMO_SSL_VERIFICATION_MODE, bool asClient)
{
    _initializeCTX(asClient, false);
}

void WXNSSLSocket::_setVerificationMode()
{
    if (ssl == nullptr) {
        logLine("_setVerificationMode(): Torvane SSL object is NULL.", WexaTraceLog::WEXA_ERROR,
                WexaTraceLog::WEXA_DEBUG_LOW);
    }
}

void WXNSSLSocket::_destroyCTX()
{
    // No connection object is ever made in this build (see _initializeCTX).
    ssl = nullptr;
}

void WXNSSLSocket::_setUp(bool sendClientCert, bool catchFailures)
{
    WXNCriticalSectionGuard guard(wxnSSLSocketInitCritSect);
    try {
        _initializeCTX(_isSSLClient, sendClientCert);
    } catch (const WXNNetException& e) {
        if (!catchFailures) {
            throw;
        }
        logLine(WXNString("WXNSSLSocket(): Ignoring exception thrown: ") + e.getMessage(),
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    } catch (...) {
        if (!catchFailures) {
            throw;
        }
        logLine("WXNSSLSocket():unknown exception", WexaTraceLog::WEXA_ERROR,
                WexaTraceLog::WEXA_DEBUG_LOW);
    }
    if (ssl == nullptr) {
        logLine("WXNSSLSocket(): Torvane SSL object is NULL.", WexaTraceLog::WEXA_ERROR,
                WexaTraceLog::WEXA_DEBUG_LOW);
    }
}

void WXNSSLSocket::_nullSSL(const char* where) const
{
    WXNString text(where);
    text += ": Torvane SSL object is NULL.";
    logLine(text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    text += NO_ADAPTER;
    throw WXNNetException(text, 0);
}

WXNSSLSocket* WXNSSLSocket::ptr_acceptssl(long timeout)
{
    trace("ptr_acceptssl(): Accepting ssl socket connections");
    char peer[32];
    int length = sizeof(peer);
    SOCKET sock = -1;
    try {
        sock = WXNSocketsHelper::getInstance()->acceptWXNSocket(
            _socket, reinterpret_cast<struct sockaddr*>(peer), &length);
    } catch (const WXNNetException& e) {
        logLine(e.getMessage(), WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        throw WXNNetException(e);
    }
    trace("ptr_acceptssl(): Obtained a new ssl connection");
    try {
        WXNSocket plain(sock, -1);
        return new WXNSSLSocket(sock, plain.getSocketAddress(), timeout, false, false);
    } catch (...) {
        // The caller has no hold on the accepted descriptor: close it here.
        try {
            WXNSocketsHelper::getInstance()->closeWXNSocket(sock);
        } catch (const WXNNetException&) {
        }
        throw;
    }
}

WXNSSLSocket WXNSSLSocket::acceptssl(long timeout)
{
    trace("acceptssl(): Accepting ssl socket connections");
    char peer[32];
    int length = sizeof(peer);
    SOCKET sock = -1;
    try {
        sock = WXNSocketsHelper::getInstance()->acceptWXNSocket(
            _socket, reinterpret_cast<struct sockaddr*>(peer), &length);
    } catch (const WXNNetException& e) {
        logLine(e.getMessage(), WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        throw WXNNetException(e);
    }
    trace("acceptssl(): Obtained a new ssl connection");
    try {
        WXNSmrPtr<WXNSocket> plain(new WXNSocket(sock, -1));
        return WXNSSLSocket(sock, plain->getSocketAddress(), timeout, false, false);
    } catch (...) {
        try {
            WXNSocketsHelper::getInstance()->closeWXNSocket(sock);
        } catch (const WXNNetException&) {
        }
        throw;
    }
}

void WXNSSLSocket::sslAccept()
{
    if (ssl == nullptr) {
        _nullSSL("sslAccept()");
    }
}

void WXNSSLSocket::connect()
{
    if (ssl == nullptr) {
        _nullSSL("connect()");
    }
}

int WXNSSLSocket::get(char*, size_t)
{
    if (ssl == nullptr) {
        _nullSSL("get()");
    }
    return 0;
}

int WXNSSLSocket::put(const char*, size_t)
{
    if (ssl == nullptr) {
        _nullSSL("put()");
    }
    return 0;
}

void WXNSSLSocket::closesocket()
{
    if (_isListener) {
        WXNSocket::closesocket();
        return;
    }
    trace("Closing socket connection");
    if (ssl == nullptr) {
        logLine("closesocket(): Torvane SSL object is NULL.", WexaTraceLog::WEXA_ERROR,
                WexaTraceLog::WEXA_DEBUG_LOW);
    }
    dv_err_t err = dv_si_shutdown(_socket, SHUT_RDWR);
    if (err != 0) {
        logLine(WXNString("WXNSSLSocket(): Ignoring exception thrown: shutdown : ") +
                    WexaBaseException::getErrorText(err),
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    }
    WXNSocket::closesocket();
}

bool WXNSSLSocket::isSecure() const { return true; }

WXNSecureBuffer WXNSSLSocket::getCertificate(const QUMO_CERT_FORMAT&)
{
    if (ssl == nullptr) {
        throw WexaBaseException("WXNSSLSocket", "QUMO", "getCertificate", "SSL object is NULL.",
                                -1);
    }
    return WXNSecureBuffer();
}

WXNSecureBuffer WXNSSLSocket::getPeerCertificate(const QUMO_CERT_FORMAT&)
{
    if (ssl == nullptr) {
        throw WexaBaseException("WXNSSLSocket", "QUMO", "getPeerCertificate",
                                "SSL object is NULL.", -1);
    }
    return WXNSecureBuffer();
}
