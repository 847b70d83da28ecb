#include "WexaSecurityRoles_ElementHandler.h"

#include <cstdlib>

const WXNString WexaSecurityRoles_ElementHandler::DefinedRolesTag("DefinedRoles");
const WXNString WexaSecurityRoles_ElementHandler::RoleTag("Role");
const WXNString WexaSecurityRoles_ElementHandler::RoleNameTag("Name");
const WXNString WexaSecurityRoles_ElementHandler::RoleDescriptionTag("Description");
const WXNString WexaSecurityRoles_ElementHandler::EnumTag("Enum");
const WXNString WexaSecurityRoles_ElementHandler::EnumValueTag("Value");

WexaSecurityRoles_ElementHandler::WexaSecurityRoles_ElementHandler(
    const WexaSecurityRoleListPtr& roleList)
    : _withinRolesList(false), _roleList(roleList)
{
    if (_roleList.IsNull())
        _roleList = new WexaSecurityRoleList();
}

WexaSecurityRoles_ElementHandler::~WexaSecurityRoles_ElementHandler() {}

bool WexaSecurityRoles_ElementHandler::processStartElement(const WXNString& name,
                                                           const WXNXMLAttributeList& attributes)
{
    if (_withinRolesList)
        return _startInList(name, attributes);
    if (name.equalsIgnoreCase(DefinedRolesTag))
        _withinRolesList = true;
    return true;
}

bool WexaSecurityRoles_ElementHandler::_startInList(const WXNString& name,
                                                    const WXNXMLAttributeList& attributes)
{
    if (name.equalsIgnoreCase(RoleTag)) {
        WXNString roleName;
        if (!attributes.getAttributeByName(RoleNameTag, roleName) || roleName.isNull())
            return false;
        _roleName = WXNString::toLowerCase(roleName);
        attributes.getAttributeByName(RoleDescriptionTag, _roleDescription);
        return true;
    }
    if (name.equalsIgnoreCase(EnumTag)) {
        // The first "Enum" of a role counts; a second one is ignored.
        WXNString value;
        if (!_roleEnum.isNull() || !attributes.getAttributeByName(EnumValueTag, value) ||
            value.isNull())
            return false;
        _roleEnum = WXNString::toLowerCase(value);
        return true;
    }
    return false;
}

bool WexaSecurityRoles_ElementHandler::processEndElement(const WXNString& name,
                                                         const WXNXMLAttributeList&)
{
    if (!_withinRolesList)
        return true;
    if (name.equalsIgnoreCase(RoleTag))
        return _addPendingRole();
    if (name.equalsIgnoreCase(EnumTag))
        return !_roleEnum.isNull();
    if (name.equalsIgnoreCase(DefinedRolesTag)) {
        _withinRolesList = false;
        return _roleName.isNull();
    }
    return false;
}

bool WexaSecurityRoles_ElementHandler::_addPendingRole()
{
    bool added = false;
    if (!_roleName.isNull() && !_roleEnum.isNull()) {
        // The C library's reading: optional sign, leading digits, 0 for
        // none. Ids that do not fit, and the invalid-id marker, are unusable.
        const long long id = std::strtoll(_roleEnum.buffer(), nullptr, 10);
        if (id >= 0 && id < static_cast<long long>(WexaSecurityRole::InvalidRoleId)) {
            _roleList->append(WexaSecurityRolePtr(
                new WexaSecurityRole(_roleName, _roleDescription, static_cast<uint32_t>(id))));
            added = true;
        }
    }
    _roleName = WXNString();
    _roleDescription = WXNString();
    _roleEnum = WXNString();
    return added;
}
