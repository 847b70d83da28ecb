#include "KestoCertificateRoleMappingManager.h"

#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNReaderWriterLockGuard.h"

namespace qumo {
namespace security {

KestoCertificateRoleMappingManager* KestoCertificateRoleMappingManager::_instance = nullptr;
std::once_flag KestoCertificateRoleMappingManager::_once;

namespace {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoCertificateRoleMappingManager";
const char kWho[] = "KestoCertificateRoleMappingManager";

template <class T>
[[noreturn]] void report(const WXNString& message)
{
    QumoSecurityHelper::log("QUMO", message, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    throw T(kWhere, kWho, message);
}

typedef WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> > EntityList;

}  // namespace

KestoCertificateRoleMappingManager* KestoCertificateRoleMappingManager::getInstance()
{
    std::call_once(_once, _createInstance);
    return _instance;
}

void KestoCertificateRoleMappingManager::_createInstance()
{
    _instance = new KestoCertificateRoleMappingManager();
}

KestoCertificateRoleMappingManager::KestoCertificateRoleMappingManager()
    : m_pRoleMappingEntityList(new EntityList())
{
    initializeRoleMaps();
}

void KestoCertificateRoleMappingManager::initializeRoleMaps()
{
    loadCertificateRoleMappings(m_pRoleMappingEntityList);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoCertificateRoleMappingManager::getQumoRoles(const WXNString& rCertId)
{
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_READER);
    WXNSmrPtr<WXNValSlist<WXNString> > roles(new WXNValSlist<WXNString>());
    for (uint64_t i = 0; i < m_pRoleMappingEntityList->entries(); ++i) {
        WXNString name, role;
        m_pRoleMappingEntityList->at(i)->getName(name);
        m_pRoleMappingEntityList->at(i)->getQumoRole(role);
        if (rCertId.equalsIgnoreCase(name))
            roles->append(role);
    }
    return roles;
}

bool KestoCertificateRoleMappingManager::hasCertRoleMapping(const WXNString& rCertId)
{
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_READER);
    for (uint64_t i = 0; i < m_pRoleMappingEntityList->entries(); ++i) {
        WXNString name;
        m_pRoleMappingEntityList->at(i)->getName(name);
        if (name.equals(rCertId))
            return true;
    }
    return false;
}

bool KestoCertificateRoleMappingManager::hasRoleMappingEntity(
    WXNSmrPtr<KestoCertificateRoleMappingEntity> rEntity) const
{
    if (rEntity.IsNull())
        return false;
    for (uint64_t i = 0; i < m_pRoleMappingEntityList->entries(); ++i)
        if (*m_pRoleMappingEntityList->at(i) == *rEntity)
            return true;
    return false;
}

void KestoCertificateRoleMappingManager::_writeOrUndo(KestoCertificateRoleMappingHelper& helper,
                                                      const EntityList& before)
{
    try {
        helper.writeKestoCertificateRoleMappingsToFile(m_pRoleMappingEntityList);
    } catch (...) {
        *m_pRoleMappingEntityList = before;
        throw;
    }
}

void KestoCertificateRoleMappingManager::addCertRoleMapping(const WXNString& rCertId,
                                                            const WXNString& rMappedQumoRole)
{
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    WXNSmrPtr<KestoCertificateRoleMappingEntity> entry(new KestoCertificateRoleMappingEntity(rCertId, rMappedQumoRole));
    if (hasRoleMappingEntity(entry))
        report<ObjectAlreadyExistsException>("Certificate role mapping entity already exists. Replacing ...");
    KestoCertificateRoleMappingHelper helper;
    if (!helper.isRoleValid(rMappedQumoRole))
        report<ObjectDoesntExistException>("Invalid role mapping entity: " + rMappedQumoRole);
    const EntityList before = *m_pRoleMappingEntityList;
    m_pRoleMappingEntityList->append(entry);
    _writeOrUndo(helper, before);
}

void KestoCertificateRoleMappingManager::deleteCertRoleMapping(const WXNString& rCertId,
                                                               const WXNString& rMappedQumoRole)
{
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    const EntityList before = *m_pRoleMappingEntityList;
    bool found = false;
    uint64_t i = 0;
    while (i < m_pRoleMappingEntityList->entries()) {
        WXNString name, role;
        m_pRoleMappingEntityList->at(i)->getName(name);
        m_pRoleMappingEntityList->at(i)->getQumoRole(role);
        if (name.equals(rCertId)) {
            if (rMappedQumoRole.isNull()) {
                m_pRoleMappingEntityList->removeAt(i);
                found = true;
                continue;
            }
            if (role.equalsIgnoreCase(rMappedQumoRole)) {
                m_pRoleMappingEntityList->removeAt(i);
                found = true;
                break;
            }
        }
        ++i;
    }
    if (!found)
        report<ObjectDoesntExistException>("Cannot find certificate role mapping entity");
    KestoCertificateRoleMappingHelper helper;
    _writeOrUndo(helper, before);
}

void KestoCertificateRoleMappingManager::updateCertRoleMapping(const WXNString& rCertId,
                                                               const WXNString& rMappedQumoRole)
{
    WXNReaderWriterLockGuard guard(m_certLock, WXNLOCKTYPE_WRITER);
    KestoCertificateRoleMappingHelper helper;
    if (!helper.isRoleValid(rMappedQumoRole))
        report<ObjectDoesntExistException>("Invalid role mapping entity: " + rMappedQumoRole);
    for (uint64_t i = 0; i < m_pRoleMappingEntityList->entries(); ++i) {
        WXNString name;
        m_pRoleMappingEntityList->at(i)->getName(name);
        if (name.equals(rCertId)) {
            const EntityList before = *m_pRoleMappingEntityList;
            // A new record, so the saved list keeps the old one unchanged.
            m_pRoleMappingEntityList->at(i) = new KestoCertificateRoleMappingEntity(rCertId, rMappedQumoRole);
            _writeOrUndo(helper, before);
            return;
        }
    }
    report<ObjectDoesntExistException>("Cannot find certificate role mapping entity");
}

}  // namespace security
}  // namespace qumo
