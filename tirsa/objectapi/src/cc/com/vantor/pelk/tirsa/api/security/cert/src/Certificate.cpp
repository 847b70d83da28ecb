#include "com/vantor/pelk/tirsa/api/security/cert/Certificate.h"

#include <sstream>

namespace com::vantor::pelk::tirsa::api::security::cert {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.security.cert";
const char* const Certificate::CLASS_NAME = "Certificate";
const char* const CertificateResult::CLASS_NAME = "CertificateResult";

const std::pair<CertificateResult::VerificationStatus, const char*>
    CertificateResult::VERIFICATION_STATUS_NAMES[VERIFICATION_STATUS_MAX] = {
        {VERIFICATION_STATUS_OK, "OK"},
        {VERIFICATION_STATUS_UNABLE_TO_GET_ISSUER_CERT, "UNABLE_TO_GET_ISSUER_CERT"},
        {VERIFICATION_STATUS_UNABLE_TO_GET_CRL, "UNABLE_TO_GET_CRL"},
        {VERIFICATION_STATUS_UNABLE_TO_DECRYPT_CERT_SIGNATURE, "UNABLE_TO_DECRYPT_CERT_SIGNATURE"},
        {VERIFICATION_STATUS_UNABLE_TO_DECRYPT_CRL_SIGNATURE, "UNABLE_TO_DECRYPT_CRL_SIGNATURE"},
        {VERIFICATION_STATUS_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY,
         "UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY"},
        {VERIFICATION_STATUS_CERT_SIGNATURE_FAILURE, "CERT_SIGNATURE_FAILURE"},
        {VERIFICATION_STATUS_CRL_SIGNATURE_FAILURE, "CRL_SIGNATURE_FAILURE"},
        {VERIFICATION_STATUS_CERT_NOT_YET_VALID, "CERT_NOT_YET_VALID"},
        {VERIFICATION_STATUS_CERT_HAS_EXPIRED, "CERT_HAS_EXPIRED"},
        {VERIFICATION_STATUS_CRL_NOT_YET_VALID, "CRL_NOT_YET_VALID"},
        {VERIFICATION_STATUS_CRL_HAS_EXPIRED, "CRL_HAS_EXPIRED"},
        {VERIFICATION_STATUS_ERROR_IN_CERT_NOT_BEFORE_FIELD, "ERROR_IN_CERT_NOT_BEFORE_FIELD"},
        {VERIFICATION_STATUS_ERROR_IN_CERT_NOT_AFTER_FIELD, "ERROR_IN_CERT_NOT_AFTER_FIELD"},
        {VERIFICATION_STATUS_ERROR_IN_CRL_LAST_UPDATE_FIELD, "ERROR_IN_CRL_LAST_UPDATE_FIELD"},
        {VERIFICATION_STATUS_ERROR_IN_CRL_NEXT_UPDATE_FIELD, "ERROR_IN_CRL_NEXT_UPDATE_FIELD"},
        {VERIFICATION_STATUS_OUT_OF_MEM, "OUT_OF_MEM"},
        {VERIFICATION_STATUS_DEPTH_ZERO_SELF_SIGNED_CERT, "DEPTH_ZERO_SELF_SIGNED_CERT"},
        {VERIFICATION_STATUS_SELF_SIGNED_CERT_IN_CHAIN, "SELF_SIGNED_CERT_IN_CHAIN"},
        {VERIFICATION_STATUS_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         "UNABLE_TO_GET_ISSUER_CERT_LOCALLY"},
        {VERIFICATION_STATUS_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "UNABLE_TO_VERIFY_LEAF_SIGNATURE"},
        {VERIFICATION_STATUS_CERT_CHAIN_TOO_LONG, "CERT_CHAIN_TOO_LONG"},
        {VERIFICATION_STATUS_CERT_REVOKED, "CERT_REVOKED"},
        {VERIFICATION_STATUS_INVALID_CA, "INVALID_CA"},
        {VERIFICATION_STATUS_PATH_LENGTH_EXCEEDED, "PATH_LENGTH_EXCEEDED"},
        {VERIFICATION_STATUS_INVALID_PURPOSE, "INVALID_PURPOSE"},
        {VERIFICATION_STATUS_CERT_UNTRUSTED, "CERT_UNTRUSTED"},
        {VERIFICATION_STATUS_CERT_REJECTED, "CERT_REJECTED"},
        {VERIFICATION_STATUS_SUBJECT_ISSUER_MISMATCH, "SUBJECT_ISSUER_MISMATCH"},
        {VERIFICATION_STATUS_AKID_SKID_MISMATCH, "AKID_SKID_MISMATCH"},
        {VERIFICATION_STATUS_AKID_ISSUER_SERIAL_MISMATCH, "AKID_ISSUER_SERIAL_MISMATCH"},
        {VERIFICATION_STATUS_KEYUSAGE_NO_CERTSIGN, "KEYUSAGE_NO_CERTSIGN"},
        {VERIFICATION_STATUS_APPLICATION_VERIFICATION, "APPLICATION_VERIFICATION"},
        {VERIFICATION_STATUS_UNKNOWN, "UNKNOWN"},
};

Certificate::Certificate(const std::string& subject, const std::string& issuer,
                         const DateTime& before, const DateTime& after, uint32_t version,
                         uint64_t serial, const std::string& encoded)
    : subjectName(subject),
      issuerName(issuer),
      notAfter(after),
      notBefore(before),
      versionNumber(version),
      serialNumber(serial),
      encodedCert(encoded)
{
}

Certificate::~Certificate() {}

std::string Certificate::toString() const
{
    std::ostringstream os;
    os << "Subject Name:\n"
       << "\t" << subjectName << "\n"
       << "Issuer Name:\n"
       << "\t" << issuerName << "\n"
       << "Version number: " << versionNumber << "\n"
       << "Serial number: " << serialNumber << "\n"
       << "Not before date: " << notBefore.toString(0) << "\n"
       << "Not after date: " << notAfter.toString(0) << "\n";
    return os.str();
}

CertificateResult::CertificateResult(const std::string& subject, const std::string& issuer,
                                     const DateTime& before, const DateTime& after,
                                     uint32_t version, uint64_t serial,
                                     const std::string& encoded, VerificationStatus status,
                                     int32_t chainDepth)
    : Certificate(subject, issuer, before, after, version, serial, encoded),
      verificationStatus(status),
      depth(static_cast<uint32_t>(chainDepth))
{
}

CertificateResult::~CertificateResult() {}

std::string CertificateResult::getVerificationStatusAsString() const
{
    const int value = static_cast<int>(verificationStatus);
    if (value >= VERIFICATION_STATUS_MIN && value < VERIFICATION_STATUS_MAX)
        return VERIFICATION_STATUS_NAMES[value].second;
    return std::to_string(value);
}

}  // namespace com::vantor::pelk::tirsa::api::security::cert
