// qumo::LegacySecurityMessageTable: the texts of the legacy security
// plug-in's messages, one constant per message, and the whole table in
// declaration order for callers that look a message up by name. Constant
// data; safe from any thread.
#ifndef QUMO_LEGACY_SECURITYMESSAGETABLE_H
#define QUMO_LEGACY_SECURITYMESSAGETABLE_H

#include <cstddef>

namespace qumo {

class LegacySecurityMessageTable {
public:
    static const char* const E_WEXASEC_ERROR_SUCCESS;
    static const char* const E_WEXASEC_ERROR_NULL_STRING;
    static const char* const E_WEXASEC_LOGIN_FAILED;
    static const char* const E_WEXASEC_USER_DENIED_ACCESS;
    static const char* const E_WEXASEC_USER_NOT_LOGGED_IN;
    static const char* const E_WEXASEC_NO_ROLES_DEFINED;
    static const char* const E_WEXASEC_INVALID_LIST_TYPE;
    static const char* const E_WEXASEC_FILE_UPDATE_FAILED;
    static const char* const E_WEXASEC_UPDATE_LOCAL_DATA_FAILED;
    static const char* const E_WEXASEC_USER_DELETION_FAILED;
    static const char* const E_WEXASEC_CHANGE_USER_FAILED;
    static const char* const E_WEXASEC_ADMIN_USER_DELETION_DENIED;
    static const char* const E_WEXASEC_IPFILTER_ACCESS_DENIED;
    static const char* const E_WEXASEC_IPFILTER_INVALID_APPLYTO_VALUE;
    static const char* const E_WEXASEC_IPFITLER_FILTER_DOES_NOT_EXIST;
    static const char* const E_WEXASEC_IPFILTER_SECURITY_NOT_INITIALIZED;
    static const char* const E_WEXASEC_IPFILTER_SECURITY_NO_DOMAIN;
    static const char* const E_WEXASEC_IPFILTER_INSUFFICIENT_ROLE;
    static const char* const E_WEXASEC_IPFILTER_INVALID_ADDR_FORMAT;
    static const char* const E_WEXASEC_IPFILTER_RESERVED_VALUE;
    static const char* const E_WEXASEC_IPFILTER_FILE_UPDATE_FAILED;
    static const char* const E_WEXASEC_IPFILTER_PSM_LIMIT_REACHED;
    static const char* const QUMO_UNKNOWN_RESOURCE;
    static const char* const E_WEXASEC_SECURITY_ALREADY_INITIALIZED;
    static const char* const E_WEXASEC_INITIALIZATION_FAILED;
    static const char* const E_WEXASEC_AUTHENTICATION_OBJECT_NOT_INITIALIZED;
    static const char* const E_WEXASEC_ADMINISTRATION_OBJECT_NOT_INITIALIZED;
    static const char* const E_WEXASEC_USER_DOES_NOT_EXIST;
    static const char* const E_WEXASEC_ONLY_GLOBAL_ADMIN;
    static const char* const E_WEXASEC_CREDENTIALS_DO_NOT_MATCH;
    static const char* const E_WEXASEC_INVALID_PASSWORD;
    static const char* const E_WEXASEC_USER_ALREADY_EXISTS;
    static const char* const E_WEXASEC_USERNAME_INVALID;
    static const char* const E_WEXASEC_INVALID_ROLE_VALUE;
    static const char* const E_WEXASEC_INVALID_SCOPE_VALUE;
    static const char* const E_WEXASEC_SECADMIN_NOT_SUPPORTED;
    static const char* const E_WEXASEC_ERROR_WRITING_TO_PSM;
    static const char* const E_WEXASEC_ERROR_WRITING_TO_DISK;
    static const char* const E_WEXASEC_PEER_NOT_RESPONDING;
    static const char* const E_WEXASEC_CHANGE_SERVICE_PASSWORD_FAILED;
    static const char* const E_WEXASEC_SERVICE_ACCOUNT_NOT_DEFINED;

    struct Entry {
        const char* name;
        const char* text;
    };
    // The 41 messages in declaration order.
    static const Entry* entries();
    static std::size_t count();
    // The text of the named message, or null for an unknown name.
    static const char* find(const char* name);
};

}  // namespace qumo

#endif
