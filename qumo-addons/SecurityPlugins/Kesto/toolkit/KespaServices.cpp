#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "KespaAuthority.h"
#include "KespaCert.h"
#include "KespaInternal.h"
#include "KespaOptions.h"
#include "KespaSaml.h"
#include "QumoSecurityHelper.h"

namespace KESPA {
namespace INTERNAL {

namespace {

const time_t kTokenLifetime = 8 * 3600;
// The second form carries the account's generation; tokens of the first
// are of no generation and refused.
const char kNativePrefix[] = "KESPA2.";

// Writes through the server's security log, never a secret.
class DefaultLogProvider : public LogProvider {
public:
    void log(const std::string& text) override
    {
        QumoSecurityHelper::log("Kesto", text.c_str(), WexaTraceLog::WEXA_TRACE,
                                WexaTraceLog::WEXA_DEBUG_LOW);
    }
};

DefaultLogProvider g_defaultLogProvider;
std::atomic<LogProvider*> g_logProvider(&g_defaultLogProvider);

Context& context()
{
    return Context::instance();
}

void requireOpen()
{
    if (!context().isOpen())
        KESPA_THROW(IOException, "The lockbox is not open");
}

RT::SmartPointer<IAuthorityId> localAuthority()
{
    return createAuthorityId(Context::LOCAL_AUTHORITY, Context::LOCAL_AUTHORITY_TYPE);
}

AUTHN::Identity localUser(const std::string& name)
{
    return createIdentity(localAuthority(), AUTHN::createUserAccount(name));
}

std::map<std::string, std::string> localSettings(const StoreData& data)
{
    for (const ConfigRecord& config : data.configs)
        if (config.className == "LocalDirectory" && config.name == Context::LOCAL_AUTHORITY)
            return config.settings;
    return std::map<std::string, std::string>();
}

UAM::User userObject(const std::string& name, const UserRecord& record)
{
    UAM::User user = new UAM::IUser(localUser(name), record.attributes);
    user->setGeneration(record.generation());
    return user;
}

const size_t kNativeFields = 8;

// Native tokens: the fields as one row (the account's generation eighth,
// the principal's group names after it), Base64, and an HMAC of them under
// the lockbox's token key, so no caller can make or alter one.
std::string nativeText(const std::string& type, const AUTHN::Identity& principal, time_t issued,
                       time_t expires, const std::vector<std::string>& groups, const std::string& generation)
{
    unsigned char nonce[16];
    randomBytes(nonce, sizeof nonce);
    Row row = {type, principal->getAuthorityName(), principal->getAuthorityType(),
               principal->getAccountName(), std::to_string(static_cast<long long>(issued)),
               std::to_string(static_cast<long long>(expires)),
               base64Encode(std::string(reinterpret_cast<char*>(nonce), sizeof nonce), true), generation};
    row.insert(row.end(), groups.begin(), groups.end());
    const std::string payload = writeRows({row});
    const Bytes mac = hmacSha256(context().tokenKey(), payload);
    return kNativePrefix + base64Encode(payload, true) + "." +
           base64Encode(std::string(mac.begin(), mac.end()), true);
}

bool parseTime(const std::string& text, time_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = static_cast<time_t>(v);
    return true;
}

TOKEN::Token readNativeText(const std::string& text)
{
    const size_t dot = text.find('.', sizeof kNativePrefix - 1);
    std::string payload, mac;
    if (dot == std::string::npos ||
        !base64Decode(text.substr(sizeof kNativePrefix - 1, dot - (sizeof kNativePrefix - 1)), true,
                      payload) ||
        !base64Decode(text.substr(dot + 1), true, mac) || mac.size() != 32)
        KESPA_THROW(InvalidArgumentException, "The token text is not a token of this toolkit");
    Bytes expected;
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        expected = hmacSha256(context().tokenKey(), payload);
    }
    if (!sameBytes(expected.data(), reinterpret_cast<const unsigned char*>(mac.data()), 32))
        KESPA_THROW(InvalidArgumentException, "The token text fails its integrity check");
    std::vector<Row> rows;
    time_t issued = 0, expires = 0;
    if (!readRows(payload, rows) || rows.size() != 1 || rows[0].size() < kNativeFields ||
        rows[0][0] != TOKEN::KESPA_TOKEN_TYPE_NATIVE || !parseTime(rows[0][4], issued) ||
        !parseTime(rows[0][5], expires))
        KESPA_THROW(InvalidArgumentException, "The token text is not a token of this toolkit");
    const Row& row = rows[0];
    const AUTHN::Identity principal =
        createIdentity(createAuthorityId(row[1], row[2]), AUTHN::createUserAccount(row[3]));
    TOKEN::Token token = new TOKEN::IToken(row[0], principal, issued, expires, text);
    token->setGroups(std::vector<std::string>(row.begin() + kNativeFields, row.end()));
    token->setGeneration(row[7]);
    return token;
}

const RoleRecord* findRole(const StoreData& data, const std::string& name)
{
    for (const RoleRecord& role : data.roles)
        if (role.name == name)
            return &role;
    return nullptr;
}

void rolesOf(const StoreData& data, const std::string& memberKey, std::vector<std::string>& names)
{
    names.clear();
    for (const RoleRecord& role : data.roles)
        if (std::find(role.members.begin(), role.members.end(), memberKey) != role.members.end())
            names.push_back(role.name);
}

void checkText(const std::string& what, const std::string& text, size_t maximum)
{
    if (text.empty() || text.size() > maximum)
        KESPA_THROW(InvalidArgumentException,
                    what + " must be 1 to " + std::to_string(maximum) + " characters long");
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            KESPA_THROW(InvalidArgumentException, what + " must not hold control characters");
}

// ---------------------------------------------------------------------------

class LogService : public LOG::ILogService {
public:
    std::string getServiceName() const override { return "Logging"; }
    void log(LOG::Level level, const std::string& text) override { toolkitLog(level, text); }
};

class LockboxService : public LKBX::ILockboxService {
public:
    std::string getServiceName() const override { return "Lockbox"; }
    bool isOpen() const override { return context().isOpen(); }
    std::string retrieveLockboxPath() const override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        return context().isOpen() ? context().directory() + "/kespa.clb" : std::string();
    }
};

class ConfigurationService : public CFG::IConfigurationService {
public:
    std::string getServiceName() const override { return "Configuration"; }

