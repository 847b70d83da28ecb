// TorvaneCert: key pairs are in TorvaneCert.cpp; requests and self-issued
// certificates here.
#include "TorvaneCert.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "LegacyInterfaceGuard.h"
#include "TorvaneCertIo.h"
#include "TorvaneError.h"
#include "X509Subject.h"

namespace {

const char* const TYPE = "TorvaneCert";
const char* const INVALID_SUBJECT = "Invalid X509 subject";
// Serial numbers drawn for a certificate that was given none.
const size_t RANDOM_SERIAL_BYTES = 8;

void freeExtensions(STACK_OF(X509_EXTENSION)* extensions)
{
    sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
}

void freeMdContext(EVP_MD_CTX* ctx)
{
    EVP_MD_CTX_free(ctx);
}

void appendField(WXNString& text, const char* key, const WXNString& value)
{
    if (value.length() == 0)
        return;
    if (text.length() != 0)
        text += ",";
    text += key;
    text += value;
}

// Fails with the toolkit's reason, or one of ours when it gives none.
[[noreturn]] void fail(const char* who, const char* message)
{
    if (ERR_peek_last_error() == 0)
        torvane::queueUnsupported();
    torvane::raiseWithStatus(TYPE, who, message);
}

bool addEntry(X509_NAME* name, int nid, const WXNString& value)
{
    if (value.length() == 0)
        return true;
    return X509_NAME_add_entry_by_NID(
               name, nid, MBSTRING_UTF8,
               reinterpret_cast<const unsigned char*>(value.buffer()),
               static_cast<int>(value.length()), -1, 0) == 1;
}

bool isZero(const WXNBuffer& serial)
{
    for (uint32_t i = 0; i < serial.size(); ++i)
        if (serial.buffer()[i] != 0)
            return false;
    return true;
}

}  // namespace

WXNString TorvaneCert::subjectForTorvane(const WXNSmrPtr<X509Subject>& pX509Subject)
{
    WXNString text;
    if (pX509Subject.IsNull())
        return text;
    for (const WXNString& cn : pX509Subject->getCN())
        appendField(text, "CN=", cn);
    appendField(text, "C=", pX509Subject->getC());
    appendField(text, "ST=", pX509Subject->getST());
    appendField(text, "L=", pX509Subject->getL());
    appendField(text, "O=", pX509Subject->getO());
    appendField(text, "OU=", pX509Subject->getOU());
    appendField(text, "EMAIL=", pX509Subject->getEMAIL());
    return text;
}

// The name the text of subjectForTorvane stands for, read the way RFC 4514
// reads a string (its last pair is the first RDN), built from the fields
// themselves so that no value can be taken for a separator.
X509_NAME* TorvaneCert::nameOf(const WXNSmrPtr<X509Subject>& pX509Subject, const char* who,
                               const char* message) const
{
    if (pX509Subject.IsNull())
        torvane::raise(TYPE, who, INVALID_SUBJECT);
    X509_NAME* name = X509_NAME_new();
    LegacyInterfaceGuard<X509_NAME> nameGuard(name, X509_NAME_free);
    if (name == nullptr)
        fail(who, message);
    const X509Subject& subject = *pX509Subject;
    const std::vector<WXNString> commonNames = subject.getCN();
    bool ok = addEntry(name, NID_pkcs9_emailAddress, subject.getEMAIL()) &&
              addEntry(name, NID_organizationalUnitName, subject.getOU()) &&
              addEntry(name, NID_organizationName, subject.getO()) &&
              addEntry(name, NID_localityName, subject.getL()) &&
              addEntry(name, NID_stateOrProvinceName, subject.getST()) &&
              addEntry(name, NID_countryName, subject.getC());
    for (auto cn = commonNames.rbegin(); ok && cn != commonNames.rend(); ++cn)
        ok = addEntry(name, NID_commonName, *cn);
    if (!ok)
        fail(who, message);
    return nameGuard.release();
}

