// qumo::RoleMappingConsts: the file name, tags and fixed texts of the LDAP
// role-mapping file "qumo-role-mapping.xml". Constants, set when the
// library is loaded; readable from any thread.
#ifndef QUMO_ROLEMAPPINGCONSTS_H
#define QUMO_ROLEMAPPINGCONSTS_H

#include "WXNString.h"

namespace qumo {
namespace RoleMappingConsts {

extern const WXNString QUMO_ROLE_MAPPING_FILENAME;  // "qumo-role-mapping.xml"
extern const WXNString QUMO_XML_HEADER;             // the XML declaration, no line feed

extern const WXNString QUMO_XML_RM_QUMO_ROLEMAPPING_OPEN_TAG;  // "<QumoRoleMapping" (no ">")
extern const WXNString QUMO_XML_RM_QUMO_ROLEMAPPING_END_TAG;
extern const WXNString QUMO_XML_RM_ROLES_OPEN_TAG;
extern const WXNString QUMO_XML_RM_ROLES_END_TAG;
extern const WXNString QUMO_XML_RM_ROLE_OPEN_TAG;  // "<QumoRole " (trailing space)
extern const WXNString QUMO_XML_RM_ROLE_END_TAG;
extern const WXNString QUMO_XML_RM_USERS_OPEN_TAG;
extern const WXNString QUMO_XML_RM_USERS_END_TAG;
extern const WXNString QUMO_XML_RM_USER_OPEN_TAG;
extern const WXNString QUMO_XML_RM_USER_END_TAG;
extern const WXNString QUMO_XML_RM_GROUPS_OPEN_TAG;
extern const WXNString QUMO_XML_RM_GROUPS_END_TAG;
extern const WXNString QUMO_XML_RM_GROUP_OPEN_TAG;
extern const WXNString QUMO_XML_RM_GROUP_END_TAG;
extern const WXNString QUMO_XML_NAME_OPEN_TAG;
extern const WXNString QUMO_XML_NAME_ENG_TAG;
extern const WXNString QUMO_XML_CONFIG_OPEN_TAG;
extern const WXNString QUMO_XML_CONFIG_END_TAG;
extern const WXNString QUMO_XML_AUTHORITY_OPEN_TAG;
extern const WXNString QUMO_XML_AUTHORITY_END_TAG;

// Attributes of the role element.
extern const WXNString QUMO_XML_ATTR_NAME;                 // "name"
extern const WXNString QUMO_XML_ATTR_PRODUCT;              // "product"
extern const WXNString QUMO_XML_ATTR_DISPLAYNAME;          // "displayName"
extern const WXNString QUMO_XML_ATTR_DESCRIPTION;          // "description"
extern const WXNString QUMO_XML_ATTR_PRODUCT_DESCRIPTION;  // "QUMO"

// Element names as the reader compares them.
extern const WXNString QUMO_XML_ELEMENT_QUMOROLE;
extern const WXNString QUMO_XML_ELEMENT_USERS;
extern const WXNString QUMO_XML_ELEMENT_USER;
extern const WXNString QUMO_XML_ELEMENT_GROUPS;
extern const WXNString QUMO_XML_ELEMENT_GROUP;
extern const WXNString QUMO_XML_ELEMENT_NAME;
extern const WXNString QUMO_XML_ELEMENT_CONFIG;
extern const WXNString QUMO_XML_ELEMENT_AUTHORITY;

extern const WXNString QUMO_NEWLINE;            // a line feed
extern const WXNString QUMO_CLOSEANGLE;         // ">"
extern const WXNString QUMO_CLOSEANGLENEWLINE;  // ">" and a line feed
extern const WXNString QUMO_SPACE;
extern const WXNString QUMO_EQUALS;
extern const WXNString QUMO_QUOTE;

}  // namespace RoleMappingConsts
}  // namespace qumo

#endif