    void listConfigurations(const RT::SmartPointer<IClassId>& classId, const AttributeVector&,
                            Vector<CFG::ConfigId>& configurations) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        for (const ConfigRecord& config : context().data().configs)
            if (config.className == classId->getClassName() &&
                config.version == classId->getClassVersion())
                configurations.push_back(new CFG::IConfigId(classId, config.name));
    }

    std::map<std::string, std::string> retrieveSettings(const CFG::ConfigId& config) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        const ConfigRecord* found = _find(context().data(), config);
        if (found == nullptr)
            throw EXCEPTIONS::ObjectNotFoundException("", config->getConfigName(), "Configuration", -1,
                                                      nullptr, "No such configuration", __FILE__,
                                                      __LINE__, __func__);
        return found->settings;
    }

    void storeSettings(const CFG::ConfigId& config,
                       const std::map<std::string, std::string>& settings) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        ConfigRecord* found = const_cast<ConfigRecord*>(_find(changed, config));
        if (found == nullptr)
            throw EXCEPTIONS::ObjectNotFoundException("", config->getConfigName(), "Configuration", -1,
                                                      nullptr, "No such configuration", __FILE__,
                                                      __LINE__, __func__);
        for (const auto& setting : settings)
            found->settings[setting.first] = setting.second;
        context().commit(CONFIG, changed);
    }

private:
    static const ConfigRecord* _find(const StoreData& data, const CFG::ConfigId& config)
    {
        for (const ConfigRecord& record : data.configs)
            if (record.className == config->getClassId()->getClassName() &&
                record.version == config->getClassId()->getClassVersion() &&
                record.name == config->getConfigName())
                return &record;
        return nullptr;
    }
};

class RoleManagement : public ROLE::IRoleManagement {
public:
    std::string getServiceName() const override { return "RoleManagement"; }

    void listRoleNames(std::vector<std::string>& names) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        names.clear();
        for (const RoleRecord& role : context().data().roles)
            names.push_back(role.name);
    }

    void listRoleNames(const TOKEN::Token& token, std::vector<std::string>& names) override
    {
        const std::string key = token.checkDeref()->getPrincipal()->key();
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        // A token of an account changed since is granted no role.
        if (staleLocked(*token)) {
            names.clear();
            return;
        }
        rolesOf(context().data(), key, names);
    }

    void listRoleNames(const AUTHN::Identity& identity, std::vector<std::string>& names) override
    {
        const std::string key = identity->key();
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        rolesOf(context().data(), key, names);
    }

    RT::SmartPointer<ROLE::IRole> createRole(const std::string& name) override
    {
        checkText("A role name", name, 256);
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        if (findRole(context().data(), name) != nullptr)
            KESPA_THROW(ObjectAlreadyExistsException, "The role " + name + " exists");
        StoreData changed = context().data();
        RoleRecord role;
        role.name = name;
        changed.roles.push_back(role);
        context().commit(ROLES, changed);
        return new ROLE::IRole(name);
    }

    void addIdentities(const std::string& role, const Set<AUTHN::Identity>& identities) override
    {
        _change(role, identities, true);
    }

    void removeIdentities(const std::string& role, const Set<AUTHN::Identity>& identities) override
    {
        _change(role, identities, false);
    }

    bool checkRole(const AUTHN::Identity& identity, const std::string& role) override
    {
        const std::string key = identity->key();
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        const RoleRecord* found = findRole(context().data(), role);
        return found != nullptr &&
               std::find(found->members.begin(), found->members.end(), key) != found->members.end();
    }

private:
    void _change(const std::string& role, const Set<AUTHN::Identity>& identities, bool add)
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        RoleRecord* found = nullptr;
        for (RoleRecord& record : changed.roles)
            if (record.name == role)
                found = &record;
        if (found == nullptr)
            throw EXCEPTIONS::ObjectNotFoundException("", role, "Role", -1, nullptr,
                                                      ("The role " + role + " does not exist").c_str(),
                                                      __FILE__, __LINE__, __func__);
        for (const AUTHN::Identity& identity : identities) {
            const std::string key = identity->key();
            auto at = std::find(found->members.begin(), found->members.end(), key);
            if (add && at == found->members.end())
                found->members.push_back(key);
            else if (!add && at != found->members.end())
                found->members.erase(at);
        }
        context().commit(ROLES, changed);
    }
};

