// KestoUserManager: the certificate store of client certificates and the
// certificates the server trusts, with the role mappings of registered
// ones. Changes run one at a time under m_certLock, listings together;
// the lock is always taken before the mapping manager's own.
#include "ICertificateInfo.h"
#include "KestoCertificateManager.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoText.h"
#include "KestoUserManager.h"
#include "KestoUserManagerSupport.h"
#include "WXNReaderWriterLockGuard.h"

namespace qumo {
namespace security {

using namespace usermanager;

namespace {

typedef WXNSmrPtr<KestoCertificateManager> CertificateManager;

// Refuses the caller without the right; nothing is locked or changed yet.
void requireRight(bool allowed, const char* operation)
{
    if (!allowed)
        ThrowException<AccessDeniedException>(WXNString(operation) +
                                              " failed: Access Denied to perform this operation.");
}

}  // namespace

bool KestoUserManager::doesCertificateExist(const WXNString& issuerName, const WXNString& serialNumber) const
{
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > entries = certificates->listCertificates();
    for (size_t i = 0; i < entries->entries(); ++i) {
        const WXNSmrPtr<ICertificateInfo>& entry = entries->at(i);
        if (entry->getIssuerName() == issuerName && entry->getSerialNumber() == serialNumber)
            return true;
    }
    return false;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICertificateInfo> > > KestoUserManager::listCertificates(
    ISecurityToken const& rpToken)
{
    requireRight(authorize("ListCertificates", rpToken), "List certificates");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_READER);
    return certificates->listCertificates();
}

void KestoUserManager::assignPurpose(WXNString const& issuerName, WXNString const& serialNumber,
                                     WXNString const& purpose, ISecurityToken const& rpToken)
{
    requireRight(authorize("AssignCertificatePurpose", rpToken), "Assign certificate purpose");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    certificates->assignPurpose(issuerName, serialNumber, purpose);
}

void KestoUserManager::markCertificateTrusted(WXNString const& issuerName, WXNString const& serialNumber,
                                              bool const& status, ISecurityToken const& rpToken)
{
    requireRight(authorize("MarkCertificateTrusted", rpToken), "Mark certificate trusted/untrusted");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    certificates->markCertificateTrusted(issuerName, serialNumber, status);
}

void KestoUserManager::deleteCertificate(WXNString const& issuerName, WXNString const& serialNumber,
                                         ISecurityToken const& rpToken)
{
    requireRight(authorize("DeleteCertificate", rpToken), "Delete certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    if (!doesCertificateExist(issuerName, serialNumber))
        ThrowException<ObjectDoesntExistException>("Delete certificate failed: Certificate does not exist.");
    // Its role mappings stay.
    certificates->deleteCertEntry(issuerName, serialNumber);
}

void KestoUserManager::importCertificate(ICertificate const& cert, ISecurityToken const& rpToken)
{
    requireRight(authorize("ImportCertificate", rpToken), "Import certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    if (cert.getPKIDataType() != SEC_PKI_CONTAINER_TYPE_PKCS12) {
        const KestoCertificateInfo entry = certificates->toCertEntry(cert.getPKIData(), cert.getPKIDataType());
        if (doesCertificateExist(entry.getIssuerName(), entry.getSerialNumber()))
            ThrowException<ObjectAlreadyExistsException>("Import certificate failed: Certificate already exists.");
    }
    certificates->importPKIData(cert);
}

void KestoUserManager::unregisterCertificate(ICertificate const& cert, ISecurityToken const& rpToken)
{
    requireRight(authorize("UnregisterCertificate", rpToken), "Unregister certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    const KestoCertificateInfo entry = certificates->toCertEntry(cert.getPKIData(), cert.getPKIDataType());
    const WXNString issuer = entry.getIssuerName();
    const WXNString serial = entry.getSerialNumber();
    if (!doesCertificateExist(issuer, serial))
        ThrowException<ObjectDoesntExistException>("Unregister certificate failed: Certificate does not exist.");
    certificates->deleteCertEntry(issuer, serial);
    // A certificate that was only imported has no mappings to remove; the
    // store entry is gone either way, so that is no failure.
    const WXNString id = serial + "$" + issuer;
    KestoCertificateRoleMappingManager* mappings = KestoCertificateRoleMappingManager::getInstance();
    if (mappings->hasCertRoleMapping(id))
        mappings->deleteCertRoleMapping(id, "");
}

void KestoUserManager::registerCertificate(ICertificate const& cert, WXNString const& roleName,
                                           ISecurityToken const& rpToken)
{
    requireRight(authorize("RegisterCertificate", rpToken), "Register certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    if (cert.getPKIDataType() != SEC_PKI_CONTAINER_TYPE_PKCS12) {
        const WXNSecureBuffer data = cert.getPKIData();
        const KestoCertificateInfo entry = certificates->toCertEntry(data, cert.getPKIDataType());
        if (doesCertificateExist(entry.getIssuerName(), entry.getSerialNumber()))
            logFailure(kWho, "Certificate already exists and will be replaced.");
        if (!certificates->isCertificateValid(data, cert.getPKIDataType()))
            throw OperationFailedException(kWhere, kWho, "Expired Certificate");
    }
    std::string id, serial, issuer;
    KestoCertificateManager::ImportInfo imported = certificates->importPKIData(cert);
    for (const KESPA::CERT::PKIEntry& item : imported->getPKIEntries()) {
        if (item->getEntryType() != KESPA::CERT::PKITYPECERTENTRY)
            continue;
        const KESPA::CERT::CertEntry entry = item->getCertEntry();
        id = entry->getCertificateId();
        serial = entry->getSerialNumber();
        issuer = entry->getIssuerName();
        break;
    }
    certificates->markCertificateTrusted(toWXN(issuer), toWXN(serial), true);
    KestoCertificateRoleMappingManager::getInstance()->addCertRoleMapping(toWXN(id), roleName);
}

}  // namespace security
}  // namespace qumo
