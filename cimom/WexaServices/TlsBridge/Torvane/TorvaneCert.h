// TorvaneCert: the certificate and key tool of the plug-in. This build
// holds the members the TLS connection needs: a certificate from a file, an
// RSA private key from a PEM file (opened with the server's pass phrase) and
// a certificate into a buffer, plus the pass-phrase callback.
//
// Every object a reader returns is new and belongs to the caller. The
// members keep nothing between calls; one thread at a time per object.
#ifndef TORVANE_CERT_H
#define TORVANE_CERT_H

#include "QumoCertFormat.h"
#include "WXNBasicBuffer.h"
#include "WXNString.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// The toolkit's pass-phrase callback: copies the server's pass phrase with
// its terminator into buf when it fits and returns its length, else 0 (no
// pass phrase, so an encrypted key does not open).
extern "C" int password_cb(char* buf, int num, int rwflag, void* userdata);

class TorvaneCert {
public:
    // Binds to the toolkit instance's library context; throws
    // WexaBaseException (type "TorvaneCert") when there is none.
    TorvaneCert();
    virtual ~TorvaneCert();

    X509* readCertificate(const WXNString& certFileName, const QUMO_CERT_FORMAT& format) const;
    EVP_PKEY* readPrivateKey(const WXNString& pkFileName) const;
    // PEM and Base64 are appended to certData; DER replaces its content.
    void writeCertificate(X509* certificate, WXNSecureBuffer& certData,
                          const QUMO_CERT_FORMAT& format);

    TorvaneCert(const TorvaneCert&) = delete;
    TorvaneCert& operator=(const TorvaneCert&) = delete;

private:
    void checkFormat(const QUMO_CERT_FORMAT& format) const;

    OSSL_LIB_CTX* lib_ctx;
};

#endif
