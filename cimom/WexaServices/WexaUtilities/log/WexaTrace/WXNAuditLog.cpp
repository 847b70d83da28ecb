#include "WXNAuditLog.h"

#include <cstddef>

#include "WXNAuditLogStrings.h"

namespace {

struct AuditEvent {
    const WXNString* name;
    uint32_t success;
    uint32_t failure;
};

// Read through pointers, so the order in which the library's statics are
// built does not matter: the table is only walked after loading.
const AuditEvent auditEvents[] = {
    {&WXNAuditLogStrings::AUDITLOG_INITIALIZE_SECURITY, 17921, 17985},
    {&WXNAuditLogStrings::AUDITLOG_USER_ADDITION, 17922, 17986},
    {&WXNAuditLogStrings::AUDITLOG_USER_INFORMATION_CHANGE, 17923, 17987},
    {&WXNAuditLogStrings::AUDITLOG_USER_DELETEION, 17924, 17988},
    {&WXNAuditLogStrings::AUDITLOG_PASSWORD_CHANGE, 17925, 17989},
    {&WXNAuditLogStrings::AUDITLOG_SET_SERVICE_PASSWORD, 17926, 17990},
    {&WXNAuditLogStrings::AUDITLOG_DISABLE_SECURITY_FEATURE, 17927, 17991},
    {&WXNAuditLogStrings::AUDITLOG_ADD_EXTERNAL_LDAP_SERVER, 17928, 17992},
    {&WXNAuditLogStrings::AUDITLOG_DESTROY_LDAP_SERVER, 17929, 17993},
    {&WXNAuditLogStrings::AUDITLOG_MODIFY_LDAP_SERVER, 17930, 17994},
    {&WXNAuditLogStrings::AUDITLOG_MODIFY_LDAP_SERVER_PROPERTIES, 17931, 17995},
    {&WXNAuditLogStrings::AUDITLOG_ADD_ROLE_MAPPING_ENTITY, 17932, 17996},
    {&WXNAuditLogStrings::AUDITLOG_ADD_ROLE_MAPPING_ENTITIES, 17932, 17996},
    {&WXNAuditLogStrings::AUDITLOG_REMOVE_ROLE_MAPPING, 17932, 17996},
    {&WXNAuditLogStrings::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITIES, 17932, 17996},
    {&WXNAuditLogStrings::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITY, 17932, 17996},
    {&WXNAuditLogStrings::AUDITLOG_DESTROY_EXTERNAL_ROLE_MAPPING, 17933, 17997},
    {&WXNAuditLogStrings::AUDITLOG_DESTROY_LDAP_ROLE_MAPPING, 17933, 17997},
    {&WXNAuditLogStrings::AUDITLOG_DESTROY_DIRECTORY, 17934, 17998},
    {&WXNAuditLogStrings::AUDITLOG_MODIFY_DIRECTORY, 17935, 17999},
    {&WXNAuditLogStrings::AUDITLOG_PROMOTE_TO_MASTER, 17936, 18000},
    {&WXNAuditLogStrings::AUDITLOG_CERT_NEW_CERTIFICATE, 17937, 18001},
    {&WXNAuditLogStrings::AUDITLOG_CERT_NEW_CSR, 17937, 18001},
    {&WXNAuditLogStrings::AUDITLOG_CERT_CSR_IMPORT, 17937, 18001},
    {&WXNAuditLogStrings::AUDITLOG_CERT_PKCS12_IMPORT, 17937, 18001},
    // The client-access check has no success code of its own.
    {&WXNAuditLogStrings::AUDITLOG_IPFILTER_CAN_CLIENT_ACCESS, WXNAuditLog::AUDIT_GENERAL_SUCCESS,
     18003},
    {&WXNAuditLogStrings::AUDITLOG_IPFILTER_ENABLE_FILTERING, 18023, 18002},
    {&WXNAuditLogStrings::AUDITLOG_IPFILTER_ADD_TRUSTEDCLIENT, 18023, 18002},
    {&WXNAuditLogStrings::AUDITLOG_IPFILTER_DELETE_TRUSTEDCLIENT, 18023, 18002},
    {&WXNAuditLogStrings::AUDITLOG_IPFILTER_REMOVETHENADD_TC, 18023, 18002},
};

} // namespace

WXNAuditLog::WXNAuditLog()
{
}

WXNAuditLog::~WXNAuditLog()
{
}

uint32_t WXNAuditLog::getEventCode(const WXNString& classMethod, bool success)
{
    for (size_t i = 0; i < sizeof(auditEvents) / sizeof(auditEvents[0]); ++i) {
        const AuditEvent& event = auditEvents[i];
        if (classMethod.compareTo(*event.name, 0) == 0)
            return success ? event.success : event.failure;
    }
    return success ? AUDIT_GENERAL_SUCCESS : AUDIT_GENERAL_FAILURE;
}

WXNString WXNAuditLog::accessDeniedMessage(const WXNString& subject, const WXNString& resource,
                                           const WXNString& clientAddress)
{
    WXNString text("Access is denied to ");
    if (resource.contains("WexaCLI_Feature", 0))
        text += "Wexaline CLI";
    else
        text += resource;
    text += " called by ";
    if (subject.isNull()) {
        text += "an unknown user";
    } else {
        text += "'";
        text += subject;
        text += "'";
    }
    if (!clientAddress.isNull()) {
        text += " from '";
        text += clientAddress;
        text += "'";
    }
    text += ". ";
    text += "Application Accessed: Management Server. Result: Failure.";
    return text;
}
