// WXNAuditLogStrings: the audit event names, each the class and method name
// of an audited administrative operation. Built when the library is loaded
// and never changed afterwards, so any thread may read them.
#ifndef WXNAUDITLOGSTRINGS_H
#define WXNAUDITLOGSTRINGS_H

#include "WXNString.h"

class WXNAuditLogStrings {
public:
    static const WXNString AUDITLOG_INITIALIZE_SECURITY;
    static const WXNString AUDITLOG_USER_ADDITION;
    static const WXNString AUDITLOG_USER_INFORMATION_CHANGE;
    static const WXNString AUDITLOG_USER_DELETEION;
    static const WXNString AUDITLOG_PASSWORD_CHANGE;
    static const WXNString AUDITLOG_SET_SERVICE_PASSWORD;
    static const WXNString AUDITLOG_DISABLE_SECURITY_FEATURE;
    static const WXNString AUDITLOG_ADD_EXTERNAL_LDAP_SERVER;
    static const WXNString AUDITLOG_DESTROY_LDAP_SERVER;
    static const WXNString AUDITLOG_MODIFY_LDAP_SERVER;
    static const WXNString AUDITLOG_MODIFY_LDAP_SERVER_PROPERTIES;
    static const WXNString AUDITLOG_ADD_ROLE_MAPPING_ENTITY;
    static const WXNString AUDITLOG_ADD_ROLE_MAPPING_ENTITIES;
    static const WXNString AUDITLOG_REMOVE_ROLE_MAPPING;
    static const WXNString AUDITLOG_MODIFY_ROLE_MAPPING_ENTITIES;
    static const WXNString AUDITLOG_MODIFY_ROLE_MAPPING_ENTITY;
    static const WXNString AUDITLOG_DESTROY_EXTERNAL_ROLE_MAPPING;
    static const WXNString AUDITLOG_DESTROY_LDAP_ROLE_MAPPING;
    static const WXNString AUDITLOG_DESTROY_DIRECTORY;
    static const WXNString AUDITLOG_MODIFY_DIRECTORY;
    static const WXNString AUDITLOG_PROMOTE_TO_MASTER;
    static const WXNString AUDITLOG_CERT_NEW_CERTIFICATE;
    static const WXNString AUDITLOG_CERT_NEW_CSR;
    static const WXNString AUDITLOG_CERT_CSR_IMPORT;
    static const WXNString AUDITLOG_CERT_PKCS12_IMPORT;
    static const WXNString AUDITLOG_IPFILTER_CAN_CLIENT_ACCESS;
    static const WXNString AUDITLOG_IPFILTER_ENABLE_FILTERING;
    static const WXNString AUDITLOG_IPFILTER_ADD_TRUSTEDCLIENT;
    static const WXNString AUDITLOG_IPFILTER_DELETE_TRUSTEDCLIENT;
    static const WXNString AUDITLOG_IPFILTER_REMOVETHENADD_TC;
};

#endif
