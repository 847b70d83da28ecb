#include "KespaLdap.h"

#include <ldap.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/time.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "KespaInternal.h"
#include "KespaOptions.h"

namespace KESPA {
namespace INTERNAL {

namespace {

// libldap's debug bits that print whole messages, and so a bind password.
const int kPacketDebugBits = 0x0002 | 0x0010;

std::string setting(const std::map<std::string, std::string>& settings, const char* name)
{
    auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

int number(const std::map<std::string, std::string>& settings, const char* name, int fallback)
{
    const std::string text = setting(settings, name);
    return text.empty() ? fallback : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void wipe(std::string& secret)
{
    if (!secret.empty())
        OPENSSL_cleanse(&secret[0], secret.size());
    secret.clear();
}

// Attribute and class names go into filters as they stand, so they are
// held to the characters of an attribute description.
bool isDescription(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.' || c == ';'))
            return false;
    return true;
}

bool isHostName(const std::string& text)
{
    if (text.empty() || text.size() > 255)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.' || c == '_' || c == ':' || c == '[' || c == ']'))
            return false;
    return true;
}

struct Entry {
    std::string dn;
    std::map<std::string, std::vector<std::string>> values;
    std::string first(const std::string& attribute) const
    {
        for (const auto& value : values)
            if (::strcasecmp(value.first.c_str(), attribute.c_str()) == 0 && !value.second.empty())
                return value.second.front();
        return std::string();
    }
};

struct Config {
    std::string name;
    std::string protocol, server, bindDN, bindPassword, userSearchPath, groupSearchPath;
    std::string userIdAttribute, groupNameAttribute, userObjectClass, groupObjectClass, groupMemberAttribute;
    std::string certificateFile, clientCertificate, clientKeyFile, clientKeyPassword;
    int port = 389, timeoutMs = 30000, debugLevel = 0;

    ~Config()
    {
        wipe(bindPassword);
        wipe(clientKeyPassword);
    }
};

[[noreturn]] void unreachable(const Config& config, const std::string& what, int rc)
{
    KESPA_THROW(IOException, "The LDAP server " + config.server + ":" + std::to_string(config.port) + " of " +
                                 config.name + " cannot be reached (" + what + ": " + ldap_err2string(rc) +
                                 ")");
}

bool isConnectionFailure(int rc)
{
    return rc == LDAP_SERVER_DOWN || rc == LDAP_TIMEOUT || rc == LDAP_CONNECT_ERROR || rc == LDAP_UNAVAILABLE ||
           rc == LDAP_BUSY;
}

// One connection, for one operation of the authority.
class Connection {
public:
    explicit Connection(const Config& config) : _config(config)
    {
        const std::string uri = config.protocol + "://" + config.server + ":" + std::to_string(config.port);
        int rc = ldap_initialize(&_handle.ld, uri.c_str());
        _ld = _handle.ld;
        if (rc != LDAP_SUCCESS)
            unreachable(config, "initialize", rc);
        const int version = LDAP_VERSION3;
        ldap_set_option(_ld, LDAP_OPT_PROTOCOL_VERSION, &version);
        ldap_set_option(_ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        struct timeval timeout;
        timeout.tv_sec = config.timeoutMs / 1000;
        timeout.tv_usec = (config.timeoutMs % 1000) * 1000;
        ldap_set_option(_ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
        ldap_set_option(_ld, LDAP_OPT_TIMEOUT, &timeout);
        // libldap writes its debug lines by its process-wide level.
        const int debug = config.debugLevel & ~kPacketDebugBits;
        {
            static std::mutex lock;
            std::lock_guard<std::mutex> guard(lock);
            int current = 0;
            ldap_get_option(nullptr, LDAP_OPT_DEBUG_LEVEL, &current);
            if (current != debug)
                ldap_set_option(nullptr, LDAP_OPT_DEBUG_LEVEL, &debug);
        }
        if (config.protocol == "ldaps")
            _secure();
    }


    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The result code of a simple bind; a connection failure throws.
    int bind(const std::string& dn, const std::string& password)
    {
        struct berval credentials;
        credentials.bv_val = const_cast<char*>(password.data());
        credentials.bv_len = password.size();
        const int rc = ldap_sasl_bind_s(_ld, dn.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr,
                                        nullptr);
        if (isConnectionFailure(rc))
            unreachable(_config, "bind", rc);
        return rc;
    }

    // The search bind of the configuration: anonymous without a bind DN.
    void searchBind()
    {
        if (_config.bindDN.empty())
            return;
        if (_config.bindPassword.empty())
            KESPA_THROW(InvalidArgumentException,
                        "The LDAP configuration " + _config.name + " has a bind DN but no bind password");
        const int rc = bind(_config.bindDN, _config.bindPassword);
        if (rc != LDAP_SUCCESS)
            unreachable(_config, "bind as " + _config.bindDN, rc);
    }

    // Entries under base that match the filter; limit 0: no limit. With
    // overflow set, a search that finds more than limit entries sets it
    // instead of failing.
    std::vector<Entry> search(const std::string& base, const std::string& filter,
                              const std::vector<std::string>& attributes, int limit, bool* overflow)
    {
        std::vector<char*> names;
        for (const std::string& attribute : attributes)
            names.push_back(const_cast<char*>(attribute.c_str()));
        names.push_back(nullptr);
        struct timeval timeout;
        timeout.tv_sec = _config.timeoutMs / 1000;
        timeout.tv_usec = (_config.timeoutMs % 1000) * 1000;
        LDAPMessage* result = nullptr;
        const int rc = ldap_search_ext_s(_ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), names.data(), 0,
                                         nullptr, nullptr, &timeout, limit, &result);
        std::unique_ptr<LDAPMessage, int (*)(LDAPMessage*)> held(result, ldap_msgfree);
        if (isConnectionFailure(rc))
            unreachable(_config, "search", rc);
        if (rc == LDAP_SIZELIMIT_EXCEEDED && overflow != nullptr)
            *overflow = true;
        else if (rc == LDAP_NO_SUCH_OBJECT)
            return std::vector<Entry>();
        else if (rc != LDAP_SUCCESS)
            KESPA_THROW(UnexpectedException, "The LDAP search under " + base + " of " + _config.name +
                                                 " failed: " + ldap_err2string(rc));
        std::vector<Entry> entries;
        for (LDAPMessage* message = ldap_first_entry(_ld, result); message != nullptr;
             message = ldap_next_entry(_ld, message)) {
            Entry entry;
            char* dn = ldap_get_dn(_ld, message);
            if (dn != nullptr) {
                entry.dn = dn;
                ldap_memfree(dn);
            }
            for (const std::string& attribute : attributes) {
                struct berval** values = ldap_get_values_len(_ld, message, attribute.c_str());
                if (values == nullptr)
                    continue;
                std::vector<std::string>& texts = entry.values[attribute];
                for (int i = 0; values[i] != nullptr; ++i)
                    texts.emplace_back(values[i]->bv_val, values[i]->bv_len);
                ldap_value_free_len(values);
            }
            entries.push_back(entry);
        }
        return entries;
    }

private:
    void _secure()
    {
        const int demand = LDAP_OPT_X_TLS_DEMAND;
        ldap_set_option(_ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
        if (!_config.certificateFile.empty())
            ldap_set_option(_ld, LDAP_OPT_X_TLS_CACERTFILE, _config.certificateFile.c_str());
        if (_config.clientCertificate.empty() && _config.clientKeyFile.empty()) {
            _newContext();
            return;
        }
        // libldap keeps part of a TLS context with a client certificate past
        // the context's end, so one context per certificate and key is made
        // and shared.
        const Bytes digest = sha256(reinterpret_cast<const unsigned char*>(_config.clientKeyPassword.data()),
                                    _config.clientKeyPassword.size());
        const std::string key = _config.name + "\n" + _config.certificateFile + "\n" + _config.clientCertificate +
                                "\n" + _config.clientKeyFile + "\n" + std::string(digest.begin(), digest.end());
        static std::mutex lock;
        static std::map<std::string, void*>* contexts = new std::map<std::string, void*>();
        std::lock_guard<std::mutex> guard(lock);
        auto found = contexts->find(key);
        if (found != contexts->end()) {
            ldap_set_option(_ld, LDAP_OPT_X_TLS_CTX, found->second);
            return;
        }
        if (_config.clientKeyPassword.empty()) {
            if (!_config.clientCertificate.empty())
                ldap_set_option(_ld, LDAP_OPT_X_TLS_CERTFILE, _config.clientCertificate.c_str());
            if (!_config.clientKeyFile.empty())
                ldap_set_option(_ld, LDAP_OPT_X_TLS_KEYFILE, _config.clientKeyFile.c_str());
            _newContext();
        } else {
            _encryptedKey();
            _newContext();
            ldap_set_option(_ld, LDAP_OPT_X_TLS_KEY, nullptr);
            ldap_set_option(_ld, LDAP_OPT_X_TLS_CERT, nullptr);
        }
        void* context = nullptr;
        if (ldap_get_option(_ld, LDAP_OPT_X_TLS_CTX, &context) == LDAP_OPT_SUCCESS && context != nullptr)
            (*contexts)[key] = context;
    }

    void _newContext()
    {
        const int client = 0;
        const int rc = ldap_set_option(_ld, LDAP_OPT_X_TLS_NEWCTX, &client);
        if (rc != LDAP_OPT_SUCCESS)
            unreachable(_config, "TLS set-up", rc);
    }

    // libldap reads no enciphered key file: the key is opened here and
    // handed over in memory, with its certificate, both as DER.
    void _encryptedKey()
    {
        FILE* file = std::fopen(_config.clientKeyFile.c_str(), "r");
        if (file == nullptr)
            KESPA_THROW(IOException, "The client key file " + _config.clientKeyFile + " cannot be read");
        EVP_PKEY* key =
            PEM_read_PrivateKey(file, nullptr, nullptr, const_cast<char*>(_config.clientKeyPassword.c_str()));
        std::fclose(file);
        if (key == nullptr)
            KESPA_THROW(IOException, "The client key file " + _config.clientKeyFile +
                                         " cannot be opened with its password");
        unsigned char* der = nullptr;
        const int length = i2d_PrivateKey(key, &der);
        EVP_PKEY_free(key);
        if (length <= 0)
            KESPA_THROW(UnexpectedException, "The client key cannot be converted");
        struct berval value;
        value.bv_val = reinterpret_cast<char*>(der);
        value.bv_len = static_cast<ber_len_t>(length);
        ldap_set_option(_ld, LDAP_OPT_X_TLS_KEY, &value);
        OPENSSL_clear_free(der, static_cast<size_t>(length));

        file = std::fopen(_config.clientCertificate.c_str(), "r");
        X509* certificate = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
        if (file != nullptr)
            std::fclose(file);
        if (certificate == nullptr)
            KESPA_THROW(IOException, "The client certificate file " + _config.clientCertificate + " cannot be read");
        unsigned char* certificateDer = nullptr;
        const int certificateLength = i2d_X509(certificate, &certificateDer);
        X509_free(certificate);
        if (certificateLength <= 0)
            KESPA_THROW(UnexpectedException, "The client certificate cannot be converted");
        value.bv_val = reinterpret_cast<char*>(certificateDer);
        value.bv_len = static_cast<ber_len_t>(certificateLength);
        ldap_set_option(_ld, LDAP_OPT_X_TLS_CERT, &value);
        OPENSSL_free(certificateDer);
    }

    // Unbound also when the constructor fails.
    struct Handle {
        LDAP* ld = nullptr;
        ~Handle()
        {
            if (ld != nullptr)
                ldap_unbind_ext_s(ld, nullptr, nullptr);
        }
    };

    const Config& _config;
    Handle _handle;
    LDAP* _ld = nullptr;
};

class LdapAuthority;

class LdapUserManagement : public UAM::IUserManagementService {
public:
    explicit LdapUserManagement(const RT::SmartPointer<LdapAuthority>& authority) : _authority(authority) {}
    std::string getServiceName() const override { return "UserManagement"; }
    UAM::User createUser(const std::string&, const std::string&) override { _readOnly(); }
    UAM::User retrieveUser(const std::string& name) override;
    UAM::User retrieveGroup(const std::string& name) override;
    void saveUser(const UAM::User&) override { _readOnly(); }
    void deleteUser(const std::string&) override { _readOnly(); }
    void listUsers(const AttributeVector& attributes, Set<AUTHN::Identity>& users) override;
    void listGroups(const AttributeVector& attributes, Set<AUTHN::Identity>& groups) override;
    void setUserPassword(const std::string&, const std::string&, const std::string&) override { _readOnly(); }
    void resetUserPassword(const std::string&, const std::string&) override { _readOnly(); }
    AttributeVector listServiceAttributes(const AttributeVector& attributes) override;

private:
    [[noreturn]] static void _readOnly()
    {
        KESPA_THROW(AccessDeniedException, "The accounts of an LDAP directory are not changed through it");
    }
    RT::SmartPointer<LdapAuthority> _authority;
};

int limitOf(const AttributeVector& attributes)
{
    const Attribute maximum = Attributes::findAttribute(attributes, "KESPA_UAM_MAX_ENTRIES");
    if (!maximum)
        return 0;
    const std::vector<std::string>& values = maximum->getValues();
    const long limit = values.empty() ? -1 : std::strtol(values.back().c_str(), nullptr, 10);
    return limit < 0 ? 0 : static_cast<int>(limit);
}

class LdapAuthority : public ExternalAuthority {
public:
    LdapAuthority(const std::string& name, const std::map<std::string, std::string>& settings)
    {
        _config.name = name;
        _config.protocol = setting(settings, "protocol");
        if (_config.protocol.empty())
            _config.protocol = "ldap";
        _config.server = setting(settings, "serverName");
        _config.port = number(settings, "portNumber", 389);
        _config.bindDN = setting(settings, "bindDN");
        _config.bindPassword = setting(settings, "bindPassword");
        _config.userSearchPath = setting(settings, "userSearchPath");
        _config.groupSearchPath = setting(settings, "groupSearchPath");
        _config.userIdAttribute = setting(settings, "userIdAttribute");
        _config.groupNameAttribute = setting(settings, "groupNameAttribute");
        _config.userObjectClass = setting(settings, "userObjectClass");
        _config.groupObjectClass = setting(settings, "groupObjectClass");
        _config.groupMemberAttribute = setting(settings, "groupMemberAttribute");
        _config.certificateFile = setting(settings, "certificateFile");
        _config.clientCertificate = setting(settings, "clientCertificate");
        _config.clientKeyFile = setting(settings, "clientKeyFile");
        _config.clientKeyPassword = setting(settings, "clientKeyPassword");
        _config.timeoutMs = number(settings, "ldapTimeout", 30000);
        _config.debugLevel = number(settings, "ldapDebugLevel", 0);
        _configId = new CFG::IConfigId(createClassId("LDAP", 1), name);
    }

    std::string name() const override { return _config.name; }
    std::string type() const override { return "LDAP"; }
    CFG::ConfigId configId() const override { return _configId; }

    bool signIn(const std::string& user, const std::string&, const std::string& password, std::string& account,
                std::vector<std::string>& groups) override
    {
        groups.clear();
        // A simple bind with an empty password is an anonymous bind that
        // succeeds: it never reaches the server.
        if (user.empty() || password.empty())
            return false;
        Connection connection(_checked());
        connection.searchBind();
        bool twice = false;
        const std::vector<Entry> found = _findUser(connection, user, &twice);
        if (found.size() != 1 || twice) {
            if (found.size() > 1 || twice)
                toolkitLog(LOG::KESPA_LOG_WARNING, "The LDAP account " + user + " of " + _config.name +
                                                       " is held more than once");
            return false;
        }
        // The groups are read with the search bind, before the bind as the
        // user changes the connection's rights.
        const std::string filter = "(&(objectClass=" + _config.groupObjectClass + ")(" +
                                   _config.groupMemberAttribute + "=" + ldapFilterValue(found[0].dn) + "))";
        std::vector<std::string> names;
        for (const Entry& group :
             connection.search(_config.groupSearchPath, filter, {_config.groupNameAttribute}, 0, nullptr)) {
            const std::string name = group.first(_config.groupNameAttribute);
            if (!name.empty())
                names.push_back(name);
        }
        if (connection.bind(found[0].dn, password) != LDAP_SUCCESS)
            return false;
        account = found[0].first(_config.userIdAttribute);
        groups = names;
        return true;
    }

    RT::SmartPointer<UAM::IUserManagementService> userManagement() override
    {
        return new LdapUserManagement(RT::SmartPointer<LdapAuthority>(this));
    }

    UAM::User retrieveAccount(const std::string& name, bool group)
    {
        if (name.empty())
            KESPA_THROW(InvalidArgumentException, "An LDAP account name must not be empty");
        Connection connection(_checked());
        connection.searchBind();
        if (!group)
            return new UAM::IUser(_identity(_uniqueUser(connection, name).first(_config.userIdAttribute),
                                            AUTHN::IAccountId::USER),
                                  {});
        bool twice = false;
        const std::vector<Entry> found =
            connection.search(_config.groupSearchPath, _filter(_config.groupObjectClass, _config.groupNameAttribute, name),
                              {_config.groupNameAttribute}, 2, &twice);
        _unique(found, twice, name, "Group");
        return new UAM::IUser(_identity(found[0].first(_config.groupNameAttribute), AUTHN::IAccountId::GROUP), {});
    }

    void listAccounts(const AttributeVector& attributes, Set<AUTHN::Identity>& accounts, bool group)
    {
        Connection connection(_checked());
        connection.searchBind();
        const std::string& base = group ? _config.groupSearchPath : _config.userSearchPath;
        const std::string& objectClass = group ? _config.groupObjectClass : _config.userObjectClass;
        const std::string& attribute = group ? _config.groupNameAttribute : _config.userIdAttribute;
        bool overflow = false;
        for (const Entry& entry : connection.search(base, "(objectClass=" + objectClass + ")", {attribute},
                                                    limitOf(attributes), &overflow)) {
            const std::string name = entry.first(attribute);
            if (!name.empty())
                accounts.insert(_identity(name, group ? AUTHN::IAccountId::GROUP : AUTHN::IAccountId::USER));
        }
    }

private:
    const Config& _checked() const
    {
        if (!isHostName(_config.server))
            KESPA_THROW(InvalidArgumentException,
                        "The server name of the LDAP configuration " + _config.name + " is not a host name");
        if (_config.protocol != "ldap" && _config.protocol != "ldaps")
            KESPA_THROW(InvalidArgumentException, "Unknown LDAP protocol " + _config.protocol);
        for (const std::string* description :
             {&_config.userIdAttribute, &_config.groupNameAttribute, &_config.userObjectClass,
              &_config.groupObjectClass, &_config.groupMemberAttribute})
            if (!isDescription(*description))
                KESPA_THROW(InvalidArgumentException, "The LDAP configuration " + _config.name +
                                                          " names an attribute or class that is no name: \"" +
                                                          *description + "\"");
        return _config;
    }

    static std::string _filter(const std::string& objectClass, const std::string& attribute, const std::string& value)
    {
        return "(&(objectClass=" + objectClass + ")(" + attribute + "=" + ldapFilterValue(value) + "))";
    }

    std::vector<Entry> _findUser(Connection& connection, const std::string& name, bool* twice)
    {
        return connection.search(_config.userSearchPath,
                                 _filter(_config.userObjectClass, _config.userIdAttribute, name),
                                 {_config.userIdAttribute}, 2, twice);
    }

    void _unique(const std::vector<Entry>& found, bool twice, const std::string& name, const char* kind) const
    {
        if (found.size() > 1 || twice)
            KESPA_THROW(LogicException, std::string("The LDAP ") + (kind[0] == 'U' ? "user " : "group ") + name +
                                            " is held more than once by " + _config.name);
        if (found.empty())
            throw EXCEPTIONS::ObjectNotFoundException(
                "", name, kind, -1, nullptr,
                ("The LDAP server of " + _config.name + " holds no account " + name).c_str(), __FILE__, __LINE__,
                __func__);
    }

    Entry _uniqueUser(Connection& connection, const std::string& name)
    {
        bool twice = false;
        const std::vector<Entry> found = _findUser(connection, name, &twice);
        _unique(found, twice, name, "User");
        return found[0];
    }

    AUTHN::Identity _identity(const std::string& account, AUTHN::IAccountId::Kind kind) const
    {
        return createIdentity(new IAuthorityId(_config.name, "LDAP", _configId), createAccountId(account, kind));
    }

    Config _config;
    CFG::ConfigId _configId;
};

AttributeVector LdapUserManagement::listServiceAttributes(const AttributeVector&)
{
    return AttributeVector{Attributes::createAttribute("KESPA_UAM_AUTH_NAME", _authority->name())};
}

UAM::User LdapUserManagement::retrieveUser(const std::string& name)
{
    return _authority->retrieveAccount(name, false);
}

UAM::User LdapUserManagement::retrieveGroup(const std::string& name)
{
    return _authority->retrieveAccount(name, true);
}

void LdapUserManagement::listUsers(const AttributeVector& attributes, Set<AUTHN::Identity>& users)
{
    _authority->listAccounts(attributes, users, false);
}

void LdapUserManagement::listGroups(const AttributeVector& attributes, Set<AUTHN::Identity>& groups)
{
    _authority->listAccounts(attributes, groups, true);
}

}  // namespace

std::string ldapFilterValue(const std::string& value)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : value) {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            const unsigned char u = static_cast<unsigned char>(c);
            out += '\\';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

ExternalAuthorityRef newLdapAuthority(const std::string& name, const std::map<std::string, std::string>& settings)
{
    return new LdapAuthority(name, settings);
}

void appendLdapAuthorities(std::vector<ExternalAuthorityRef>& authorities)
{
    for (auto& stored : storedOptionValues("LDAP")) {
        authorities.push_back(newLdapAuthority(stored.first, stored.second));
        for (auto& value : stored.second)
            wipe(value.second);
    }
}

}  // namespace INTERNAL
}  // namespace KESPA