class UserManagementService : public UAM::IUserManagementService {
public:
    std::string getServiceName() const override { return "UserManagement"; }

    UAM::User createUser(const std::string& name, const std::string& password) override
    {
        checkUserName(name);
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            if (context().data().users.count(name) != 0)
                KESPA_THROW(ObjectAlreadyExistsException, "The user " + name + " exists");
            PasswordPolicy::of(context().data()).check(password, nullptr);
        }
        // The slow hash runs outside the lock.
        UserRecord record;
        record.hash = hashPassword(password);
        if (record.hash.empty())
            KESPA_THROW(UnexpectedException, "The password cannot be hashed");
        record.changed = static_cast<int64_t>(::time(nullptr));
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        if (context().data().users.count(name) != 0)
            KESPA_THROW(ObjectAlreadyExistsException, "The user " + name + " exists");
        StoreData changed = context().data();
        changed.users[name] = record;
        context().commit(USERS, changed);
        return userObject(name, record);
    }

    UAM::User retrieveUser(const std::string& name) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        auto found = context().data().users.find(name);
        if (found == context().data().users.end())
            _notFound(name);
        return userObject(name, found->second);
    }

    UAM::User retrieveGroup(const std::string& name) override
    {
        // The local directory keeps no groups.
        throw EXCEPTIONS::ObjectNotFoundException("", name, "Group", -1, nullptr,
                                                  ("The group " + name + " does not exist").c_str(),
                                                  __FILE__, __LINE__, __func__);
    }

    void listGroups(const AttributeVector&, Set<AUTHN::Identity>&) override {}

    void saveUser(const UAM::User& user) override
    {
        const std::string name = user->getIdentity()->getAccountName();
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        auto found = changed.users.find(name);
        if (found == changed.users.end())
            _notFound(name);
        found->second.attributes = user->attributeMap();
        context().commit(USERS, changed);
    }

    void deleteUser(const std::string& name) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        if (changed.users.erase(name) == 0)
            _notFound(name);
        context().commit(USERS, changed);
    }

    void listUsers(const AttributeVector& attributes, Set<AUTHN::Identity>& users) override
    {
        long limit = -1;
        const Attribute maximum = Attributes::findAttribute(attributes, "KESPA_UAM_MAX_ENTRIES");
        if (maximum && !maximum->getValue().empty())
            limit = std::strtol(maximum->getValue().c_str(), nullptr, 10);
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            for (const auto& user : context().data().users)
                names.push_back(user.first);
        }
        for (const std::string& name : names) {
            if (limit >= 0 && static_cast<long>(users.size()) >= limit)
                break;
            users.insert(localUser(name));
        }
    }

    void setUserPassword(const std::string& name, const std::string& oldPassword,
                         const std::string& newPassword) override
    {
        std::string hash;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            auto found = context().data().users.find(name);
            if (found == context().data().users.end())
                _notFound(name);
            hash = found->second.hash;
        }
        if (!verifyPassword(oldPassword, hash))
            KESPA_THROW(AccessDeniedException, "The current password is not the user's password");
        _setPassword(name, newPassword);
    }

    void resetUserPassword(const std::string& name, const std::string& newPassword) override
    {
        _setPassword(name, newPassword);
    }

    AttributeVector listServiceAttributes(const AttributeVector&) override
    {
        return AttributeVector{Attributes::createAttribute("KESPA_UAM_AUTH_NAME", Context::LOCAL_AUTHORITY)};
    }

private:
    [[noreturn]] static void _notFound(const std::string& name)
    {
        throw EXCEPTIONS::ObjectNotFoundException("", name, "User", -1, nullptr,
                                                  ("The user " + name + " does not exist").c_str(),
                                                  __FILE__, __LINE__, __func__);
    }

    void _setPassword(const std::string& name, const std::string& password)
    {
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            auto found = context().data().users.find(name);
            if (found == context().data().users.end())
                _notFound(name);
            PasswordPolicy::of(context().data()).check(password, &found->second);
        }
        const std::string hash = hashPassword(password);
        if (hash.empty())
            KESPA_THROW(UnexpectedException, "The password cannot be hashed");
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        auto found = changed.users.find(name);
        if (found == changed.users.end())
            _notFound(name);
        const PasswordPolicy policy = PasswordPolicy::of(changed);
        found->second.history.insert(found->second.history.begin(), found->second.hash);
        if (found->second.history.size() > static_cast<size_t>(std::max(policy.historyCount, 0)))
            found->second.history.resize(static_cast<size_t>(std::max(policy.historyCount, 0)));
        found->second.hash = hash;
        found->second.changed = static_cast<int64_t>(::time(nullptr));
        context().commit(USERS, changed);
    }
};

// One step of the interactive sign-in, and the state carried to the next.
class InteractiveResponse : public AUTHN::IAuthenticationResponse {
public:
    enum Stage { ASK_USER, ASK_PASSWORD, DONE };