// Signatures always use SHA-256: the older digests the enumeration names
// are no longer accepted by clients or in FIPS mode. The value still
// decides the kind of key that must sign.
bool TorvaneCert::sign(X509* certificate, X509_REQ* request, EVP_PKEY* key,
                       QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg) const
{
    int kind = NID_undef;
    if (sign_alg == SSL_CERT_SIGN_ALG_SHA1_DSA)
        kind = EVP_PKEY_DSA;
    else if (sign_alg >= SSL_CERT_SIGN_ALG_MD2_RSA && sign_alg <= SSL_CERT_SIGN_ALG_SHA1_RSA)
        kind = EVP_PKEY_RSA;
    if (kind == NID_undef || EVP_PKEY_get_base_id(key) != kind) {
        torvane::queueUnsupported();
        return false;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    LegacyInterfaceGuard<EVP_MD_CTX> ctxGuard(ctx, freeMdContext);
    if (ctx == nullptr ||
        EVP_DigestSignInit_ex(ctx, nullptr, "SHA256", lib_ctx, nullptr, key, nullptr) != 1)
        return false;
    if (certificate != nullptr)
        return X509_sign_ctx(certificate, ctx) > 0;
    return X509_REQ_sign_ctx(request, ctx) > 0;
}

X509_REQ* TorvaneCert::generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                                   QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                                   const WXNSmrPtr<X509Subject>& pX509Subject) const
{
    const char* who = "generateCSR";
    EVP_PKEY* key = readPrivateKey(privateKeyFileName);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    if (pX509Subject.IsNull())
        torvane::raise(TYPE, who, INVALID_SUBJECT);
    getSigningAlgorithm(sign_alg);

    X509_REQ* request = X509_REQ_new_ex(lib_ctx, nullptr);
    LegacyInterfaceGuard<X509_REQ> requestGuard(request, X509_REQ_free);
    if (request == nullptr)
        fail(who, "Error creating certificate request object. Error code: ");
    // A request has version 1 only (encoded 0).
    if (version != 1 || X509_REQ_set_version(request, X509_REQ_VERSION_1) != 1)
        fail(who, "Error setting the version info during certificate request generation. "
                  "Error code: ");
    X509_NAME* subject = nameOf(pX509Subject, who,
                                "Error retrieving the subject name during certificate request "
                                "generation. Error code: ");
    LegacyInterfaceGuard<X509_NAME> subjectGuard(subject, X509_NAME_free);
    if (X509_REQ_set_subject_name(request, subject) != 1)
        fail(who, "Error setting the subject name info during certificate request generation. "
                  "Error code: ");
    if (X509_REQ_set_pubkey(request, key) != 1)
        fail(who, "Error setting the key during certificate request generation. Error code: ");

    // Every usage asked for: bits 0 to 8.
    const char* usageMessage =
        "Error setting the key usage option info during certificate request generation. "
        "Error code: ";
    ASN1_BIT_STRING* usage = ASN1_BIT_STRING_new();
    LegacyInterfaceGuard<ASN1_BIT_STRING> usageGuard(usage, ASN1_BIT_STRING_free);
    STACK_OF(X509_EXTENSION)* extensions = sk_X509_EXTENSION_new_null();
    LegacyInterfaceGuard<STACK_OF(X509_EXTENSION)> extensionsGuard(extensions, freeExtensions);
    if (usage == nullptr || extensions == nullptr)
        fail(who, usageMessage);
    for (int bit = 0; bit <= 8; ++bit)
        if (ASN1_BIT_STRING_set_bit(usage, bit, 1) != 1)
            fail(who, usageMessage);
    X509_EXTENSION* extension = X509V3_EXT_i2d(NID_key_usage, 0, usage);
    if (extension == nullptr || sk_X509_EXTENSION_push(extensions, extension) <= 0) {
        X509_EXTENSION_free(extension);
        fail(who, usageMessage);
    }
    if (X509_REQ_add_extensions(request, extensions) != 1)
        fail(who, usageMessage);

    if (!sign(nullptr, request, key, sign_alg))
        fail(who, "Error signing certificate request. Error code: ");
    return requestGuard.release();
}

