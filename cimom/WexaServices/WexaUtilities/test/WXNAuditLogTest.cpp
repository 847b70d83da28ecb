// WXNAuditLog: event codes by event name and outcome, and the text of an
// access-denied record.
#include <gtest/gtest.h>

#include <string>

#include "WXNAuditLog.h"
#include "WXNAuditLogStrings.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

TEST(WxnAuditLog, EveryEventNameHasItsCodes)
{
    typedef WXNAuditLogStrings S;
    struct Case {
        const WXNString& constant;
        const char* name;
        uint32_t success;
        uint32_t failure;
    } cases[] = {
        {S::AUDITLOG_INITIALIZE_SECURITY, "WexaSec_Authentication.InitializeSecurity", 17921,
         17985},
        {S::AUDITLOG_USER_ADDITION, "WexaSec_SecurityAdmin.AddUser", 17922, 17986},
        {S::AUDITLOG_USER_INFORMATION_CHANGE, "WexaSec_SecurityAdmin.ChangeUserInformation",
         17923, 17987},
        {S::AUDITLOG_USER_DELETEION, "WexaSec_SecurityAdmin.DeleteUser", 17924, 17988},
        {S::AUDITLOG_PASSWORD_CHANGE, "WexaSec_Authentication.ChangePassword", 17925, 17989},
        {S::AUDITLOG_SET_SERVICE_PASSWORD, "WexaSec_SecurityAdmin.SetServicePassword", 17926,
         17990},
        {S::AUDITLOG_DISABLE_SECURITY_FEATURE, "WexaSec_SecurityFeature.DisableFeature", 17927,
         17991},
        {S::AUDITLOG_ADD_EXTERNAL_LDAP_SERVER, "WexaCA_LDAPFeature.AddExternalLDAPServer", 17928,
         17992},
        {S::AUDITLOG_DESTROY_LDAP_SERVER, "WexaCA_LDAPServer.Destroy", 17929, 17993},
        {S::AUDITLOG_MODIFY_LDAP_SERVER, "WexaCA_LDAPServer.Modify", 17930, 17994},
        {S::AUDITLOG_MODIFY_LDAP_SERVER_PROPERTIES, "WexaCA_LDAPServer.ModifyAllProperties",
         17931, 17995},
        {S::AUDITLOG_ADD_ROLE_MAPPING_ENTITY, "WexaCA_LDAPServer.AddRoleMappingEntity", 17932,
         17996},
        {S::AUDITLOG_ADD_ROLE_MAPPING_ENTITIES, "WexaCA_LDAPServer.AddRoleMappingEntities", 17932,
         17996},
        {S::AUDITLOG_REMOVE_ROLE_MAPPING, "WexaCA_LDAPServer.RemoveRoleMappingEntities", 17932,
         17996},
        {S::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITIES, "WexaCA_LDAPServer.ModifyRoleMappingEntities",
         17932, 17996},
        {S::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITY,
         "WexaCA_LDAPServerRoleMappingEntity.ModifyRoleMappingEntity", 17932, 17996},
        {S::AUDITLOG_DESTROY_EXTERNAL_ROLE_MAPPING,
         "WexaCA_ExternalServerRoleMappingEntity.Destroy", 17933, 17997},
        {S::AUDITLOG_DESTROY_LDAP_ROLE_MAPPING, "WexaCA_LDAPServerRoleMappingEntity.Destroy",
         17933, 17997},
        {S::AUDITLOG_DESTROY_DIRECTORY, "WexaDir_WriteService.destroyDirectory", 17934, 17998},
        {S::AUDITLOG_MODIFY_DIRECTORY, "WexaDir_WriteService.modifyDirectory", 17935, 17999},
        {S::AUDITLOG_PROMOTE_TO_MASTER, "WexaDir_MetaDataService.promoteSystemToMaster", 17936,
         18000},
        {S::AUDITLOG_CERT_NEW_CERTIFICATE, "WXNSSLKeyTool.GenerateCertificate", 17937, 18001},
        {S::AUDITLOG_CERT_NEW_CSR, "WXNSSLKeyTool.generateRsaKeysAndCsr", 17937, 18001},
        {S::AUDITLOG_CERT_CSR_IMPORT, "WXNSSLKeyTool.importSignedCsr", 17937, 18001},
        {S::AUDITLOG_CERT_PKCS12_IMPORT, "WXNSSLKeyTool.importCertificateAndKeys", 17937, 18001},
        {S::AUDITLOG_IPFILTER_CAN_CLIENT_ACCESS, "WexaSec_IPFilter.CanClientAccess", 17920,
         18003},
        {S::AUDITLOG_IPFILTER_ENABLE_FILTERING, "WexaSec_IPFilter.EnableFiltering", 18023, 18002},
        {S::AUDITLOG_IPFILTER_ADD_TRUSTEDCLIENT, "WexaSec_IPFilter.AddTrustedClient", 18023,
         18002},
        {S::AUDITLOG_IPFILTER_DELETE_TRUSTEDCLIENT, "WexaSec_IPFilter.DeleteTrustedClient",
         18023, 18002},
        {S::AUDITLOG_IPFILTER_REMOVETHENADD_TC, "WexaSec_IPFilter.RemoveThenAddTrustedClient",
         18023, 18002},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, str(c.constant));
        EXPECT_EQ(c.success, WXNAuditLog::getEventCode(c.constant, true)) << c.name;
        EXPECT_EQ(c.failure, WXNAuditLog::getEventCode(c.constant, false)) << c.name;
        // Any case of the name finds the same row.
        WXNString upper = WXNString::toUpperCase(c.name);
        WXNString lower = WXNString::toLowerCase(c.name);
        EXPECT_EQ(c.success, WXNAuditLog::getEventCode(upper, true)) << str(upper);
        EXPECT_EQ(c.failure, WXNAuditLog::getEventCode(lower, false)) << str(lower);
    }
}