    AUTHN::CredentialVector& getCredentials() override { return _credentials; }
    const AUTHN::CredentialVector& getCredentials() const override { return _credentials; }
    AUTHN::KESPA_AuthenticationStatus getAuthenticationStatus() const override { return _status; }
    TOKEN::Token getToken() const override { return _token; }

    Stage stage = ASK_USER;
    AUTHN::KESPA_AuthenticationStatus _status = AUTHN::KESPA_AUTH_Continued;
    AUTHN::CredentialVector _credentials;
    TOKEN::Token _token;
    std::string user, authority;
    int refusals = 0;
};

// Answers nothing: an interactive sign-in has no one to ask for a new
// password in the middle of a step.
class SilentProvider : public CredentialsProvider {
public:
    bool obtainCredentials(AUTHN::CredentialVector&) const override { return false; }
};

const int kRefusedRounds = 3;

class AuthenticationService : public AUTHN::IAuthenticationService {
public:
    std::string getServiceName() const override { return "Authentication"; }

    std::vector<std::string> listAuthorities() override
    {
        std::vector<std::string> names;
        for (const RT::SmartPointer<IAuthorityId>& id : listAuthorities(Attributes::Empty))
            names.push_back(id->getAuthorityName());
        return names;
    }

    Vector<RT::SmartPointer<IAuthorityId>> listAuthorities(const AttributeVector&) override
    {
        Vector<RT::SmartPointer<IAuthorityId>> ids;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            for (const ConfigRecord& config : context().data().configs)
                if (config.className == "LocalDirectory")
                    ids.push_back(new IAuthorityId(
                        config.name, Context::LOCAL_AUTHORITY_TYPE,
                        new CFG::IConfigId(createClassId(config.className, config.version), config.name)));
        }
        // Asked outside the store's lock: they may take their time.
        for (const ExternalAuthorityRef& authority : externalAuthorities())
            ids.push_back(new IAuthorityId(authority->name(), authority->type(), authority->configId()));
        return ids;
    }

    TOKEN::Token authenticate(const AUTHN::CredentialVector& given,
                              const CredentialsProvider& provider, const AttributeVector&) override
    {
        AUTHN::Credential authority =
            AUTHN::createCredential("AuthorityCredential", "Choice", "Authority");
        for (const std::string& name : listAuthorities())
            authority->addChoice(name);
        AUTHN::CredentialVector asked = {
            authority, AUTHN::createCredential("UserNameCredential", "String", "User name"),
            AUTHN::createCredential("DomainCredential", "String", "Domain"),
            AUTHN::createCredential("PasswordCredential", "Encrypted", "Password")};
        // Values the caller handed in are taken first.
        AUTHN::CredentialVector open;
        for (const AUTHN::Credential& credential : asked) {
            bool answered = false;
            for (const AUTHN::Credential& offered : given)
                if (offered && offered->assigned() &&
                    offered->retrieveCredentialName() == credential->retrieveCredentialName()) {
                    if (credential->instanceOf("Choice")) {
                        for (size_t i = 0; i < credential->choiceCount(); ++i)
                            if (credential->retrieveChoiceAt(i) == offered->retrieveValue())
                                credential->assignChoice(i);
                    } else {
                        credential->assignValue(offered->retrieveValue());
                    }
                    answered = credential->assigned();
                }
            if (!answered)
                open.push_back(credential);
        }
        if (!open.empty() && !provider.obtainCredentials(open))
            return TOKEN::Token();
        for (const AUTHN::Credential& credential : asked)
            if (!credential->assigned())
                return TOKEN::Token();
        return _signIn(authority->retrieveValue(), asked[1]->retrieveValue(), asked[2]->retrieveValue(),
                       asked[3]->retrieveValue(), provider);
    }

    RT::SmartPointer<AUTHN::IAuthenticationResponse> startAuthentication(
        const std::string&, const AUTHN::CredentialVector&, const AttributeVector&) override
    {
        RT::SmartPointer<InteractiveResponse> first = new InteractiveResponse();
        _askUser(*first);
        return first.get();
    }

    RT::SmartPointer<AUTHN::IAuthenticationResponse> continueAuthentication(
        const RT::SmartPointer<AUTHN::IAuthenticationRequest>& request) override
    {
        const InteractiveResponse* step = dynamic_cast<const InteractiveResponse*>(request.checkDeref());
        if (step == nullptr)
            KESPA_THROW(InvalidArgumentException, "The request is not a step of this toolkit's sign-in");
        RT::SmartPointer<InteractiveResponse> next = new InteractiveResponse();
        next->user = step->user;
        next->authority = step->authority;
        next->refusals = step->refusals;
        if (step->stage == InteractiveResponse::ASK_USER) {
            for (const AUTHN::Credential& credential : step->_credentials) {
                if (!credential->assigned())
                    continue;
                if (credential->retrieveCredentialName() == "UserNameCredential")
                    next->user = credential->retrieveValue();
                else if (credential->retrieveCredentialName() == "AuthorityCredential")
                    next->authority = credential->retrieveValue();
            }
            if (next->authority.empty()) {
                const std::vector<std::string> names = listAuthorities();
                if (names.size() == 1)
                    next->authority = names.front();
            }
            next->stage = InteractiveResponse::ASK_PASSWORD;
            next->_credentials = {AUTHN::createCredential("PasswordCredential", "Encrypted", "Password")};
            return next.get();
        }
        if (step->stage != InteractiveResponse::ASK_PASSWORD) {
            _finish(*next, TOKEN::Token());
            return next.get();
        }
        std::string password;
        for (const AUTHN::Credential& credential : step->_credentials)
            if (credential->assigned() && credential->retrieveCredentialName() == "PasswordCredential")
                password = credential->retrieveValue();
        const TOKEN::Token token = next->user.empty() || next->authority.empty()
                                       ? TOKEN::Token()
                                       : _signIn(next->authority, next->user, ".", password, SilentProvider());
        if (token) {
            _finish(*next, token);
        } else if (++next->refusals >= kRefusedRounds) {
            _finish(*next, TOKEN::Token());
        } else {
            next->stage = InteractiveResponse::ASK_PASSWORD;
            next->_credentials = {AUTHN::createCredential("PasswordCredential", "Encrypted", "Password")};
        }
        return next.get();
    }

