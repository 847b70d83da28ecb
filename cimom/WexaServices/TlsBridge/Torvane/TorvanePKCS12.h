// TorvanePKCS12: packs the server's certificate and private key into a
// PKCS#12 file under a pass phrase (key and certificate bags in one
// encrypted safe, 3DES PBE and a SHA-1 MAC at 2000 iterations) and unpacks
// one into a PEM certificate and a key encrypted under the server's own
// pass phrase. Only the last entry of a file counts.
//
// Keeps nothing between calls; one thread at a time. Failures throw
// WexaBaseException (type "TorvanePKCS12", or the tool's "TorvaneCert").
#ifndef TORVANE_PKCS12_H
#define TORVANE_PKCS12_H

#include "ISSLPKCS12.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

class TorvanePKCS12 : public ISSLPKCS12 {
public:
    TorvanePKCS12();
    virtual ~TorvanePKCS12();

    virtual void importCertificateAndKeys(const WXNString& certFileName,
                                          const WXNString& keyFileName,
                                          const WXNSecureBuffer& pkcs12Data,
                                          const WXNString& pkcs12Passphrase);
    virtual void exportCertificateAndKey(const WXNString& certFileName,
                                         const WXNString& keyFileName,
                                         WXNSecureBuffer& pkcs12Data,
                                         WXNString& pkcs12Passphrase);
    virtual void readFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                const WXNString& pkcs12Passphrase, WXNSecureBuffer& certData,
                                WXNSecureBuffer& pkData);
    virtual void writeToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                               const WXNSecureBuffer& certData, const WXNSecureBuffer& pkData);

    // Packs the two objects, which it only reads; pkcs12Data is replaced.
    void writeToPKCS12(WXNSecureBuffer& pkcs12Data, const WXNString& pkcs12Passphrase,
                       X509* cert, EVP_PKEY* pkey);

private:
    void initialize();
    // The certificate and key of the file's last entry, both new.
    void unpack(const WXNSecureBuffer& pkcs12Data, const WXNString& pkcs12Passphrase,
                const char* who, X509*& cert, EVP_PKEY*& key) const;

    OSSL_LIB_CTX* lib_ctx;
};

#endif
