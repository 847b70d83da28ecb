// ISSLCert: the key, request and certificate tool of the TLS adapter
// plug-in. Made by "CreateCert"; owned by the caller and deleted through
// this interface. Buffers hold PEM; private keys are encrypted under the
// server's private-key pass phrase. Failures throw WexaBaseException.
// One thread at a time.
#ifndef ISSLCERT_H
#define ISSLCERT_H

#include <ctime>

#include "QumoSSLCertSignAlgorithm.h"
#include "QumoSSLPKeyType.h"
#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class X509Subject;
class CertificateInfo;

class ISSLCert {
public:
    virtual ~ISSLCert() {}

    // True when the buffer holds a PEM certificate; throws when it does not.
    virtual WXNboolean doesCertificateExist(const WXNSecureBuffer& certData) const = 0;
    // True when the buffer holds a key the pass phrase opens; throws else.
    virtual WXNboolean doesPrivateKeyExist(const WXNSecureBuffer& pkData) const = 0;
    // Whether the public key can be taken out of the PEM certificate.
    virtual WXNboolean doesPublicKeyExist(const WXNSecureBuffer& certData) const = 0;
    // A certificate for the request, issuer = subject, signed with the key
    // in privateKeyFile, written as PEM to certFile.
    virtual void generateCertificate(const WXNSecureBuffer& csrBuffer,
                                     const WXNString& privateKeyFile, const WXNString& certFile,
                                     QUMO_SSL_PKEY_TYPE keyType, long validityNotBefore,
                                     long validityNotAfter,
                                     const WXNSmrPtr<X509Subject>& pX509Subject,
                                     const WXNBuffer& serialNumber, unsigned int version,
                                     QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg) = 0;
    // A new key pair; the private key, encrypted, into the buffer / file.
    virtual void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                                 WXNSecureBuffer& buffer) = 0;
    virtual void generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                                 const WXNString& filename) = 0;
    // A signed certificate request as PEM, into the buffer / file.
    virtual void generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                             QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                             const WXNSmrPtr<X509Subject>& pX509Subject,
                             WXNSecureBuffer& buffer) = 0;
    virtual void generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                             QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                             const WXNSmrPtr<X509Subject>& pX509Subject,
                             const WXNString& filename) = 0;
    // Whether the certificate's signature verifies with the CA's key.
    virtual bool verifyCertificateWithCAFile(const WXNString& certFileName,
                                             const WXNString& caFileName) = 0;
    // Describes the PEM certificate.
    virtual void getInfo(const WXNSecureBuffer& certData, CertificateInfo& certInfo) = 0;
    virtual WXNboolean doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                         const WXNSecureBuffer& pkData) const = 0;
    // Re-encrypts the key file under the new pass phrase and stores it.
    virtual void changePassphrase(const WXNString& privateKeyFileName,
                                  const WXNString& passphrase) = 0;
    virtual bool compareSubjectAndIssuerNames(const WXNSecureBuffer& certData) const = 0;

protected:
    ISSLCert() {}

private:
    ISSLCert(const ISSLCert&) = delete;
    ISSLCert& operator=(const ISSLCert&) = delete;
};

#endif