private:
    void _askUser(InteractiveResponse& step)
    {
        step.stage = InteractiveResponse::ASK_USER;
        step._credentials = {AUTHN::createCredential("UserNameCredential", "String", "User name")};
        const std::vector<std::string> names = listAuthorities();
        if (names.size() > 1) {
            AUTHN::Credential choice = AUTHN::createCredential("AuthorityCredential", "Choice", "Authority");
            for (const std::string& name : names)
                choice->addChoice(name);
            step._credentials.push_back(choice);
        }
    }

    static void _finish(InteractiveResponse& step, const TOKEN::Token& token)
    {
        step.stage = InteractiveResponse::DONE;
        step._credentials.clear();
        step._token = token;
        step._status = token ? AUTHN::KESPA_AUTH_Succeeded : AUTHN::KESPA_AUTH_Failed;
    }

    TOKEN::Token _signIn(const std::string& authorityName, const std::string& user, const std::string& domain,
                         const std::string& password, const CredentialsProvider& provider)
    {
        if (authorityName != Context::LOCAL_AUTHORITY) {
            const ExternalAuthorityRef authority = findExternalAuthority(authorityName, "");
            if (!authority) {
                toolkitLog(LOG::KESPA_LOG_WARNING,
                           "Sign-in refused: the authority " + authorityName + " is not available");
                return TOKEN::Token();
            }
            std::string account;
            std::vector<std::string> groups;
            if (!authority->signIn(user, domain, password, account, groups)) {
                toolkitLog(LOG::KESPA_LOG_INFO, "Sign-in failed for user " + user);
                return TOKEN::Token();
            }
            return newNativeToken(
                createIdentity(new IAuthorityId(authority->name(), authority->type(), authority->configId()),
                               AUTHN::createUserAccount(account)),
                groups);
        }

        std::string hash;
        bool neverExpires = false;
        int64_t changed = 0;
        int expireAfterDays = 0;
        // The token is of the account whose password was checked.
        std::string generation;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            auto found = context().data().users.find(user);
            if (found != context().data().users.end()) {
                hash = found->second.hash;
                neverExpires = found->second.attributes.count("KESPA_PSWD_NEVER_EXPIRE") != 0;
                changed = found->second.changed;
                generation = found->second.generation();
            }
            expireAfterDays = PasswordPolicy::of(context().data()).expireAfterDays;
        }
        if (hash.empty()) {
            // The same work as for a known user, so timing tells nothing.
            verifyPassword(password, "$6$kespa$dummysaltdummysaltdummysaltdummysaltdummysaltdummysaltdummy");
            toolkitLog(LOG::KESPA_LOG_INFO, "Sign-in failed for user " + user);
            return TOKEN::Token();
        }
        if (!verifyPassword(password, hash)) {
            toolkitLog(LOG::KESPA_LOG_INFO, "Sign-in failed for user " + user);
            return TOKEN::Token();
        }
        if (!neverExpires && expireAfterDays > 0 &&
            static_cast<int64_t>(::time(nullptr)) - changed >= int64_t(expireAfterDays) * 86400) {
            AUTHN::CredentialVector renewal = {
                AUTHN::createCredential("NewPasswordCredential", "Encrypted", "New password")};
            if (!provider.obtainCredentials(renewal) || !renewal[0]->assigned())
                KESPA_THROW(AuthenticationException, "The password of the user has expired");
            UserManagementService().resetUserPassword(user, renewal[0]->retrieveValue());
            generation = UserManagementService().retrieveUser(user)->getGeneration();
        }
        return newNativeToken(localUser(user), std::vector<std::string>(), generation);
    }
};

class TokenService : public TOKEN::ITokenService {
public:
    std::string getServiceName() const override { return "TokenService"; }

    AUTHN::Identity retrievePrincipal(const TOKEN::Token& token) override
    {
        return token->getPrincipal();
    }

