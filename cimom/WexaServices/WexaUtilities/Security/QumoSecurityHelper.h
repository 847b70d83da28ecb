// QumoSecurityHelper: the process-wide view of the security settings
// (category "Security"): the HTTP realm and offered schemes, the TLS
// protocol version, options and cipher suites, the file-encryption
// algorithm, the rules that split a user text into user, domain and
// authority, and the security log operation.
//
// Settings fixed for the life of the process are read once, when the
// singleton is created (the settings must be in the store by then); the
// others are read from the store on every call, so a change applies at
// once. Nothing here throws for a missing or invalid setting: each has a
// default, and the default in force is reported in the server log.
//
// It also holds the roles and the resource-authorization tables, built once
// at start-up by initializeResourceAuthorizationLists from the roles file
// and the authorization files, and answers who may access which class,
// method or property (canRoleAccess).
//
// Thread-safety: getInstance may be called from any thread; the singleton
// is built once and then only read, without locks of its own. The role and
// authorization tables are built on the start-up thread before any request
// is served and only read afterwards. Never destroyed.
#ifndef QUMOSECURITYHELPER_H
#define QUMOSECURITYHELPER_H

#include <atomic>
#include <list>
#include <mutex>
#include <vector>

#include "QumoSSLSymCipherAlgorithm.h"
#include "SSLProtocol.h"
#include "WXNHTTPAuthentication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaResourceAuthorization.h"
#include "WexaSecurityRoleFactory.h"
#include "WexaTraceLog.h"

class QumoSecurityHelper {
public:
    enum HTTP_AuthType { BASIC = 0, DIGEST = 1, WINDOWSAUTH = 2, UNKNOWN = 3 };
    enum SSLClientAuthentication { AUTH_NONE = 0, AUTH_OPTIONAL = 1, AUTH_REQUIRED = 2 };

    typedef WXNValSlist<HTTP_AuthType> AuthSchemeList;

    static const WXNString AuthStringBasic;             // "Basic"
    static const WXNString AuthStringDigest;            // "Digest"
    static const WXNString AuthStringWindowsAuth;       // "WindowsAuth"
    static const WXNString HTTPChallengeMechanismString; // "HTTPChallengeMechanism"

    // The singleton, created and initialised on the first call.
    static QumoSecurityHelper* getInstance();
    ~QumoSecurityHelper();

    // Settings read once.
    bool isFIPSModeConfiguration() const { return m_bFIPSMode; }
    bool areRoleFilesEncrypted() const { return m_bEncryptedRoleFiles; }
    bool defaultAdminEnabled() const { return m_bDefaultAdminEnabled; }
    // "AES" and AES-128-OFB, whatever the FIPS mode.
    WXNString encryptionAlgorithm() const { return m_sEncryptionAlgorithm; }
    QUMO_SSL_SYM_CIPHER_ALGORITHM getEncryptionAlgorithm() const { return m_iAlgorithm; }
    // Absolute paths.
    WXNString localUserAccountsFile() const { return m_sLocalUserAccountsFile; }
    WXNString securityLogDirectory() const { return m_sSecurityLogDirectory; }
    WXNString certificatesDirectory() const { return m_sCertificatesDirectory; }
    WXNString getSSLProtocolVersion() const { return m_sSSLProtocolVersion; }
    std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> getSSLProtocolOptions() const
    {
        return m_lSSLProtocolOptions;
    }
    WXNString getSSLCipherSuite() const { return m_sSSLCipherSuite; }
    // The offered schemes in configured order; shared, read only.
    WXNSmrPtr<AuthSchemeList> getAuthenticationSchemeList() const { return _httpAuthSchemeList; }
    static const WXNString& defaultAdminUserId();
    // The first password of "admin": the setting "DefaultAdminPassword" when
    // set; otherwise a random one, written once, owner-only, to
    // "DefaultAdminPassword.txt" in the settings directory and read back from
    // there on later starts. Logs where it is (never what) with the source;
    // OperationFailedException when none can be made or written.
    static WXNString defaultAdminPassword(const WXNString& logSource);

    // Settings read on every call.
    bool isCIMRequestAuthenticationEnabled() const;
    bool isNonCIMRequestAuthenticationEnabled() const;
    // Needs no instance: the logs read it before the singleton exists.
    static bool isSecurityLoggingEnabled();
    WXNString realmId() const;
    // "Optional" or "Required" in any case; anything else AUTH_NONE.
    SSLClientAuthentication sslClientAuthentication() const;

    // Whether the loaded TLS adapter runs in FIPS mode (not the setting).
    bool isFIPSMode() const;
    // realmId(), ".smis@" and the local host name; the network exception
    // of the host-name look-up passes through.
    void getQumoHTTPRealm(WXNString& realm) const;
    // "Basic", "Digest", "WindowsAuth", or "Invalid".
    const WXNString& getAuthenticationSchemeStr(const HTTP_AuthType& type) const;

