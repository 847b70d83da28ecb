// qumo::security::KestoCertificateRoleMappingManager: the process-wide
// certificate-to-role mappings, read once from the mapping file when first
// used and written whole after every change; a change whose file cannot be
// written is undone in memory before its exception leaves, so memory and
// file never differ. Reads run together, changes alone (m_certLock).
#ifndef QUMO_KESTO_KESTOCERTIFICATEROLEMAPPINGMANAGER_H
#define QUMO_KESTO_KESTOCERTIFICATEROLEMAPPINGMANAGER_H

#include <mutex>

#include "KestoCertificateRoleMapping.h"
#include "WXNReaderWriterLock.h"

namespace qumo {
namespace security {

class KestoCertificateRoleMappingManager {
public:
    static KestoCertificateRoleMappingManager* getInstance();

    // The roles mapped to the identifier (letter case ignored), in list
    // order; never null.
    WXNSmrPtr<WXNValSlist<WXNString> > getQumoRoles(const WXNString& rCertId);
    // Whether any mapping's identifier is exactly rCertId.
    bool hasCertRoleMapping(const WXNString& rCertId);
    void addCertRoleMapping(const WXNString& rCertId, const WXNString& rMappedQumoRole);
    void updateCertRoleMapping(const WXNString& rCertId, const WXNString& rMappedQumoRole);
    // An empty role removes every mapping of the identifier.
    void deleteCertRoleMapping(const WXNString& rCertId, const WXNString& rMappedQumoRole);

private:
    KestoCertificateRoleMappingManager();
    void initializeRoleMaps();
    bool hasRoleMappingEntity(WXNSmrPtr<KestoCertificateRoleMappingEntity> rEntity) const;
    static void _createInstance();
    // Writes the list, or puts back the saved one and rethrows.
    void _writeOrUndo(KestoCertificateRoleMappingHelper& helper, const WXNValSlist<WXNSmrPtr<KestoCertificateRoleMappingEntity> >& before);

    static KestoCertificateRoleMappingManager* _instance;
    static std::once_flag _once;
    KestoCertificateRoleMappingEntityList m_pRoleMappingEntityList;
    WXNReaderWriterLock m_certLock;
};

}  // namespace security
}  // namespace qumo

#endif
