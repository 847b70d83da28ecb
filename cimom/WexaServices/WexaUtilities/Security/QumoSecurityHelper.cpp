#include "QumoSecurityHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "IQumoContextUtilities.h"
#include "IWexaRepository.h"
#include "LogText.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "SSLCipherSuite.h"
#include "SSLManager.h"
#include "SecurityException.h"
#include "SecurityStrings.h"
#include "WXNEntropy.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WXNSAX.h"
#include "WXNSecureBase64Coder.h"
#include "WexaAuth_ElementHandler.h"
#include "WexaProviderPluginManager.h"

namespace SS = qumo::SecurityStrings;
using qumo::security::SSLCipherSuite;
using qumo::security::SSLProtocol;

namespace {

const char WhiteSpace[] = " \t\n";

QumoConfigManager& settings()
{
    return *QumoConfigManager::getInstance();
}

// The helper's own messages go to the server log only.
void serverLog(const WXNString& text,
               WexaTraceLog::Severity severity = WexaTraceLog::WEXA_TRACE)
{
    WXNLog::log("QUMO", text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

bool liveBool(const WXNString& key)
{
    bool value = true;
    settings().getBool(SS::Security, key, value);
    return value;
}

const char* yesNo(bool flag)
{
    return flag ? " true " : " false ";
}

// A directory setting made absolute, with its default when unset.
WXNString absoluteDirectory(const char* key, const WXNString& fallback)
{
    WXNString dir = fallback;
    settings().getString(SS::Security, key, dir);
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir;
}

// Roles and resource authorization.
const uint32_t AuthorizationBuckets = 150;
const char ProviderNamespace[] = "root/vantor/qumo";
const char ProviderClass[] = "Wexa_Provider";
const char ConfigDirVariable[] = "PELK_QUMO_DIR_CONFIG";

const char* roleFileSuffix(bool encrypted)
{
    return encrypted ? "_RolesEncrypted.xml" : "_Roles.xml";
}

WXNSmrPtr<WexaResourceAuthorizationTable> newAuthorizationTable()
{
    return new WexaResourceAuthorizationTable(hashKeyWXNString, AuthorizationBuckets);
}

// The key of the same resource in every namespace: ":" and what follows the
// first ":" up to the first blank; ":" alone without a ":".
WXNString anyNamespaceKey(const WXNString& resource)
{
    const int colon = resource.find(':');
    if (colon < 0)
        return WXNString(":");
    const char* rest = resource.data() + colon + 1;
    return ":" + WXNString(rest, std::strcspn(rest, WhiteSpace));
}

// The key up to its first ".": a method's or a property's class.
WXNString classOf(const WXNString& key)
{
    const int dot = key.find('.');
    return dot < 0 ? key : key.left(static_cast<size_t>(dot));
}

bool lookUp(const WXNSmrPtr<WexaResourceAuthorizationTable>& table, const WXNString& key,
            const WXNString& anyNamespace, WexaResourceAuthorizationPtr& record)
{
    return !table.IsNull() && (table->find(key, record) || table->find(anyNamespace, record));
}

WXNString providerProperty(IWexaObject& provider, const char* name)
{
    return provider.getPropertyByName(name)->getValue()->getAsString();
}

// One authorization file per registered provider, in the repository's order.
void appendProviderFiles(WexaProviderPluginManager& manager, const char* suffix,
                         WXNValSlist<WXNString>& files)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > providers =
        manager.getRepository()->enumerateInstances(ProviderNamespace, ProviderClass);
    if (providers.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*providers);
    while (it()) {
        IWexaObject& provider = *it.key();
        WXNString name = providerProperty(provider, "Name");
        name.replace(':', '_');
        files.append(providerProperty(provider, "PackagePath") + "/" + name + suffix);
    }
}

}  // namespace

const WXNString QumoSecurityHelper::AuthStringBasic("Basic");
const WXNString QumoSecurityHelper::AuthStringDigest("Digest");
const WXNString QumoSecurityHelper::AuthStringWindowsAuth("WindowsAuth");
const WXNString QumoSecurityHelper::HTTPChallengeMechanismString("HTTPChallengeMechanism");

std::mutex QumoSecurityHelper::_createLock;
std::atomic<bool> QumoSecurityHelper::_ready(false);
std::atomic<QumoSecurityHelper*> QumoSecurityHelper::_instance(nullptr);

QumoSecurityHelper::QumoSecurityHelper()
    : m_bFIPSMode(false),
      m_bEncryptedRoleFiles(true),
      m_sEncryptionAlgorithm("AES"),
      m_bDefaultAdminEnabled(true),
      m_sCertificatesDirectory("providers"),
      m_sSecurityLogDirectory("log"),
      m_sSSLProtocolVersion(SSLProtocol::SSL_DEFAULT_VERSION),
      m_sSSLCipherSuite(SSLCipherSuite::SSL_CIPHERSUITE_DEFAULT_LIST),
      m_iAlgorithm(SSL_SYM_ALG_NULL),
      _httpAuthSchemeList(new AuthSchemeList())
{
    serverLog("Constructing QumoSecurityHelper");
}

QumoSecurityHelper::~QumoSecurityHelper()
{
    serverLog("Destroying QumoSecurityHelper");
}

QumoSecurityHelper* QumoSecurityHelper::getInstance()
{
    // A lock rather than a once-flag: a creation that throws must leave the
    // next caller free to try again (a throwing call_once hangs under TSan).
    if (!_ready.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(_createLock);
        if (!_ready.load(std::memory_order_relaxed)) {
            _createInstance();
            _ready.store(true, std::memory_order_release);
        }
    }
    return _instance.load(std::memory_order_acquire);
}

void QumoSecurityHelper::_createInstance()
{
    QumoSecurityHelper* helper = new QumoSecurityHelper();
    helper->initializeLogging();
    _instance.store(helper);
    try {
        helper->initialize();
    } catch (...) {
        _instance.store(nullptr);
        delete helper;
        throw;
    }
}

void QumoSecurityHelper::initializeLogging() {}

void QumoSecurityHelper::initialize()
{
    QumoConfigManager& store = settings();
    bool flag = true;
    if (!store.getBool(SS::Security, SS::NonCIMRequestAuthenticationEnabled, flag))
        serverLog("Using default non cim request authentication mode: True");
    if (!store.getBool(SS::Security, SS::CIMRequestAuthenticationEnabled, flag))
        serverLog("Using default cim request authentication mode: True");

    if (!store.getBool(SS::Security, SS::FIPSMode, m_bFIPSMode))
        serverLog(WXNString("Using default FIPS mode option: ") +
                  (m_bFIPSMode ? "FIPS" : "Non-FIPS"));
    // Files are enciphered with AES-128-OFB in either mode; RC4 is not used.
    m_iAlgorithm = SSL_SYM_ALG_AES_128_OFB;
    m_sEncryptionAlgorithm = SS::AES;

    if (!store.getString(SS::Security, SS::SSLProtocol, m_sSSLProtocolVersion))
        serverLog("Using default SSL protocol version: " + SSLProtocol::SSL_DEFAULT_VERSION);
    _readProtocolOptions();
    if (!store.getString(SS::Security, SS::SSLCipherSuite, m_sSSLCipherSuite))
        serverLog("Using default SSL Cipher Suite list");
    SSLCipherSuite::validate(m_sSSLCipherSuite);

    if (!store.getBool(SS::Security, SS::EncryptedRoleFiles, m_bEncryptedRoleFiles))
        serverLog(WXNString("Using default Roles file option: ") +
                  (m_bEncryptedRoleFiles ? "Encrypted" : "Non-Encrypted"));
    store.getBool(SS::Security, SS::DefaultAdminEnabled, m_bDefaultAdminEnabled);

    WXNString accountsDir = SS::SecurityDefaultDirectory;
    store.getString(SS::Security, "LocalUserAccountsDirectory", accountsDir);
    m_sLocalUserAccountsFile = accountsDir + "/" + SS::LocalAccountsFiles;
    QumoConfigManager::cvtToAbsolutePath(m_sLocalUserAccountsFile);
    m_sSecurityLogDirectory = absoluteDirectory("SecurityLogDirectory", SS::SecurityDefaultLogDirectory);
    m_sCertificatesDirectory = absoluteDirectory("CertificatesDirectory", SS::SecurityDefaultDirectory);

    _readChallengeMechanisms();
}

void QumoSecurityHelper::_readProtocolOptions()
{
    WXNString options;
    if (!settings().getString(SS::Security, SS::SSLProtocolOptions, options)) {
        serverLog("Using default SSL protocol options.");
        // Only the version-flexible method negotiates; a fixed version
        // needs no options, and refusing it would leave no protocol.
        if (m_sSSLProtocolVersion.equalsIgnoreCase(SSLProtocol::SSL_DEFAULT_VERSION))
            options = SSLProtocol::SSL_DEFAULT_OPTIONS;
    }
    SSLProtocol::getOptions(options, m_lSSLProtocolOptions);
}

void QumoSecurityHelper::_readChallengeMechanisms()
{
    WXNString value;
    if (!settings().getString(SS::Security, HTTPChallengeMechanismString, value)) {
        _httpAuthSchemeList->append(BASIC);
        return;
    }
    // Every comma ends an item, so "Basic," holds an empty second item.
    size_t start = 0;
    for (;;) {
        const void* comma = std::memchr(value.data() + start, ',', value.length() - start);
        const size_t end =
            comma != nullptr ? static_cast<size_t>(static_cast<const char*>(comma) - value.data())
                             : value.length();
        WXNString item(value.data() + start, end - start);
        item.trim(WhiteSpace);
        HTTP_AuthType type = UNKNOWN;
        if (item.equalsIgnoreCase(AuthStringBasic))
            type = BASIC;
        else if (item.equalsIgnoreCase(AuthStringDigest))
            type = DIGEST;
        else if (item.equalsIgnoreCase(AuthStringWindowsAuth))
            type = WINDOWSAUTH;
        if (type == UNKNOWN) {
            serverLog("Invalid value specified for setting HTTPChallengeMechanism : " + item,
                      WexaTraceLog::WEXA_ERROR);
        } else {
            _httpAuthSchemeList->append(type);
            serverLog("Adding " + item + " to challenge mechanism list");
        }
        if (comma == nullptr)
            return;
        start = end + 1;
    }
}

namespace {

const size_t kAdminPasswordLength = 24;  // 144 random bits

WXNString adminPasswordDirectory(const WXNString& accountsFile)
{
    const char* dir = ::getenv("PELK_QUMO_DIR_CONFIG");
    if (dir != nullptr && *dir != '\0')
        return WXNString(dir);
    const int slash = accountsFile.reverseFind('/');
    return slash > 0 ? accountsFile.left(static_cast<size_t>(slash)) : WXNString(".");
}

[[noreturn]] void adminPasswordFailed(const WXNString& message)
{
    throw qumo::security::OperationFailedException("WexaUtilities/Security/QumoSecurityHelper",
                                                   "QumoSecurityHelper", message);
}

}  // namespace

WXNString QumoSecurityHelper::defaultAdminPassword(const WXNString& logSource)
{
    WXNString configured;
    QumoConfigManager::getInstance()->getString("Security", "DefaultAdminPassword",
                                                configured);
    if (!configured.isNull())
        return configured;

    const WXNString file =
        adminPasswordDirectory(getInstance()->localUserAccountsFile()) + "/" + "DefaultAdminPassword.txt";
    // Written once: a file left from an earlier start keeps its password.
    {
        std::ifstream in(file.buffer());
        std::string kept;
        if (in && std::getline(in, kept) && !kept.empty()) {
            log(logSource,
                "The password of the default administrator \"admin\" is the one in " + file,
                WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW);
            return WXNString(kept.c_str());
        }
    }
    WXNEntropy random;
    WXNSecureBuffer bytes = random.entropy(kAdminPasswordLength);
    if (bytes.size() != kAdminPasswordLength)
        adminPasswordFailed("No random password could be made for the default administrator");
    // 64 letters: each random byte picks one without bias.
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string chosen(kAdminPasswordLength, ' ');
    for (size_t i = 0; i < kAdminPasswordLength; ++i)
        chosen[i] = kAlphabet[bytes.buffer()[i] & 63];
    const WXNString password(chosen.c_str());
    std::fill(chosen.begin(), chosen.end(), '\0');
    const int fd = ::open(file.buffer(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    bool written = fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (written) {
        const std::string line = std::string(password.buffer(), password.length()) + "\n";
        written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(file.buffer());
        adminPasswordFailed("Unable to write the password of the default administrator to " + file);
    }
    log(logSource,
        "The password of the default administrator \"admin\" was written to " + file +
            " (readable by the owner only)",
        // What the first start does by design, and says on the console.
        WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW);
    return password;
}

const WXNString& QumoSecurityHelper::defaultAdminUserId()
{
    return SS::DefaultAdminUserId;
}

bool QumoSecurityHelper::isCIMRequestAuthenticationEnabled() const
{
    return liveBool(SS::CIMRequestAuthenticationEnabled);
}

bool QumoSecurityHelper::isNonCIMRequestAuthenticationEnabled() const
{
    return liveBool(SS::NonCIMRequestAuthenticationEnabled);
}

bool QumoSecurityHelper::isSecurityLoggingEnabled()
{
    return liveBool(SS::SecurityLoggingEnabled);
}

WXNString QumoSecurityHelper::realmId() const
{
    WXNString realm;
    settings().getString(SS::Security, SS::HTTPRealmIdentifier, realm);
    return realm;
}

QumoSecurityHelper::SSLClientAuthentication QumoSecurityHelper::sslClientAuthentication() const
{
    WXNString mode;
    if (!settings().getString(SS::Security, SS::SSLClientAuthenticationStr, mode)) {
        serverLog("Using default ssl client authentication mode: None");
        return AUTH_NONE;
    }
    if (mode.equalsIgnoreCase("Optional"))
        return AUTH_OPTIONAL;
    if (mode.equalsIgnoreCase("Required"))
        return AUTH_REQUIRED;
    return AUTH_NONE;
}

bool QumoSecurityHelper::isFIPSMode() const
{
    return SSLManager::isFIPSMode();
}

void QumoSecurityHelper::getQumoHTTPRealm(WXNString& realm) const
{
    realm = realmId() + ".smis@" + WXNNetUtil::getLocalHostName();
}

const WXNString& QumoSecurityHelper::getAuthenticationSchemeStr(const HTTP_AuthType& type) const
{
    static const WXNString Invalid("Invalid");
    switch (type) {
    case BASIC:
        return AuthStringBasic;
    case DIGEST:
        return AuthStringDigest;
    case WINDOWSAUTH:
        return AuthStringWindowsAuth;
    default:
        return Invalid;
    }
}

void QumoSecurityHelper::parseHTTPBasicResponse(const WXNString& response, WXNString& user,
                                                WXNString& password) const
{
    const WXNString credentials = WXNSecureBase64Coder::decode(response);
    const int colon = credentials.find(':');
    if (colon < 0)
        return;
    user = credentials.left(static_cast<size_t>(colon));
    password = credentials.right(static_cast<size_t>(colon));
}

void QumoSecurityHelper::parseHTTPBasicResponse(const WXNString& response, WXNString& user) const
{
    WXNString password;
    parseHTTPBasicResponse(response, user, password);
}

void QumoSecurityHelper::getUserNameAndDomain(const WXNString& userPart, WXNString& user,
                                              WXNString& domain) const
{
    const int slash = userPart.find('\\');
    if (slash < 0) {
        user = userPart;
        domain = WXNString();
        return;
    }
    domain = userPart.left(static_cast<size_t>(slash));
    user = userPart.right(static_cast<size_t>(slash));
}

void QumoSecurityHelper::parseUserInfo(const WXNString& userInfo, WXNString& userId,
                                       WXNString& authority, WXNString& domain) const
{
    const int slash = userInfo.find('/');
    const int at = userInfo.find('@');
    if (slash >= 0) {
        authority = userInfo.left(static_cast<size_t>(slash));
        getUserNameAndDomain(userInfo.right(static_cast<size_t>(slash)), userId, domain);
    } else if (at >= 0) {
        authority = userInfo.right(static_cast<size_t>(at));
        getUserNameAndDomain(userInfo.left(static_cast<size_t>(at)), userId, domain);
    } else {
        authority = WXNString();
        getUserNameAndDomain(userInfo, userId, domain);
    }
    userId.trim(" ");
    authority.trim(" ");
    domain.trim(" ");
}

void QumoSecurityHelper::parseUserInfo(const WXNString& userInfo, WXNString& userId,
                                       WXNHTTPAuthentication::AUTHENTICATION_METHOD& method) const
{
    const int slash = userInfo.find('/');
    if (slash >= 0) {
        userId = userInfo.right(static_cast<size_t>(slash));
        method = WXNHTTPAuthentication::CSO_METHOD;
    } else {
        userId = userInfo;
        method = WXNHTTPAuthentication::BASIC_METHOD;
    }
}

void QumoSecurityHelper::parseUserInfo(const WXNString& userInfo, WXNString& userId) const
{
    WXNHTTPAuthentication::AUTHENTICATION_METHOD method;
    parseUserInfo(userInfo, userId, method);
}

void QumoSecurityHelper::base64Encode(const WXNString& text, WXNString& result) const
{
    result = WXNSecureBase64Coder::encode(text);
}

void QumoSecurityHelper::base64Decode(const WXNString& text, WXNString& result) const
{
    result = WXNSecureBase64Coder::decode(text);
}

void QumoSecurityHelper::log(const WXNString& location, const WXNString& message,
                             WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    // The switch is a live setting: it is read from the store whether or
    // not the singleton exists yet, so logging never freezes the cached
    // settings before the store is loaded.
    uint32_t targets = WXNLog::CIMOMLOG;
    if (isSecurityLoggingEnabled())
        targets |= WXNLog::SECURITYLOG;
    // Names from requests are in it: nothing of them may hide or reorder
    // the text around them.
    WXNLog::log(location, LogText::withInvisibleEscaped(message), severity, verbosity, 0, targets);
}

void QumoSecurityHelper::log(const WXNString& message, WexaTraceLog::Severity severity,
                             WexaTraceLog::Verbosity verbosity)
{
    log(SS::Security, message, severity, verbosity);
}

WXNValSlist<WXNString> QumoSecurityHelper::getProviderRolesFiles() const
{
    WXNValSlist<WXNString> files;
    try {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr)
            log("QumoSecurityHelper: Null Provider Plugin Manager", WexaTraceLog::WEXA_WARNING,
                WexaTraceLog::WEXA_DEBUG_LOW);
        else
            appendProviderFiles(*manager, roleFileSuffix(m_bEncryptedRoleFiles), files);
        // The environment's own files come on top, with or without providers.
        qumo::IQumoContextUtilities* utilities =
            qumo::QumoPluginLoader::configuredContextUtilities();
        if (utilities != nullptr)
            utilities->AddProviderRoleFiles(files);
    } catch (...) {
        log("QumoSecurityHelper: Exception occured.", WexaTraceLog::WEXA_ERROR,
            WexaTraceLog::WEXA_DEBUG_LOW);
        throw;
    }
    return files;
}

void QumoSecurityHelper::initializeResourceAuthorizationLists()
{
    log("QumoSecurityHelper", "Initializing authorization lists from roles files",
        WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH);
    _roleList = WexaSecurityRoleFactory::loadWexaRoles();

    WXNValSlist<WXNString> files = getProviderRolesFiles();
    const char* configDir = std::getenv(ConfigDirVariable);
    files.append(WXNString(configDir) + "/" + SS::SecurityPluginACLFile +
                 roleFileSuffix(m_bEncryptedRoleFiles));

    _authenticationList = new WexaResourceAuthorizationList();
    _objectsByName = newAuthorizationTable();
    _methodsByName = newAuthorizationTable();
    _propertiesByName = newAuthorizationTable();
    if (_roleList->isEmpty())
        return;

    WXNValSlistIterator<WXNString> it(files);
    while (it())
        _readAuthorizationFile(it.key());
}

void QumoSecurityHelper::_readAuthorizationFile(const WXNString& file)
{
    std::unique_ptr<std::istream> in =
        WexaSecurityRoleFactory::openRoleFile(file, file.contains(SS::encrypted, 0));
    if (!in) {
        log("QUMO", "Couldn't open role file: " + file, WexaTraceLog::WEXA_WARNING,
            WexaTraceLog::WEXA_DEBUG_LOW);
        return;
    }
    log("QUMO", "Parsing role file " + file, WexaTraceLog::WEXA_TRACE,
        WexaTraceLog::WEXA_DEBUG_HIGH);
    try {
        WexaAuth_ElementHandler elements(_roleList, _authenticationList, _objectsByName,
                                         _methodsByName, _propertiesByName);
        WexaAuth_BodyHandler bodies;
        WXNSAX reader(*in);
        reader.setStartElementHandler(elements);
        reader.setEndElementHandler(elements);
        reader.setBodyHandler(bodies);
        reader.parse();
    } catch (const WXNXMLError& error) {
        // Fails closed: a broken file takes every grant read so far with it.
        _authenticationList->clear();
        _objectsByName->clear();
        _methodsByName->clear();
        _propertiesByName->clear();
        log("QUMO", "Caught WXNXMLError while parsing " + file + ": " + error.GetErrorMessage(),
            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    }
}

unsigned int QumoSecurityHelper::getQumoRoleFromString(const WXNString& role) const
{
    if (_roleList.IsNull())
        return WexaSecurityRole::InvalidRoleId;
    WXNValSlistIterator<WexaSecurityRolePtr> it(*_roleList);
    while (it()) {
        if (it.key()->name().equalsIgnoreCase(role))
            return it.key()->id();
    }
    return WexaSecurityRole::InvalidRoleId;
}

bool QumoSecurityHelper::canRoleAccess(const WXNString& role, const WXNString& resourceName,
                                       const WXNString& resourceType) const
{
    if (role.isNull() || resourceName.isNull() || resourceType.isNull())
        return false;
    const WXNString key = WXNString::toLowerCase(resourceName);
    const WXNString anyNamespace = anyNamespaceKey(key);
    WexaResourceAuthorizationPtr record;
    bool found;
    const bool isMethod = resourceType.equalsIgnoreCase(SS::method);
    if (isMethod || resourceType.equalsIgnoreCase(SS::property)) {
        found = lookUp(isMethod ? _methodsByName : _propertiesByName, key, anyNamespace, record);
        // No record of its own: the member's class decides.
        const WXNString cls = classOf(key);
        if (!found && !cls.isNull())
            found = lookUp(_objectsByName, cls, classOf(anyNamespace), record);
    } else {
        found = lookUp(_objectsByName, key, anyNamespace, record);
    }

    // Steps of every request, granted or not: trace lines, so that no
    // account's requests roll the log over. The security managers sum the
    // refusals of their accounts (AccessDenials.h).
    const WXNString subject = resourceType + " " + resourceName;
    if (!found) {
        log("QUMO", subject + " does not exist in the table.  Access denied.",
            WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
    if (record->canAccess(WXNString::toLowerCase(role))) {
        log("QUMO", subject + " exists in the table and accessible to " + role + ". Access granted.",
            WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_MEDIUM);
        return true;
    }
    log("QUMO",
        subject + " exists in the table but is not accessible to " + role + ". Access denied.",
        WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
    return false;
}

bool QumoSecurityHelper::getAuthorizedRolesForResource(
    const WXNString& resourceName, const WXNString& resourceType,
    WXNSmrPtr<WXNValSlist<WXNString> >& roles) const
{
    WXNSmrPtr<WexaResourceAuthorizationTable> table;
    if (resourceType == SS::method)
        table = _methodsByName;
    else if (resourceType == SS::Class || resourceType == SS::object)
        table = _objectsByName;
    else if (resourceType == SS::property)
        table = _propertiesByName;
    else
        return false;
    WexaResourceAuthorizationPtr record;
    if (!lookUp(table, resourceName, anyNamespaceKey(resourceName), record))
        return false;
    roles = record->getAuthorizedRoles();
    return true;
}

bool QumoSecurityHelper::roleHoldsRightsOf(const WXNString& holder, const WXNString& role) const
{
    if (holder.isNull() || role.isNull())
        return false;
    const WXNString h = WXNString::toLowerCase(holder);
    const WXNString r = WXNString::toLowerCase(role);
    if (h == r || _authenticationList.IsNull())
        return h == r;
    WXNValSlistIterator<WexaResourceAuthorizationPtr> it(*_authenticationList);
    while (it())
        if (it.key()->canAccess(r) && !it.key()->canAccess(h))
            return false;
    return true;
}

bool QumoSecurityHelper::anyRoleHoldsRightsOf(const std::vector<WXNString>& holders, const WXNString& role) const
{
    for (const WXNString& holder : holders)
        if (roleHoldsRightsOf(holder, role))
            return true;
    return false;
}

WXNString QumoSecurityHelper::holderRefusal(const WXNString& role, const WXNString& account, const WXNString& caller)
{
    return WXNString("the role \"") + role + "\" of \"" + account + "\" holds rights that the role of \"" + caller +
           "\" does not hold";
}

WXNString QumoSecurityHelper::giverRefusal(const WXNString& role, const WXNString& caller)
{
    return WXNString("the role \"") + role + "\" grants rights that the role of \"" + caller + "\" does not hold";
}

void QumoSecurityHelper::displaySecuritySettings() const
{
    static const char* const ClientAuthNames[] = {"None", "Optional", "Required"};
    WXNString text("\nQUMO Security Settings:");
    text += "\nCIM Request Authentication Enabled: ";
    text += yesNo(isCIMRequestAuthenticationEnabled());
    text += "\nNon CIM Request Authentication Enabled: ";
    text += yesNo(isNonCIMRequestAuthenticationEnabled());
    text += "\nHTTP Authentication RealmId: ";
    text += realmId();
    text += "\nSSL Client Authentication  : ";
    text += ClientAuthNames[sslClientAuthentication()];
    text += "\nFIPS mode                  : ";
    text += yesNo(m_bFIPSMode);
    text += "\nEncrypted Role Files       : ";
    text += yesNo(m_bEncryptedRoleFiles);
    text += "\nEncryption Algorithm       : ";
    text += m_sEncryptionAlgorithm;
    text += "\nDefault Admin Enabled      : ";
    text += yesNo(m_bDefaultAdminEnabled);
    text += "\nSecurity Logging Enabled   : ";
    text += yesNo(isSecurityLoggingEnabled());
    text += "\nLocal User Accounts Directory  : ";
    text += m_sLocalUserAccountsFile;
    text += "\nSecurity Log Directory : ";
    text += m_sSecurityLogDirectory;
    text += "\nCertificates Directory : ";
    text += m_sCertificatesDirectory;
    text += "\n";
    log(text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
}