    Set<AUTHN::Identity> retrieveGroups(const TOKEN::Token& token, const AttributeVector&) override
    {
        // Local users belong to no groups; others keep those of their sign-in.
        const AUTHN::Identity principal = token.checkDeref()->getPrincipal();
        Set<AUTHN::Identity> groups;
        for (const std::string& name : token->getGroups())
            groups.insert(createIdentity(
                createAuthorityId(principal->getAuthorityName(), principal->getAuthorityType()),
                AUTHN::createGroupAccount(name)));
        return groups;
    }

    RT::SmartPointer<TIME::IDateTime> retrieveIssueDate(const TOKEN::Token& token) override
    {
        return new TIME::IDateTime(token->getIssueTime());
    }

    RT::SmartPointer<TIME::IDateTime> retrieveExpiryDate(const TOKEN::Token& token) override
    {
        return new TIME::IDateTime(token->getExpiryTime());
    }

    TOKEN::Token exchangeToken(const TOKEN::Token& token, const std::string& tokenType,
                               const AttributeVector&, const AttributeVector&) override
    {
        token.checkDeref();
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            if (staleLocked(*token))
                KESPA_THROW(InvalidArgumentException, "The token's account has changed since its sign-in");
        }
        if (tokenType == TOKEN::KESPA_TOKEN_TYPE_NATIVE)
            return newNativeToken(token->getPrincipal(), token->getGroups(), token->getGeneration());
        if (tokenType != TOKEN::KESPA_TOKEN_TYPE_SAML_2_0)
            KESPA_THROW(InvalidArgumentException, "Unknown token type " + tokenType);
        std::vector<std::string> roles;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            std::vector<std::string> names;
            for (const AUTHN::Identity& group : retrieveGroups(token, Attributes::Empty)) {
                rolesOf(context().data(), group->key(), names);
                for (const std::string& name : names)
                    if (std::find(roles.begin(), roles.end(), name) == roles.end())
                        roles.push_back(name);
            }
            rolesOf(context().data(), token->getPrincipal()->key(), names);
            for (const std::string& name : names)
                if (std::find(roles.begin(), roles.end(), name) == roles.end())
                    roles.push_back(name);
        }
        const time_t now = ::time(nullptr);
        std::string key, certificate;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            key = context().signingKeyPem();
            certificate = context().signingCertificatePem();
        }
        const std::string text = SAML::signAssertion(token->getPrincipal(), roles, token->getGeneration(), now,
                                                     now + kTokenLifetime, key, certificate);
        OPENSSL_cleanse(&key[0], key.size());
        TOKEN::Token exchanged = new TOKEN::IToken(TOKEN::KESPA_TOKEN_TYPE_SAML_2_0, token->getPrincipal(), now,
                                                   now + kTokenLifetime, text);
        exchanged->setGeneration(token->getGeneration());
        return exchanged;
    }

    TOKEN::Token createToken(const std::string& text, const AttributeVector&) override
    {
        if (text.compare(0, sizeof kNativePrefix - 1, kNativePrefix) == 0)
            return readNativeText(text);
        std::string certificate;
        {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            certificate = context().signingCertificatePem();
        }
        SAML::Assertion assertion = SAML::verifyAssertion(text, certificate);
        const AUTHN::Identity principal =
            createIdentity(createAuthorityId(assertion.authorityName, assertion.authorityType),
                           AUTHN::createUserAccount(assertion.account));
        TOKEN::Token token = new TOKEN::IToken(TOKEN::KESPA_TOKEN_TYPE_SAML_2_0, principal, assertion.issued,
                                               assertion.expires, text);
        token->setGeneration(assertion.generation);
        return token;
    }

    RT::SmartPointer<TOKEN::ITokenValidationResult> checkValidity(const TOKEN::Token& token,
                                                                  const AttributeVector&) override
    {
        const time_t now = ::time(nullptr);
        TOKEN::TokenValidationStatus status = TOKEN::KESPA_TokenValid;
        if (now >= token->getExpiryTime())
            status = TOKEN::KESPA_TokenExpired;
        else if (now + 300 < token->getIssueTime())
            status = TOKEN::KESPA_TokenNotYetValid;
        else if (token->getPrincipal()->getAuthorityType() == Context::LOCAL_AUTHORITY_TYPE) {
            std::lock_guard<std::mutex> guard(context().lock());
            requireOpen();
            if (staleLocked(*token))
                status = TOKEN::KESPA_TokenPrincipalUnknown;
        }
        return new TOKEN::ITokenValidationResult(status);
    }

    std::string retrieveSigningCertificate() override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        return context().signingCertificatePem();
    }
};

class OptionsManager : public IOptionsManager {
public:
    explicit OptionsManager(const std::string& application) : _application(application) {}

