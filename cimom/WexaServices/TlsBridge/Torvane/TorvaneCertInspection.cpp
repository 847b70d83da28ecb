// TorvaneCert: describing certificates, checking their signatures, names
// and validity. Certificates are read as PEM.
#include "TorvaneCert.h"

#include <ctime>

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "CertificateInfo.h"
#include "LegacyInterfaceGuard.h"
#include "TorvaneCertIo.h"
#include "TorvaneError.h"
#include "WexaBaseException.h"
#include "X509Subject.h"

namespace {

const char* const TYPE = "TorvaneCert";

[[noreturn]] void fail(const char* who, const char* message)
{
    if (ERR_peek_last_error() == 0)
        torvane::queueUnsupported();
    torvane::raiseWithStatus(TYPE, who, message);
}

}  // namespace

X509* TorvaneCert::readPemCertificateFile(const WXNString& fileName, const char* who,
                                          const char* message) const
{
    WXNSecureBuffer bytes;
    if (!torvane::readFile(fileName, bytes))
        fail(who, message);
    return decodeCertificate(bytes.buffer(), bytes.size(), CERT_FORMAT_PEM, who, message);
}

unsigned int TorvaneCert::getVersion(X509* certificate) const
{
    const long version = X509_get_version(certificate);
    if (version < X509_VERSION_1 || version > X509_VERSION_3)
        fail("getVersion", "Error getting the version information. Error code: ");
    return static_cast<unsigned int>(version + 1);
}

void TorvaneCert::getSerialNumber(X509* certificate, WXNBuffer& serialNumber) const
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    if (serial == nullptr)
        fail("getSerialNumber", "Error retrieving the serial number. Error code: ");
    serialNumber = WXNBuffer(ASN1_STRING_get0_data(serial),
                             static_cast<uint32_t>(ASN1_STRING_length(serial)));
}

time_t TorvaneCert::getNotBefore(X509* certificate) const
{
    return getTime(certificate, CERT_TIME_NOT_BEFORE);
}

time_t TorvaneCert::getNotAfter(X509* certificate) const
{
    return getTime(certificate, CERT_TIME_NOT_AFTER);
}

time_t TorvaneCert::getTime(X509* certificate, CERT_TIME cert_time) const
{
    const char* who = "getTime";
    const bool notAfter = cert_time == CERT_TIME_NOT_AFTER;
    const ASN1_TIME* time = notAfter ? X509_get0_notAfter(certificate)
                                     : X509_get0_notBefore(certificate);
    if (time == nullptr)
        fail(who, notAfter ? "Error getting notAfter data. Error code: "
                           : "Error getting notBefore data. Error code: ");
    struct tm parts = {};
    if (ASN1_TIME_to_tm(time, &parts) != 1)
        fail(who, "Error converting time. Error code: ");
    return timegm(&parts);
}

QUMO_SSL_CERT_SIGN_ALGORITHM TorvaneCert::getSigningAlgorithm(X509* certificate) const
{
    const int nid = X509_get_signature_nid(certificate);
    if (nid == NID_undef)
        fail("getSigningAlgorithm",
             "Unable to retrieve signing algorithm information from certificate. Error code: ");
    return signingAlgorithmOf(nid);
}

QUMO_SSL_PKEY_TYPE TorvaneCert::getKeyType(X509* certificate) const
{
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr)
        fail("getKeyType", "Failed to retrieve public key from certificate. Error code: ");
    return keyTypeOf(EVP_PKEY_get_base_id(key));
}

unsigned int TorvaneCert::getKeySize(X509* certificate) const
{
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    const int bits = key != nullptr ? EVP_PKEY_get_bits(key) : 0;
    if (bits <= 0)
        fail("getKeySize", "Failed to retrieve key information. Error code: ");
    return static_cast<unsigned int>(bits);
}

WXNSmrPtr<X509Subject> TorvaneCert::getSubjectName(X509* certificate) const
{
    return getCertificateName(certificate, X509_CERT_NAME_SUBJECT);
}

WXNSmrPtr<X509Subject> TorvaneCert::getIssuerName(X509* certificate) const
{
    return getCertificateName(certificate, X509_CERT_NAME_ISSUER);
}

WXNSmrPtr<X509Subject> TorvaneCert::getCertificateName(X509* certificate,
                                                       X509_CERT_NAME_TYPE type) const
{
    const bool subject = type == X509_CERT_NAME_SUBJECT;
    X509_NAME* name = subject ? X509_get_subject_name(certificate)
                              : X509_get_issuer_name(certificate);
    if (name == nullptr)
        fail("getCertificateName",
             subject ? "Error retrieving subject name from certificate. Error code: "
                     : "Error retrieving issuer from certificate. Error code: ");
    return WXNSmrPtr<X509Subject>(new X509Subject(
        getX509EntryList(name, NID_commonName), getX509Entry(name, NID_countryName, 0),
        getX509Entry(name, NID_stateOrProvinceName, 0), getX509Entry(name, NID_localityName, 0),
        getX509Entry(name, NID_organizationName, 0),
        getX509Entry(name, NID_organizationalUnitName, 0),
        getX509Entry(name, NID_pkcs9_emailAddress, 0)));
}

std::vector<WXNString> TorvaneCert::getX509EntryList(X509_NAME* name, int field) const
{
    std::vector<WXNString> values;
    for (int index = 0;; ++index) {
        WXNString value = getX509Entry(name, field, index);
        if (value.length() == 0)
            return values;
        values.push_back(value);
    }
}

