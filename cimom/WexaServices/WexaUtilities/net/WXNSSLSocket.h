// WXNSSLSocket: the TLS socket of the HTTP server and the HTTP client, a
// WXNSocket that owns one TLS connection object (ISSLSSL) made by the TLS
// adapter plug-in through SSLManager.
//
// Every socket but a listening one sets up its own TLS context from the
// "Security" settings (protocol, cipher list, options, own certificate,
// trusted authorities, verification) when it is made; a set-up that fails
// fails the construction, so no socket ever talks without ciphers or
// verification. Only a client's own certificate is optional: a client that
// cannot load it goes on without presenting one. A client socket that verifies its peer also checks the
// peer's name (setExpectedHostName, else the address it connects to).
//
// The creation, set-up and deletion of connection objects run under one
// process-wide lock; handshakes and traffic do not. A listening socket is
// built and used by the listener thread; every other socket by one thread
// at a time. ptr_acceptssl returns a new socket that the caller owns; a
// failure there closes the accepted descriptor. TLS sockets are not
// assignable (a connection object has one owner).
#ifndef WXN_SSL_SOCKET_H
#define WXN_SSL_SOCKET_H

#include "QumoCertFormat.h"
#include "QumoSSLVerificationMode.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WXNString.h"

class ISSLSSL;

class WXNSSLSocket : public WXNSocket {
public:
    // A new TCP socket for sockAddr; a listener gets no TLS set-up, any
    // other socket the standard set-up.
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout, bool asClient,
                 bool asListener);
    // The server (or client) side of an accepted descriptor.
    WXNSSLSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 bool asClient, bool asListener);
    // Client forms: the peer is verified as sslVerifyMode says; the own
    // certificate is sent as "SendSSLClientCertificate" (or sendClientCert)
    // says.
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient);
    WXNSSLSocket(const WXNSmrPtr<WXNSockAddr>& sockAddr, long timeout,
                 QUMO_SSL_VERIFICATION_MODE sslVerifyMode, bool asClient, bool sendClientCert);
    // Wraps a plain socket's descriptor and address; no TLS set-up.
    WXNSSLSocket(WXNSocket sock, long timeout);
    // Shares the descriptor; gets a connection object of its own.
    WXNSSLSocket(const WXNSSLSocket& rhs);
    WXNSSLSocket& operator=(const WXNSSLSocket& rhs) = delete;
    ~WXNSSLSocket() override;

    // Accepts one connection and builds its server-side TLS socket (no
    // handshake yet) with timeout as its receive time-out.
    WXNSSLSocket* ptr_acceptssl(long timeout);
    WXNSSLSocket acceptssl(long timeout);
    // The server side of the TLS handshake (30 s receive time-out);
    // failures throw WXNNetException.
    void sslAccept();
    // Client only, before connect: the name the server's certificate must
    // carry when the peer is verified.
    void setExpectedHostName(const WXNString& hostName) { _expectedHostName = hostName; }

    void connect() override;
    void closesocket() override;
    int get(char* buffer, size_t bufsize) override;
    int put(const char* buffer, size_t n) override;
    // The pieces leave in the records the same bytes sent whole would make:
    // full ones, small pieces (framing) inside them with their neighbours.
    void putv(const struct iovec* pieces, int count) override;
    // Through the TLS layer: the file read in large blocks into one
    // reused buffer.
    void putFile(int fd, int64_t offset, int64_t count) override;
    bool isSecure() const override;
    WXNSecureBuffer getCertificate(const QUMO_CERT_FORMAT& format) override;
    WXNSecureBuffer getPeerCertificate(const QUMO_CERT_FORMAT& format) override;

private:
    // Sends all count bytes or throws.
    void putAll(const char* bytes, size_t count);
    // put without holding back partial segments.
    int _write(const char* buffer, size_t n);
    // The standard set-up; throws what fails.
    void _initializeCTX(bool asClient, bool sendClientCert);
    void _loadOwnCertificate();
    void _setVerificationMode();
    static bool _getSendSSLClientCertificateOption();
    void _destroyCTX();
    // Set-up and binding under the set-up lock; the connection object is
    // gone again when it throws.
    void _setUp(bool sendClientCert);
    void _bind();
    // Logs "<where>: Torvane SSL object is NULL." and throws it.
    [[noreturn]] void _nullSSL(const char* where) const;
    // Fails the connect unless the peer verified (when verification is on).
    void _checkVerification();

    ISSLSSL* ssl;
    bool _isListener;
    bool _isSSLClient;
    QUMO_SSL_VERIFICATION_MODE _sslVerifyMode;
    WXNString _expectedHostName;
};

#endif