    // Splits Basic credentials (Base64 of "user:password") at the first
    // ":"; without one the outputs are left as they are.
    void parseHTTPBasicResponse(const WXNString& response, WXNString& user,
                                WXNString& password) const;
    void parseHTTPBasicResponse(const WXNString& response, WXNString& user) const;
    // "authority/user", "user@authority" or "user", where user may be
    // "domain\name"; the three results are trimmed of blanks.
    void parseUserInfo(const WXNString& userInfo, WXNString& userId, WXNString& authority,
                       WXNString& domain) const;
    // "authority/user" gives the user and CSO_METHOD, anything else the
    // whole text and BASIC_METHOD.
    void parseUserInfo(const WXNString& userInfo, WXNString& userId,
                       WXNHTTPAuthentication::AUTHENTICATION_METHOD& method) const;
    void parseUserInfo(const WXNString& userInfo, WXNString& userId) const;
    // "domain\name", or the whole text as the name and an empty domain.
    void getUserNameAndDomain(const WXNString& userPart, WXNString& user,
                              WXNString& domain) const;
    // Base64 through a coder that wipes its buffers; decoding gives the
    // bytes up to the first zero byte.
    void base64Encode(const WXNString& text, WXNString& result) const;
    void base64Decode(const WXNString& text, WXNString& result) const;

    // Roles and resource authorization.
    //
    // Loads the roles file and every authorization file (those of the
    // providers, then the security plug-in's) and replaces the tables. An
    // XML error in one authorization file drops the records of every file
    // read before it. Exceptions of the provider listing pass on.
    void initializeResourceAuthorizationLists();
    // The authorization files of the registered providers, in the
    // repository's order: package path "/" name (":" made "_") and
    // "_RolesEncrypted.xml" or "_Roles.xml"; then handed to the configured
    // context handler, which may add files of its own.
    WXNValSlist<WXNString> getProviderRolesFiles() const;
    // The defined roles in file order, shared and read only; null before
    // initializeResourceAuthorizationLists.
    WexaSecurityRoleListPtr getRoleList() const { return _roleList; }
    // The id of the first role of that name in any letter case, or
    // WexaSecurityRole::InvalidRoleId.
    unsigned int getQumoRoleFromString(const WXNString& role) const;
    // Whether the role may access the resource ("namespace:class" or
    // "namespace:class.member") of the type ("object", "class", "method",
    // "property"; any case). Looks the resource up in this namespace, then
    // in every namespace (key ":class..."); a method or property without a
    // record of its own is decided by its class. Unknown resources are
    // refused. Logs each decision as a trace line.
    bool canRoleAccess(const WXNString& role, const WXNString& resourceName,
                       const WXNString& resourceType) const;
    // The roles of the resource's record, shared and read only, found
    // exactly as named (type "method", "class", "object" or "property",
    // exact case) in this namespace or in every namespace; false, with
    // roles untouched, when there is none.
    bool getAuthorizedRolesForResource(const WXNString& resourceName,
                                       const WXNString& resourceType,
                                       WXNSmrPtr<WXNValSlist<WXNString> >& roles) const;
    // Whether the holder role is granted every resource the role is granted
    // (any case): a role no record grants is held by every role.
    bool roleHoldsRightsOf(const WXNString& holder, const WXNString& role) const;
    // The rank rule of every change of another account, and of what binds
    // or maps it: whether one of the holders (the caller's roles) holds
    // every right of the role.
    bool anyRoleHoldsRightsOf(const std::vector<WXNString>& holders, const WXNString& role) const;
    // Its refusals, the names quoted as given (a caller that logs names
    // from a request escapes them first): the role of the account the
    // caller's roles do not hold, and the role they may not give.
    static WXNString holderRefusal(const WXNString& role, const WXNString& account, const WXNString& caller);
    static WXNString giverRefusal(const WXNString& role, const WXNString& caller);

    // One line to the server log, and to the security log while
    // "SecurityLoggingEnabled" is on. Without a location: "Security".
    static void log(const WXNString& location, const WXNString& message,
                    WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity);
    static void log(const WXNString& message, WexaTraceLog::Severity severity,
                    WexaTraceLog::Verbosity verbosity);

private:
    QumoSecurityHelper();
    QumoSecurityHelper(const QumoSecurityHelper&) = delete;
    QumoSecurityHelper& operator=(const QumoSecurityHelper&) = delete;

    static void _createInstance();
    void initializeLogging();
    void initialize();
    void _readProtocolOptions();
    void _readChallengeMechanisms();
    // The settings report, for diagnosis.
    void displaySecuritySettings() const;
    // Reads one authorization file into the tables.
    void _readAuthorizationFile(const WXNString& file);

    bool m_bFIPSMode;
    bool m_bEncryptedRoleFiles;
    WXNString m_sEncryptionAlgorithm;
    bool m_bDefaultAdminEnabled;
    WXNString m_sLocalUserAccountsFile;
    WXNString m_sCertificatesDirectory;
    WXNString m_sSecurityLogDirectory;
    WXNString m_sSSLProtocolVersion;
    std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> m_lSSLProtocolOptions;
    WXNString m_sSSLCipherSuite;
    QUMO_SSL_SYM_CIPHER_ALGORITHM m_iAlgorithm;
    WXNSmrPtr<AuthSchemeList> _httpAuthSchemeList;

    WexaSecurityRoleListPtr _roleList;
    WXNSmrPtr<WexaResourceAuthorizationList> _authenticationList;
    WXNSmrPtr<WexaResourceAuthorizationTable> _objectsByName;
    WXNSmrPtr<WexaResourceAuthorizationTable> _methodsByName;
    WXNSmrPtr<WexaResourceAuthorizationTable> _propertiesByName;

    static std::mutex _createLock;
    // Set once the instance is initialized; callers before that wait on the lock.
    static std::atomic<bool> _ready;
    // Published before initialize runs, so that logging from there finds it.
    static std::atomic<QumoSecurityHelper*> _instance;
};

#endif
