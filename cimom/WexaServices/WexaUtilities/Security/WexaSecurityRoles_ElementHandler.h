// The callbacks of the roles-file reader (WexaSecurityRoleFactory). Inside
// "DefinedRoles", each "Role" (attributes "Name", "Description") with an
// "Enum" ("Value", decimal) defines one role, its name lower-cased; a role
// without a name or a usable id is skipped. Element and attribute names
// match without regard to letter case. The results of the callbacks only
// document whether an element was well placed; the reader ignores them.
//
// One parse, one thread.
#ifndef WEXASECURITYROLES_ELEMENTHANDLER_H
#define WEXASECURITYROLES_ELEMENTHANDLER_H

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WexaSecurityRoleFactory.h"

class WexaSecurityRoles_ElementHandler : public WXNSAXElementHandler {
public:
    static const WXNString DefinedRolesTag;     // "DefinedRoles"
    static const WXNString RoleTag;             // "Role"
    static const WXNString RoleNameTag;         // "Name"
    static const WXNString RoleDescriptionTag;  // "Description"
    static const WXNString EnumTag;             // "Enum"
    static const WXNString EnumValueTag;        // "Value"

    // Appends to roleList, shared; a null list is replaced by a new one.
    explicit WexaSecurityRoles_ElementHandler(const WexaSecurityRoleListPtr& roleList);
    ~WexaSecurityRoles_ElementHandler() override;

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;

private:
    bool _startInList(const WXNString& name, const WXNXMLAttributeList& attributes);
    bool _addPendingRole();

    bool _withinRolesList;
    WXNString _roleName;
    WXNString _roleDescription;
    WXNString _roleEnum;
    WexaSecurityRoleListPtr _roleList;
};

// The roles file carries no element text.
class WexaSecurityRoles_BodyHandler : public WXNSAXBodyHandler {
public:
    bool processBody(const WXNString&) override { return true; }
};

#endif
