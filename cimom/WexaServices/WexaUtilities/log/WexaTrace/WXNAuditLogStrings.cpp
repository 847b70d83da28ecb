#include "WXNAuditLogStrings.h"

const WXNString WXNAuditLogStrings::AUDITLOG_INITIALIZE_SECURITY(
    "WexaSec_Authentication.InitializeSecurity");
const WXNString WXNAuditLogStrings::AUDITLOG_USER_ADDITION("WexaSec_SecurityAdmin.AddUser");
const WXNString WXNAuditLogStrings::AUDITLOG_USER_INFORMATION_CHANGE(
    "WexaSec_SecurityAdmin.ChangeUserInformation");
const WXNString WXNAuditLogStrings::AUDITLOG_USER_DELETEION("WexaSec_SecurityAdmin.DeleteUser");
const WXNString WXNAuditLogStrings::AUDITLOG_PASSWORD_CHANGE(
    "WexaSec_Authentication.ChangePassword");
const WXNString WXNAuditLogStrings::AUDITLOG_SET_SERVICE_PASSWORD(
    "WexaSec_SecurityAdmin.SetServicePassword");
const WXNString WXNAuditLogStrings::AUDITLOG_DISABLE_SECURITY_FEATURE(
    "WexaSec_SecurityFeature.DisableFeature");
const WXNString WXNAuditLogStrings::AUDITLOG_ADD_EXTERNAL_LDAP_SERVER(
    "WexaCA_LDAPFeature.AddExternalLDAPServer");
const WXNString WXNAuditLogStrings::AUDITLOG_DESTROY_LDAP_SERVER("WexaCA_LDAPServer.Destroy");
const WXNString WXNAuditLogStrings::AUDITLOG_MODIFY_LDAP_SERVER("WexaCA_LDAPServer.Modify");
const WXNString WXNAuditLogStrings::AUDITLOG_MODIFY_LDAP_SERVER_PROPERTIES(
    "WexaCA_LDAPServer.ModifyAllProperties");
const WXNString WXNAuditLogStrings::AUDITLOG_ADD_ROLE_MAPPING_ENTITY(
    "WexaCA_LDAPServer.AddRoleMappingEntity");
const WXNString WXNAuditLogStrings::AUDITLOG_ADD_ROLE_MAPPING_ENTITIES(
    "WexaCA_LDAPServer.AddRoleMappingEntities");
const WXNString WXNAuditLogStrings::AUDITLOG_REMOVE_ROLE_MAPPING(
    "WexaCA_LDAPServer.RemoveRoleMappingEntities");
const WXNString WXNAuditLogStrings::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITIES(
    "WexaCA_LDAPServer.ModifyRoleMappingEntities");
const WXNString WXNAuditLogStrings::AUDITLOG_MODIFY_ROLE_MAPPING_ENTITY(
    "WexaCA_LDAPServerRoleMappingEntity.ModifyRoleMappingEntity");
const WXNString WXNAuditLogStrings::AUDITLOG_DESTROY_EXTERNAL_ROLE_MAPPING(
    "WexaCA_ExternalServerRoleMappingEntity.Destroy");
const WXNString WXNAuditLogStrings::AUDITLOG_DESTROY_LDAP_ROLE_MAPPING(
    "WexaCA_LDAPServerRoleMappingEntity.Destroy");
const WXNString WXNAuditLogStrings::AUDITLOG_DESTROY_DIRECTORY(
    "WexaDir_WriteService.destroyDirectory");
const WXNString WXNAuditLogStrings::AUDITLOG_MODIFY_DIRECTORY(
    "WexaDir_WriteService.modifyDirectory");
const WXNString WXNAuditLogStrings::AUDITLOG_PROMOTE_TO_MASTER(
    "WexaDir_MetaDataService.promoteSystemToMaster");
const WXNString WXNAuditLogStrings::AUDITLOG_CERT_NEW_CERTIFICATE(
    "WXNSSLKeyTool.GenerateCertificate");
const WXNString WXNAuditLogStrings::AUDITLOG_CERT_NEW_CSR("WXNSSLKeyTool.generateRsaKeysAndCsr");
const WXNString WXNAuditLogStrings::AUDITLOG_CERT_CSR_IMPORT("WXNSSLKeyTool.importSignedCsr");
const WXNString WXNAuditLogStrings::AUDITLOG_CERT_PKCS12_IMPORT(
    "WXNSSLKeyTool.importCertificateAndKeys");
const WXNString WXNAuditLogStrings::AUDITLOG_IPFILTER_CAN_CLIENT_ACCESS(
    "WexaSec_IPFilter.CanClientAccess");
const WXNString WXNAuditLogStrings::AUDITLOG_IPFILTER_ENABLE_FILTERING(
    "WexaSec_IPFilter.EnableFiltering");
const WXNString WXNAuditLogStrings::AUDITLOG_IPFILTER_ADD_TRUSTEDCLIENT(
    "WexaSec_IPFilter.AddTrustedClient");
const WXNString WXNAuditLogStrings::AUDITLOG_IPFILTER_DELETE_TRUSTEDCLIENT(
    "WexaSec_IPFilter.DeleteTrustedClient");
const WXNString WXNAuditLogStrings::AUDITLOG_IPFILTER_REMOVETHENADD_TC(
    "WexaSec_IPFilter.RemoveThenAddTrustedClient");
