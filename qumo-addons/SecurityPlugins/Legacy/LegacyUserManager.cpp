#include "LegacyUserManager.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "AccountName.h"
#include "AccountSessions.h"
#include "FileTransaction.h"
#include "ICertificateInfo.h"
#include "LegacyAuthenticator.h"
#include "LegacySecurityManager.h"
#include "LegacySecurityToken.h"
#include "PasswordHash.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityException.h"
#include "SecurityMessageTable.h"
#include "UtilityException.h"
#include "WXNFileSecureIStream.h"
#include "WXNFileSecureOStream.h"
#include "WXNHTTPUtil.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"

namespace qumo {

namespace {

typedef LegacySecurityMessageTable Msg;

const char kWhere[] = "SecurityPlugins/Legacy/LegacyUserManager";
const char kWho[] = "LegacyUserManager";
const char kPluginSource[] = "QUMO LegacySecurityPlugin";
const char kSecurityNamespace[] = "root/vantor/qumo";
const unsigned int kNameIndexBuckets = 150;
const size_t kMaxNameLength = 34;

const char* const kRoles[] = {"administrator", "manager", "monitor", "securityadministrator",
                              "InvalidRole"};

void log(const char* source, const WXNString& message, WexaTraceLog::Severity severity,
         WexaTraceLog::Verbosity verbosity = WexaTraceLog::WEXA_DEBUG_LOW)
{
    QumoSecurityHelper::log(source, message, severity, verbosity);
}

void notOffered(const char* text)
{
    log("QUMO", text, WexaTraceLog::WEXA_WARNING);
}

[[noreturn]] void failed(const WXNString& message)
{
    throw security::OperationFailedException(kWhere, kWho, message);
}

[[noreturn]] void denied(const WXNString& message)
{
    throw security::AccessDeniedException(kWhere, kWho, message);
}

// What a refusal of the resource's right says was refused.
const char* deniedAction(const char* resource)
{
    static const struct {
        const char* resource;
        const char* action;
    } Actions[] = {{"CreateUser", "creating an account"},
                   {"DeleteUser", "deleting an account"},
                   {"ChangePassword", "changing another account's password"},
                   {"ListUsers", "listing the accounts"}};
    for (const auto& row : Actions)
        if (strcmp(row.resource, resource) == 0)
            return row.action;
    return "this operation";
}

// Why the name may not be a new account's: this manager's own bounds (at
// most 34 bytes, a letter first), then the rule of every manager, which
// keeps names from looking like one another (AccountName.h). Empty when
// it may.
WXNString nameRefusal(const WXNString& name)
{
    const char* p = name.buffer();
    if (p != nullptr && name.length() > kMaxNameLength)
        return "the name \"" + WXNHTTPUtil::forLog(name) + "\" is longer than 34 bytes: give a shorter one";
    const WXNString form = AccountName::formRefusal(name);
    if (!form.isNull())
        return form;
    if (!isalpha(static_cast<unsigned char>(p[0])))
        return "the name \"" + WXNHTTPUtil::forLog(name) + "\" does not begin with a letter from a to z: begin it "
                                                         "with one";
    return WXNString();
}

// The log line of a refused change of the account: what was not done and
// why, the message table's text as the end of the sentence.
WXNString notDone(const WXNString& account, const char* done, const char* why)
{
    WXNString reason(why);
    reason.trim(" ");
    if (reason.length() > 0)
        reason = WXNString::toLowerCase(reason.left(1)) + reason.right(0);
    return "User \"" + WXNHTTPUtil::forLog(account) + "\" was not " + done + ": " + reason;
}

// The message table's text, then why in a sentence of its own.
WXNString because(const char* text, const WXNString& why)
{
    return WXNString(text) + WXNString::toUpperCase(why.left(1)) + why.right(0) + ".";
}

bool validRole(const WXNString& role)
{
    for (const char* r : kRoles)
        if (role.equals(r))
            return true;
    return false;
}

// The name and password in a Basic credential, split at the first ":";
// false when there is none.
bool splitCredential(const WXNString& identifier, WXNString& name, WXNString& password)
{
    WXNString decoded;
    QumoSecurityHelper::getInstance()->base64Decode(identifier, decoded);
    const int colon = decoded.find(':');
    if (colon < 0)
        return false;
    name = decoded.left(static_cast<size_t>(colon));
    password = decoded.right(static_cast<size_t>(colon));
    return true;
}

// The Base64 "name:password" digest of older accounts files.
WXNString oldDigest(const WXNString& name, const WXNString& password)
{
    WXNString digest;
    QumoSecurityHelper::getInstance()->base64Encode(name + ":" + password, digest);
    return digest;
}

// Whether password is the one stored for the entry, in either stored form.
bool matches(const UserDataEntry& entry, const WXNString& password)
{
    if (PasswordHash::isHash(entry.Digest))
        return PasswordHash::verify(password, entry.Digest);
    return !entry.Digest.isNull() &&
           PasswordHash::sameText(entry.Digest, oldDigest(entry.Name, password));
}

WXNString checkedHash(const WXNString& hash)
{
    if (hash.isNull())
        failed("Unable to protect the password");
    return hash;
}

WXNString hashOrFail(const WXNString& password)
{
    return checkedHash(PasswordHash::make(password));
}

// The hash of password, made on a thread of its own; made when asked for
// when no thread can be had.
CI_ThreadResult<WXNString> hashAhead(const WXNString& password)
{
    return CI_ThreadResult<WXNString>::ahead([password] { return PasswordHash::make(password); });
}

bool fileExists(const WXNString& path)
{
    struct stat st;
    return ::stat(path.buffer(), &st) == 0;
}


}  // namespace

LegacyUserManager::LegacyUserManager(LegacySecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager), _userByName(hashKeyWXNString, kNameIndexBuckets)
{
    std::lock_guard<std::mutex> guard(_lock);
    const WXNString path = QumoSecurityHelper::getInstance()->localUserAccountsFile();
    const WXNString& name = QumoSecurityHelper::defaultAdminUserId();
    // A first start: the administrator's hash is made on a thread of its
    // own while the reading below creates and syncs the installation key.
    WXNString password;
    CI_ThreadResult<WXNString> hash;
    // Its thread is joined when the constructor ends, whichever way.
    CI_ThreadResult<void> key;
    if (!fileExists(path)) {
        password = QumoSecurityHelper::defaultAdminPassword(kPluginSource);
        hash = hashAhead(password);
    } else {
        // A restart: the first login looks its password up in the table of
        // proofs before it hashes it, so the table's key is made meanwhile.
        // A first start needs it at once, with the hash above still running
        // beside the reading below.
        key = _verified.prepareAhead();
    }
    if (!_createUserAccountTable_local(_userAccountTable) && fileExists(path))
        _recoverDamagedFile(path);
    if (_holdsNameLocked(name))
        return;
    if (!hash.valid())
        password = QumoSecurityHelper::defaultAdminPassword(kPluginSource);
    _createUserLocked(name, password, "administrator", hash.valid() ? &hash : nullptr);
    SecurityChangeLog::record("Account " + SecurityChangeLog::quoted(name) + " created with the role \"administrator\"");
    // The hash was just made from this password: the first login with it,
    // usually the request right after the start, need not make it again.
    _verified.remember(name, password, _userAccountTable.at(_userAccountTable.entries() - 1)->Digest);
}

LegacyUserManager::~LegacyUserManager() {}

// A file that exists but cannot be read whole is copied aside before it is
// replaced, and what was read is kept; without a copy nothing is replaced.
void LegacyUserManager::_recoverDamagedFile(const WXNString& path)
{
    char stamp[32];
    const time_t now = ::time(nullptr);
    struct tm parts;
    ::gmtime_r(&now, &parts);
    ::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &parts);
    const WXNString copy = path + ".damaged." + stamp;
    {
        std::ifstream in(path.buffer(), std::ios::binary);
        std::ofstream out(copy.buffer(), std::ios::binary | std::ios::trunc);
        ::chmod(copy.buffer(), S_IRUSR | S_IWUSR);
        if (in && out)
            out << in.rdbuf();
        out.close();
        if (!in || !out) {
            log(kPluginSource, "The local accounts file " + path +
                                   " cannot be read and cannot be kept aside; it is left as it is",
                WexaTraceLog::WEXA_CRITICAL);
            failed("The local accounts file cannot be read: " + path);
        }
    }
    log(kPluginSource, "The local accounts file " + path + " is damaged; it was kept as " + copy +
                           " and is rewritten with the accounts that could be read",
        WexaTraceLog::WEXA_ERROR);
    _loadHashTable();
    if (_holdsNameLocked(QumoSecurityHelper::defaultAdminUserId()) && !_updateAccountFile())
        failed("Unable to write to file");
}

