// TorvaneSSL: one TLS context and at most one TLS connection over OpenSSL,
// behind ISSLSSL. The socket layer configures the context, then binds the
// connection to its descriptor (never closed here) and runs the handshake,
// the traffic and the shutdown through it.
//
// Contexts speak TLS 1.2 or newer and start with ECDHE and AEAD suites;
// null-cipher and anonymous suites can never be enabled. A client given an
// expected host name fails the handshake on a name mismatch.
//
// Owns its context and connection; borrows the process-wide library
// context. One thread at a time; the callbacks run on that thread.
#ifndef TORVANE_SSL_H
#define TORVANE_SSL_H

#include "ISSLSSL.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// The contexts' state callback: logs every alert sent or received.
void ssl_state_info_cb(const SSL* ssl, int where, int ret);

class TorvaneSSL : public ISSLSSL {
public:
    // Throws WexaBaseException (type "TorvaneSSL") without a library context.
    TorvaneSSL();
    ~TorvaneSSL() override;

    void initializeSSLCtx(QUMO_SSL_SSL_METH meth) override;
    void initializeSSL(SOCKET& socket) override;
    void loadCertAndPKey(const WXNString& curCertFile, const WXNString& curKeyFile) override;
    void usePrivateKeyFile(const char* file, QUMO_SSL_CERT_FILETYPE type) override;
    void setVerifyDepth(int depth) override;
    int setQuietShutdown(int mode) override;
    int setSessionCacheMode(QUMO_SSL_SESSION_CACHE_MODE mode) override;
    int setCipherList(const char* str) override;
    void setOptions(std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>& op) override;
    void setVerifyMode(QUMO_SSL_VERIFICATION_MODE mode, WXNboolean isClient) override;
    void useCertificateFile(const char* file, QUMO_SSL_CERT_FILETYPE type) override;
    int write(const char* buf, int num) override;
    int read(char* buf, int num) override;
    bool hasPending() override;
    int accept() override;
    void connect(int retries) override;
    int shutdown() override;
    void free() override;
    void setAcceptState() override;
    void setConnectState() override;
    void getVerifyResult() override;
    void loadCertificateForTls(const WXNString& certFileName,
                               const WXNString& keyFileName) override;
    void loadCA(const WXNString& caFileName) override;
    WXNSecureBuffer getCertificate(const QUMO_CERT_FORMAT& format) override;
    WXNSecureBuffer getPeerCertificate(const QUMO_CERT_FORMAT& format) override;
    void setExpectedHostName(const WXNString& hostName) override;

private:
    void initialize();
    // The text for the error kind of a failed call's result; takes the
    // oldest queued toolkit error for a protocol failure.
    WXNString getLastErrorDetails(int result);
    void requireContext(const char* who) const;
    void requireConnection(const char* who) const;
    // Waits, within the socket's time-out for that direction, until the
    // descriptor can be read (or written); false when the time is up.
    bool waitForSocket(bool forWrite, long long startMs) const;

    OSSL_LIB_CTX* lib_ctx;
    SSL_CTX* ssl_ctx;
    SSL* ssl_obj;
};

#endif
