// The toolkit's certificate service: certificates read from DER, Base64,
// PEM, PKCS#7 and PKCS#12 data, checked against the store's trusted
// entries, and the store itself (entries, trust flags, purposes). An
// entry's identifier is its serial number text, "$" and its issuer name
// text; entries are named by the pair issuer name and serial number.
#ifndef KESPA_CERT_H
#define KESPA_CERT_H

#include <ctime>
#include <string>
#include <vector>

#include "Kespa.h"

namespace KESPA {
namespace CERT {

enum PKIDataFormat {
    PKI_DATA_FORMAT_BINARY = 1,
    PKI_DATA_FORMAT_BASE64 = 2,
    PKI_DATA_FORMAT_BASE64PEM = 3,
    PKI_CONTAINER_TYPE_PKCS7 = 7,
    PKI_CONTAINER_TYPE_PKCS12 = 12
};

enum ValidationStatus {
    VALIDATION_STATUS_VALID = 0,
    VALIDATION_STATUS_INVALID_NOT_YET_VALID = 1,
    VALIDATION_STATUS_INVALID_EXPIRED = 2,
    VALIDATION_STATUS_INVALID_NO_TRUSTED_CERT = 3,
    VALIDATION_STATUS_INVALID_SIGNATURE = 4
};

class ICertEntry : public RT::Object {
public:
    ICertEntry(const std::string& der, const std::string& id, const std::string& subject,
               const std::string& issuer, const std::string& serial, const std::string& notBefore,
               const std::string& notAfter, time_t notBeforeTime, time_t notAfterTime)
        : _der(der), _id(id), _subject(subject), _issuer(issuer), _serial(serial),
          _notBefore(notBefore), _notAfter(notAfter), _notBeforeTime(notBeforeTime),
          _notAfterTime(notAfterTime)
    {
    }
    std::string getCertificateId() const { return _id; }
    std::string getSubjectName() const { return _subject; }
    std::string getIssuerName() const { return _issuer; }
    std::string getSerialNumber() const { return _serial; }
    std::string getValidityNotBefore() const { return _notBefore; }
    std::string getValidityNotAfter() const { return _notAfter; }
    const std::string& getEncoded() const { return _der; }
    time_t notBeforeTime() const { return _notBeforeTime; }
    time_t notAfterTime() const { return _notAfterTime; }

private:
    std::string _der, _id, _subject, _issuer, _serial, _notBefore, _notAfter;
    time_t _notBeforeTime, _notAfterTime;
};
typedef RT::SmartPointer<ICertEntry> CertEntry;

class IKeyUsage : public RT::Object {
public:
    explicit IKeyUsage(int usage) : _usage(usage) {}
    int getUsage() const { return _usage; }

private:
    int _usage;
};

class IValidationResult : public RT::Object {
public:
    explicit IValidationResult(ValidationStatus status) : _status(status) {}
    ValidationStatus getValidationStatus() const { return _status; }

private:
    ValidationStatus _status;
};

class IPKCS12Passwords : public RT::Object {
public:
    void setMacEncryptionPassword(const RT::SmartPointer<ByteArray>& p) { _mac = p; }
    void setPackageEncryptionPassword(const RT::SmartPointer<ByteArray>& p) { _package = p; }
    void setPrivateKeyEncryptionPassword(const RT::SmartPointer<ByteArray>& p) { _key = p; }
    RT::SmartPointer<ByteArray> getMacEncryptionPassword() const { return _mac; }
    RT::SmartPointer<ByteArray> getPackageEncryptionPassword() const { return _package; }
    RT::SmartPointer<ByteArray> getPrivateKeyEncryptionPassword() const { return _key; }

private:
    RT::SmartPointer<ByteArray> _mac, _package, _key;
};

enum PKIEntryType { PKITYPECERTENTRY = 1 };

// One entry of imported data; certificates are the only kind kept.
class IPKIEntry : public RT::Object {
public:
    explicit IPKIEntry(const CertEntry& cert) : _cert(cert) {}
    int getEntryType() const { return PKITYPECERTENTRY; }
    CertEntry getCertEntry() const { return _cert; }

private:
    CertEntry _cert;
};
typedef RT::SmartPointer<IPKIEntry> PKIEntry;

class IImportInfo : public RT::Object {
public:
    explicit IImportInfo(const Vector<PKIEntry>& entries) : _entries(entries) {}
    // In the order of the data.
    const Vector<PKIEntry>& getPKIEntries() const { return _entries; }

private:
    Vector<PKIEntry> _entries;
};

typedef Vector<RT::SmartPointer<ByteArray> > ByteArrayVector;

class ICertService : public SVC::IService {
public:
    // 1 when the first certificate verifies against the store's trusted
    // entries now (the others may complete its chain), 0 otherwise.
    virtual int validateBinCertChain(const ByteArrayVector& chain) = 0;
    virtual RT::SmartPointer<IKeyUsage> createKeyUsage(int usage) = 0;
    // InvalidArgumentException for data that is not of that format.
    virtual Vector<CertEntry> toChain(const ByteArrayVector& data, int format) = 0;
    virtual RT::SmartPointer<IValidationResult> validateCertChain(const Vector<CertEntry>& chain,
                                                                  const RT::SmartPointer<IKeyUsage>& usage,
                                                                  time_t when) = 0;
    virtual Vector<CertEntry> listCertEntries(const AttributeVector& attributes) = 0;
    // ObjectNotFoundException for an entry the store does not hold.
    virtual std::vector<std::string> listCertPurposeNames(const std::string& issuer,
                                                          const std::string& serial) = 0;
    virtual void assignPurpose(const std::string& issuer, const std::string& serial,
                               const std::string& purpose) = 0;
    virtual void markCertTrusted(const std::string& issuer, const std::string& serial, bool trusted) = 0;
    virtual void deleteCertEntry(const std::string& issuer, const std::string& serial) = 0;
    virtual RT::SmartPointer<IPKCS12Passwords> createPKCS12Passwords() = 0;
    // Adds the certificates of the data (untrusted); an entry already held
    // keeps its trust and purposes.
    virtual RT::SmartPointer<IImportInfo> importPKIData(const std::string& data, int format,
                                                        const RT::SmartPointer<IPKCS12Passwords>& passwords,
                                                        const AttributeVector& constraints) = 0;
};

RT::SmartPointer<SVC::IService> createCertificateService();

}  // namespace CERT
}  // namespace KESPA

#endif