void LegacyUserManager::createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                                   WXNString const& rNewUserRole)
{
    std::lock_guard<std::mutex> guard(_lock);
    _createUserLocked(rNewUser, rNewUserPassword, rNewUserRole);
}

void LegacyUserManager::_createUserLocked(WXNString const& rNewUser,
                                          WXNString const& rNewUserPassword,
                                          WXNString const& rNewUserRole,
                                          CI_ThreadResult<WXNString>* hashMadeAhead)
{
    const WXNString invalid = nameRefusal(rNewUser);
    if (!invalid.isNull()) {
        log(kPluginSource, notDone(rNewUser, "added", (invalid + ".").data()), WexaTraceLog::WEXA_WARNING);
        failed(because(Msg::E_WEXASEC_USERNAME_INVALID, invalid));
    }
    const WXNString other = _lookAlikeLocked(rNewUser);
    if (!other.isNull()) {
        const WXNString why = AccountName::refusal(rNewUser, {other});
        log(kPluginSource, notDone(rNewUser, "added", (why + ".").data()), WexaTraceLog::WEXA_WARNING);
        failed(because(Msg::E_WEXASEC_USER_ALREADY_EXISTS, why));
    }
    if (!validRole(rNewUserRole)) {
        log(kPluginSource, Msg::E_WEXASEC_INVALID_ROLE_VALUE, WexaTraceLog::WEXA_WARNING);
        failed(Msg::E_WEXASEC_INVALID_ROLE_VALUE);
    }
    const WXNString hash =
        hashMadeAhead != nullptr ? checkedHash(hashMadeAhead->get()) : hashOrFail(rNewUserPassword);
    _userAccountTable.append(WXNSmrPtr<UserDataEntry>(new UserDataEntry(rNewUser, hash, rNewUserRole)));
    if (!_updateAccountFile()) {
        _userAccountTable.removeAt(_userAccountTable.entries() - 1);
        log(kPluginSource,
            "User '" + rNewUser + "' was not added - unable to save user account file",
            WexaTraceLog::WEXA_ERROR);
        failed("Unable to write to file");
    }
    _userByName.insert(rNewUser, static_cast<unsigned int>(_userAccountTable.entries() - 1));
    _loadHashTable();
}

