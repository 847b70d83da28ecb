#include "QumoRoleMappingHelper.h"

#include <cstdlib>

#include "FileIoUtil.h"
#include "QumoSecurityHelper.h"
#include "RoleMappingConsts.h"
#include "SecurityException.h"
#include "Serialize.h"
#include "UtilityException.h"

namespace qumo {

namespace RM = RoleMappingConsts;
using serial::Serialize;

namespace {

const char Who[] = "QumoRoleMappingHelper";
const char ConfigDirVariable[] = "PELK_QUMO_DIR_CONFIG";
// FileIoUtil's code for a failed write (as against a failed open).
const int WriteFailedCode = 27141;

void logWarning(const WXNString& text)
{
    QumoSecurityHelper::log("QUMO", text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

WXNString attribute(const WXNString& name, const WXNString& value)
{
    return RM::QUMO_SPACE + name + RM::QUMO_EQUALS + RM::QUMO_QUOTE +
           Serialize::escapeAttribute(value) + RM::QUMO_QUOTE;
}

}  // namespace

QumoRoleMappingHelper::QumoRoleMappingHelper()
    : m_pRoleMappingXMLStructLst(new WXNValSlist<WXNSmrPtr<LdapRoleMappingXMLStruct> >())
{
    initTheRoleMap();
}

WXNString QumoRoleMappingHelper::getRoleMappingFilePath()
{
    const char* dir = std::getenv(ConfigDirVariable);
    if (dir == nullptr || *dir == '\0')
        return WXNString();
    return WXNString(dir) + "/" + RM::QUMO_ROLE_MAPPING_FILENAME;
}

void QumoRoleMappingHelper::initTheRoleMap()
{
    WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
    if (roles.IsNull())
        return;
    WXNValSlistIterator<WexaSecurityRolePtr> it(*roles);
    while (it())
        m_pRoleMappingXMLStructLst->append(newRecord(it.key()->name(), it.key()->description()));
}

WXNSmrPtr<QumoRoleMappingHelper::LdapRoleMappingXMLStruct> QumoRoleMappingHelper::newRecord(
    const WXNString& roleName, const WXNString& description) const
{
    WXNSmrPtr<LdapRoleMappingXMLStruct> record(new LdapRoleMappingXMLStruct());
    record->roleName = roleName;
    record->roleTypeXMLStr = generateRoleMappingHeaderForGivenRole(roleName, description);
    record->userMappingXMLStr = RM::QUMO_XML_RM_USERS_OPEN_TAG;
    record->groupMappingXMLStr = RM::QUMO_XML_RM_GROUPS_OPEN_TAG;
    return record;
}

WXNString QumoRoleMappingHelper::generateRoleMappingHeaderForGivenRole(
    const WXNString& roleTypeString, const WXNString& roleDescription) const
{
    return RM::QUMO_XML_RM_ROLE_OPEN_TAG + attribute(RM::QUMO_XML_ATTR_NAME, roleTypeString) +
           attribute(RM::QUMO_XML_ATTR_PRODUCT, RM::QUMO_XML_ATTR_PRODUCT_DESCRIPTION) +
           attribute(RM::QUMO_XML_ATTR_DISPLAYNAME, roleTypeString) +
           attribute(RM::QUMO_XML_ATTR_DESCRIPTION, roleDescription) + RM::QUMO_CLOSEANGLENEWLINE;
}

WXNString QumoRoleMappingHelper::generateRoleMappingXMLConfigHeader() const
{
    return RM::QUMO_XML_HEADER + RM::QUMO_NEWLINE + RM::QUMO_XML_RM_QUMO_ROLEMAPPING_OPEN_TAG +
           RM::QUMO_CLOSEANGLENEWLINE + RM::QUMO_XML_RM_ROLES_OPEN_TAG + RM::QUMO_NEWLINE;
}

WXNString QumoRoleMappingHelper::generateRoleMappingXMLConfigFooter() const
{
    return RM::QUMO_XML_RM_ROLES_END_TAG + RM::QUMO_NEWLINE + RM::QUMO_XML_RM_QUMO_ROLEMAPPING_END_TAG;
}

WXNString QumoRoleMappingHelper::generateRoleMappingXMLConfigEntries(
    const QumoRoleMappingEntityList& mappingList) const
{
    typedef security::ILDAPRoleMappingEntity Entity;
    // Roles that entries name but no definition knows, in order of first use.
    WXNValSlist<WXNSmrPtr<LdapRoleMappingXMLStruct> > undefined;
    if (!mappingList.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<QumoRoleMappingEntity> > entries(*mappingList);
        while (entries()) {
            const QumoRoleMappingEntity& entry = *entries.key();
            const Entity::RoleMappingType type = entry.getMappingType();
            // The file has no place for an entry of neither kind.
            if (type == Entity::UNKNOWN)
                continue;
            WXNString role;
            entry.getQumoRole(role);
            const WXNString xml = entry.convertToXML();
            bool placed = false;
            WXNValSlistIterator<WXNSmrPtr<LdapRoleMappingXMLStruct> > records(*m_pRoleMappingXMLStructLst);
            while (records()) {
                LdapRoleMappingXMLStruct& record = *records.key();
                if (!record.roleName.equalsIgnoreCase(role))
                    continue;
                (type == Entity::USER ? record.userMappingXMLStr : record.groupMappingXMLStr) += xml;
                placed = true;
            }
            if (placed)
                continue;
            WXNSmrPtr<LdapRoleMappingXMLStruct> extra;
            WXNValSlistIterator<WXNSmrPtr<LdapRoleMappingXMLStruct> > others(undefined);
            while (extra.IsNull() && others())
                if (others.key()->roleName == role)
                    extra = others.key();
            if (extra.IsNull()) {
                extra = newRecord(role, WXNString());
                undefined.append(extra);
            }
            (type == Entity::USER ? extra->userMappingXMLStr : extra->groupMappingXMLStr) += xml;
        }
    }

    WXNString text;
    WXNValSlist<WXNSmrPtr<LdapRoleMappingXMLStruct> > all(*m_pRoleMappingXMLStructLst);
    all.append(undefined);
    WXNValSlistIterator<WXNSmrPtr<LdapRoleMappingXMLStruct> > records(all);
    while (records()) {
        const LdapRoleMappingXMLStruct& record = *records.key();
        text += record.roleTypeXMLStr;
        text += record.userMappingXMLStr;
        text += RM::QUMO_XML_RM_USERS_END_TAG;
        text += record.groupMappingXMLStr;
        text += RM::QUMO_XML_RM_GROUPS_END_TAG;
        text += RM::QUMO_XML_RM_ROLE_END_TAG;
    }
    return text;
}

WXNString QumoRoleMappingHelper::convertToXML(const QumoRoleMappingEntityList& mappingList) const
{
    return generateRoleMappingXMLConfigHeader() + generateRoleMappingXMLConfigEntries(mappingList) +
           generateRoleMappingXMLConfigFooter();
}

void QumoRoleMappingHelper::writeQumoRoleMappingsToFile(
    const QumoRoleMappingEntityList& mappingList) const
{
    writeTheFileToLocalDisk(getRoleMappingFilePath(), convertToXML(mappingList));
}

void QumoRoleMappingHelper::writeTheFileToLocalDisk(const WXNString& filePathWithName,
                                                    const WXNString& fileContextString) const
{
    if (filePathWithName.isNull()) {
        const WXNString message("Invalid role mapping file name path");
        logWarning(message);
        throw security::InvalidArgumentException(Who, Who, message);
    }
    try {
        FileIoUtil().writeData(filePathWithName, WXNBuffer(fileContextString));
    } catch (const UtilityException& error) {
        if (error.getCode() == WriteFailedCode) {
            const WXNString message = "Error writing to role mapping file " + filePathWithName;
            logWarning(message);
            throw security::OperationFailedException(Who, Who, message);
        }
        const WXNString message = "Error opening role mapping file " + filePathWithName;
        logWarning(message);
        throw security::ObjectDoesntExistException(Who, Who, message);
    }
}

}  // namespace qumo
