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

// Data that holds no certificate: a file of another kind, or a format
// chosen that is not the file's own.
const char NoCertificate[] = " failed: the data holds no certificate in the format chosen: check that the file is "
                             "a certificate and that the format chosen is its own.";

// The entry of the first certificate in the data; refuses data that holds
// none, before anything is changed.
KestoCertificateInfo certificateIn(const CertificateManager& certificates, const ICertificate& cert,
                                   const char* operation)
{
    const KestoCertificateInfo entry = certificates->toCertEntry(cert.getPKIData(), cert.getPKIDataType());
    if (entry.getCertificateId().length() == 0)
        ThrowException<InvalidArgumentException>(WXNString(operation) + NoCertificate);
    return entry;
}

// A certificate as a change line names it.
WXNString certificateNamed(const WXNString& issuer, const WXNString& serial)
{
    return "Certificate of serial number " + SecurityChangeLog::quoted(serial) + " issued by " +
           SecurityChangeLog::quoted(issuer);
}

// The certificates the data held, as a change line names them; empty when
// it held none.
WXNString certificatesNamed(const KestoCertificateManager::ImportInfo& imported)
{
    WXNString names;
    for (const KESPA::CERT::PKIEntry& item : imported->getPKIEntries()) {
        if (item->getEntryType() != KESPA::CERT::PKITYPECERTENTRY)
            continue;
        const KESPA::CERT::CertEntry entry = item->getCertEntry();
        names += WXNString(names.isNull() ? "" : " and ") +
                 certificateNamed(toWXN(entry->getIssuerName()), toWXN(entry->getSerialNumber()));
    }
    return names;
}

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
    changed(certificateNamed(issuerName, serialNumber) + " given the purpose " + SecurityChangeLog::quoted(purpose),
            getUser(rpToken));
}

void KestoUserManager::markCertificateTrusted(WXNString const& issuerName, WXNString const& serialNumber,
                                              bool const& status, ISecurityToken const& rpToken)
{
    requireRight(authorize("MarkCertificateTrusted", rpToken), "Mark certificate trusted/untrusted");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    certificates->markCertificateTrusted(issuerName, serialNumber, status);
    changed(certificateNamed(issuerName, serialNumber) + (status ? " marked trusted" : " marked untrusted"),
            getUser(rpToken));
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
    changed(certificateNamed(issuerName, serialNumber) + " deleted", getUser(rpToken));
}

void KestoUserManager::importCertificate(ICertificate const& cert, ISecurityToken const& rpToken)
{
    requireRight(authorize("ImportCertificate", rpToken), "Import certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    if (cert.getPKIDataType() != SEC_PKI_CONTAINER_TYPE_PKCS12) {
        const KestoCertificateInfo entry = certificateIn(certificates, cert, "Import certificate");
        if (doesCertificateExist(entry.getIssuerName(), entry.getSerialNumber()))
            ThrowException<ObjectAlreadyExistsException>("Import certificate failed: Certificate already exists.");
    }
    const WXNString imported = certificatesNamed(certificates->importPKIData(cert));
    if (imported.isNull())
        ThrowException<InvalidArgumentException>(WXNString("Import certificate") + NoCertificate);
    changed(imported + " imported", getUser(rpToken));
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
    changed(certificateNamed(issuer, serial) + " unregistered, with its role mapping", getUser(rpToken));
}

void KestoUserManager::registerCertificate(ICertificate const& cert, WXNString const& roleName,
                                           ISecurityToken const& rpToken)
{
    requireRight(authorize("RegisterCertificate", rpToken), "Register certificate");
    CertificateManager certificates(new KestoCertificateManager(m_pSecurityManager));
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    if (cert.getPKIDataType() != SEC_PKI_CONTAINER_TYPE_PKCS12) {
        const WXNSecureBuffer data = cert.getPKIData();
        const KestoCertificateInfo entry = certificateIn(certificates, cert, "Register certificate");
        if (doesCertificateExist(entry.getIssuerName(), entry.getSerialNumber()))
            logFailure(kWho, "Certificate already exists and will be replaced.");
        if (!certificates->isCertificateValid(data, cert.getPKIDataType()))
            throw OperationFailedException(kWhere, kWho,
                                           "Register certificate failed: the certificate has expired: register one "
                                           "that is valid now.");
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
    if (id.empty())
        ThrowException<InvalidArgumentException>(WXNString("Register certificate") + NoCertificate);
    certificates->markCertificateTrusted(toWXN(issuer), toWXN(serial), true);
    KestoCertificateRoleMappingManager::getInstance()->addCertRoleMapping(toWXN(id), roleName);
    changed(certificateNamed(toWXN(issuer), toWXN(serial)) + " registered, trusted and mapped to " +
                named("the role", roleName),
            getUser(rpToken));
}

}  // namespace security
}  // namespace qumo