WXNString LegacyUserManager::_callerOf(security::ISecurityToken const& rpToken, const char* castingText) const
{
    WXNString caller;
    const LegacySecurityToken* token = nullptr;
    try {
        token = &dynamic_cast<const LegacySecurityToken&>(rpToken);
    } catch (const std::bad_cast& e) {
        log(kWho, WXNString(castingText) + e.what(), WexaTraceLog::WEXA_WARNING);
        throw;
    }
    token->getUserID(caller);
    // A caller whose account changed since its login, or a later account
    // of its name, is not that account.
    if (!isCurrent(*token)) {
        log("QUMO", "[LegacyUserManager]: refused to user \"" + WXNHTTPUtil::forLog(caller) +
                        "\": the account changed after this login",
            WexaTraceLog::WEXA_WARNING);
        denied("Access Denied: the account \"" + WXNHTTPUtil::forLog(caller) +
               "\" changed after this login: log in again");
    }
    return caller;
}

WXNString LegacyUserManager::_checkCaller(const char* resource, const char* castingText,
                                          const char* denialText,
                                          security::ISecurityToken const& rpToken) const
{
    LegacyAuthenticator* authenticator = m_pSecurityManager->legacyAuthenticator();
    const bool authorized =
        authenticator != nullptr &&
        authenticator->authorize(kSecurityNamespace, resource, "method", rpToken);
    const WXNString caller = _callerOf(rpToken, castingText);
    if (!authorized) {
        log("QUMO", WXNString(denialText) + "\"" + caller + "\" to perform this operation.",
            WexaTraceLog::WEXA_WARNING);
        denied(WXNString("Access Denied: the role of \"") + caller + "\" does not allow " +
               deniedAction(resource));
    }
    return caller;
}

