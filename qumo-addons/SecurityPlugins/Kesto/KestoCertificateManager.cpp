#include "KestoCertificateManager.h"

#include <cstring>
#include <ctime>

#include "KestoException.h"
#include "KestoSecurityManager.h"
#include "KestoText.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

const WXNString KestoCertificateManager::QumoCertStore = "QUMO_CERTIFICATE_STORE";

namespace {

// Texts pass up to their first NUL.
std::string text(const WXNString& s)
{
    return s.buffer() != nullptr ? std::string(s.buffer(), ::strnlen(s.buffer(), s.length())) : std::string();
}

WXNString cText(const std::string& s)
{
    return WXNString(s.c_str());
}

KESPA::RT::SmartPointer<KESPA::ByteArray> bytesOf(const WXNSecureBuffer& buffer)
{
    return KESPA::createByteArray(buffer.buffer(), buffer.size());
}

[[noreturn]] void failed(const char* prefix, KESPA::EXCEPTIONS::KespaException& e)
{
    const WXNString message = WXNString(prefix) + KestoException::inWords(e);
    QumoSecurityHelper::log("KestoCertificateManager", message, WexaTraceLog::WEXA_ERROR,
                            WexaTraceLog::WEXA_DEBUG_LOW);
    throw OperationFailedException("qumo-addons/SecurityPlugins/Kesto/KestoCertificateManager",
                                   "KestoCertificateManager", message);
}

void fill(KestoCertificateInfo& info, const KESPA::CERT::CertEntry& entry)
{
    info.setCertificateId(cText(entry->getCertificateId()));
    info.setSubjectName(cText(entry->getSubjectName()));
    info.setIssuerName(cText(entry->getIssuerName()));
    info.setSerialNumber(cText(entry->getSerialNumber()));
    info.setNotBefore(cText(entry->getValidityNotBefore()));
    info.setNotAfter(cText(entry->getValidityNotAfter()));
}

}  // namespace

KestoCertificateManager::KestoCertificateManager(KestoSecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager)
{
}

int KestoCertificateManager::getPKIDataType(SEC_PKI_DATA_TYPE type)
{
    switch (type) {
    case SEC_PKI_DATA_FORMAT_BASE64: return KESPA::CERT::PKI_DATA_FORMAT_BASE64;
    case SEC_PKI_DATA_FORMAT_BASE64PEM: return KESPA::CERT::PKI_DATA_FORMAT_BASE64PEM;
    case SEC_PKI_CONTAINER_TYPE_PKCS7: return KESPA::CERT::PKI_CONTAINER_TYPE_PKCS7;
    case SEC_PKI_CONTAINER_TYPE_PKCS12: return KESPA::CERT::PKI_CONTAINER_TYPE_PKCS12;
    default: return KESPA::CERT::PKI_DATA_FORMAT_BINARY;
    }
}

bool KestoCertificateManager::validateCertificate(const ICertificate& cert) const
{
    const WXNSecureBuffer data = cert.getPKIData();
    if (data.isEmpty())
        return false;
    try {
        KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service = m_pSecurityManager->getKestoCertMgmtSvc();
        return service->validateBinCertChain(KESPA::CERT::ByteArrayVector{bytesOf(data)}) == 1;
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificate cannot be verified: ", e);
    }
}

bool KestoCertificateManager::isCertificateValid(const WXNSecureBuffer& certData,
                                                 const SEC_PKI_DATA_TYPE& secPKIDataType) const
{
    KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service = m_pSecurityManager->getKestoCertMgmtSvc();
    KESPA::RT::SmartPointer<KESPA::CERT::IKeyUsage> usage = service->createKeyUsage(0);
    const time_t now = ::time(nullptr);
    const KESPA::Vector<KESPA::CERT::CertEntry> chain =
        service->toChain(KESPA::CERT::ByteArrayVector{bytesOf(certData)}, getPKIDataType(secPKIDataType));
    return service->validateCertChain(chain, usage, now)->getValidationStatus() !=
           KESPA::CERT::VALIDATION_STATUS_INVALID_EXPIRED;
}

