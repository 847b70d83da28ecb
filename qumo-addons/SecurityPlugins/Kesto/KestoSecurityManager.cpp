#include "KestoSecurityManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "Encrypt.h"
#include "FileTransaction.h"
#include "KestoAuthenticator.h"
#include "KestoConfigurationManager.h"
#include "KestoException.h"
#include "KestoGSSConfigurationManager.h"
#include "KestoLDAPConfigurationManager.h"
#include "KestoOSLoginConfigurationManager.h"
#include "KestoSecurityTokenService.h"
#include "KestoText.h"
#include "KestoUserManager.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityException.h"
#include "WXNEntropy.h"
#include "WXNRegExp.h"
#include "WXNTokenizer.h"
#include "dv_si_shutdown.h"

namespace qumo {

int getVersionMajor()
{
    return 2;
}

int getVersionMinor()
{
    return 7;
}

namespace security {

const char* const kestoErrorMessage[54] = {
    "NO_ERR", "ERR_INVALID_ARGS", "ERR_PASSWORD_MISSING", "ERR_MASTER_PW_MISSING", "ERR_INVALID_PW",
    "ERR_INVALID_MASTER_PW", "ERR_INVALID_EXPORT_PW", "ERR_INVALID_IMPORT_PW", "ERR_NO_SYS_MASTER_KEY",
    "ERR_SYS_MOD_THRESHOLD", "ERR_SYS_VAL_MISSING", "ERR_SYS_KEY_MISSING", "ERR_CREATE_SYS_KEY",
    "ERR_HMAC_FAILED", "ERR_RESERVED_NAME", "ERR_FIELD_SIG_FAILED", "ERR_CREATE_HMAC",
    "ERR_DECRYPT_FAILED", "ERR_ENCRYPT_FAILED", "ERR_DECRYPT_SHARE", "ERR_ENCRYPT_SHARE",
    "ERR_ENCRYPT_CIPHER", "ERR_DECRYPT_CIPHER", "ERR_FINALIZE_HASH", "ERR_MEMORY_ALLOC",
    "ERR_KEY_JOIN_FAIL", "ERR_KEY_SPLIT_FAIL", "ERR_NOT_INIT", "ERR_FILE_OPEN", "ERR_HEADER_INVALID",
    "ERR_HEX_BUFFER_INVALID", "ERR_ENTRY_NOT_FOUND", "ERR_NOT_TEXT_ENCODED", "ERR_NOT_BIN_ENCODED",
    "ERR_MAP_ENTRY", "ERR_MAP_FILE_EMPTY", "ERR_NO_LB_FILE_NAME", "ERR_NOT_IMPL", "ERR_INVALID_HANDLE",
    "ERR_LOCKBOX_CORRUPT", "ERR_HANDLE_NOT_FOUND", "ERR_SYSTEM_FAILURE", "ERR_NO_TMP_FILE_NAME",
    "ERR_LB_FILE_ACCESS", "ERR_LB_FILE_NOT_FOUND", "ERR_LB_FILE_NAME_INV", "ERR_AUTH_FAILED",
    "ERR_POLICY_VIOLATION", "ERR_LIB_NOT_INIT", "ERR_LIB_ALREADY_INIT", "ERR_CXT_STILL_OPEN",
    "ERR_ALREADY_EXISTS", "ERR_LB_FILE_READ", ""};

const char* const KestoSecurityManager::kestoVersion = "3.0.1";
const char* const KestoSecurityManager::PASS_PHRASE_FILE = "kespa.clb.key";

namespace {

const char kWhere[] = "KestoSecurityManager";
const char kWho[] = "QUMO";
const char kLockboxFile[] = "kespa.clb";
const int kAlreadyExists = 51;
const int kLastKnownError = 52;
const size_t kPassPhraseBytes = 32;
// Hex text of the random bytes, and its terminator.
const size_t kPassPhraseSize = 2 * kPassPhraseBytes + 1;

DummyKestoLogProvider g_dummyLogProvider;

void log(const WXNString& text, WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    QumoSecurityHelper::log("QUMO", text, severity, verbosity);
}

// Wipes the pass phrase on every way out of start-up.
class PassPhrase {
public:
    PassPhrase() { std::memset(_text, 0, sizeof _text); }
    ~PassPhrase() { wipe(); }
    char* text() { return _text; }
    void wipe() { clb_shredString(_text); }

private:
    char _text[kPassPhraseSize];
};

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The pass phrase file holds the cipher's IV, then the enciphered hex text.
bool readPassPhrase(const std::string& path, char* out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char content[crypto::Encrypt::IVSize + kPassPhraseSize];
    ssize_t got = 0;
    do
        got = ::read(fd, content, sizeof content);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    const size_t cipherLength = kPassPhraseSize - 1;
    if (got != static_cast<ssize_t>(crypto::Encrypt::IVSize + cipherLength))
        return false;
    crypto::Encrypt cipher;
    cipher.SetIV(content);
    uint32_t length = 0;
    char* plain = cipher.DecryptData(content + crypto::Encrypt::IVSize, cipherLength, &length);
    std::memset(content, 0, sizeof content);
    if (plain == nullptr)
        return false;
    bool ok = length == cipherLength;
    for (uint32_t i = 0; ok && i < length; ++i)
        ok = std::strchr("0123456789abcdef", plain[i]) != nullptr && plain[i] != '\0';
    if (ok) {
        std::memcpy(out, plain, length);
        out[length] = '\0';
    }
    crypto::Encrypt::ReleaseData(plain, length);
    return ok;
}

bool writePassPhrase(const std::string& path, const char* passPhrase)
{
    crypto::Encrypt cipher;
    uint32_t length = 0;
    char* sealed = cipher.EncryptData(reinterpret_cast<const unsigned char*>(passPhrase),
                                      static_cast<uint32_t>(std::strlen(passPhrase)), &length);
    if (sealed == nullptr)
        return false;
    std::string content(reinterpret_cast<const char*>(cipher.iv()), crypto::Encrypt::IVSize);
    content.append(sealed, length);
    crypto::Encrypt::ReleaseData(sealed, length);
    const std::string temporary = path + ".tmp";
    try {
        FileTransaction transaction(temporary.c_str(), path.c_str());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                             ::write(fd, content.data(), content.size()) ==
                                 static_cast<ssize_t>(content.size());
        if (::close(fd) != 0 || !written)
            return false;
        transaction.commit();
        return true;
    } catch (...) {
        return false;
    }
}

// A new random pass phrase as hex text.
bool makePassPhrase(char* out)
{
    WXNEntropy random;
    WXNSecureBuffer bytes = random.entropy(kPassPhraseBytes);
    if (bytes.size() != kPassPhraseBytes)
        return false;
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < kPassPhraseBytes; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.buffer()[i]);
        out[2 * i] = hex[b >> 4];
        out[2 * i + 1] = hex[b & 15];
    }
    out[2 * kPassPhraseBytes] = '\0';
    return true;
}

[[noreturn]] void startFailed(const WXNString& text)
{
    throw OperationFailedException(kWhere, kWho, text);
}

}  // namespace