WXNString LegacyUserManager::_roleOfLocked(const WXNString& name) const
{
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i)
        if (_userAccountTable.at(i)->Name.equals(name))
            return _userAccountTable.at(i)->Role;
    return WXNString();
}

namespace {

[[noreturn]] void refusedTo(const WXNString& caller, const char* operation, const WXNString& why)
{
    log("QUMO", WXNString("[LegacyUserManager]: ") + operation + ": refused to user \"" + caller + "\": " + why,
        WexaTraceLog::WEXA_WARNING);
    denied(WXNString("Access Denied: ") + why);
}

}  // namespace

void LegacyUserManager::_requireActsOnLocked(const WXNString& caller, const UserDataEntry& target,
                                             const char* operation, const char* self) const
{
    if (self != nullptr && caller.equalsIgnoreCase(target.Name))
        refusedTo(caller, operation, self);
    if (!QumoSecurityHelper::getInstance()->roleHoldsRightsOf(_roleOfLocked(caller), target.Role))
        refusedTo(caller, operation, QumoSecurityHelper::holderRefusal(target.Role, target.Name, caller));
}

void LegacyUserManager::_requireGivesLocked(const WXNString& caller, const WXNString& role,
                                            const char* operation) const
{
    if (!QumoSecurityHelper::getInstance()->roleHoldsRightsOf(_roleOfLocked(caller), role))
        refusedTo(caller, operation, QumoSecurityHelper::giverRefusal(role, caller));
}

void LegacyUserManager::createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                                   WXNString const& rNewUserRole,
                                   security::ISecurityToken const& rpToken, int)
{
    const WXNString caller =
        _checkCaller("CreateUser", "Invalid casting in LegacyUserManager::createUser()  ",
                     "[LegacyUserManager]: Create user failed: Access Denied for user ", rpToken);
    std::lock_guard<std::mutex> guard(_lock);
    _requireGivesLocked(caller, rNewUserRole, "Create user failed");
    _createUserLocked(rNewUser, rNewUserPassword, rNewUserRole);
    SecurityChangeLog::record("Account " + SecurityChangeLog::quoted(rNewUser) + " created with the role " +
                                  SecurityChangeLog::quoted(rNewUserRole),
                              caller);
}

void LegacyUserManager::deleteUser(WXNString const& rDeleteUser,
                                   security::ISecurityToken const& rpToken)
{
    const WXNString caller =
        _checkCaller("DeleteUser", "Invalid casting in LegacyUserManager::deleteUser()  ",
                     "[LegacyUserManager]: Delete User Failed: Access Denied for user ", rpToken);
    std::unique_lock<std::mutex> guard(_lock);
    if (rDeleteUser.equalsIgnoreCase(QumoSecurityHelper::defaultAdminUserId())) {
        log(kPluginSource, Msg::E_WEXASEC_ADMIN_USER_DELETION_DENIED, WexaTraceLog::WEXA_WARNING);
        denied(WXNString("Access Denied: ") + Msg::E_WEXASEC_ADMIN_USER_DELETION_DENIED);
    }
    unsigned int position = 0;
    if (!_userByName.find(rDeleteUser, position)) {
        log(kPluginSource, notDone(rDeleteUser, "deleted", Msg::E_WEXASEC_USER_DOES_NOT_EXIST),
            WexaTraceLog::WEXA_WARNING);
        failed(Msg::E_WEXASEC_USER_DOES_NOT_EXIST);
    }
    _requireActsOnLocked(caller, *_userAccountTable.at(position), "Delete User Failed",
                         "an account cannot remove itself");
    WXNSmrPtr<UserDataEntry> kept = _userAccountTable.removeAt(position);
    if (!_updateAccountFile()) {
        _userAccountTable.insertAt(position, kept);
        log(kPluginSource,
            "User '" + rDeleteUser + "' was not deleted - unable to save user account file",
            WexaTraceLog::WEXA_ERROR);
        failed("Unable to write to file");
    }
    _loadHashTable();
    SecurityChangeLog::record("Account " + SecurityChangeLog::quoted(rDeleteUser) + " deleted", caller);
    // The sessions' stores are locked after this one is left.
    guard.unlock();
    AccountSessions::ended(rDeleteUser);
}