    std::string getOption(const std::string& name, const std::string& defaultValue) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        auto found = context().data().options.find(_key(name));
        return found == context().data().options.end() ? defaultValue : found->second;
    }

    void setOption(const std::string& name, const std::string& value) override
    {
        checkText("An option name", name, 256);
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        StoreData changed = context().data();
        changed.options[_key(name)] = value;
        context().commit(CONFIG, changed);
    }

    std::vector<std::string> listOptionNames(const std::string& prefix) override
    {
        std::lock_guard<std::mutex> guard(context().lock());
        requireOpen();
        std::vector<std::string> names;
        const std::string start = _key(prefix);
        for (const auto& option : context().data().options)
            if (option.first.compare(0, start.size(), start) == 0)
                names.push_back(option.first.substr(_application.size() + 1));
        return names;
    }

    RT::SmartPointer<OPTION::IOptions> createOptions(const std::string& type, const AttributeVector&) override
    {
        return newOptions(type);
    }

    RT::SmartPointer<OPTION::IOptions> retrieveOptions(const std::string& type, const std::string& name,
                                                       const AttributeVector&) override
    {
        return storedOptions(type, name);
    }

    RT::SmartPointer<OPTION::IOptions> retrieveOptions(const CFG::ConfigId& config,
                                                       const AttributeVector&) override
    {
        return storedOptions(config.checkDeref()->getClassId()->getClassName(), config->getConfigName());
    }

    void saveOptions(const RT::SmartPointer<OPTION::IOptions>& options, const std::string& name) override
    {
        saveStoredOptions(options, name);
    }

    Vector<CFG::ConfigId> listOptions(const std::string& type, const AttributeVector&) override
    {
        return listStoredOptions(type);
    }

    void deleteOptions(const std::string& type, const std::string& name) override
    {
        deleteStoredOptions(type, name);
    }

private:
    std::string _key(const std::string& name) const { return _application + "\t" + name; }
    std::string _application;
};

class ServiceManager : public IServiceManager {
public:
    RT::SmartPointer<SVC::IService> retrieveService(const std::string& name,
                                                    const AttributeVector& attributes) override
    {
        requireOpen();
        if (name == "UserManagement") {
            const Attribute authority = Attributes::findAttribute(attributes, "UMSAuthorityName");
            if (authority && authority->getValue() != Context::LOCAL_AUTHORITY) {
                const ExternalAuthorityRef external = findExternalAuthority(authority->getValue(), "");
                return external ? RT::SmartPointer<SVC::IService>(external->userManagement())
                                : RT::SmartPointer<SVC::IService>();
            }
            return new UserManagementService();
        }
        std::lock_guard<std::mutex> guard(_lock);
        auto found = _services.find(name);
        if (found != _services.end())
            return found->second;
        RT::SmartPointer<SVC::IService> service;
        if (name == "Authentication")
            service = new AuthenticationService();
        else if (name == "RoleManagement")
            service = new RoleManagement();
        else if (name == "TokenService")
            service = new TokenService();
        else if (name == "Configuration")
            service = new ConfigurationService();
        else if (name == "Lockbox")
            service = new LockboxService();
        else if (name == "Logging")
            service = new LogService();
        else if (name == "CertificateManagement")
            service = CERT::createCertificateService();
        if (service)
            _services[name] = service;
        return service;
    }

private:
    std::mutex _lock;
    std::map<std::string, RT::SmartPointer<SVC::IService>> _services;
};

class Application : public APP::IApplication {
public:
    void assignProperty(const std::string& name, const std::string& value) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _properties[name] = value;
    }
    std::string retrieveProperty(const std::string& name,
                                 const std::string& defaultValue) const override
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto found = _properties.find(name);
        return found == _properties.end() ? defaultValue : found->second;
    }
    void assignBootstrapPath(const std::string& directory) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _bootstrap = directory;
    }
    std::string retrieveBootstrapPath() const override
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _bootstrap;
    }
    void setLogProvider(LogProvider* provider) override { setToolkitLogProvider(provider); }
    RT::SmartPointer<IServiceManager> getServiceManager() override
    {
        const std::string bootstrap = retrieveBootstrapPath();
        {
            std::lock_guard<std::mutex> guard(context().lock());
            if (!context().isOpen() || context().directory() != bootstrap)
                KESPA_THROW(IOException, "The lockbox of " + bootstrap + " is not open");
        }
        std::lock_guard<std::mutex> guard(_lock);
        if (!_manager)
            _manager = makeServiceManager();
        return _manager;
    }

private:
    mutable std::mutex _lock;
    std::map<std::string, std::string> _properties;
    std::string _bootstrap;
    RT::SmartPointer<IServiceManager> _manager;
};

}  // namespace

RT::SmartPointer<IServiceManager> newServiceManager()
{
    return new ServiceManager();
}

TOKEN::Token newNativeToken(const AUTHN::Identity& principal, const std::vector<std::string>& groups,
                            const std::string& generation)
{
    const time_t now = ::time(nullptr);
    std::lock_guard<std::mutex> guard(context().lock());
    requireOpen();
    const std::string text =
        nativeText(TOKEN::KESPA_TOKEN_TYPE_NATIVE, principal, now, now + kTokenLifetime, groups, generation);
    TOKEN::Token token =
        new TOKEN::IToken(TOKEN::KESPA_TOKEN_TYPE_NATIVE, principal, now, now + kTokenLifetime, text);
    token->setGroups(groups);
    token->setGeneration(generation);
    return token;
}

bool staleLocked(const TOKEN::IToken& token)
{
    const AUTHN::Identity principal = token.getPrincipal();
    if (principal->getAuthorityType() != Context::LOCAL_AUTHORITY_TYPE ||
        principal->getAuthorityName() != Context::LOCAL_AUTHORITY)
        return false;
    const auto found = context().data().users.find(principal->getAccountName());
    return found == context().data().users.end() || token.getGeneration().empty() ||
           found->second.generation() != token.getGeneration();
}

