// TorvaneCert: the certificate and key tool of the plug-in (ISSLCert, made
// by "CreateCert"). It moves certificates, certificate requests and private
// keys between toolkit objects and files or secure buffers, generates key
// pairs, requests and self-issued certificates, describes and verifies
// certificates, and holds the tables that map the TLS layer's key-type and
// signing-algorithm values to the toolkit's. Private keys are written as
// traditional PEM, encrypted with DES-EDE3-CBC under the server's pass
// phrase, which reaches the toolkit through password_cb.
//
// Requests and certificates are always signed with SHA-256: the signing
// algorithm value chooses only the kind of signature (RSA or DSA). A
// certificate whose serial number is empty or zero gets a random positive
// 64-bit one.
//
// Every object a reader returns is new and belongs to the caller; a writer
// never takes over the object it is given. Files are replaced through a
// temporary file and a rename. The members keep nothing between calls and
// take no lock; failures throw WexaBaseException (type "TorvaneCert").
#ifndef TORVANE_CERT_H
#define TORVANE_CERT_H

#include <cstddef>
#include <ctime>
#include <vector>

#include "ISSLCert.h"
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
typedef struct X509_name_st X509_NAME;

class CertificateInfo;
class X509Subject;

// The toolkit's pass-phrase callback: copies the server's pass phrase with
// its terminator into buf when it fits and returns its length, else -1 (no
// pass phrase, so an encrypted key neither opens nor is written).
extern "C" int password_cb(char* buf, int num, int rwflag, void* userdata);

class TorvaneCert : public ISSLCert {
public:
    enum CERT_TIME { CERT_TIME_NOT_AFTER = 0, CERT_TIME_NOT_BEFORE = 1 };
    enum X509_CERT_NAME_TYPE { X509_CERT_NAME_SUBJECT = 0, X509_CERT_NAME_ISSUER = 1 };

    // Toolkit identifiers indexed by QUMO_SSL_PKEY_TYPE / _CERT_SIGN_ALGORITHM.
    static const int KeyType[SSL_PKEY_TYPE_LAST];
    static const int SignAlgorithm[SSL_CERT_SIGN_ALG_LAST];

    // The pass-phrase source password_cb uses and the sink changePassphrase
    // stores a new pass phrase in. By default both are the TLS layer's
    // pass-phrase store (Passphrase); a test may install its own before
    // keys are read or written, and null restores the store.
    typedef WXNString (*PassphraseSource)(bool& available);
    static void setPassphraseSource(PassphraseSource source);
    static WXNString currentPassphrase(bool& available);
    // A sink throws when the pass phrase cannot be stored.
    typedef void (*PassphraseSink)(const WXNString& passphrase);
    static void setPassphraseSink(PassphraseSink sink);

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

