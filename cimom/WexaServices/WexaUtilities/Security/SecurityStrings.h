// qumo::SecurityStrings: the key names, category and fixed texts of the
// security settings, shared by every library that reads them. Constants,
// set when the library is loaded; readable from any thread.
#ifndef QUMO_SECURITY_STRINGS_H
#define QUMO_SECURITY_STRINGS_H

#include "WXNString.h"

namespace qumo {
namespace SecurityStrings {

// Settings category, and location of security log lines without one.
extern const WXNString Security;

// Keys of the category "Security".
extern const WXNString NonCIMRequestAuthenticationEnabled;
extern const WXNString CIMRequestAuthenticationEnabled;
extern const WXNString HTTPRealmIdentifier;
extern const WXNString FIPSMode;
extern const WXNString EncryptedRoleFiles;
extern const WXNString SecurityLoggingEnabled;
extern const WXNString DefaultAdminEnabled;
extern const WXNString SSLClientAuthenticationStr;
extern const WXNString CertificatesDirectory;
extern const WXNString SSLCertFile;
extern const WXNString SSLKeyFile;
extern const WXNString SSLCAFile;
extern const WXNString SSLProtocol;
extern const WXNString SSLProtocolOptions;
extern const WXNString SSLCipherSuite;

// TLS protocol version names and protocol option names.
extern const WXNString SSLv23;
extern const WXNString SSLv3;
extern const WXNString TLSv1;
extern const WXNString TLSv11;
extern const WXNString TLSv12;
extern const WXNString NO_SSLv3;
extern const WXNString NO_TLSv1;
extern const WXNString NO_TLSv11;
extern const WXNString NO_TLSv12;

// Names of the file-encryption algorithm.
extern const WXNString RC4;
extern const WXNString AES;

extern const WXNString SecurityDefaultLogDirectory;  // "log"
extern const WXNString SecurityDefaultDirectory;     // "providers"
extern const WXNString LocalAccountsFiles;           // "SecurityLocalAccounts.xml"
extern const WXNString encrypted;                    // marker of an encrypted roles file

// Resource types of the authorization files ("object" and "class" are synonyms).
extern const WXNString method;
extern const WXNString property;
extern const WXNString object;
extern const WXNString Class;

extern const WXNString DefaultAdminUserId;  // "admin"
extern const WXNString RolesFile;
extern const WXNString RolesEncryptedFile;
extern const WXNString SecurityPluginACLFile;

}  // namespace SecurityStrings
}  // namespace qumo

#endif
