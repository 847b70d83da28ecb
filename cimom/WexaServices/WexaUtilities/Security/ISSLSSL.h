// ISSLSSL: one TLS context and one TLS connection of the TLS adapter
// plug-in. Made by "CreateSSL"; owned by its socket and deleted through this
// interface (which frees context and connection, never the descriptor).
// Configuration failures throw WexaBaseException, connection traffic
// failures WXNNetException. One thread at a time.
#ifndef ISSLSSL_H
#define ISSLSSL_H

#include <list>

#include "QumoCertFormat.h"
#include "QumoSSLCertFileType.h"
#include "QumoSSLSessionCacheMode.h"
#include "QumoSSLVerificationMode.h"
#include "SSLProtocol.h"
#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"

typedef int SOCKET;

class ISSLSSL {
public:
    virtual ~ISSLSSL() {}

    // The codes of the WXNNetException that callers tell apart: read's when
    // the peer sent nothing within the socket's receive time-out (the plain
    // socket's wait code too, so both read as an idle peer), accept's when
    // the peer ended the handshake, by an alert (a client that does not
    // trust the certificate) or by closing the connection, or sent no TLS
    // at all (plain HTTP to the secure port), read's when the peer reset or
    // closed the connection without ending TLS, and write's when the peer
    // took nothing within the socket's send time-out.
    static constexpr int RecvTimedOut = 5;
    static constexpr int PeerEndedHandshake = 21;
    static constexpr int PeerEndedConnection = 22;
    static constexpr int SendTimedOut = 23;

    // Creates the context for the method; refuses methods below TLS 1.2.
    virtual void initializeSSLCtx(QUMO_SSL_SSL_METH meth) = 0;
    // Creates the connection on the descriptor.
    virtual void initializeSSL(SOCKET& socket) = 0;
    virtual void loadCertAndPKey(const WXNString& curCertFile, const WXNString& curKeyFile) = 0;
    virtual void usePrivateKeyFile(const char* file, QUMO_SSL_CERT_FILETYPE type) = 0;
    virtual void setVerifyDepth(int depth) = 0;
    virtual int setQuietShutdown(int mode) = 0;
    virtual int setSessionCacheMode(QUMO_SSL_SESSION_CACHE_MODE mode) = 0;
    // Throws when the toolkit rejects the list.
    virtual int setCipherList(const char* str) = 0;
    virtual void setOptions(std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>& op) = 0;
    virtual void setVerifyMode(QUMO_SSL_VERIFICATION_MODE mode, WXNboolean isClient) = 0;
    virtual void useCertificateFile(const char* file, QUMO_SSL_CERT_FILETYPE type) = 0;
    // Bytes written / read; 0 or less when the peer closed.
    virtual int write(const char* buf, int num) = 0;
    virtual int read(char* buf, int num) = 0;
    // Whether bytes of the peer wait inside the connection, so that a read
    // takes them without waiting on the descriptor.
    virtual bool hasPending() = 0;
    // Server handshake: 1 complete, 0 ended in order; errors throw.
    virtual int accept() = 0;
    // Client handshake with at most retries toolkit calls; errors throw.
    virtual void connect(int retries) = 0;
    // Sends close notify: 1 complete, 0 peer's pending, negative on error.
    virtual int shutdown() = 0;
    virtual void free() = 0;
    virtual void setAcceptState() = 0;
    virtual void setConnectState() = 0;
    // Throws unless the peer's certificate verified.
    virtual void getVerifyResult() = 0;
    virtual void loadCertificateForTls(const WXNString& certFileName,
                                       const WXNString& keyFileName) = 0;
    virtual void loadCA(const WXNString& caFileName) = 0;
    // Own / peer certificate; empty when there is none.
    virtual WXNSecureBuffer getCertificate(const QUMO_CERT_FORMAT& format) = 0;
    virtual WXNSecureBuffer getPeerCertificate(const QUMO_CERT_FORMAT& format) = 0;
    // Client only, after initializeSSL: the name the server's certificate
    // must match (also sent as SNI). The handshake then fails on a
    // mismatch.
    virtual void setExpectedHostName(const WXNString& hostName) = 0;

protected:
    ISSLSSL() {}

private:
    ISSLSSL(const ISSLSSL&) = delete;
    ISSLSSL& operator=(const ISSLSSL&) = delete;
};

#endif