// Values come out as UTF-8 whatever string type holds them.
WXNString TorvaneCert::getX509Entry(X509_NAME* name, int field, int index) const
{
    int position = -1;
    for (int i = 0; i <= index; ++i) {
        position = X509_NAME_get_index_by_NID(name, field, position);
        if (position < 0)
            return WXNString();
    }
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, position));
    unsigned char* utf8 = nullptr;
    const int length = data != nullptr ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    if (length <= 0) {
        OPENSSL_free(utf8);
        ERR_clear_error();
        return WXNString();
    }
    WXNString value(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    return value;
}

void TorvaneCert::getInfo(X509* certificate, CertificateInfo& certInfo)
{
    // Everything is read before anything is stored, so a failure leaves
    // certInfo as it was.
    const unsigned int version = getVersion(certificate);
    const time_t notBefore = getNotBefore(certificate);
    const time_t notAfter = getNotAfter(certificate);
    const WXNSmrPtr<X509Subject> subject = getSubjectName(certificate);
    const WXNSmrPtr<X509Subject> issuer = getIssuerName(certificate);
    const QUMO_SSL_CERT_SIGN_ALGORITHM signingAlgorithm = getSigningAlgorithm(certificate);
    const QUMO_SSL_PKEY_TYPE keyType = getKeyType(certificate);
    const unsigned int keySize = getKeySize(certificate);
    WXNBuffer serialNumber;
    getSerialNumber(certificate, serialNumber);

    certInfo.setVersion(version);
    certInfo.setSerialNumber(serialNumber);
    certInfo.setNotBefore(notBefore);
    certInfo.setNotAfter(notAfter);
    certInfo.setSubjectName(subject);
    certInfo.setIssuerName(issuer);
    certInfo.setSigningAlgorithm(signingAlgorithm);
    certInfo.setKeyType(keyType);
    certInfo.setKeySize(keySize);
}

void TorvaneCert::getInfo(const WXNSecureBuffer& certData, CertificateInfo& certInfo)
{
    X509* certificate = readCertificate(certData, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    getInfo(certificate, certInfo);
}

bool TorvaneCert::verifyCertificateWithCAFile(const WXNString& certFileName,
                                              const WXNString& caFileName)
{
    const char* who = "verifyCertificateWithCAFile";
    X509* ca = readPemCertificateFile(caFileName, who, "Error reading CA from a file. Error code: ");
    LegacyInterfaceGuard<X509> caGuard(ca, X509_free);
    X509* certificate = readPemCertificateFile(
        certFileName, who, "Error reading certificate from a file. Error code: ");
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    EVP_PKEY* caKey = X509_get0_pubkey(ca);
    if (caKey == nullptr)
        fail(who, "Error retrieving the public key from the CA certificate. Error code: ");
    const int verified = X509_verify(certificate, caKey);
    if (verified < 0)
        fail(who, "Verify function failed. Unable to verify certificate signature. Error code: ");
    // A signature that does not match is an answer, not an error.
    ERR_clear_error();
    return verified == 1;
}

bool TorvaneCert::compareSubjectAndIssuerNames(const WXNSecureBuffer& certData) const
{
    const char* who = "compareSubjectAndIssuerNames";
    X509* certificate = readCertificate(certData, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    const X509_NAME* subject = X509_get_subject_name(certificate);
    if (subject == nullptr)
        fail(who, "Error retrieving subject name from certificate. Error code: ");
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    if (issuer == nullptr)
        fail(who, "Error retrieving issuer name from certificate. Error code: ");
    return X509_NAME_cmp(subject, issuer) == 0;
}

bool TorvaneCert::verifyCertificate(const WXNString& certFileName)
{
    const char* who = "verifyCertificate";
    X509* certificate = readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr)
        fail(who, "Error retrieving the public key from the certificate. Error code: ");
    const int verified = X509_verify(certificate, key);
    if (verified < 0)
        fail(who, "Verify function failed. Unable to verify certificate signature. Error code: ");
    ERR_clear_error();
    return verified == 1;
}

WXNSmrPtr<X509Subject> TorvaneCert::getCertificateName(const WXNString& certFileName,
                                                       X509_CERT_NAME_TYPE type)
{
    X509* certificate = readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    return getCertificateName(certificate, type);
}

int TorvaneCert::checkValidity(const WXNString& certFileName)
{
    X509* certificate = readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    time_t notBefore = 0;
    time_t notAfter = 0;
    try {
        notBefore = getNotBefore(certificate);
        notAfter = getNotAfter(certificate);
    } catch (const WexaBaseException&) {
        torvane::raise(TYPE, "checkValidity", "Error checking certificate validity.");
    }
    const time_t now = time(nullptr);
    if (now < notBefore)
        return 2;
    return now <= notAfter ? 1 : 3;
}

int TorvaneCert::checkLifeTime(const WXNString& certFileName, int maxLifeTime)
{
    const char* who = "checkLifeTime";
    X509* certificate = readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    const ASN1_TIME* notAfter = X509_get0_notAfter(certificate);
    if (notAfter == nullptr)
        fail(who, "Error getting notAfter data. Error code: ");
    const time_t limit = time(nullptr) + maxLifeTime;
    const int order = ASN1_TIME_cmp_time_t(notAfter, limit);
    if (order == -2)
        fail(who, "Error comparing notAfter time. Error code: ");
    return order;
}
