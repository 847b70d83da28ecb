#include "SecurityMessageTable.h"

#include <cstring>

namespace qumo {

typedef LegacySecurityMessageTable T;

const char* const T::E_WEXASEC_ERROR_SUCCESS = "Operation successfully completed. ";
const char* const T::E_WEXASEC_ERROR_NULL_STRING = "Encountered a NULL string while expecting a non NULL string. ";
const char* const T::E_WEXASEC_LOGIN_FAILED = "Login failed. ";
const char* const T::E_WEXASEC_USER_DENIED_ACCESS = "User has been denied access.";
const char* const T::E_WEXASEC_USER_NOT_LOGGED_IN = "The specified user is not logged in. ";
const char* const T::E_WEXASEC_NO_ROLES_DEFINED = "No roles defined. ";
const char* const T::E_WEXASEC_INVALID_LIST_TYPE = "The list type specified is invalid.  Valid types are WXN_LIST_GLOBAL, WXN_LIST_LOCAL, or WXN_LIST_ALL. ";
const char* const T::E_WEXASEC_FILE_UPDATE_FAILED = "The update of the accounts file has encountered an error. ";
const char* const T::E_WEXASEC_UPDATE_LOCAL_DATA_FAILED = "The update of the local user information has failed. ";
const char* const T::E_WEXASEC_USER_DELETION_FAILED = "An error was encountered during the deletion of the user account. ";
const char* const T::E_WEXASEC_CHANGE_USER_FAILED = "The user update could not be completed.  Please try again.";
const char* const T::E_WEXASEC_ADMIN_USER_DELETION_DENIED = "Deletion of \"admin\" user is not allowed";
const char* const T::E_WEXASEC_IPFILTER_ACCESS_DENIED = "The request has been denied access due to IP Filter restrictions. ";
const char* const T::E_WEXASEC_IPFILTER_INVALID_APPLYTO_VALUE = "The applyto type specified is invalid.  Valid types are single (0) or all (1). ";
const char* const T::E_WEXASEC_IPFITLER_FILTER_DOES_NOT_EXIST = "A matching trusted client could not be located for the remove request. ";
const char* const T::E_WEXASEC_IPFILTER_SECURITY_NOT_INITIALIZED = "System not initialized, administration functions not allowed. ";
const char* const T::E_WEXASEC_IPFILTER_SECURITY_NO_DOMAIN = "System is not part of a domain, administration functions not allowed. ";
const char* const T::E_WEXASEC_IPFILTER_INSUFFICIENT_ROLE = "Unauthorized user, must have global role. ";
const char* const T::E_WEXASEC_IPFILTER_INVALID_ADDR_FORMAT = "The IP Address format is incorrect. ";
const char* const T::E_WEXASEC_IPFILTER_RESERVED_VALUE = "Supplied value cannot be used, reserved for internal use. ";
const char* const T::E_WEXASEC_IPFILTER_FILE_UPDATE_FAILED = "The update of the IP Filter file has encountered an error. (Domain Master available?) ";
const char* const T::E_WEXASEC_IPFILTER_PSM_LIMIT_REACHED = "The IP Filter request could not be granted: maximum number of persistently stored entries reached. ";
const char* const T::QUMO_UNKNOWN_RESOURCE = "Unknown resource";
const char* const T::E_WEXASEC_SECURITY_ALREADY_INITIALIZED = "Security already initialized. ";
const char* const T::E_WEXASEC_INITIALIZATION_FAILED = "Security initialization failed. ";
const char* const T::E_WEXASEC_AUTHENTICATION_OBJECT_NOT_INITIALIZED = "Mandatory security component not initialized. ";
const char* const T::E_WEXASEC_ADMINISTRATION_OBJECT_NOT_INITIALIZED = "Mandatory security component not initialized. ";
const char* const T::E_WEXASEC_USER_DOES_NOT_EXIST = "User does not exist. ";
const char* const T::E_WEXASEC_ONLY_GLOBAL_ADMIN = "The selected user is the only global administrator. ";
const char* const T::E_WEXASEC_CREDENTIALS_DO_NOT_MATCH = "Credentials do not match. ";
const char* const T::E_WEXASEC_INVALID_PASSWORD = "Password is invalid. ";
const char* const T::E_WEXASEC_USER_ALREADY_EXISTS = "The specified user already exists. ";
const char* const T::E_WEXASEC_USERNAME_INVALID = "The username is invalid. ";
const char* const T::E_WEXASEC_INVALID_ROLE_VALUE = "The role value specified is invalid. ";
const char* const T::E_WEXASEC_INVALID_SCOPE_VALUE = "The scope value specified is invalid. ";
const char* const T::E_WEXASEC_SECADMIN_NOT_SUPPORTED = "The security administrator role is not supported by all nodes in the domain.";
const char* const T::E_WEXASEC_ERROR_WRITING_TO_PSM = "Unable to write data to persistent storage - file not updated. ";
const char* const T::E_WEXASEC_ERROR_WRITING_TO_DISK = "Unable to write local user list to disk.";
const char* const T::E_WEXASEC_PEER_NOT_RESPONDING = "Service password could not be changed on the peer SP.";
const char* const T::E_WEXASEC_CHANGE_SERVICE_PASSWORD_FAILED = "The service password could not be changed.";
const char* const T::E_WEXASEC_SERVICE_ACCOUNT_NOT_DEFINED = "No service accouts have been defined on the SP.";

namespace {

const T::Entry kEntries[] = {
    {"E_WEXASEC_ERROR_SUCCESS", T::E_WEXASEC_ERROR_SUCCESS},
    {"E_WEXASEC_ERROR_NULL_STRING", T::E_WEXASEC_ERROR_NULL_STRING},
    {"E_WEXASEC_LOGIN_FAILED", T::E_WEXASEC_LOGIN_FAILED},
    {"E_WEXASEC_USER_DENIED_ACCESS", T::E_WEXASEC_USER_DENIED_ACCESS},
    {"E_WEXASEC_USER_NOT_LOGGED_IN", T::E_WEXASEC_USER_NOT_LOGGED_IN},
    {"E_WEXASEC_NO_ROLES_DEFINED", T::E_WEXASEC_NO_ROLES_DEFINED},
    {"E_WEXASEC_INVALID_LIST_TYPE", T::E_WEXASEC_INVALID_LIST_TYPE},
    {"E_WEXASEC_FILE_UPDATE_FAILED", T::E_WEXASEC_FILE_UPDATE_FAILED},
    {"E_WEXASEC_UPDATE_LOCAL_DATA_FAILED", T::E_WEXASEC_UPDATE_LOCAL_DATA_FAILED},
    {"E_WEXASEC_USER_DELETION_FAILED", T::E_WEXASEC_USER_DELETION_FAILED},
    {"E_WEXASEC_CHANGE_USER_FAILED", T::E_WEXASEC_CHANGE_USER_FAILED},
    {"E_WEXASEC_ADMIN_USER_DELETION_DENIED", T::E_WEXASEC_ADMIN_USER_DELETION_DENIED},
    {"E_WEXASEC_IPFILTER_ACCESS_DENIED", T::E_WEXASEC_IPFILTER_ACCESS_DENIED},
    {"E_WEXASEC_IPFILTER_INVALID_APPLYTO_VALUE", T::E_WEXASEC_IPFILTER_INVALID_APPLYTO_VALUE},
    {"E_WEXASEC_IPFITLER_FILTER_DOES_NOT_EXIST", T::E_WEXASEC_IPFITLER_FILTER_DOES_NOT_EXIST},
    {"E_WEXASEC_IPFILTER_SECURITY_NOT_INITIALIZED", T::E_WEXASEC_IPFILTER_SECURITY_NOT_INITIALIZED},
    {"E_WEXASEC_IPFILTER_SECURITY_NO_DOMAIN", T::E_WEXASEC_IPFILTER_SECURITY_NO_DOMAIN},
    {"E_WEXASEC_IPFILTER_INSUFFICIENT_ROLE", T::E_WEXASEC_IPFILTER_INSUFFICIENT_ROLE},
    {"E_WEXASEC_IPFILTER_INVALID_ADDR_FORMAT", T::E_WEXASEC_IPFILTER_INVALID_ADDR_FORMAT},
    {"E_WEXASEC_IPFILTER_RESERVED_VALUE", T::E_WEXASEC_IPFILTER_RESERVED_VALUE},
    {"E_WEXASEC_IPFILTER_FILE_UPDATE_FAILED", T::E_WEXASEC_IPFILTER_FILE_UPDATE_FAILED},
    {"E_WEXASEC_IPFILTER_PSM_LIMIT_REACHED", T::E_WEXASEC_IPFILTER_PSM_LIMIT_REACHED},
    {"QUMO_UNKNOWN_RESOURCE", T::QUMO_UNKNOWN_RESOURCE},
    {"E_WEXASEC_SECURITY_ALREADY_INITIALIZED", T::E_WEXASEC_SECURITY_ALREADY_INITIALIZED},
    {"E_WEXASEC_INITIALIZATION_FAILED", T::E_WEXASEC_INITIALIZATION_FAILED},
    {"E_WEXASEC_AUTHENTICATION_OBJECT_NOT_INITIALIZED", T::E_WEXASEC_AUTHENTICATION_OBJECT_NOT_INITIALIZED},
    {"E_WEXASEC_ADMINISTRATION_OBJECT_NOT_INITIALIZED", T::E_WEXASEC_ADMINISTRATION_OBJECT_NOT_INITIALIZED},
    {"E_WEXASEC_USER_DOES_NOT_EXIST", T::E_WEXASEC_USER_DOES_NOT_EXIST},
    {"E_WEXASEC_ONLY_GLOBAL_ADMIN", T::E_WEXASEC_ONLY_GLOBAL_ADMIN},
    {"E_WEXASEC_CREDENTIALS_DO_NOT_MATCH", T::E_WEXASEC_CREDENTIALS_DO_NOT_MATCH},
    {"E_WEXASEC_INVALID_PASSWORD", T::E_WEXASEC_INVALID_PASSWORD},
    {"E_WEXASEC_USER_ALREADY_EXISTS", T::E_WEXASEC_USER_ALREADY_EXISTS},
    {"E_WEXASEC_USERNAME_INVALID", T::E_WEXASEC_USERNAME_INVALID},
    {"E_WEXASEC_INVALID_ROLE_VALUE", T::E_WEXASEC_INVALID_ROLE_VALUE},
    {"E_WEXASEC_INVALID_SCOPE_VALUE", T::E_WEXASEC_INVALID_SCOPE_VALUE},
    {"E_WEXASEC_SECADMIN_NOT_SUPPORTED", T::E_WEXASEC_SECADMIN_NOT_SUPPORTED},
    {"E_WEXASEC_ERROR_WRITING_TO_PSM", T::E_WEXASEC_ERROR_WRITING_TO_PSM},
    {"E_WEXASEC_ERROR_WRITING_TO_DISK", T::E_WEXASEC_ERROR_WRITING_TO_DISK},
    {"E_WEXASEC_PEER_NOT_RESPONDING", T::E_WEXASEC_PEER_NOT_RESPONDING},
    {"E_WEXASEC_CHANGE_SERVICE_PASSWORD_FAILED", T::E_WEXASEC_CHANGE_SERVICE_PASSWORD_FAILED},
    {"E_WEXASEC_SERVICE_ACCOUNT_NOT_DEFINED", T::E_WEXASEC_SERVICE_ACCOUNT_NOT_DEFINED},
};

}  // namespace

const T::Entry* LegacySecurityMessageTable::entries()
{
    return kEntries;
}

std::size_t LegacySecurityMessageTable::count()
{
    return sizeof kEntries / sizeof kEntries[0];
}

const char* LegacySecurityMessageTable::find(const char* name)
{
    for (const Entry& e : kEntries)
        if (name != nullptr && std::strcmp(e.name, name) == 0)
            return e.text;
    return nullptr;
}

}  // namespace qumo