    // ---- ISSLCert ----
    // True or an exception: the PEM certificate / the key reads.
    WXNboolean doesCertificateExist(const WXNSecureBuffer& certData) const override;
    WXNboolean doesPrivateKeyExist(const WXNSecureBuffer& pkData) const override;
    // Whether the public key comes out of the PEM certificate.
    WXNboolean doesPublicKeyExist(const WXNSecureBuffer& certData) const override;
    // A self-issued certificate (issuer = subject = pX509Subject) for the
    // PEM request's public key, signed with the key file's key, written as
    // PEM to certFile; nothing is written when a step fails.
    void generateCertificate(const WXNSecureBuffer& csrBuffer, const WXNString& privateKeyFile,
                             const WXNString& certFile, QUMO_SSL_PKEY_TYPE keyType,
                             long validityNotBefore, long validityNotAfter,
                             const WXNSmrPtr<X509Subject>& pX509Subject,
                             const WXNBuffer& serialNumber, unsigned int version,
                             QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg) override;
    // The key pair's private key, encrypted, appended to the buffer /
    // written to the file.
    void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                         WXNSecureBuffer& buffer) override;
    void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                         const WXNString& filename) override;
    // A signed request for the key file's key, as PEM appended to the
    // buffer / written to the file.
    void generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                     QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                     const WXNSmrPtr<X509Subject>& pX509Subject, WXNSecureBuffer& buffer) override;
    void generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                     QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                     const WXNSmrPtr<X509Subject>& pX509Subject,
                     const WXNString& filename) override;
    // Only the signature is checked: no validity, chain or name.
    bool verifyCertificateWithCAFile(const WXNString& certFileName,
                                     const WXNString& caFileName) override;
    // certInfo is untouched when the certificate cannot be described.
    void getInfo(const WXNSecureBuffer& certData, CertificateInfo& certInfo) override;
    WXNboolean doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                 const WXNSecureBuffer& pkData) const override;
    // Re-encrypts the key file under the new pass phrase. The new key goes
    // to a temporary file first, then the pass phrase is stored, then the
    // file is renamed into place: a failure at any step leaves the key file
    // readable under the pass phrase that is stored.
    void changePassphrase(const WXNString& privateKeyFileName,
                          const WXNString& passphrase) override;
    bool compareSubjectAndIssuerNames(const WXNSecureBuffer& certData) const override;

    // ---- generation ----
    // "CN=..,C=..,ST=..,L=..,O=..,OU=..,EMAIL=.." of the non-empty fields,
    // unescaped; empty for a null subject.
    static WXNString subjectForTorvane(const WXNSmrPtr<X509Subject>& pX509Subject);
    // A new signed request, owned by the caller.
    X509_REQ* generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                          QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                          const WXNSmrPtr<X509Subject>& pX509Subject) const;
    void setVersion(X509* certificate, unsigned int version) const;
    void setSerialNumber(X509* certificate, const WXNBuffer& serialNumber) const;
    void setSubjectName(X509* certificate, const WXNSmrPtr<X509Subject>& pX509Subject) const;
    void setIssuerName(X509* certificate, const WXNSmrPtr<X509Subject>& pX509Subject) const;
    // The name of the subject's fields put in by set (the subject or the
    // issuer setter); who and message name a failure of set.
    void setName(X509* certificate, const WXNSmrPtr<X509Subject>& pX509Subject, const char* who,
                 int (*set)(X509*, const X509_NAME*), const char* message) const;
    void setNotBefore(X509* certificate, long nb) const;
    void setNotAfter(X509* certificate, long na) const;
    void setTime(X509* certificate, CERT_TIME cert_time, long t) const;

    // ---- inspection ----
    unsigned int getVersion(X509* certificate) const;
    void getSerialNumber(X509* certificate, WXNBuffer& serialNumber) const;
    time_t getNotBefore(X509* certificate) const;
    time_t getNotAfter(X509* certificate) const;
    time_t getTime(X509* certificate, CERT_TIME cert_time) const;
    QUMO_SSL_CERT_SIGN_ALGORITHM getSigningAlgorithm(X509* certificate) const;
    QUMO_SSL_PKEY_TYPE getKeyType(X509* certificate) const;
    unsigned int getKeySize(X509* certificate) const;
    WXNSmrPtr<X509Subject> getSubjectName(X509* certificate) const;
    WXNSmrPtr<X509Subject> getIssuerName(X509* certificate) const;
    WXNSmrPtr<X509Subject> getCertificateName(X509* certificate, X509_CERT_NAME_TYPE type) const;
    // The values of the attribute (a toolkit attribute identifier) in
    // encoded order, up to the first empty one.
    std::vector<WXNString> getX509EntryList(X509_NAME* name, int field) const;
    // The index-th value of the attribute as UTF-8; empty when there is none.
    WXNString getX509Entry(X509_NAME* name, int field, int index) const;
    void getInfo(X509* certificate, CertificateInfo& certInfo);
    // Whether the PEM certificate's signature verifies with its own key.
    bool verifyCertificate(const WXNString& certFileName);
    WXNSmrPtr<X509Subject> getCertificateName(const WXNString& certFileName,
                                              X509_CERT_NAME_TYPE type);
    // 1 within the validity period (both bounds count), 2 before it, 3 after.
    int checkValidity(const WXNString& certFileName);
    // 1 when notAfter lies beyond now + maxLifeTime, 0 at it, -1 before it.
    int checkLifeTime(const WXNString& certFileName, int maxLifeTime);

    TorvaneCert(const TorvaneCert&) = delete;
    TorvaneCert& operator=(const TorvaneCert&) = delete;

private:
    X509* decodeCertificate(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                            const char* who, const char* message) const;
    // decodeCertificate for a certificate a user gave: a failure is the
    // refusal in words, logged with the toolkit's status.
    X509* readGivenCertificate(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                               const WXNString& refusal) const;
    X509_REQ* decodeCSR(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                        const char* who, const char* message) const;
    // keyKind is the toolkit's key type name ("RSA", "DSA").
    EVP_PKEY* decodePrivateKey(const unsigned char* bytes, size_t n, const char* who,
                               const char* message, const char* keyKind = "RSA") const;
    void encodePrivateKey(EVP_PKEY* privateKey, WXNSecureBuffer& out, const char* message);
    // The same under the given pass phrase instead of the current one.
    void encodePrivateKey(EVP_PKEY* privateKey, const WXNString& passphrase,
                          WXNSecureBuffer& out, const char* message);
    // A certificate read as PEM from a file, failing with who and message.
    X509* readPemCertificateFile(const WXNString& fileName, const char* who,
                                 const char* message) const;
    // Signs the certificate or the request with SHA-256 and the key, in the
    // kind of signature sign_alg names; false when it cannot.
    bool sign(X509* certificate, X509_REQ* request, EVP_PKEY* key,
              QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg) const;
    // The distinguished name of the subject's fields, owned by the caller.
    X509_NAME* nameOf(const WXNSmrPtr<X509Subject>& pX509Subject, const char* who,
                      const char* message) const;

    OSSL_LIB_CTX* lib_ctx;
};

#endif
