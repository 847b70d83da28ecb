// CertificateInfo: the description of a certificate (version, serial
// number, signing algorithm, validity, issuer and subject, key size and
// type). The TLS adapter plug-in fills it when it reads a certificate; the
// key tool fills it before it generates one.
//
// A plain value: copies share the issuer and subject X509Subject objects,
// which the name getters and setters hand over as the shared pointer
// itself. One object belongs to one thread at a time.
#ifndef CERTIFICATEINFO_H
#define CERTIFICATEINFO_H

#include <ctime>

#include "QumoSSLCertSignAlgorithm.h"
#include "QumoSSLPKeyType.h"
#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "X509Subject.h"

class CertificateInfo {
public:
    // Version 1, serial number one zero byte, SHA-1 with RSA, valid from now
    // for SslSettings::MaximumCertificateLifetimeInSeconds, new default
    // subjects, an RSA key of SslSettings::DefaultRSAKeySize bits.
    CertificateInfo();

    WXNuint32 getVersion() const { return version; }
    void setVersion(const WXNuint32& v) { version = v; }
    QUMO_SSL_CERT_SIGN_ALGORITHM getSigningAlgorithm() const { return signingAlgorithm; }
    void setSigningAlgorithm(const QUMO_SSL_CERT_SIGN_ALGORITHM& alg) { signingAlgorithm = alg; }
    time_t getNotBefore() const { return notBefore; }
    void setNotBefore(const time_t& t) { notBefore = t; }
    time_t getNotAfter() const { return notAfter; }
    void setNotAfter(const time_t& t) { notAfter = t; }
    WXNuint32 getKeySize() const { return static_cast<WXNuint32>(keySize); }
    void setKeySize(const WXNuint32& bits) { keySize = static_cast<int32_t>(bits); }
    QUMO_SSL_PKEY_TYPE getKeyType() const { return keyType; }
    void setKeyType(const QUMO_SSL_PKEY_TYPE& type) { keyType = type; }

    WXNSmrPtr<X509Subject> getIssuerName() const { return issuerCommonName; }
    void setIssuerName(const WXNSmrPtr<X509Subject>& name) { issuerCommonName = name; }
    WXNSmrPtr<X509Subject> getSubjectName() const { return subjectCommonName; }
    void setSubjectName(const WXNSmrPtr<X509Subject>& name) { subjectCommonName = name; }

    // Serial numbers are stored most significant byte first. The number
    // form stores exactly four bytes; an empty buffer is stored as one zero
    // byte.
    void setSerialNumber(const WXNuint32& serial);
    void setSerialNumber(const WXNBuffer& serial);
    void getSerialNumber(WXNBuffer& serial) const { serial = serialNumber; }
    // Throws WexaBaseException (type "TorvaneCert") when more than four
    // bytes are stored.
    WXNuint32 getSerialNumber() const;

private:
    WXNuint32 version;
    WXNBuffer serialNumber;
    QUMO_SSL_CERT_SIGN_ALGORITHM signingAlgorithm;
    time_t notBefore;
    time_t notAfter;
    WXNSmrPtr<X509Subject> issuerCommonName;
    WXNSmrPtr<X509Subject> subjectCommonName;
    int32_t keySize;
    QUMO_SSL_PKEY_TYPE keyType;
};

#endif