void LegacyUserManager::changePassword(WXNString const& rUserId, WXNString const& rCurrentPassword,
                                       WXNString const& rNewPassword,
                                       security::ISecurityToken const& rpToken)
{
    // An account changes its own password with its current one whatever its
    // role; another account's needs the right as well.
    const char* const casting = "Invalid casting in LegacyUserManager::changePassword()  ";
    const WXNString self = _callerOf(rpToken, casting);
    const WXNString caller =
        self.equals(rUserId)
            ? self
            : _checkCaller("ChangePassword", casting,
                           "[LegacyUserManager]: Change Password Operation Failed: Access Denied for user ",
                           rpToken);
    std::unique_lock<std::mutex> guard(_lock);
    // Another account's password only within the caller's rights, whatever
    // the password given.
    if (!self.equals(rUserId))
        for (uint64_t i = 0; i < _userAccountTable.entries(); ++i)
            if (_userAccountTable.at(i)->Name.equals(rUserId))
                _requireActsOnLocked(caller, *_userAccountTable.at(i), "Change Password Operation Failed");
    UserDataEntry* entry = nullptr;
    for (uint64_t i = 0; i < _userAccountTable.entries() && entry == nullptr; ++i) {
        UserDataEntry& candidate = *_userAccountTable.at(i);
        if (candidate.Name.equals(rUserId) && matches(candidate, rCurrentPassword))
            entry = &candidate;
    }
    if (entry == nullptr) {
        log("QUMO",
            "[LegacyUserManager]: Change Password Operation Failed: Invalid user/password "
            "combination.",
            WexaTraceLog::WEXA_WARNING);
        denied("Invalid user/password combination");
    }
    const WXNString previous = entry->Digest;
    entry->Digest = hashOrFail(rNewPassword);
    if (!_updateAccountFile()) {
        entry->Digest = previous;
        log(kPluginSource,
            "Password of user '" + rUserId + "' was not changed - unable to save user account file",
            WexaTraceLog::WEXA_ERROR);
        failed("Unable to write to file");
    }
    _loadHashTable();
    SecurityChangeLog::record("Password of account " + SecurityChangeLog::quoted(rUserId) + " changed", caller);
    guard.unlock();
    AccountSessions::ended(rUserId);
}

WXNSmrPtr<WXNValSlist<WXNString> > LegacyUserManager::listUsers(
    security::ISecurityToken const& rpToken) const
{
    _checkCaller("ListUsers", "Invalid casting in LegacyUserManager::listUsers()  ",
                 "[LegacyUserManager]: User listing Operation Failed: Access Denied for user ",
                 rpToken);
    std::lock_guard<std::mutex> guard(_lock);
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i)
        names->append(_userAccountTable.at(i)->Name);
    return names;
}

WXNSmrPtr<WXNValSlist<WXNString> > LegacyUserManager::getUserRoles(
    WXNString const&, security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
}

bool LegacyUserManager::authenticate(WXNString const& rName, WXNString const& rIdentifier, WXNString* generation)
{
    WXNString name;
    WXNString password;
    // The credential must carry exactly this name (a "/" prefix or another
    // user's name never matches).
    if (!splitCredential(rIdentifier, name, password) || !name.equals(rName))
        return false;
    // Hashing is slow by design: the candidates are checked outside the
    // lock so that logins do not queue behind each other.
    std::vector<UserDataEntry> candidates;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (uint64_t i = 0; i < _userAccountTable.entries(); ++i)
            if (_userAccountTable.at(i)->Name.equals(rName))
                candidates.push_back(*_userAccountTable.at(i));
    }
    for (const UserDataEntry& candidate : candidates) {
        const bool hashed = PasswordHash::isHash(candidate.Digest);
        WXNString stored = candidate.Digest;
        if (hashed && _verified.contains(rName, password, candidate.Digest)) {
        } else if (!matches(candidate, password)) {
            continue;
        } else if (hashed) {
            _verified.remember(rName, password, candidate.Digest);
        } else {
            stored = _replaceOldDigest(candidate, password);
        }
        if (generation != nullptr)
            *generation = PasswordHash::generation(stored);
        return true;
    }
    return false;
}

size_t LegacyUserManager::rememberedLogins() const
{
    return _verified.size();
}