TEST(WxnAuditLog, UnknownNamesGetTheGeneralCodes)
{
    const char* names[] = {
        "",
        "WexaSec_SecurityAdmin",
        "WexaSec_SecurityAdmin.AddUse",
        "WexaSec_SecurityAdmin.AddUsers",
        " WexaSec_SecurityAdmin.AddUser",
        "WexaSec_SecurityAdmin.AddUser ",
        "WexaSec_SecurityAdmin_AddUser",
        "Disk.Format",
    };
    for (const char* n : names) {
        EXPECT_EQ(17920u, WXNAuditLog::getEventCode(n, true)) << "'" << n << "'";
        EXPECT_EQ(17984u, WXNAuditLog::getEventCode(n, false)) << "'" << n << "'";
    }
    EXPECT_EQ(17920u, WXNAuditLog::AUDIT_GENERAL_SUCCESS);
    EXPECT_EQ(17984u, WXNAuditLog::AUDIT_GENERAL_FAILURE);
}

TEST(WxnAuditLog, AccessDeniedMessages)
{
    struct Case {
        const char* subject;
        const char* resource;
        const char* address;
        const char* text;
    } cases[] = {
        {"", "Disk", "",
         "Access is denied to Disk called by an unknown user. Application Accessed: Management "
         "Server. Result: Failure."},
        {"admin", "Disk", "",
         "Access is denied to Disk called by 'admin'. Application Accessed: Management Server. "
         "Result: Failure."},
        {"", "Disk", "10.0.0.7",
         "Access is denied to Disk called by an unknown user from '10.0.0.7'. Application "
         "Accessed: Management Server. Result: Failure."},
        {"ops", "root/vantor/qumo:WexaCLI_Feature.Name=\"x\"", "::1",
         "Access is denied to Wexaline CLI called by 'ops' from '::1'. Application Accessed: "
         "Management Server. Result: Failure."},
        // The CLI resource is recognised in any case, anywhere in the text.
        {"ops", "wexacli_feature", "",
         "Access is denied to Wexaline CLI called by 'ops'. Application Accessed: Management "
         "Server. Result: Failure."},
        {"ops", "WexaCLI_Featur", "",
         "Access is denied to WexaCLI_Featur called by 'ops'. Application Accessed: Management "
         "Server. Result: Failure."},
        {"o'neil", "", "",
         "Access is denied to  called by 'o'neil'. Application Accessed: Management Server. "
         "Result: Failure."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, str(WXNAuditLog::accessDeniedMessage(c.subject, c.resource, c.address)))
            << c.subject << "|" << c.resource << "|" << c.address;
}

} // namespace
