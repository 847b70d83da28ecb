// qumo::QumoRoleMappingManager: the process-wide owner of the LDAP role
// mappings. The first getInstance reads "qumo-role-mapping.xml" of the
// configuration directory (PELK_QUMO_DIR_CONFIG) once; afterwards the
// entries live in memory in file order, followed by later additions. It
// answers which roles a user and the user's groups hold, and adds, changes
// and removes entries, rewriting the whole file after each change.
//
// Thread-safety: getInstance creates the instance exactly once and may be
// called from any thread. Nothing else is locked: a change must not run
// beside any other operation, nor beside a reader of the shared list. Never
// destroyed.
#ifndef QUMO_QUMOROLEMAPPINGMANAGER_H
#define QUMO_QUMOROLEMAPPINGMANAGER_H

#include <cstdint>
#include <atomic>
#include <mutex>

#include "QumoRoleMappingEntity.h"

namespace qumo {

class QumoRoleMappingManager {
public:
    typedef security::ILDAPRoleMappingEntity::RoleMappingType RoleMappingType;

    static QumoRoleMappingManager* getInstance();

    // The manager's own list, shared: later changes show through it.
    QumoRoleMappingEntityList listLDAPRoleMapping() const { return m_pRoleMappingEntityList; }
    // Whether an entry equal to it (QumoRoleMappingEntity::operator==) is
    // held; false for null.
    bool hasRoleMappingEntity(const WXNSmrPtr<QumoRoleMappingEntity>& rEntity) const;

    // Appends a new entry and writes the file; its identifier. An equal
    // entry raises ObjectAlreadyExistsException and changes nothing. A
    // failed write raises its exception; the entry then stays in memory.
    uint32_t addLDAPRoleMapping(const WXNString& rLDAPConfigName, const WXNString& rLDAPAuthority,
                                RoleMappingType roleMappingType, const WXNString& rName,
                                const WXNString& rMappedQumoRole);
    // Sets authority, type, name and role of the entry (its configuration
    // stays) and writes the file. An unknown identifier raises
    // ObjectDoesntExistException and changes nothing.
    void updateLDAPRoleMapping(uint32_t roleMappingID, const WXNString& rAuthority,
                               RoleMappingType type, const WXNString& rName,
                               const WXNString& rMappedQumoRole);
    // Removes the entry and writes the file; an unknown identifier as above.
    void deleteLDAPRoleMapping(uint32_t roleMappingID);

    // The roles of the entries of this authority (letter case counts) for
    // the user, and for each of the user's groups (names in any case), in
    // list order with duplicates. A null group list raises the
    // null-pointer exception once a group entry of the authority is met.
    WXNSmrPtr<WXNValSlist<WXNString> > getQumoRolesFor(
        const WXNString& rAuthority, const WXNString& rUserId,
        const WXNSmrPtr<WXNValSlist<WXNString> >& ldapGroups) const;

    // Lists the entries on standard output.
    void display() const;

private:
    QumoRoleMappingManager();
    QumoRoleMappingManager(const QumoRoleMappingManager&) = delete;
    QumoRoleMappingManager& operator=(const QumoRoleMappingManager&) = delete;

    static void _createInstance();
    void initializeRoleMaps();
    // Position of the first entry with the identifier; raises
    // ObjectDoesntExistException when there is none.
    uint64_t _positionOf(uint32_t roleMappingID) const;
    void _writeFile() const;

    QumoRoleMappingEntityList m_pRoleMappingEntityList;

    static std::mutex _createLock;
    static std::atomic<QumoRoleMappingManager*> _instance;
};

}  // namespace qumo

#endif
