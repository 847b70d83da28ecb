// WXNSSLSocket: the TLS socket of the HTTP server and the HTTP client, a
// WXNSocket that owns one TLS connection object (ISSLSSL) made by the TLS
// adapter plug-in.
//
// The TLS adapter is not part of this build yet: no connection object is
// ever made. A listening TLS socket listens as a plain one; accepting a
// connection, the client handshake, reading and writing then fail with a
// WXNNetException that says so. A TLS socket never carries data in the
// clear.
//
// A listening socket is built and used by the listener thread; every other
// socket by one thread at a time. ptr_acceptssl returns a new socket that
// the caller owns; a failure there closes the accepted descriptor.
#ifndef WXN_SSL_SOCKET_H
#define WXN_SSL_SOCKET_H

#include "QumoCertFormat.h"
#include "QumoSSLVerificationMode.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

class ISSLSSL;

class WXNSSLSocket : public WXNSocket {
public:
    // A new TCP socket for sockAddr; a listener gets no TLS set-up, any
    // other socket the standard set-up, whose failure leaves the constructor.
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout, bool asClient,
                 bool asListener);
    // The server (or client) side of an accepted descriptor.
    WXNSSLSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 bool asClient, bool asListener);
    // Client forms: a set-up failure is logged and the socket is made
    // without a connection object (connect then fails).
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient);
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient, bool sendClientCert);
    // Wraps a plain socket's descriptor and address; no TLS set-up.
    WXNSSLSocket(WXNSocket sock, long timeout);
    WXNSSLSocket(const WXNSSLSocket& rhs);
    WXNSSLSocket& operator=(const WXNSSLSocket& rhs);
    ~WXNSSLSocket() override;

    // Accepts one connection and builds its server-side TLS socket (no
    // handshake yet) with timeout as its receive time-out.
    WXNSSLSocket* ptr_acceptssl(long timeout);
    WXNSSLSocket acceptssl(long timeout);
    // The server side of the TLS handshake; failures throw WXNNetException.
    void sslAccept();

    void connect() override;
    void closesocket() override;
    int get(char* buffer, size_t bufsize) override;
    int put(const char* buffer, size_t n) override;
    bool isSecure() const override;
    WXNSecureBuffer getCertificate(const QUMO_CERT_FORMAT& format) override;
    WXNSecureBuffer getPeerCertificate(const QUMO_CERT_FORMAT& format) override;

private:
    void _initializeCTX(bool asClient, bool sendClientCert);
    void _initializeCTX(QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient);
    void _setVerificationMode();
    bool _getSendSSLClientCertificateOption() const;
    void _destroyCTX();
    // Runs the standard set-up under the set-up lock; the client forms and
    // the copy log a failure (catchFailures), the others let it leave.
    void _setUp(bool sendClientCert, bool catchFailures);
    // Logs "<where>: Torvane SSL object is NULL." and throws it.
    [[noreturn]] void _nullSSL(const char* where) const;

    ISSLSSL* ssl;
    bool _isListener;
    bool _isSSLClient;
    QUMO_SSL_VERIFICATION_MODE _sslVerifyMode;
};

#endif