void TorvaneCert::generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                              QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                              const WXNSmrPtr<X509Subject>& pX509Subject, WXNSecureBuffer& buffer)
{
    X509_REQ* request = generateCSR(privateKeyFileName, version, sign_alg, pX509Subject);
    LegacyInterfaceGuard<X509_REQ> requestGuard(request, X509_REQ_free);
    writeCSR(request, buffer, CERT_FORMAT_PEM);
}

void TorvaneCert::generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                              QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                              const WXNSmrPtr<X509Subject>& pX509Subject,
                              const WXNString& filename)
{
    X509_REQ* request = generateCSR(privateKeyFileName, version, sign_alg, pX509Subject);
    LegacyInterfaceGuard<X509_REQ> requestGuard(request, X509_REQ_free);
    writeCSR(request, filename, CERT_FORMAT_PEM);
}

void TorvaneCert::generateCertificate(const WXNSecureBuffer& csrBuffer,
                                      const WXNString& privateKeyFile, const WXNString& certFile,
                                      QUMO_SSL_PKEY_TYPE keyType, long validityNotBefore,
                                      long validityNotAfter,
                                      const WXNSmrPtr<X509Subject>& pX509Subject,
                                      const WXNBuffer& serialNumber, unsigned int version,
                                      QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg)
{
    const char* who = "generateCertificate";
    const int keyId = getKeyType(keyType);
    getSigningAlgorithm(sign_alg);
    const char* keyKind = keyId == EVP_PKEY_RSA ? "RSA" : keyId == EVP_PKEY_DSA ? "DSA" : nullptr;
    if (keyKind == nullptr)
        fail(who, "Error creating key context. Error code: ");
    const char* keyMessage = "Error reading key from file. Error code: ";
    WXNSecureBuffer keyBytes;
    if (!torvane::readFile(privateKeyFile, keyBytes))
        fail(who, keyMessage);
    EVP_PKEY* key = decodePrivateKey(keyBytes.buffer(), keyBytes.size(), who, keyMessage, keyKind);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);

    X509_REQ* request = readCSR(csrBuffer, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509_REQ> requestGuard(request, X509_REQ_free);
    // Only the request's subject and public key are taken over; its own
    // signature is not checked and its extensions are left behind.
    const char* fromRequest = "Error creating a certificate from certificate request data. "
                              "Error code: ";
    X509* certificate = X509_new_ex(lib_ctx, nullptr);
    LegacyInterfaceGuard<X509> certificateGuard(certificate, X509_free);
    EVP_PKEY* publicKey = X509_REQ_get0_pubkey(request);
    if (certificate == nullptr || publicKey == nullptr ||
        X509_set_subject_name(certificate, X509_REQ_get_subject_name(request)) != 1 ||
        X509_set_pubkey(certificate, publicKey) != 1)
        fail(who, fromRequest);

    setVersion(certificate, version);
    setIssuerName(certificate, pX509Subject);
    setSubjectName(certificate, pX509Subject);
    setSerialNumber(certificate, serialNumber);
    setNotBefore(certificate, validityNotBefore);
    setNotAfter(certificate, validityNotAfter);
    if (!sign(certificate, nullptr, key, sign_alg))
        fail(who, "Error signing the certificate. Error code: ");

    WXNSecureBuffer pem;
    writeCertificate(certificate, pem, CERT_FORMAT_PEM);
    torvane::replaceFile(certFile, pem, who,
                         "Error writting the certificater to the file. Error code: ");
}

void TorvaneCert::setVersion(X509* certificate, unsigned int version) const
{
    if (version < 1 || version > 3 || X509_set_version(certificate, version - 1) != 1)
        fail("setVersion", "Error setting the version information. Error code: ");
}