// An older digest is replaced by a hash once its password is known. The
// login stands even when the file cannot be written.
WXNString LegacyUserManager::_replaceOldDigest(const UserDataEntry& old, const WXNString& password)
{
    const WXNString hash = PasswordHash::make(password);
    if (hash.isNull())
        return old.Digest;
    std::lock_guard<std::mutex> guard(_lock);
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i) {
        UserDataEntry& entry = *_userAccountTable.at(i);
        // Changed meanwhile: leave it.
        if (!entry.Name.equals(old.Name) || !entry.Digest.equals(old.Digest))
            continue;
        entry.Digest = hash;
        if (!_updateAccountFile()) {
            entry.Digest = old.Digest;
            log(kPluginSource,
                "The password of user '" + old.Name +
                    "' is still stored in the old form - unable to save user account file",
                WexaTraceLog::WEXA_ERROR);
        }
        // The same password in another form: the same account still.
        _loadHashTable();
        return entry.Digest;
    }
    return old.Digest;
}

WXNString LegacyUserManager::getRole(WXNString const& rIdentifier) const
{
    WXNString name;
    WXNString password;
    if (!splitCredential(rIdentifier, name, password))
        return WXNString("");
    std::lock_guard<std::mutex> guard(_lock);
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i) {
        const UserDataEntry& entry = *_userAccountTable.at(i);
        if (entry.Name.equals(name))
            return entry.Role;
    }
    return WXNString("");
}

WXNString LegacyUserManager::_currentNameLocked(const LegacySecurityToken& token) const
{
    WXNString name;
    WXNString password;
    if (token.generation().length() == 0 || !splitCredential(token.getUniqueIdentifier(), name, password))
        return WXNString();
    const auto found = _generationByName.find(std::string(name.data(), name.length()));
    return found != _generationByName.end() && found->second.equals(token.generation()) ? name : WXNString();
}

bool LegacyUserManager::isCurrent(const LegacySecurityToken& token) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return !_currentNameLocked(token).isNull();
}

WXNString LegacyUserManager::roleOf(const LegacySecurityToken& token) const
{
    std::lock_guard<std::mutex> guard(_lock);
    const WXNString name = _currentNameLocked(token);
    return name.isNull() ? WXNString("") : _roleOfLocked(name);
}

WXNString LegacyUserManager::generationOf(WXNString const& rName) const
{
    std::lock_guard<std::mutex> guard(_lock);
    const auto found = _generationByName.find(std::string(rName.isNull() ? "" : rName.data(), rName.length()));
    return found == _generationByName.end() ? WXNString() : found->second;
}

bool LegacyUserManager::doesUserExist(WXNString const& rName) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _userByName.contains(rName);
}

WXNString LegacyUserManager::_lookAlikeLocked(const WXNString& name) const
{
    std::vector<WXNString> names;
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i)
        names.push_back(_userAccountTable.at(i)->Name);
    return AccountName::lookAlikeOf(name, names);
}

bool LegacyUserManager::_holdsNameLocked(const WXNString& name) const
{
    return !_lookAlikeLocked(name).isNull();
}

void LegacyUserManager::_loadHashTable()
{
    _userByName.clear();
    _generationByName.clear();
    for (uint64_t i = 0; i < _userAccountTable.entries(); ++i) {
        const UserDataEntry& entry = *_userAccountTable.at(i);
        _userByName.insert(entry.Name, static_cast<unsigned int>(i));
        const std::string name(entry.Name.isNull() ? "" : entry.Name.data(), entry.Name.length());
        // Of two entries of one name (an old file's), the first is the one
        // the role is read from.
        if (_generationByName.count(name) == 0)
            _generationByName.emplace(name, PasswordHash::generation(entry.Digest));
    }
}

