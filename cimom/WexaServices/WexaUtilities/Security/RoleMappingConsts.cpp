#include "RoleMappingConsts.h"

namespace qumo {
namespace RoleMappingConsts {

const WXNString QUMO_ROLE_MAPPING_FILENAME("qumo-role-mapping.xml");
const WXNString QUMO_XML_HEADER("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

const WXNString QUMO_XML_RM_QUMO_ROLEMAPPING_OPEN_TAG("<QumoRoleMapping");
const WXNString QUMO_XML_RM_QUMO_ROLEMAPPING_END_TAG("</QumoRoleMapping>");
const WXNString QUMO_XML_RM_ROLES_OPEN_TAG("<QumoRoles>");
const WXNString QUMO_XML_RM_ROLES_END_TAG("</QumoRoles>");
const WXNString QUMO_XML_RM_ROLE_OPEN_TAG("<QumoRole ");
const WXNString QUMO_XML_RM_ROLE_END_TAG("</QumoRole>");
const WXNString QUMO_XML_RM_USERS_OPEN_TAG("<Users>");
const WXNString QUMO_XML_RM_USERS_END_TAG("</Users>");
const WXNString QUMO_XML_RM_USER_OPEN_TAG("<User>");
const WXNString QUMO_XML_RM_USER_END_TAG("</User>");
const WXNString QUMO_XML_RM_GROUPS_OPEN_TAG("<Groups>");
const WXNString QUMO_XML_RM_GROUPS_END_TAG("</Groups>");
const WXNString QUMO_XML_RM_GROUP_OPEN_TAG("<Group>");
const WXNString QUMO_XML_RM_GROUP_END_TAG("</Group>");
const WXNString QUMO_XML_NAME_OPEN_TAG("<Name>");
const WXNString QUMO_XML_NAME_ENG_TAG("</Name>");
const WXNString QUMO_XML_CONFIG_OPEN_TAG("<Config>");
const WXNString QUMO_XML_CONFIG_END_TAG("</Config>");
const WXNString QUMO_XML_AUTHORITY_OPEN_TAG("<Authority>");
const WXNString QUMO_XML_AUTHORITY_END_TAG("</Authority>");

const WXNString QUMO_XML_ATTR_NAME("name");
const WXNString QUMO_XML_ATTR_PRODUCT("product");
const WXNString QUMO_XML_ATTR_DISPLAYNAME("displayName");
const WXNString QUMO_XML_ATTR_DESCRIPTION("description");
const WXNString QUMO_XML_ATTR_PRODUCT_DESCRIPTION("QUMO");

const WXNString QUMO_XML_ELEMENT_QUMOROLE("QumoRole");
const WXNString QUMO_XML_ELEMENT_USERS("Users");
const WXNString QUMO_XML_ELEMENT_USER("User");
const WXNString QUMO_XML_ELEMENT_GROUPS("Groups");
const WXNString QUMO_XML_ELEMENT_GROUP("Group");
const WXNString QUMO_XML_ELEMENT_NAME("Name");
const WXNString QUMO_XML_ELEMENT_CONFIG("Config");
const WXNString QUMO_XML_ELEMENT_AUTHORITY("Authority");

const WXNString QUMO_NEWLINE("\n");
const WXNString QUMO_CLOSEANGLE(">");
const WXNString QUMO_CLOSEANGLENEWLINE(">\n");
const WXNString QUMO_SPACE(" ");
const WXNString QUMO_EQUALS("=");
const WXNString QUMO_QUOTE("\"");

}  // namespace RoleMappingConsts
}  // namespace qumo