// Explicit serial bytes are the number, most significant first. None, or
// zero (which RFC 5280 forbids), gets a random positive 64-bit serial, so
// that two certificates generated for one host never share issuer and
// serial.
void TorvaneCert::setSerialNumber(X509* certificate, const WXNBuffer& serialNumber) const
{
    const char* who = "setSerialNumber";
    const char* message = "Error setting the serial number info. Error code: ";
    WXNBuffer bytes = serialNumber;
    if (isZero(serialNumber)) {
        unsigned char drawn[RANDOM_SERIAL_BYTES] = {0};
        while (drawn[0] == 0) {
            if (RAND_bytes_ex(lib_ctx, drawn, sizeof(drawn), 0) != 1)
                fail(who, message);
            drawn[0] &= 0x7f;
        }
        bytes = WXNBuffer(drawn, sizeof(drawn));
    }
    // The toolkit encodes the bytes as they are given, and DER allows no
    // zero octet in front but a sign: a serial of four bytes for a small
    // number (as every 32-bit one is given) made a certificate that no
    // reader, the server's own TLS set-up included, accepts. The toolkit
    // adds the sign octet that a top bit needs.
    uint32_t first = 0;
    while (bytes.buffer()[first] == 0)  // ends: the serial is not zero
        ++first;
    ASN1_INTEGER* serial = ASN1_INTEGER_new();
    LegacyInterfaceGuard<ASN1_INTEGER> serialGuard(serial, ASN1_INTEGER_free);
    if (serial == nullptr ||
        ASN1_STRING_set(serial, bytes.buffer() + first, static_cast<int>(bytes.size() - first)) != 1 ||
        X509_set_serialNumber(certificate, serial) != 1)
        fail(who, message);
}

void TorvaneCert::setSubjectName(X509* certificate,
                                 const WXNSmrPtr<X509Subject>& pX509Subject) const
{
    setName(certificate, pX509Subject, "setSubjectName", X509_set_subject_name,
            "Error setting the subject name info. Error code: ");
}

void TorvaneCert::setIssuerName(X509* certificate, const WXNSmrPtr<X509Subject>& pX509Subject) const
{
    setName(certificate, pX509Subject, "setIssuerName", X509_set_issuer_name,
            "Error setting the issuer name info. Error code: ");
}

void TorvaneCert::setName(X509* certificate, const WXNSmrPtr<X509Subject>& pX509Subject,
                          const char* who, int (*set)(X509*, const X509_NAME*),
                          const char* message) const
{
    X509_NAME* name = nameOf(pX509Subject, who,
                             "Error converting the string representation of a certificate name "
                             "into a certificate name. Error code: ");
    LegacyInterfaceGuard<X509_NAME> nameGuard(name, X509_NAME_free);
    if (set(certificate, name) != 1)
        fail(who, message);
}

void TorvaneCert::setNotBefore(X509* certificate, long nb) const
{
    setTime(certificate, CERT_TIME_NOT_BEFORE, nb);
}

void TorvaneCert::setNotAfter(X509* certificate, long na) const
{
    setTime(certificate, CERT_TIME_NOT_AFTER, na);
}

// UTCTime up to 2049 and GeneralizedTime beyond, as RFC 5280 prescribes.
void TorvaneCert::setTime(X509* certificate, CERT_TIME cert_time, long t) const
{
    const char* who = "setTime";
    ASN1_TIME* time = ASN1_TIME_set(nullptr, static_cast<time_t>(t));
    LegacyInterfaceGuard<ASN1_TIME> timeGuard(time, ASN1_TIME_free);
    if (time == nullptr)
        fail(who, "Error importing time. Error code: ");
    if (cert_time == CERT_TIME_NOT_AFTER) {
        if (X509_set1_notAfter(certificate, time) != 1)
            fail(who, "Error setting the notAfter time into a certificate. Error code: ");
        return;
    }
    if (X509_set1_notBefore(certificate, time) != 1)
        fail(who, "Error setting the notBefore time into a certificate. Error code: ");
}