std::string UserRecord::generation() const
{
    if (hash.empty())
        return std::string();
    const std::string labelled = "kespa account generation\n" + hash;
    const Bytes digest = sha256(reinterpret_cast<const unsigned char*>(labelled.data()), labelled.size());
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < 16 && i < digest.size(); ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

PasswordPolicy PasswordPolicy::of(const StoreData& data)
{
    PasswordPolicy policy;
    const RT::SmartPointer<OPTION::IOptions> rules = optionsFromTexts("LocalDirectory", localSettings(data));
    for (const RT::SmartPointer<OPTION::ISetting>& setting : rules->retrieveSettings()) {
        const std::string name = setting->retrieveSettingName();
        const auto* number = dynamic_cast<const OPTION::IIntegerSetting*>(setting.get());
        const auto* flag = dynamic_cast<const OPTION::IBooleanSetting*>(setting.get());
        if (number != nullptr && name == "PasswordDays")
            policy.expireAfterDays = number->getValue();
        else if (number != nullptr && name == "PasswordLength")
            policy.minimumLength = static_cast<size_t>(std::max(0, number->getValue()));
        else if (number != nullptr && name == "MaxPasswordLength")
            policy.maximumLength = static_cast<size_t>(std::max(0, number->getValue()));
        else if (number != nullptr && name == "NumPasswords")
            policy.historyCount = number->getValue();
        else if (flag != nullptr && name == "SpecialCharsRequired")
            policy.specialRequired = flag->getValue();
        else if (flag != nullptr && name == "AlphaNumericRequired")
            policy.alphaNumericMixRequired = flag->getValue();
        else if (flag != nullptr && name == "MixedCaseRequired")
            policy.mixedCaseRequired = flag->getValue();
    }
    return policy;
}

void PasswordPolicy::check(const std::string& password, const UserRecord* user) const
{
    if (password.size() < minimumLength)
        KESPA_THROW(PolicyException, "The password is shorter than " + std::to_string(minimumLength) +
                                         " characters");
    if (password.size() > maximumLength)
        KESPA_THROW(PolicyException, "The password is longer than " + std::to_string(maximumLength) +
                                         " characters");
    bool lower = false, upper = false, digit = false, special = false, alpha = false;
    for (char c : password) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            KESPA_THROW(PolicyException, "The password holds control characters");
        lower |= std::islower(u) != 0;
        upper |= std::isupper(u) != 0;
        digit |= std::isdigit(u) != 0;
        alpha |= std::isalpha(u) != 0;
        special |= !std::isalnum(u);
    }
    if (specialRequired && !special)
        KESPA_THROW(PolicyException, "The password needs a special character");
    if (alphaNumericMixRequired && !(alpha && digit))
        KESPA_THROW(PolicyException, "The password needs both letters and digits");
    if (mixedCaseRequired && !(lower && upper))
        KESPA_THROW(PolicyException, "The password needs upper-case and lower-case letters");
    if (user != nullptr && historyCount > 0) {
        if (verifyPassword(password, user->hash))
            KESPA_THROW(PolicyException, "The password was used before");
        for (size_t i = 0; i < user->history.size() && i < static_cast<size_t>(historyCount); ++i)
            if (verifyPassword(password, user->history[i]))
                KESPA_THROW(PolicyException, "The password was used before");
    }
}

void checkUserName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        KESPA_THROW(InvalidArgumentException, "A user name must be 1 to 64 characters long");
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            KESPA_THROW(InvalidArgumentException, "A user name must not hold control characters");
        if (c == '/' || c == '\\' || c == '@' || c == ':')
            KESPA_THROW(InvalidArgumentException,
                        std::string("A user name must not hold the character ") + c);
    }
}

void toolkitLog(LOG::Level, const std::string& text)
{
    g_logProvider.load()->log(text);
}

void setToolkitLogProvider(LogProvider* provider)
{
    g_logProvider.store(provider != nullptr ? provider : &g_defaultLogProvider);
}

}  // namespace INTERNAL

namespace TOKEN {
const char* const KESPA_TOKEN_TYPE_NATIVE = "KESPA_TOKEN_TYPE_NATIVE";
const char* const KESPA_TOKEN_TYPE_SAML_2_0 = "KESPA_TOKEN_TYPE_SAML_2_0";
}  // namespace TOKEN

RT::SmartPointer<APP::IApplication> getApplication(
    const RT::SmartPointer<APP::IApplicationId>& applicationId)
{
    static std::mutex lock;
    static std::map<std::string, RT::SmartPointer<APP::IApplication>>* applications =
        new std::map<std::string, RT::SmartPointer<APP::IApplication>>();
    std::lock_guard<std::mutex> guard(lock);
    RT::SmartPointer<APP::IApplication>& application =
        (*applications)[applicationId->getApplicationName()];
    if (!application)
        application = new INTERNAL::Application();
    return application;
}

RT::SmartPointer<IOptionsManager> getOptionsManager(
    const RT::SmartPointer<APP::IApplicationId>& applicationId)
{
    return new INTERNAL::OptionsManager(applicationId->getApplicationName());
}

}  // namespace KESPA