KestoSecurityManager::KestoSecurityManager()
{
    log("Constructing KestoSecurityManager", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    try {
        initialize();
    } catch (...) {
        _releaseMembers();
        throw;
    }
    // A stored filter that lets nobody in is said at once, not found out
    // by every client alone.
    ClientAdmission::announceAtStart(KestoAuthenticator::ClientFilterRules);
}

KestoSecurityManager::~KestoSecurityManager()
{
    log("Destroying KestoSecurityManager", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    _releaseMembers();
}

void KestoSecurityManager::_releaseMembers()
{
    m_pTokenService = WXNSmrPtr<KestoSecurityTokenService>();
    m_pCfgMgr = WXNSmrPtr<KestoConfigurationManager>();
    m_pGSSConfigurationManager = WXNSmrPtr<IGSSConfigurationManager>();
    m_pOSLoginConfigurationManager = WXNSmrPtr<IOSLoginConfigurationManager>();
    m_pConfigurationManager = WXNSmrPtr<KestoLDAPConfigurationManager>();
    m_pUserManager = WXNSmrPtr<KestoUserManager>();
    m_pAuthenticator = WXNSmrPtr<KestoAuthenticator>();
    m_iApplication = nullptr;
    m_iApplicationId = nullptr;
    m_iProductId = nullptr;
    m_pLogSvc = nullptr;
    m_pCertMgmtSvc = nullptr;
    m_pLockboxSvc = nullptr;
    m_pConfigSvc = nullptr;
    m_pTokenSvc = nullptr;
    m_pUserMgmtSvc = nullptr;
    m_pRoleMgmtSvc = nullptr;
    m_pServiceManager = nullptr;
}

bool KestoSecurityManager::convertToKespaVersion(const WXNString& version, int parts[4])
{
    for (int i = 0; i < 4; ++i)
        parts[i] = KESPA_VERSION_DONT_CARE;
    static const WXNRegExp pattern("^([0-9]{1,5})(.([0-9]{1,5}))*$");
    if (!pattern.match(version))
        return false;
    WXNTokenizer tokens(version);
    for (int i = 0; i < 4 && !tokens.endOfString(); ++i) {
        const WXNString token = tokens(".");
        parts[i] = std::atoi(token.buffer() != nullptr ? token.buffer() : "");
    }
    return true;
}

bool KestoSecurityManager::compareKespaVersions(const int a[4], const int b[4])
{
    for (int i = 0; i < KESPA_VERSION_NUMBERS; ++i)
        if (a[i] == KESPA_VERSION_DONT_CARE || b[i] == KESPA_VERSION_DONT_CARE || a[i] != b[i])
            return false;
    return true;
}

bool KestoSecurityManager::isCompatible(const WXNString& expected, const WXNString& available)
{
    int want[4], have[4];
    if (!convertToKespaVersion(expected, want) || !convertToKespaVersion(available, have))
        return false;
    return compareKespaVersions(want, have);
}

void KestoSecurityManager::initialize()
{
    const WXNString available = kespa_getVersionString();
    if (!isCompatible(kestoVersion, available)) {
        const WXNString text = WXNString("-E- KESTO Version is incompatible. Expected KESTO version is ") +
                               kestoVersion + ". Available KESTO version is " + available +
                               ". Please make sure atleast the major and minor versions match. "
                               "Aborting QUMO..";
        log(text, WexaTraceLog::WEXA_CRITICAL, WexaTraceLog::WEXA_DEBUG_LOW);
        std::cout << text.buffer() << std::endl;
        dv_si_server_shutdown(1);
    }
    log(WXNString("Loading kesto version: ") + available + ". This QUMO build is compatible with KESTO " +
            kestoVersion + ".",
        WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);

    try {
        m_iProductId = KESPA::createProductId(
            "QUMO", "Server", std::to_string(getVersionMajor()) + "." + std::to_string(getVersionMinor()));
        m_iApplicationId = KESPA::createApplicationId(m_iProductId, "QUMO Server");
        m_iApplication = KESPA::getApplication(m_iApplicationId);

        WXNString directory;
        if (!QumoConfigManager::getInstance()->getString("Security", "KestoConfigDirectory", directory) ||
            directory.isNull()) {
            const char* text = "KestoConfigDirectory setting not configured";
            log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
            throw InvalidArgumentException(kWhere, kWho, text);
        }

        if (!QumoSecurityHelper::getInstance()->isFIPSModeConfiguration()) {
            m_iApplication->assignProperty("NON_FIPS", "1");
            log(WXNString("KESTO initialization: Successfully set KESPA_NON_FIPS_MODE property to ") +
                    toWXN(m_iApplication->retrieveProperty("NON_FIPS", "")),
                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        } else {
            log("KESTO initialization: Using KESTO default FIPS mode", WexaTraceLog::WEXA_TRACE,
                WexaTraceLog::WEXA_DEBUG_LOW);
        }

        QumoConfigManager::cvtToAbsolutePath(directory);
        m_iApplication->assignBootstrapPath(toStd(directory));
        _openLockbox(directory);

        bool loggingEnabled = true;
        if (QumoConfigManager::getInstance()->getBool("Security", "KestoLoggingEnabled", loggingEnabled) &&
            !loggingEnabled) {
            log("KESTO logging is disabled", WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH);
            m_iApplication->setLogProvider(&g_dummyLogProvider);
        }

        // Every service is looked up now, so request threads only read the
        // caches.
        getKestoAuthSvc();
        getKestoRoleMgmtSvc();
        getKestoUserMgmtSvc();
        getKestoTokenSvc();
        getKestoConfigSvc();
        getKestoLockBoxSvc();
        getKestoLogSvc();
        getKestoCertMgmtSvc();

        m_pAuthenticator = new KestoAuthenticator(this);
        m_pUserManager = new KestoUserManager(this, m_iApplicationId);
        m_pConfigurationManager = new KestoLDAPConfigurationManager(this, m_iApplicationId);
        m_pTokenService = new KestoSecurityTokenService(this);
        m_pCfgMgr = new KestoConfigurationManager(this, m_iApplicationId);
        m_pOSLoginConfigurationManager = new KestoOSLoginConfigurationManager(this);
        m_pGSSConfigurationManager = new KestoGSSConfigurationManager(this);

        try {
            WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
            if (roles.Get() == nullptr || roles->isEmpty()) {
                log(WXNString("[KestoSecurityManager]:") +
                        " QUMO roles file doesnt contain any roles. Please check.",
                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH);
            } else {
                for (uint64_t i = 0; i < roles->entries(); ++i) {
                    const WXNString name = roles->at(i)->name();
                    if (!m_pUserManager->doesRoleExist(name)) {
                        m_pUserManager->createRole(name);
                        SecurityChangeLog::record("Role " + SecurityChangeLog::quoted(name) + " created");
                    }
                }
            }
            const WXNString& admin = QumoSecurityHelper::defaultAdminUserId();
            if (!m_pUserManager->doesUserExist(admin)) {
                m_pUserManager->createUser(admin, QumoSecurityHelper::defaultAdminPassword("QUMO"), "administrator",
                                           0);
                SecurityChangeLog::record("Account " + SecurityChangeLog::quoted(admin) +
                                          " created with the role \"administrator\", its password never to expire");
            }
            if (m_pConfigurationManager.Get() != nullptr)
                m_pConfigurationManager->upgradeRoleMapping();
        } catch (SecurityException& e) {
            log(WXNString("[KestoSecurityManager]:") + e.getMessage(), WexaTraceLog::WEXA_WARNING,
                WexaTraceLog::WEXA_DEBUG_LOW);
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        const WXNString text = KestoException::getMessage(e);
        log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        startFailed(text);
    }
}

void KestoSecurityManager::_openLockbox(const WXNString& directory)
{
    const std::string dir = toStd(directory);
    const std::string lockbox = dir + "/" + kLockboxFile;
    const std::string keyFile = dir + "/" + PASS_PHRASE_FILE;
    try {
        m_pServiceManager = m_iApplication->getServiceManager();
        return;
    } catch (KESPA::EXCEPTIONS::IOException&) {
        // Not open yet.
    }
    bool manage = true;
    if (QumoConfigManager::getInstance()->getBool("Security", "ManageKestoLockBox", manage) && !manage) {
        const char* text = "QUMO could not to open lockbox...";
        log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        startFailed(text);
    }

    // The pass phrase is this installation's own: made with the lockbox,
    // kept beside it under the installation key, never logged.
    PassPhrase passPhrase;
    if (!readPassPhrase(keyFile, passPhrase.text())) {
        passPhrase.wipe();
        if (!fileExists(lockbox) && !fileExists(keyFile)) {
            if (!makePassPhrase(passPhrase.text()) || !writePassPhrase(keyFile, passPhrase.text())) {
                passPhrase.wipe();
                const WXNString text = WXNString("The lockbox pass phrase cannot be kept in ") +
                                       toWXN(keyFile);
                log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
                startFailed(text);
            }
        } else {
            log(WXNString("The lockbox pass phrase file ") + toWXN(keyFile) +
                    " is missing or cannot be read",
                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        }
    }

    log("Initializing KESTO lockbox...", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    const int result = kesto_initialize(dir.c_str(), passPhrase.text(), 1);
    if (result >= 0) {
        passPhrase.wipe();
        m_pServiceManager = m_iApplication->getServiceManager();
        log("Successfully initialized kesto lockbox", WexaTraceLog::WEXA_INFORMATION,
            WexaTraceLog::WEXA_DEBUG_MEDIUM);
        return;
    }
    const int code = -result;
    const WXNString text = WXNString("KESTO Lockbox Initialization Error:") +
                           (code > kLastKnownError ? "Unknown KESTO Error" : kestoErrorMessage[code]);
    log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    if (code != kAlreadyExists) {
        passPhrase.wipe();
        startFailed(text);
    }
    void* handle = nullptr;
    const int opened = clb_open(lockbox.c_str(), passPhrase.text(), 0, &handle);
    passPhrase.wipe();
    if (opened != 0) {
        const WXNString message = clb_getErrorMessage(opened);
        log(message, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        startFailed(message);
    }
    m_pServiceManager = m_iApplication->getServiceManager();
    log("Successfully initialized kesto lockbox", WexaTraceLog::WEXA_INFORMATION,
        WexaTraceLog::WEXA_DEBUG_MEDIUM);
}

void KestoSecurityManager::getPluginName(WXNString& rPluginName) const
{
    rPluginName = "KestoSecurityPlugin";
}

WXNSmrPtr<IAuthenticator> KestoSecurityManager::getAuthenticator() const
{
    WXNSmrPtr<IAuthenticator> shared;
    ForceCopySmrPtr(shared, m_pAuthenticator);
    return shared;
}

WXNSmrPtr<IUserManager> KestoSecurityManager::getUserManager() const
{
    WXNSmrPtr<IUserManager> shared;
    ForceCopySmrPtr(shared, m_pUserManager);
    return shared;
}

WXNSmrPtr<IConfigurationManager> KestoSecurityManager::getConfigurationManager() const
{
    WXNSmrPtr<IConfigurationManager> shared;
    ForceCopySmrPtr(shared, m_pCfgMgr);
    return shared;
}

WXNSmrPtr<ILDAPConfigurationManager> KestoSecurityManager::getLDAPConfigurationManager() const
{
    WXNSmrPtr<ILDAPConfigurationManager> shared;
    ForceCopySmrPtr(shared, m_pConfigurationManager);
    return shared;
}

WXNSmrPtr<IOSLoginConfigurationManager> KestoSecurityManager::getOSLoginConfigurationManager() const
{
    return m_pOSLoginConfigurationManager;
}

WXNSmrPtr<IGSSConfigurationManager> KestoSecurityManager::getGSSConfigurationManager() const
{
    return m_pGSSConfigurationManager;
}

WXNSmrPtr<ISecurityTokenService> KestoSecurityManager::getSecurityTokenService() const
{
    WXNSmrPtr<ISecurityTokenService> shared;
    ForceCopySmrPtr(shared, m_pTokenService);
    return shared;
}

WXNSmrPtr<IGSSConfigurationManager> KestoSecurityManager::getGSSAuthorizer() const
{
    return m_pGSSConfigurationManager;
}

template <class T>
KESPA::RT::SmartPointer<T> KestoSecurityManager::_service(KESPA::RT::SmartPointer<T>& cache,
                                                          const char* name, const char* missingText,
                                                          const char* function) const
{
    try {
        if (!cache) {
            cache = m_pServiceManager->retrieveService(name, KESPA::AttributeVector());
            if (!cache)
                throw KESPA::EXCEPTIONS::NullPointerException("", -1, "", missingText, __FILE__,
                                                              __LINE__, function);
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        throw;
    }
    return cache;
}

KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> KestoSecurityManager::getKestoAuthSvc() const
{
    return _service(m_pAuthSvc, "Authentication",
                    "KESTO Exception: Unable to retrieve authentication service",
                    "qumo::security::KestoSecurityManager::getKestoAuthSvc ()");
}

KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> KestoSecurityManager::getKestoRoleMgmtSvc() const
{
    return _service(m_pRoleMgmtSvc, "RoleManagement",
                    "KESTO Exception: Unable to retrieve role mgmt service",
                    "qumo::security::KestoSecurityManager::getKestoRoleMgmtSvc ()");
}

KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> KestoSecurityManager::getKestoUserMgmtSvc() const
{
    return _service(m_pUserMgmtSvc, "UserManagement",
                    "KESTO Exception: Unable to retrieve user mgmt service",
                    "qumo::security::KestoSecurityManager::getKestoUserMgmtSvc ()");
}

KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> KestoSecurityManager::getKestoUserMgmtSvc(
    const WXNString& authority) const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> service;
    try {
        KESPA::AttributeVector attributes;
        KESPA::Attribute attribute = KESPA::Attributes::createAttribute("UMSAuthorityName", "");
        attribute->addValue(toStd(authority));
        attributes.push_back(attribute);
        service = m_pServiceManager->retrieveService("UserManagement", attributes);
        if (!service)
            throw KESPA::EXCEPTIONS::NullPointerException(
                "", -1, "", "KESTO Exception: Unable to retrieve user mgmt service", __FILE__, __LINE__,
                "qumo::security::KestoSecurityManager::getKestoUserMgmtSvc ()");
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        throw;
    }
    return service;
}

KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> KestoSecurityManager::getKestoTokenSvc() const
{
    return _service(m_pTokenSvc, "TokenService", "KESTO Exception: Unable to retrieve token service",
                    "qumo::security::KestoSecurityManager::getKestoTokenSvc ()");
}

KESPA::RT::SmartPointer<KESPA::CFG::IConfigurationService> KestoSecurityManager::getKestoConfigSvc() const
{
    return _service(m_pConfigSvc, "Configuration",
                    "KESTO Exception: Unable to retrieve configuration service",
                    "qumo::security::KestoSecurityManager::getKestoConfigSvc ()");
}

KESPA::RT::SmartPointer<KESPA::LKBX::ILockboxService> KestoSecurityManager::getKestoLockBoxSvc() const
{
    return _service(m_pLockboxSvc, "Lockbox", "KESTO Exception: Unable to retrieve lockbox service",
                    "qumo::security::KestoSecurityManager::getKestoLockBoxSvc ()");
}

KESPA::RT::SmartPointer<KESPA::CERT::ICertService> KestoSecurityManager::getKestoCertMgmtSvc() const
{
    return _service(m_pCertMgmtSvc, "CertificateManagement",
                    "KESTO Exception: Unable to retrieve certificate management service",
                    "qumo::security::KestoSecurityManager::getKestoCertMgmtSvc ()");
}

KESPA::RT::SmartPointer<KESPA::LOG::ILogService> KestoSecurityManager::getKestoLogSvc() const
{
    return _service(m_pLogSvc, "Logging", "KESTO Exception: Unable to retrieve log service",
                    "qumo::security::KestoSecurityManager::getKestoLogSvc ()");
}

}  // namespace security
}  // namespace qumo