WXNSmrPtr<WXNValSlist<KestoCertificateInfo> > KestoCertificateManager::toCertEntry(
    const WXNValSlist<WXNSecureBuffer>& certDataList, const SEC_PKI_DATA_TYPE& secPKIDataType) const
{
    WXNSmrPtr<WXNValSlist<KestoCertificateInfo> > result(new WXNValSlist<KestoCertificateInfo>());
    try {
        const int format = getPKIDataType(secPKIDataType);
        KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service = m_pSecurityManager->getKestoCertMgmtSvc();
        KESPA::CERT::ByteArrayVector data;
        for (uint64_t i = 0; i < certDataList.entries(); ++i)
            data.push_back(bytesOf(certDataList.at(i)));
        for (const KESPA::CERT::CertEntry& entry : service->toChain(data, format)) {
            KestoCertificateInfo info;
            fill(info, entry);
            result->append(info);
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificate data cannot be read: ", e);
    }
    return result;
}

KestoCertificateInfo KestoCertificateManager::toCertEntry(const WXNSecureBuffer& certData,
                                                          const SEC_PKI_DATA_TYPE& secPKIDataType) const
{
    WXNValSlist<WXNSecureBuffer> one;
    one.append(certData);
    WXNSmrPtr<WXNValSlist<KestoCertificateInfo> > all = toCertEntry(one, secPKIDataType);
    return all->isEmpty() ? KestoCertificateInfo() : all->first();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > KestoCertificateManager::listCertificates()
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > result(new WXNValSlist<WXNSmrPtr<ICertificateInfo> >());
    try {
        KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service = m_pSecurityManager->getKestoCertMgmtSvc();
        for (const KESPA::CERT::CertEntry& entry : service->listCertEntries(KESPA::Attributes::Empty)) {
            WXNSmrPtr<KestoCertificateInfo> info(new KestoCertificateInfo());
            fill(*info, entry);
            WXNSmrPtr<ICertificateInfo> shared;
            CopySmrPtr(shared, info);
            result->append(shared);
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificates cannot be listed: ", e);
    }
    return result;
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoCertificateManager::listPurposeNames(const WXNString& issuerName,
                                                                            const WXNString& serialNumber) const
{
    WXNSmrPtr<WXNValSlist<WXNString> > result(new WXNValSlist<WXNString>());
    try {
        for (const std::string& name : m_pSecurityManager->getKestoCertMgmtSvc()->listCertPurposeNames(
                 text(issuerName), text(serialNumber)))
            result->append(toWXN(name));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The purposes of the certificate cannot be listed: ", e);
    }
    return result;
}

void KestoCertificateManager::assignPurpose(const WXNString& issuerName, const WXNString& serialNumber,
                                            const WXNString& purposeName) const
{
    try {
        m_pSecurityManager->getKestoCertMgmtSvc()->assignPurpose(
            text(issuerName), text(serialNumber), text(purposeName.isNull() ? QumoCertStore : purposeName));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The purpose cannot be given to the certificate: ", e);
    }
}

void KestoCertificateManager::markCertificateTrusted(const WXNString& issuerName, const WXNString& serialNumber,
                                                     const bool& status) const
{
    try {
        m_pSecurityManager->getKestoCertMgmtSvc()->markCertTrusted(text(issuerName), text(serialNumber), status);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificate cannot be marked: ", e);
    }
}

void KestoCertificateManager::deleteCertEntry(const WXNString& issuerName, const WXNString& serialNumber) const
{
    try {
        m_pSecurityManager->getKestoCertMgmtSvc()->deleteCertEntry(text(issuerName), text(serialNumber));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificate cannot be removed: ", e);
    }
}

KestoCertificateManager::ImportInfo KestoCertificateManager::importPKIData(const ICertificate& cert) const
{
    const SEC_PKI_DATA_TYPE type = cert.getPKIDataType();
    const WXNSecureBuffer data = cert.getPKIData();
    const PKCS12Passphrases passphrases = cert.getPKCS12PWD();
    try {
        KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service = m_pSecurityManager->getKestoCertMgmtSvc();
        const int format = getPKIDataType(type);
        KESPA::RT::SmartPointer<KESPA::CERT::IPKCS12Passwords> passwords = service->createPKCS12Passwords();
        if (format == KESPA::CERT::PKI_CONTAINER_TYPE_PKCS12) {
            auto bytes = [](const WXNString& s) {
                return KESPA::createByteArray(s.buffer() != nullptr ? s.buffer() : "", s.length());
            };
            passwords->setMacEncryptionPassword(bytes(passphrases.getMacEncryptionPassword()));
            passwords->setPackageEncryptionPassword(bytes(passphrases.getPackageEncryptionPassword()));
            passwords->setPrivateKeyEncryptionPassword(bytes(passphrases.getPrivateKeyEncryptionPassword()));
        }
        const std::string bytes(reinterpret_cast<const char*>(data.buffer()), data.size());
        return service->importPKIData(bytes, format, passwords, KESPA::AttributeVector());
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("The certificate cannot be imported: ", e);
    }
}

}  // namespace security
}  // namespace qumo
