// The 41 message texts, each checked by name against its text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SecurityMessageTable.h"

namespace {

TEST(SecurityMessageTable, EveryTextByName)
{
    const struct {
        const char* name;
        const char* text;
    } expected[] = {
        {"E_WEXASEC_ERROR_SUCCESS", "Operation successfully completed. "},
        {"E_WEXASEC_ERROR_NULL_STRING", "Encountered a NULL string while expecting a non NULL string. "},
        {"E_WEXASEC_LOGIN_FAILED", "Login failed. "},
        {"E_WEXASEC_USER_DENIED_ACCESS", "User has been denied access."},
        {"E_WEXASEC_USER_NOT_LOGGED_IN", "The specified user is not logged in. "},
        {"E_WEXASEC_NO_ROLES_DEFINED", "No roles defined. "},
        {"E_WEXASEC_INVALID_LIST_TYPE", "The list type specified is invalid.  Valid types are WXN_LIST_GLOBAL, WXN_LIST_LOCAL, or WXN_LIST_ALL. "},
        {"E_WEXASEC_FILE_UPDATE_FAILED", "The update of the accounts file has encountered an error. "},
        {"E_WEXASEC_UPDATE_LOCAL_DATA_FAILED", "The update of the local user information has failed. "},
        {"E_WEXASEC_USER_DELETION_FAILED", "An error was encountered during the deletion of the user account. "},
        {"E_WEXASEC_CHANGE_USER_FAILED", "The user update could not be completed.  Please try again."},
        {"E_WEXASEC_ADMIN_USER_DELETION_DENIED", "Deletion of \"admin\" user is not allowed"},
        {"E_WEXASEC_IPFILTER_ACCESS_DENIED", "The request has been denied access due to IP Filter restrictions. "},
        {"E_WEXASEC_IPFILTER_INVALID_APPLYTO_VALUE", "The applyto type specified is invalid.  Valid types are single (0) or all (1). "},
        {"E_WEXASEC_IPFITLER_FILTER_DOES_NOT_EXIST", "A matching trusted client could not be located for the remove request. "},
        {"E_WEXASEC_IPFILTER_SECURITY_NOT_INITIALIZED", "System not initialized, administration functions not allowed. "},
        {"E_WEXASEC_IPFILTER_SECURITY_NO_DOMAIN", "System is not part of a domain, administration functions not allowed. "},
        {"E_WEXASEC_IPFILTER_INSUFFICIENT_ROLE", "Unauthorized user, must have global role. "},
        {"E_WEXASEC_IPFILTER_INVALID_ADDR_FORMAT", "The IP Address format is incorrect. "},
        {"E_WEXASEC_IPFILTER_RESERVED_VALUE", "Supplied value cannot be used, reserved for internal use. "},
        {"E_WEXASEC_IPFILTER_FILE_UPDATE_FAILED", "The update of the IP Filter file has encountered an error. (Domain Master available?) "},
        {"E_WEXASEC_IPFILTER_PSM_LIMIT_REACHED", "The IP Filter request could not be granted: maximum number of persistently stored entries reached. "},
        {"QUMO_UNKNOWN_RESOURCE", "Unknown resource"},
        {"E_WEXASEC_SECURITY_ALREADY_INITIALIZED", "Security already initialized. "},
        {"E_WEXASEC_INITIALIZATION_FAILED", "Security initialization failed. "},
        {"E_WEXASEC_AUTHENTICATION_OBJECT_NOT_INITIALIZED", "Mandatory security component not initialized. "},
        {"E_WEXASEC_ADMINISTRATION_OBJECT_NOT_INITIALIZED", "Mandatory security component not initialized. "},
        {"E_WEXASEC_USER_DOES_NOT_EXIST", "User does not exist. "},
        {"E_WEXASEC_ONLY_GLOBAL_ADMIN", "The selected user is the only global administrator. "},
        {"E_WEXASEC_CREDENTIALS_DO_NOT_MATCH", "Credentials do not match. "},
        {"E_WEXASEC_INVALID_PASSWORD", "Password is invalid. "},
        {"E_WEXASEC_USER_ALREADY_EXISTS", "The specified user already exists. "},
        {"E_WEXASEC_USERNAME_INVALID", "The username is invalid. "},
        {"E_WEXASEC_INVALID_ROLE_VALUE", "The role value specified is invalid. "},
        {"E_WEXASEC_INVALID_SCOPE_VALUE", "The scope value specified is invalid. "},
        {"E_WEXASEC_SECADMIN_NOT_SUPPORTED", "The security administrator role is not supported by all nodes in the domain."},
        {"E_WEXASEC_ERROR_WRITING_TO_PSM", "Unable to write data to persistent storage - file not updated. "},
        {"E_WEXASEC_ERROR_WRITING_TO_DISK", "Unable to write local user list to disk."},
        {"E_WEXASEC_PEER_NOT_RESPONDING", "Service password could not be changed on the peer SP."},
        {"E_WEXASEC_CHANGE_SERVICE_PASSWORD_FAILED", "The service password could not be changed."},
        {"E_WEXASEC_SERVICE_ACCOUNT_NOT_DEFINED", "No service accouts have been defined on the SP."},
    };
    ASSERT_EQ(sizeof expected / sizeof expected[0], qumo::LegacySecurityMessageTable::count());
    for (std::size_t i = 0; i < qumo::LegacySecurityMessageTable::count(); ++i) {
        const qumo::LegacySecurityMessageTable::Entry& e = qumo::LegacySecurityMessageTable::entries()[i];
        EXPECT_STREQ(expected[i].name, e.name) << i;
        EXPECT_STREQ(expected[i].text, e.text) << expected[i].name;
        EXPECT_STREQ(expected[i].text, qumo::LegacySecurityMessageTable::find(expected[i].name));
    }
    EXPECT_EQ(nullptr, qumo::LegacySecurityMessageTable::find("E_WEXASEC_NO_SUCH_MESSAGE"));
    EXPECT_STREQ("Deletion of \"admin\" user is not allowed",
                 qumo::LegacySecurityMessageTable::E_WEXASEC_ADMIN_USER_DELETION_DENIED);
}

}  // namespace
