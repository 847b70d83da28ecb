// The connection half of TorvaneSSL: the connection on a descriptor, the
// handshake, reading, writing, shutdown, error texts and the alert log.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "QumoSecurityHelper.h"
#include "TorvaneError.h"
#include "TorvaneSSL.h"
#include "WXNNetException.h"

namespace {

// How the peer ended a failed handshake or read, as a reason in words;
// empty when the failure is not the peer's end of it. kind: SSL_get_error's; error:
// the first error the library noted; savedErrno: errno after the call.
std::string peerEnding(int kind, unsigned long error, int savedErrno)
{
    if (kind == SSL_ERROR_ZERO_RETURN)
        return "it closed the connection";
    if (kind == SSL_ERROR_SYSCALL && error == 0) {
        if (savedErrno == 0 || savedErrno == EPIPE)
            return "it closed the connection";
        if (savedErrno == ECONNRESET)
            return "it reset the connection";
        return std::string();
    }
    if (kind != SSL_ERROR_SSL || ERR_GET_LIB(error) != ERR_LIB_SSL)
        return std::string();
    const int reason = ERR_GET_REASON(error);
    if (reason == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return "it closed the connection";
    // The reasons of a received alert are the alert's code past an offset.
    if (reason > SSL_AD_REASON_OFFSET && reason - SSL_AD_REASON_OFFSET < 256) {
        const char* text = SSL_alert_desc_string_long(reason - SSL_AD_REASON_OFFSET);
        return std::string("it sent the alert \"") + (text != nullptr ? text : "unknown") + "\"";
    }
    return std::string();
}

// What a client sent instead of a TLS handshake, in words; empty when its
// bytes were TLS. error: the first error the library noted.
std::string notTls(unsigned long error)
{
    if (ERR_GET_LIB(error) != ERR_LIB_SSL)
        return std::string();
    switch (ERR_GET_REASON(error)) {
    case SSL_R_HTTP_REQUEST:
        return "it sent a plain HTTP request";
    case SSL_R_HTTPS_PROXY_REQUEST:
        return "it sent a proxy's CONNECT request";
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_UNKNOWN_PROTOCOL: {
        const char* reason = ERR_reason_error_string(error);
        return std::string("what it sent is no TLS record (") + (reason != nullptr ? reason : "unknown") +
               ")";
    }
    default:
        return std::string();
    }
}

const char* const TYPE = "TorvaneSSL";

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The descriptor's time-out for one direction in milliseconds; 0: none.
long long socketTimeoutMs(int fd, bool forWrite)
{
    struct timeval tv = {0, 0};
    socklen_t size = sizeof(tv);
    if (getsockopt(fd, SOL_SOCKET, forWrite ? SO_SNDTIMEO : SO_RCVTIMEO, &tv, &size) != 0)
        return 0;
    return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// Waits until fd is ready for the direction, at most until deadlineMs on
// the clock of nowMs (0: no deadline).
bool waitReady(int fd, bool forWrite, long long deadlineMs)
{
    for (;;) {
        int wait = -1;
        if (deadlineMs > 0) {
            const long long left = deadlineMs - nowMs();
            if (left <= 0)
                return false;
            wait = static_cast<int>(left);
        }
        struct pollfd p = {fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
        const int ready = poll(&p, 1, wait);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The descriptor non-blocking for one scope, when wanted; its flags are
// put back at the end. Inactive when they could not be changed.
class NonBlockingScope {
public:
    NonBlockingScope(int fd, bool wanted) : _fd(fd), _flags(wanted ? fcntl(fd, F_GETFL) : -1)
    {
        if (_flags >= 0 && fcntl(_fd, F_SETFL, _flags | O_NONBLOCK) != 0)
            _flags = -1;
    }
    ~NonBlockingScope()
    {
        if (_flags >= 0)
            fcntl(_fd, F_SETFL, _flags);
    }
    bool active() const { return _flags >= 0; }
    NonBlockingScope(const NonBlockingScope&) = delete;
    NonBlockingScope& operator=(const NonBlockingScope&) = delete;

private:
    int _fd;
    int _flags;
};

struct AlertExplanation {
    const char* code;
    const char* text;
};

const AlertExplanation ALERTS[] = {
    {"BC", "Client certificate is corrupt or contains signatures that did not verify correctly."},
    {"BM", "A record was received with an incorrect MAC."},
    {"CE", "The certificate has expired or is not currently valid."},
    {"CN", "The connection shall be closed."},
    {"CR", "A certificate was revoked by its signer."},
    {"CU", "Some other (unspecified) issue arose in processing the certificate, rendering it "
           "unacceptable."},
    {"DF", "The decompression function received improper input (e.g. data that would expand to "
           "excessive length)."},
    {"HF", "The sender was unable to negotiate an acceptable set of security parameters given the "
           "options available."},
    {"IP", "A field in the handshake was out of range or inconsistent with other fields."},
    {"NC", "Client was asked to send a certificate but it did not send a certificate."},
    {"UC", "The certificate was of an unsupported type."},
    {"UK", "No description is available for this alert type."},
    {"UM", "An inappropriate message was received. This alert is always fatal and should never be "
           "observed in communication between proper implementations."},
};

const char* explainAlert(const char* code)
{
    for (const AlertExplanation& alert : ALERTS)
        if (code != nullptr && strcasecmp(alert.code, code) == 0)
            return alert.text;
    return "Invalid alert message.";
}

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

}  // namespace

void ssl_state_info_cb(const SSL* ssl, int where, int ret)
{
    if (ssl == nullptr) {
        torvane::log("WXNSSLSocket", "ssl_state_info_cb(): SSL object is NULL.",
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        return;
    }
    if ((where & SSL_CB_ALERT) == 0)
        return;
    const char* shortDescription = SSL_alert_desc_string(ret);
    torvane::log(
        "TorvaneSSL",
        WXNString::sprintf("SSL Alert %s: Level=%s(%s), Message=%s(%s), Description=%s",
                           (where & SSL_CB_WRITE) != 0 ? "generated" : "received",
                           orEmpty(SSL_alert_type_string_long(ret)),
                           orEmpty(SSL_alert_type_string(ret)),
                           orEmpty(SSL_alert_desc_string_long(ret)), orEmpty(shortDescription),
                           explainAlert(shortDescription)),
        WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
}

void TorvaneSSL::initializeSSL(SOCKET& socket)
{
    // The socket layer owns the descriptor: the I/O object never closes it.
    BIO* bio = BIO_new_socket(socket, BIO_NOCLOSE);
    if (bio == nullptr) {
        torvane::takeStatus();
        torvane::raise(TYPE, "initializeSSL", "Error creating new BIO");
    }
    if (ssl_ctx == nullptr) {
        BIO_free(bio);
        torvane::raise(TYPE, "initializeSSL", "SSL context is NULL");
    }
    SSL* ssl = SSL_new(ssl_ctx);
    if (ssl == nullptr) {
        BIO_free(bio);
        torvane::takeStatus();
        torvane::raise(TYPE, "initializeSSL", "Error creating new SSL object");
    }
    SSL_set_bio(ssl, bio, bio);
    if (ssl_obj != nullptr)
        SSL_free(ssl_obj);
    ssl_obj = ssl;
}

void TorvaneSSL::setConnectState()
{
    requireConnection("setConnectState");
    SSL_set_connect_state(ssl_obj);
}

void TorvaneSSL::setAcceptState()
{
    requireConnection("setAcceptState");
    SSL_set_accept_state(ssl_obj);
}

void TorvaneSSL::connect(int retries)
{
    requireConnection("connect");
    // Each attempt waits as long as the socket's time-out allows, so the
    // attempts bound the whole handshake.
    for (int attempt = 1; attempt <= retries; ++attempt) {
        ERR_clear_error();
        const int result = SSL_connect(ssl_obj);
        if (result == 1)
            return;
        const int kind = SSL_get_error(ssl_obj, result);
        if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
            if (attempt < retries)
                continue;
            throw WXNNetException(WXNString("SSL_Connect: Max retries exceeded. Error details: ") +
                                      getLastErrorDetails(result),
                                  result);
        }
        // A handshake the peer ended (result 0) has no connection either.
        throw WXNNetException(
            WXNString("Error connecting SSL. Error details:  ") + getLastErrorDetails(result),
            result);
    }
}

int TorvaneSSL::accept()
{
    requireConnection("accept");
    // The receive time-out bounds the whole handshake, not each read of
    // it: a client that trickles its records in must not hold the
    // connection for as long as it goes on.
    const int fd = SSL_get_rfd(ssl_obj);
    const long long budget = fd >= 0 ? socketTimeoutMs(fd, false) : 0;
    const long long deadline = budget > 0 ? nowMs() + budget : 0;
    const NonBlockingScope nonBlocking(fd, deadline > 0);
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = SSL_accept(ssl_obj);
        const int savedErrno = errno;
        if (result > 0)
            return result;
        const int kind = SSL_get_error(ssl_obj, result);
        const bool retry = kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE;
        if (retry && nonBlocking.active()) {
            if (waitReady(fd, kind == SSL_ERROR_WANT_WRITE, deadline))
                continue;
            // Nothing the library noted explains a peer that is too slow.
            ERR_clear_error();
            throw WXNNetException(WXNString::sprintf("Error accepting connection: the handshake "
                                                     "did not end within %lld ms.",
                                                     budget),
                                  result);
        }
        // A client that will not go on (its certificate check failed, or it
        // only probed the port) is no fault of the server.
        const std::string ending = peerEnding(kind, ERR_peek_error(), savedErrno);
        if (!ending.empty()) {
            ERR_clear_error();
            throw WXNNetException(WXNString("The client ended the handshake: ") + ending.c_str(), PeerEndedHandshake);
        }
        const std::string other = kind == SSL_ERROR_SSL ? notTls(ERR_peek_error()) : std::string();
        if (!other.empty()) {
            ERR_clear_error();
            throw WXNNetException(WXNString("The client sent no TLS handshake: ") + other.c_str(),
                                  PeerEndedHandshake);
        }
        // An orderly end of the handshake (0) leaves no connection to use.
        throw WXNNetException(
            WXNString("Error accepting connection. Error details: ") + getLastErrorDetails(result),
            result);
    }
}

bool TorvaneSSL::waitForSocket(bool forWrite, long long startMs) const
{
    const int fd = forWrite ? SSL_get_wfd(ssl_obj) : SSL_get_rfd(ssl_obj);
    if (fd < 0)
        return false;
    const long long timeout = socketTimeoutMs(fd, forWrite);
    return waitReady(fd, forWrite, timeout > 0 ? startMs + timeout : 0);
}

int TorvaneSSL::read(char* buf, int num)
{
    requireConnection("read");
    const long long start = nowMs();
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = SSL_read(ssl_obj, buf, num);
        const int savedErrno = errno;
        if (result >= 0)
            return result;
        const int kind = SSL_get_error(ssl_obj, result);
        if (kind == SSL_ERROR_ZERO_RETURN)
            return result;
        // Retried only while the socket's time-out has not run out, so an
        // idle peer cannot hold the worker for ever.
        const bool wouldBlock = kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE;
        if (wouldBlock && waitForSocket(kind == SSL_ERROR_WANT_WRITE, start))
            continue;
        // The peer sent nothing within the time-out: the plain socket's
        // time-out code, which callers take for an idle peer, not a fault.
        if (wouldBlock)
            throw WXNNetException("The TLS read timed out: the peer sent nothing within the socket's time-out.",
                                  RecvTimedOut);
        // A peer that goes away without ending TLS (a client resetting its
        // idle connection) is how connections end, not a fault.
        const std::string ending = peerEnding(kind, ERR_peek_error(), savedErrno);
        if (!ending.empty()) {
            ERR_clear_error();
            throw WXNNetException(WXNString(SSL_is_server(ssl_obj) ? "The client" : "The server") +
                                      " went away: " + ending.c_str(),
                                  PeerEndedConnection);
        }
        WXNString message("Error reading data. Error details: ");
        message += getLastErrorDetails(result);
        message += WXNString::sprintf(" READ STATE: %s.", orEmpty(SSL_rstate_string_long(ssl_obj)));
        throw WXNNetException(message, result);
    }
}

bool TorvaneSSL::hasPending()
{
    return ssl_obj != nullptr && SSL_has_pending(ssl_obj) == 1;
}

int TorvaneSSL::write(const char* buf, int num)
{
    requireConnection("write");
    const long long start = nowMs();
    for (;;) {
        ERR_clear_error();
        const int result = SSL_write(ssl_obj, buf, num);
        if (result >= 0)
            return result;
        const int kind = SSL_get_error(ssl_obj, result);
        if (kind == SSL_ERROR_ZERO_RETURN || kind == SSL_ERROR_NONE)
            return result;
        if (kind == SSL_ERROR_WANT_WRITE && waitForSocket(true, start))
            continue;
        // The socket's send time-out ran out with nothing taken: a peer that
        // reads no more.
        if (kind == SSL_ERROR_WANT_WRITE) {
            ERR_clear_error();
            throw WXNNetException("The TLS write timed out: the peer took nothing within the socket's send time-out.",
                                  SendTimedOut);
        }
        WXNString message("Error writing data. Error details: ");
        message += getLastErrorDetails(result);
        message +=
            WXNString::sprintf(" WRITE STATE: %s.", orEmpty(SSL_rstate_string_long(ssl_obj)));
        throw WXNNetException(message, result);
    }
}

int TorvaneSSL::shutdown()
{
    requireConnection("shutdown");
    ERR_clear_error();
    const int result = SSL_shutdown(ssl_obj);
    ERR_clear_error();
    return result;
}

void TorvaneSSL::free()
{
    if (ssl_obj != nullptr)
        SSL_free(ssl_obj);
    ssl_obj = nullptr;
}

WXNString TorvaneSSL::getLastErrorDetails(int result)
{
    const int savedErrno = errno;
    requireConnection("getLastErrorDetails");
    switch (SSL_get_error(ssl_obj, result)) {
    case SSL_ERROR_NONE:
        return "The operation completed successfully.";
    case SSL_ERROR_SSL:
        return WXNString::sprintf(
            "An error occurred as a result of an SSL protocol failure (error=%lX).",
            ERR_get_error());
    case SSL_ERROR_WANT_READ:
        return "A read was attempted and the operating system returned that the operation could "
               "not be completed without blocking the caller. The SSL connection is marked in "
               "non-blocking mode.";
    case SSL_ERROR_WANT_WRITE:
        return "A write was attempted and the operating system indicated the operation could not "
               "be completed without blocking the caller. The SSL connection is marked in "
               "non-blocking mode.";
    case SSL_ERROR_WANT_X509_LOOKUP:
        return "State engine is waiting for a certificate lookup.";
    case SSL_ERROR_SYSCALL:
        return WXNString::sprintf("A system call error (errno=%d).", savedErrno);
    case SSL_ERROR_ZERO_RETURN:
        return "A read or write system call has returned zero. This can occur if the socket has "
               "closed (and consequently the protocol fails).";
    case SSL_ERROR_WANT_CONNECT:
        return "The BIO has not connected.";
    default:
        return "Unknown error.";
    }
}
