// qumo::QumoRoleMappingHelper: writes the LDAP role-mapping file
// "qumo-role-mapping.xml" of the configuration directory
// (PELK_QUMO_DIR_CONFIG): one "QumoRole" element per defined role (the role
// list of QumoSecurityHelper) holding its user and group entries, then one
// per role that entries name but no definition knows, so that no entry of
// type USER or GROUP is lost. The file is replaced through a temporary file
// in the same directory, so it is always whole, old or new.
//
// One instance serves one write (the conversion fills the instance's role
// records); one thread.
#ifndef QUMO_QUMOROLEMAPPINGHELPER_H
#define QUMO_QUMOROLEMAPPINGHELPER_H

#include "QumoRoleMappingEntity.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class QumoRoleMappingHelper {
public:
    struct LdapRoleMappingXMLStruct {
        WXNString roleName;
        WXNString roleTypeXMLStr;      // the role's opening-tag line
        WXNString groupMappingXMLStr;  // "<Groups>" and the group entries
        WXNString userMappingXMLStr;   // "<Users>" and the user entries
    };
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<LdapRoleMappingXMLStruct> > > RecordList;

    // One record per defined role, in the order of the role list.
    QumoRoleMappingHelper();

    // Converts and stores the list at getRoleMappingFilePath(). Raises the
    // security exceptions of writeTheFileToLocalDisk.
    void writeQumoRoleMappingsToFile(const QumoRoleMappingEntityList& mappingList) const;
    // The whole file text.
    WXNString convertToXML(const QumoRoleMappingEntityList& mappingList) const;
    // "<QumoRole  name=... product=... displayName=... description=...>"
    // and a line feed, the values escaped for attributes.
    WXNString generateRoleMappingHeaderForGivenRole(const WXNString& roleTypeString,
                                                    const WXNString& roleDescription) const;
    // Replaces the file by the text. An empty path raises
    // InvalidArgumentException, a file that cannot be created
    // ObjectDoesntExistException, a failed write OperationFailedException;
    // each is logged, and the old file then stays as it was.
    void writeTheFileToLocalDisk(const WXNString& filePathWithName,
                                 const WXNString& fileContextString) const;

    // The configuration directory, "/" and the file name; empty when the
    // directory is not set, never a path under "/".
    static WXNString getRoleMappingFilePath();

private:
    QumoRoleMappingHelper(const QumoRoleMappingHelper&) = delete;
    QumoRoleMappingHelper& operator=(const QumoRoleMappingHelper&) = delete;

    void initTheRoleMap();
    WXNSmrPtr<LdapRoleMappingXMLStruct> newRecord(const WXNString& roleName,
                                                  const WXNString& description) const;
    WXNString generateRoleMappingXMLConfigHeader() const;
    WXNString generateRoleMappingXMLConfigEntries(const QumoRoleMappingEntityList& mappingList) const;
    WXNString generateRoleMappingXMLConfigFooter() const;

    RecordList m_pRoleMappingXMLStructLst;
};

}  // namespace qumo

#endif
