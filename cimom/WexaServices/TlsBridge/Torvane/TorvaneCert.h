// TorvaneCert: the certificate and key tool of the plug-in. It moves
// certificates, certificate requests and private keys between toolkit
// objects and files or secure buffers, and holds the tables that map the
// TLS layer's key-type and signing-algorithm values to the toolkit's.
// Private keys are written as traditional PEM, encrypted with DES-EDE3-CBC
// under the server's pass phrase, which reaches the toolkit through
// password_cb.
//
// Every object a reader returns is new and belongs to the caller; a writer
// never takes over the object it is given. Files are replaced through a
// temporary file and a rename. The members keep nothing between calls and
// take no lock; failures throw WexaBaseException (type "TorvaneCert").
#ifndef TORVANE_CERT_H
#define TORVANE_CERT_H

#include <cstddef>

#include "QumoCertFormat.h"
#include "QumoSSLCertSignAlgorithm.h"
#include "QumoSSLPKeyType.h"
#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct x509_st X509;
typedef struct X509_req_st X509_REQ;
typedef struct evp_pkey_st EVP_PKEY;

// The toolkit's pass-phrase callback: copies the server's pass phrase with
// its terminator into buf when it fits and returns its length, else -1 (no
// pass phrase, so an encrypted key neither opens nor is written).
extern "C" int password_cb(char* buf, int num, int rwflag, void* userdata);

class TorvaneCert {
public:
    enum CERT_TIME { CERT_TIME_NOT_AFTER = 0, CERT_TIME_NOT_BEFORE = 1 };
    enum X509_CERT_NAME_TYPE { X509_CERT_NAME_SUBJECT = 0, X509_CERT_NAME_ISSUER = 1 };

    // Toolkit identifiers indexed by QUMO_SSL_PKEY_TYPE / _CERT_SIGN_ALGORITHM.
    static const int KeyType[SSL_PKEY_TYPE_LAST];
    static const int SignAlgorithm[SSL_CERT_SIGN_ALG_LAST];

    // The pass-phrase source password_cb uses. By default it is the TLS
    // layer's pass-phrase store; a process without that store (a tool or a
    // test) installs its own. Set before keys are read or written.
    typedef WXNString (*PassphraseSource)(bool& available);
    static void setPassphraseSource(PassphraseSource source);
    static WXNString currentPassphrase(bool& available);

    // Binds to the toolkit instance's library context; throws
    // WexaBaseException (type "TorvaneCert") when there is none.
    TorvaneCert();
    virtual ~TorvaneCert();

    // Range-checked table look-ups (type "TlsBridge" when out of range).
    static int getKeyType(QUMO_SSL_PKEY_TYPE keyType);
    static int getSigningAlgorithm(QUMO_SSL_CERT_SIGN_ALGORITHM signAlg);
    // The reverse mappings; an unknown identifier maps to the UNKNOWN value.
    static QUMO_SSL_PKEY_TYPE keyTypeOf(int toolkitId);
    static QUMO_SSL_CERT_SIGN_ALGORITHM signingAlgorithmOf(int toolkitId);
    // Throws "Invalid format." for a value other than 0, 1 or 2.
    static QUMO_CERT_FORMAT getCertFormat(QUMO_CERT_FORMAT format);
    // Reverses n bytes in place (host time_t <-> 8-byte big-endian).
    static void byteSwap(unsigned char* bytes, size_t n);

    X509* readCertificate(const WXNString& certFileName, const QUMO_CERT_FORMAT& format) const;
    X509* readCertificate(const WXNSecureBuffer& certData, const QUMO_CERT_FORMAT& format) const;
    void writeCertificate(X509* certificate, const WXNString& certFileName,
                          const QUMO_CERT_FORMAT& format);
    // PEM and Base64 are appended to certData; DER replaces its content.
    void writeCertificate(X509* certificate, WXNSecureBuffer& certData,
                          const QUMO_CERT_FORMAT& format);

    // Requests have no Base64 form: it fails with the step's message.
    X509_REQ* readCSR(const WXNString& csrFileName, const QUMO_CERT_FORMAT& format) const;
    X509_REQ* readCSR(const WXNSecureBuffer& csrData, const QUMO_CERT_FORMAT& format) const;
    void writeCSR(X509_REQ* csr, const WXNString& csrFileName, const QUMO_CERT_FORMAT& format);
    void writeCSR(X509_REQ* csr, WXNSecureBuffer& csrData, const QUMO_CERT_FORMAT& format);

    // RSA keys in traditional PEM, encrypted or not.
    EVP_PKEY* readPrivateKey(const WXNString& pkFileName) const;
    EVP_PKEY* readPrivateKey(const WXNSecureBuffer& pkData) const;
    // Encrypted traditional PEM; the buffer form appends.
    void writePrivateKey(EVP_PKEY* privateKey, const WXNString& pkFileName);
    void writePrivateKey(EVP_PKEY* privateKey, WXNSecureBuffer& pkData);

    // A new RSA or DSA key pair (DSA from fresh parameters of that many
    // bits), owned by the caller; other key types are refused.
    EVP_PKEY* generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits) const;
    // The same, its private key written encrypted into the buffer / file.
    void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                         WXNSecureBuffer& buffer);
    void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                         const WXNString& filename);

    // True or an exception: the PEM certificate / the key reads.
    WXNboolean doesCertificateExist(const WXNSecureBuffer& certData) const;
    WXNboolean doesPrivateKeyExist(const WXNSecureBuffer& pkData) const;
    // Whether the public key comes out of the PEM certificate.
    WXNboolean doesPublicKeyExist(const WXNSecureBuffer& certData) const;
    WXNboolean doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                 const WXNSecureBuffer& pkData) const;

    TorvaneCert(const TorvaneCert&) = delete;
    TorvaneCert& operator=(const TorvaneCert&) = delete;

private:
    X509* decodeCertificate(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                            const char* who, const char* message) const;
    X509_REQ* decodeCSR(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                        const char* who, const char* message) const;
    EVP_PKEY* decodePrivateKey(const unsigned char* bytes, size_t n, const char* message) const;
    void encodePrivateKey(EVP_PKEY* privateKey, WXNSecureBuffer& out, const char* message);

    OSSL_LIB_CTX* lib_ctx;
};

#endif