bool LegacyUserManager::_createUserAccountTable_local(UserAccountTable& table)
{
    const WXNString path = QumoSecurityHelper::getInstance()->localUserAccountsFile();
    WXNFileSecureIStream in(path.buffer(), std::ios::in | std::ios::binary, 0);
    if (!in.is_open())
        return false;
    bool parsed = false;
    try {
        WexaSec_ElementHandler elements(&table);
        WexaSec_BodyHandler body(&elements);
        WXNSAX sax(in);
        sax.setStartElementHandler(elements);
        sax.setEndElementHandler(elements);
        sax.setBodyHandler(body);
        sax.parse();
        parsed = true;
    } catch (const WXNXMLError& e) {
        log("QUMO SecurityProvider", "caught XML exception: " + e.GetErrorMessage(),
            WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        log("Security", "caught unknown exception in LegacyUserManager::_createUserAccountTable_local",
            WexaTraceLog::WEXA_ERROR);
    }
    in.close();
    if (!parsed)
        return false;
    log("Security", "Local users have been loaded from security file",
        WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_MEDIUM);
    _loadHashTable();
    return true;
}

// The whole file is written to a temporary file beside it, made
// owner-only, and renamed over it, so a failed write leaves the old file.
// Called after every change of the table, before the change is undone on
// failure.
bool LegacyUserManager::_updateAccountFile()
{
    // Whatever changed, no remembered login outlives it.
    _verified.clear();
    const WXNString path = QumoSecurityHelper::getInstance()->localUserAccountsFile();
    const WXNString temporary = path + ".tmp";
    try {
        log("Security", "Opening ofstream to " + path, WexaTraceLog::WEXA_INFORMATION,
            WexaTraceLog::WEXA_DEBUG_HIGH);
        const int fd = ::open(temporary.buffer(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                              S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        ::close(fd);
        FileTransaction transaction(temporary, path);
        {
            WXNFileSecureOStream out(temporary.buffer(), std::ios::out | std::ios::binary, 0);
            if (!out.is_open())
                return false;
            log("Security", "Writing user data to file: " + path, WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_HIGH);
            const std::string text = LegacyUserManagerParser::write(_userAccountTable);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.close();
            if (!out.good())
                return false;
        }
        transaction.commit();
        return true;
    } catch (...) {
        log("Security", "Caught unknown exception in WexaSec_SecurityAdmin::_updateAccountFile",
            WexaTraceLog::WEXA_ERROR);
        ::unlink(temporary.buffer());
        return false;
    }
}

void LegacyUserManager::setPasswordAge(WXNString const&, int, security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::setPasswordAge operation not implemented");
}

int LegacyUserManager::getPasswordAge(WXNString const&, security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::getPasswordAge operation not implemented");
    return 0;
}

void LegacyUserManager::changePassword(WXNString const&, WXNString const&, WXNString const&)
{
    notOffered("LegacyUserManager::changePassword operation not implemented");
}

void LegacyUserManager::setPasswordQuality(int, int, int, bool, bool, bool, int,
                                           security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::setPasswordQuality operation not implemented");
}

void LegacyUserManager::setPasswordQuality(security::PasswordQuality const&,
                                           security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::setPasswordQuality operation not implemented");
}

void LegacyUserManager::getPasswordQuality(int&, int&, int&, bool&, bool&, bool&, int&,
                                           security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::getPasswordQuality operation not implemented");
}

void LegacyUserManager::getPasswordQuality(security::PasswordQuality&,
                                           security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::getPasswordQuality operation not implemented");
}

void LegacyUserManager::resetPassword(WXNString const&, WXNString const&,
                                      security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::resetPassword operation not implemented");
}

void LegacyUserManager::changeUserRole(WXNString const&, WXNString const&,
                                       security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::changeUserRole operation not implemented");
}

void LegacyUserManager::createUserRole(WXNString const&, security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::createUserRole operation not implemented");
}

void LegacyUserManager::registerCertificate(security::ICertificate const&, WXNString const&,
                                            security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::registerCertificate operation not implemented.");
}

void LegacyUserManager::unregisterCertificate(security::ICertificate const&,
                                              security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::unregisterCertificate operation not implemented.");
}

void LegacyUserManager::importCertificate(security::ICertificate const&,
                                          security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::import operation not implemented.");
}

void LegacyUserManager::deleteCertificate(WXNString const&, WXNString const&,
                                          security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::delete operation not implemented.");
}

void LegacyUserManager::markCertificateTrusted(WXNString const&, WXNString const&, bool const&,
                                               security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::mark certificate as trusted/untrusted operation not implemented.");
}

void LegacyUserManager::assignPurpose(WXNString const&, WXNString const&, WXNString const&,
                                      security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::assign purpose to a certificate operation not implemented.");
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ICertificateInfo> > > LegacyUserManager::listCertificates(
    security::ISecurityToken const&)
{
    notOffered("LegacyUserManager::list certificates operation not implemented.");
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ICertificateInfo> > >();
}

}  // namespace qumo
