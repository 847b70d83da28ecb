#include "SecurityStrings.h"

namespace qumo {
namespace SecurityStrings {

const WXNString Security("Security");

const WXNString NonCIMRequestAuthenticationEnabled("NonCIMRequest_AuthenticationEnabled");
const WXNString CIMRequestAuthenticationEnabled("CIMRequest_AuthenticationEnabled");
const WXNString HTTPRealmIdentifier("HTTPRealmIdentifier");
const WXNString FIPSMode("FIPSMode");
const WXNString EncryptedRoleFiles("EncryptedRoleFiles");
const WXNString SecurityLoggingEnabled("SecurityLoggingEnabled");
const WXNString DefaultAdminEnabled("DefaultAdminEnabled");
const WXNString SSLClientAuthenticationStr("SSLClientAuthentication");
const WXNString CertificatesDirectory("CertificatesDirectory");
const WXNString SSLCertFile("SSLCertFile");
const WXNString SSLKeyFile("SSLKeyFile");
const WXNString SSLCAFile("SSLCAFile");
const WXNString SSLProtocol("SSLProtocol");
const WXNString SSLProtocolOptions("SSLProtocolOptions");
const WXNString SSLCipherSuite("SSLCipherSuite");

const WXNString SSLv23("SSLv23");
const WXNString SSLv3("SSLv3");
const WXNString TLSv1("TLSv1");
const WXNString TLSv11("TLSv11");
const WXNString TLSv12("TLSv12");
const WXNString NO_SSLv3("NO_SSLv3");
const WXNString NO_TLSv1("NO_TLSv1");
const WXNString NO_TLSv11("NO_TLSv11");
const WXNString NO_TLSv12("NO_TLSv12");

const WXNString RC4("RC4");
const WXNString AES("AES");

const WXNString SecurityDefaultLogDirectory("log");
const WXNString SecurityDefaultDirectory("providers");
const WXNString LocalAccountsFiles("SecurityLocalAccounts.xml");
const WXNString encrypted("Encrypted");

const WXNString method("method");
const WXNString property("property");
const WXNString object("object");
const WXNString Class("class");

const WXNString DefaultAdminUserId("admin");
const WXNString RolesFile("QumoRoles.xml");
const WXNString RolesEncryptedFile("QumoRolesEncrypted.xml");
const WXNString SecurityPluginACLFile("SecurityPlugin");

}  // namespace SecurityStrings
}  // namespace qumo
