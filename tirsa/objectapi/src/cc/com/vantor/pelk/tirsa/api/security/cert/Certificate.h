// com::vantor::pelk::tirsa::api::security::cert: the description of one
// certificate, and a certificate with the outcome of verifying it. Counted;
// not changed after construction but for the verification status.
#ifndef COM_VANTOR_PELK_TIRSA_API_SECURITY_CERT_CERTIFICATE_H
#define COM_VANTOR_PELK_TIRSA_API_SECURITY_CERT_CERTIFICATE_H

#include <cstdint>
#include <string>
#include <utility>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"

namespace com::vantor::pelk::tirsa::api::security::cert {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.security.cert"

class Certificate : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "Certificate"

    Certificate(const std::string& subjectName, const std::string& issuerName,
                const DateTime& notBefore, const DateTime& notAfter, uint32_t versionNumber,
                uint64_t serialNumber, const std::string& encodedCert);
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;

    const std::string& getSubjectName() const { return subjectName; }
    const std::string& getIssuerName() const { return issuerName; }
    const DateTime& getNotAfter() const { return notAfter; }
    const DateTime& getNotBefore() const { return notBefore; }
    uint32_t getVersionNumber() const { return versionNumber; }
    uint64_t getSerialNumber() const { return serialNumber; }
    const std::string& getData() const { return encodedCert; }
    // One line each: subject, issuer, version, serial and the two dates
    // (UTC), every line ended by a newline.
    std::string toString() const;

protected:
    ~Certificate() override;

private:
    const std::string subjectName;
    const std::string issuerName;
    const DateTime notAfter;
    const DateTime notBefore;
    const uint32_t versionNumber;
    const uint64_t serialNumber;
    const std::string encodedCert;
};

class CertificateResult : public Certificate {
public:
    static const char* const CLASS_NAME;  // "CertificateResult"

    // Signed, so that any number a verifier reports can be held.
    enum VerificationStatus : int {
        VERIFICATION_STATUS_MIN = 0,
        VERIFICATION_STATUS_OK = 0,
        VERIFICATION_STATUS_UNABLE_TO_GET_ISSUER_CERT = 1,
        VERIFICATION_STATUS_UNABLE_TO_GET_CRL = 2,
        VERIFICATION_STATUS_UNABLE_TO_DECRYPT_CERT_SIGNATURE = 3,
        VERIFICATION_STATUS_UNABLE_TO_DECRYPT_CRL_SIGNATURE = 4,
        VERIFICATION_STATUS_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY = 5,
        VERIFICATION_STATUS_CERT_SIGNATURE_FAILURE = 6,
        VERIFICATION_STATUS_CRL_SIGNATURE_FAILURE = 7,
        VERIFICATION_STATUS_CERT_NOT_YET_VALID = 8,
        VERIFICATION_STATUS_CERT_HAS_EXPIRED = 9,
        VERIFICATION_STATUS_CRL_NOT_YET_VALID = 10,
        VERIFICATION_STATUS_CRL_HAS_EXPIRED = 11,
        VERIFICATION_STATUS_ERROR_IN_CERT_NOT_BEFORE_FIELD = 12,
        VERIFICATION_STATUS_ERROR_IN_CERT_NOT_AFTER_FIELD = 13,
        VERIFICATION_STATUS_ERROR_IN_CRL_LAST_UPDATE_FIELD = 14,
        VERIFICATION_STATUS_ERROR_IN_CRL_NEXT_UPDATE_FIELD = 15,
        VERIFICATION_STATUS_OUT_OF_MEM = 16,
        VERIFICATION_STATUS_DEPTH_ZERO_SELF_SIGNED_CERT = 17,
        VERIFICATION_STATUS_SELF_SIGNED_CERT_IN_CHAIN = 18,
        VERIFICATION_STATUS_UNABLE_TO_GET_ISSUER_CERT_LOCALLY = 19,
        VERIFICATION_STATUS_UNABLE_TO_VERIFY_LEAF_SIGNATURE = 20,
        VERIFICATION_STATUS_CERT_CHAIN_TOO_LONG = 21,
        VERIFICATION_STATUS_CERT_REVOKED = 22,
        VERIFICATION_STATUS_INVALID_CA = 23,
        VERIFICATION_STATUS_PATH_LENGTH_EXCEEDED = 24,
        VERIFICATION_STATUS_INVALID_PURPOSE = 25,
        VERIFICATION_STATUS_CERT_UNTRUSTED = 26,
        VERIFICATION_STATUS_CERT_REJECTED = 27,
        VERIFICATION_STATUS_SUBJECT_ISSUER_MISMATCH = 28,
        VERIFICATION_STATUS_AKID_SKID_MISMATCH = 29,
        VERIFICATION_STATUS_AKID_ISSUER_SERIAL_MISMATCH = 30,
        VERIFICATION_STATUS_KEYUSAGE_NO_CERTSIGN = 31,
        VERIFICATION_STATUS_APPLICATION_VERIFICATION = 32,
        VERIFICATION_STATUS_UNKNOWN = 33,
        VERIFICATION_STATUS_MAX = 34
    };
    // The status values with their names, in value order.
    static const std::pair<VerificationStatus, const char*>
        VERIFICATION_STATUS_NAMES[VERIFICATION_STATUS_MAX];

    CertificateResult(const std::string& subjectName, const std::string& issuerName,
                      const DateTime& notBefore, const DateTime& notAfter,
                      uint32_t versionNumber, uint64_t serialNumber,
                      const std::string& encodedCert, VerificationStatus status, int32_t depth);

    VerificationStatus getVerificationStatus() const { return verificationStatus; }
    void setVerificationStatus(VerificationStatus status) { verificationStatus = status; }
    uint32_t getDepth() const { return depth; }
    // The status's name, or for a value outside the table its number.
    std::string getVerificationStatusAsString() const;

protected:
    ~CertificateResult() override;

private:
    VerificationStatus verificationStatus;
    const uint32_t depth;
};

typedef bexl::mem::RcoRef<Certificate> CertificateRef;
typedef bexl::mem::RcoRef<CertificateResult> CertificateResultRef;

}  // namespace com::vantor::pelk::tirsa::api::security::cert

#endif
