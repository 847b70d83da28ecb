// In-memory security services for tests: a security manager whose
// authenticator checks accounts held in a FakeSecurityState, whose user
// manager and LDAP configuration manager change that state and refuse what
// a plug-in would refuse with the security exceptions, and which records
// every call as one line ("name arg|arg|...") for tests to read back.
// Used by the test security plug-in and directly by tests. Thread-safe.
#ifndef FAKE_SECURITY_H
#define FAKE_SECURITY_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ISecurityManager.h"
#include "IChoiceCredential.h"
#include "IContext.h"
#include "ILDAPRoleMappingEntity.h"
#include "ILDAPServer.h"
#include "ISecurityToken.h"
#include "IStringCredential.h"
#include "SecurityException.h"
#include "WXNValSlist.h"
#include "WexaSecurityRole.h"

namespace fakesec {

inline std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

struct Account {
    std::string password;
    std::string role;
};

struct Server {
    std::string configName, protocol, serverName, bindDn, userSearchPath, groupSearchPath,
        userIdAttribute, groupNameAttribute, userObjectClass, groupObjectClass, groupMemberAttribute,
        certificateFile, clientCertificate, clientKeyFile;
    int port = 0, timeout = 0, debugLevel = 0;
};

struct Mapping {
    unsigned int id = 0;
    std::string configName, name, role;
    qumo::security::ILDAPRoleMappingEntity::RoleMappingType type =
        qumo::security::ILDAPRoleMappingEntity::UNKNOWN;
};

struct FakeSecurityState {
    std::mutex lock;
    std::string adminUser;  // the only account allowed to administer
    std::map<std::string, Account> accounts;
    std::vector<Server> servers;
    std::vector<Mapping> mappings;
    unsigned int nextMappingId = 1;
    std::vector<std::string> calls;

    void record(const std::string& call) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(call);
    }
    std::vector<std::string> takeCalls() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

typedef std::shared_ptr<FakeSecurityState> StatePtr;

class FakeToken : public qumo::security::ISecurityToken {
public:
    explicit FakeToken(const std::string& user) : _user(user) {}
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override {
        if (str(attribute) != "user")
            return false;
        value = _user.c_str();
        return true;
    }
    WXNString toString() const override { return WXNString(("user:" + _user).c_str()); }
    const std::string& user() const { return _user; }

private:
    std::string _user;
};

inline std::string userOf(const qumo::security::ISecurityToken& token)
{
    const FakeToken* t = dynamic_cast<const FakeToken*>(&token);
    return t != nullptr ? t->user() : std::string();
}

// Refuses a caller who is not the administrator.
inline void requireAdmin(FakeSecurityState& s, const qumo::security::ISecurityToken& token,
                         const char* where)
{
    std::lock_guard<std::mutex> g(s.lock);
    if (s.adminUser.empty() || userOf(token) != s.adminUser)
        throw qumo::security::AccessDeniedException("FakeSecurity.h", where, "caller is not the administrator");
}

class FakeAuthenticator : public qumo::security::IAuthenticator {
public:
    explicit FakeAuthenticator(StatePtr s) : _s(s) {}
    WXNSmrPtr<qumo::security::ISecurityToken> authenticate(WXNString const& user, WXNString const& password,
                                                           WXNString const& host) const override {
        _s->record("authenticate " + str(user) + "|" + str(password) + "|" + str(host));
        std::lock_guard<std::mutex> g(_s->lock);
        auto it = _s->accounts.find(str(user));
        if (it == _s->accounts.end() || it->second.password != str(password))
            return WXNSmrPtr<qumo::security::ISecurityToken>();
        return WXNSmrPtr<qumo::security::ISecurityToken>(new FakeToken(str(user)));
    }
    WXNSmrPtr<qumo::security::ISecurityToken> authenticate_digest(WXNString const&, WXNString const&) const override {
        return WXNSmrPtr<qumo::security::ISecurityToken>();
    }
    WXNSmrPtr<qumo::security::ISecurityToken> authenticate_certificate(
        qumo::security::ICertificate const&) const override {
        return WXNSmrPtr<qumo::security::ISecurityToken>();
    }
    bool validateCertificate(qumo::security::ICertificate const&) const override { return false; }
    bool authorize(WXNString const&, WXNString const&, WXNString const&,
                   qumo::security::ISecurityToken const& token) const override {
        std::lock_guard<std::mutex> g(_s->lock);
        return !_s->adminUser.empty() && userOf(token) == _s->adminUser;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const&, WXNSmrPtr<qumo::security::ISecurityToken> const& token,
                   WXNSmrPtr<IWexaOperation> const&) const override {
        return !token.IsNull() && authorize(WXNString(), WXNString(), WXNString(), *token);
    }
    bool authorizeClient(WXNString const&, WXNString const&, bool, bool isLoopback) const override {
        return isLoopback;
    }
    WXNSmrPtr<qumo::security::IContext> startAuthentication(WXNString const&,
                                                            qumo::security::CredentialsVector&) override {
        return WXNSmrPtr<qumo::security::IContext>();
    }
    qumo::security::IContext::AuthenticationStatus continueAuthentication(
        WXNSmrPtr<qumo::security::IContext>&) override {
        return qumo::security::IContext::AUTH_FAILED;
    }
    WXNSmrPtr<qumo::security::IContext> startGssAuthentication(qumo::security::IStringCredential const&) override {
        return WXNSmrPtr<qumo::security::IContext>();
    }
    qumo::security::IContext::AuthenticationStatus continueGssAuthentication(
        WXNSmrPtr<qumo::security::IContext>&) override {
        return qumo::security::IContext::AUTH_FAILED;
    }

private:
    StatePtr _s;
};

class FakeUserManager : public qumo::security::IUserManager {
public:
    typedef qumo::security::ISecurityToken Token;
    explicit FakeUserManager(StatePtr s) : _s(s) {}

    void createUser(WXNString const& user, WXNString const& password, WXNString const& role,
                    Token const& token, int passwordAge) override {
        _s->record("createUser " + str(user) + "|" + str(password) + "|" + str(role) + "|" + userOf(token) +
                   "|" + std::to_string(passwordAge));
        requireAdmin(*_s, token, "createUser");
        std::lock_guard<std::mutex> g(_s->lock);
        if (_s->accounts.count(str(user)) != 0)
            throw qumo::security::ObjectAlreadyExistsException("FakeSecurity.h", "createUser",
                                                               ("user " + str(user) + " exists").c_str());
        _s->accounts[str(user)] = Account{str(password), str(role)};
    }
    void deleteUser(WXNString const& user, Token const& token) override {
        requireAdmin(*_s, token, "deleteUser");
        std::lock_guard<std::mutex> g(_s->lock);
        if (_s->accounts.erase(str(user)) == 0)
            throw qumo::security::UserDoesntExistException("FakeSecurity.h", "deleteUser", str(user).c_str());
    }
    void changePassword(WXNString const& user, WXNString const& current, WXNString const& next,
                        Token const&) override {
        changePassword(user, current, next);
    }
    void setPasswordAge(WXNString const&, int, Token const&) override { unsupported("setPasswordAge"); }
    int getPasswordAge(WXNString const&, Token const&) override { unsupported("getPasswordAge"); }
    void changePassword(WXNString const& user, WXNString const& current, WXNString const& next) override {
        std::lock_guard<std::mutex> g(_s->lock);
        auto it = _s->accounts.find(str(user));
        if (it == _s->accounts.end())
            throw qumo::security::UserDoesntExistException("FakeSecurity.h", "changePassword", str(user).c_str());
        if (it->second.password != str(current))
            throw qumo::security::IncorrectPasswordException("FakeSecurity.h", "changePassword", str(user).c_str());
        it->second.password = str(next);
    }
    void setPasswordQuality(int, int, int, bool, bool, bool, int, Token const&) override {
        unsupported("setPasswordQuality");
    }
    void setPasswordQuality(qumo::security::PasswordQuality const&, Token const&) override {
        unsupported("setPasswordQuality");
    }
    void getPasswordQuality(int&, int&, int&, bool&, bool&, bool&, int&, Token const&) override {
        unsupported("getPasswordQuality");
    }
    void getPasswordQuality(qumo::security::PasswordQuality&, Token const&) override {
        unsupported("getPasswordQuality");
    }
    void resetPassword(WXNString const& user, WXNString const& password, Token const& token) override {
        _s->record("resetPassword " + str(user) + "|" + str(password) + "|" + userOf(token));
        requireAdmin(*_s, token, "resetPassword");
        std::lock_guard<std::mutex> g(_s->lock);
        auto it = _s->accounts.find(str(user));
        if (it == _s->accounts.end())
            throw qumo::security::UserDoesntExistException("FakeSecurity.h", "resetPassword", str(user).c_str());
        it->second.password = str(password);
    }
    void changeUserRole(WXNString const& user, WXNString const& role, Token const& token) override {
        requireAdmin(*_s, token, "changeUserRole");
        std::lock_guard<std::mutex> g(_s->lock);
        auto it = _s->accounts.find(str(user));
        if (it == _s->accounts.end())
            throw qumo::security::UserDoesntExistException("FakeSecurity.h", "changeUserRole", str(user).c_str());
        it->second.role = str(role);
    }
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(Token const& token) const override {
        requireAdmin(*_s, token, "listUsers");
        WXNSmrPtr<WXNValSlist<WXNString> > out(new WXNValSlist<WXNString>());
        std::lock_guard<std::mutex> g(_s->lock);
        for (const auto& a : _s->accounts)
            out->append(WXNString(a.first.c_str()));
        return out;
    }
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(WXNString const& user, Token const& token) const override {
        requireAdmin(*_s, token, "getUserRoles");
        std::lock_guard<std::mutex> g(_s->lock);
        auto it = _s->accounts.find(str(user));
        if (it == _s->accounts.end())
            throw qumo::security::UserDoesntExistException("FakeSecurity.h", "getUserRoles", str(user).c_str());
        WXNSmrPtr<WXNValSlist<WXNString> > out(new WXNValSlist<WXNString>());
        out->append(WXNString(it->second.role.c_str()));
        return out;
    }
    void createUserRole(WXNString const&, Token const&) override { unsupported("createUserRole"); }
    void registerCertificate(qumo::security::ICertificate const&, WXNString const&, Token const&) override {
        unsupported("registerCertificate");
    }
    void unregisterCertificate(qumo::security::ICertificate const&, Token const&) override {
        unsupported("unregisterCertificate");
    }
    void importCertificate(qumo::security::ICertificate const&, Token const&) override {
        unsupported("importCertificate");
    }
    void deleteCertificate(WXNString const&, WXNString const&, Token const&) override {
        unsupported("deleteCertificate");
    }
    void markCertificateTrusted(WXNString const&, WXNString const&, bool const&, Token const&) override {
        unsupported("markCertificateTrusted");
    }
    void assignPurpose(WXNString const&, WXNString const&, WXNString const&, Token const&) override {
        unsupported("assignPurpose");
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ICertificateInfo> > > listCertificates(Token const&) override {
        unsupported("listCertificates");
    }

private:
    [[noreturn]] static void unsupported(const char* what) {
        throw qumo::security::OperationFailedException("FakeSecurity.h", what, "not offered by the fake");
    }
    StatePtr _s;
};

class FakeLDAPServer : public qumo::security::ILDAPServer {
public:
    explicit FakeLDAPServer(const Server& s) : _s(s) {}
    void getConfigName(WXNString& v) const override { v = _s.configName.c_str(); }
    void getAuthorityName(WXNString& v) const override { v = ("ldap:" + _s.configName).c_str(); }
    void getBindDN(WXNString& v) const override { v = _s.bindDn.c_str(); }
    void getServerName(WXNString& v) const override { v = _s.serverName.c_str(); }
    void getUserSearchPath(WXNString& v) const override { v = _s.userSearchPath.c_str(); }
    void getGroupSearchPath(WXNString& v) const override { v = _s.groupSearchPath.c_str(); }
    void getUserObjectClass(WXNString& v) const override { v = _s.userObjectClass.c_str(); }
    void getGroupObjectClass(WXNString& v) const override { v = _s.groupObjectClass.c_str(); }
    void getUserIdAttribute(WXNString& v) const override { v = _s.userIdAttribute.c_str(); }
    void getGroupNameAttribute(WXNString& v) const override { v = _s.groupNameAttribute.c_str(); }
    void getGroupMemberAttribute(WXNString& v) const override { v = _s.groupMemberAttribute.c_str(); }
    void getTrustedCertificatesFile(WXNString& v) const override { v = _s.certificateFile.c_str(); }
    void getClientCertificateFile(WXNString& v) const override { v = _s.clientCertificate.c_str(); }
    void getClientKeyFile(WXNString& v) const override { v = _s.clientKeyFile.c_str(); }
    void getProtocol(WXNString& v) const override { v = _s.protocol.c_str(); }
    int getPortNumber() const override { return _s.port; }
    int getLdapTimeout() const override { return _s.timeout; }
    int getLdapDebugLevel() const override { return _s.debugLevel; }

private:
    Server _s;
};

class FakeRoleMapping : public qumo::security::ILDAPRoleMappingEntity {
public:
    explicit FakeRoleMapping(const Mapping& m) : _m(m) {}
    void getConfigName(WXNString& v) const override { v = _m.configName.c_str(); }
    void getAuthorityName(WXNString& v) const override { v = ("ldap:" + _m.configName).c_str(); }
    void getName(WXNString& v) const override { v = _m.name.c_str(); }
    RoleMappingType getMappingType() const override { return _m.type; }
    void getQumoRole(WXNString& v) const override { v = _m.role.c_str(); }
    unsigned int getIdentifier() const override { return _m.id; }

private:
    Mapping _m;
};

class FakeLDAPConfigurationManager : public qumo::security::ILDAPConfigurationManager {
public:
    typedef qumo::security::ISecurityToken Token;
    typedef qumo::security::ILDAPRoleMappingEntity::RoleMappingType Type;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > RoleList;
    explicit FakeLDAPConfigurationManager(StatePtr s) : _s(s) {}

    void addLDAPServer(WXNString const& name, WXNString const& protocol, WXNString const& serverName, int port,
                       WXNString const& bindDn, WXNString const& bindPassword, WXNString const& userPath,
                       WXNString const& groupPath, WXNString const& userId, WXNString const& userName,
                       WXNString const& groupName, WXNString const& userClass, WXNString const& groupClass,
                       WXNString const& member, WXNString const& certificate, WXNString const& clientCertificate,
                       WXNString const& clientKey, WXNString const& clientKeyPassword, int timeout, int debug,
                       Token const& token) override {
        put(false, name, protocol, serverName, port, bindDn, bindPassword, userPath, groupPath, userId, userName,
            groupName, userClass, groupClass, member, certificate, clientCertificate, clientKey,
            clientKeyPassword, timeout, debug, token);
    }
    void updateLDAPServer(WXNString const& name, WXNString const& protocol, WXNString const& serverName, int port,
                          WXNString const& bindDn, WXNString const& bindPassword, WXNString const& userPath,
                          WXNString const& groupPath, WXNString const& userId, WXNString const& userName,
                          WXNString const& groupName, WXNString const& userClass, WXNString const& groupClass,
                          WXNString const& member, WXNString const& certificate,
                          WXNString const& clientCertificate, WXNString const& clientKey,
                          WXNString const& clientKeyPassword, int timeout, int debug,
                          Token const& token) override {
        put(true, name, protocol, serverName, port, bindDn, bindPassword, userPath, groupPath, userId, userName,
            groupName, userClass, groupClass, member, certificate, clientCertificate, clientKey,
            clientKeyPassword, timeout, debug, token);
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ILDAPServer> > > listLDAPServers(
        Token const& token) const override {
        _s->record("listLDAPServers " + userOf(token));
        requireAdmin(*_s, token, "listLDAPServers");
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ILDAPServer> > > out(
            new WXNValSlist<WXNSmrPtr<qumo::security::ILDAPServer> >());
        std::lock_guard<std::mutex> g(_s->lock);
        for (const Server& s : _s->servers)
            out->append(WXNSmrPtr<qumo::security::ILDAPServer>(new FakeLDAPServer(s)));
        return out;
    }
    void deleteLDAPServer(WXNString const& name, Token const& token) override {
        _s->record("deleteLDAPServer " + str(name) + "|" + userOf(token));
        requireAdmin(*_s, token, "deleteLDAPServer");
        std::lock_guard<std::mutex> g(_s->lock);
        for (auto it = _s->servers.begin(); it != _s->servers.end(); ++it) {
            if (it->configName == str(name)) {
                _s->servers.erase(it);
                return;
            }
        }
        throw qumo::security::ObjectDoesntExistException("FakeSecurity.h", "deleteLDAPServer", str(name).c_str());
    }
    unsigned int addLDAPRoleMapping(WXNString const& config, Type type, WXNString const& name,
                                    WXNString const& role, Token const& token) override {
        _s->record("addLDAPRoleMapping " + str(config) + "|" + std::to_string(type) + "|" + str(name) + "|" +
                   str(role) + "|" + userOf(token));
        requireAdmin(*_s, token, "addLDAPRoleMapping");
        std::lock_guard<std::mutex> g(_s->lock);
        Mapping m;
        m.id = _s->nextMappingId++;
        m.configName = str(config);
        m.name = str(name);
        m.role = str(role);
        m.type = type;
        _s->mappings.push_back(m);
        return m.id;
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ILDAPRoleMappingEntity> > > listLDAPRoleMapping(
        Token const& token) const override {
        _s->record("listLDAPRoleMapping " + userOf(token));
        requireAdmin(*_s, token, "listLDAPRoleMapping");
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ILDAPRoleMappingEntity> > > out(
            new WXNValSlist<WXNSmrPtr<qumo::security::ILDAPRoleMappingEntity> >());
        std::lock_guard<std::mutex> g(_s->lock);
        for (const Mapping& m : _s->mappings)
            out->append(WXNSmrPtr<qumo::security::ILDAPRoleMappingEntity>(new FakeRoleMapping(m)));
        return out;
    }
    RoleList listLDAPRoleMapping(Token const& token, WXNString) const override {
        return roles(std::string(), qumo::security::ILDAPRoleMappingEntity::UNKNOWN, std::string(), token);
    }
    RoleList listLDAPRoleMapping(WXNString const& config, Type const& type, WXNString const& name,
                                 Token const& token) const override {
        return roles(str(config), type, str(name), token);
    }
    void updateLDAPRoleMapping(unsigned int id, WXNString const& config, Type type, WXNString const& name,
                               WXNString const& role, Token const& token) override {
        _s->record("updateLDAPRoleMapping " + std::to_string(id) + "|" + str(config) + "|" +
                   std::to_string(type) + "|" + str(name) + "|" + str(role) + "|" + userOf(token));
        requireAdmin(*_s, token, "updateLDAPRoleMapping");
        std::lock_guard<std::mutex> g(_s->lock);
        for (Mapping& m : _s->mappings) {
            if (m.id == id) {
                m.configName = str(config);
                m.type = type;
                m.name = str(name);
                m.role = str(role);
                return;
            }
        }
        throw qumo::security::ObjectDoesntExistException("FakeSecurity.h", "updateLDAPRoleMapping",
                                                         std::to_string(id).c_str());
    }
    void updateLDAPRoleMapping(WXNString const&, Type, WXNString const&, WXNString const&, Token const&) override {
        throw qumo::security::OperationFailedException("FakeSecurity.h", "updateLDAPRoleMapping", "not offered");
    }
    void deleteLDAPRoleMapping(unsigned int id, Token const& token) override {
        _s->record("deleteLDAPRoleMapping " + std::to_string(id) + "|" + userOf(token));
        requireAdmin(*_s, token, "deleteLDAPRoleMapping");
        std::lock_guard<std::mutex> g(_s->lock);
        for (auto it = _s->mappings.begin(); it != _s->mappings.end(); ++it) {
            if (it->id == id) {
                _s->mappings.erase(it);
                return;
            }
        }
        throw qumo::security::ObjectDoesntExistException("FakeSecurity.h", "deleteLDAPRoleMapping",
                                                         std::to_string(id).c_str());
    }
    void deleteLDAPRoleMapping(WXNString const&, Type, WXNString const&, WXNString const&, Token const&) override {
        throw qumo::security::OperationFailedException("FakeSecurity.h", "deleteLDAPRoleMapping", "not offered");
    }
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(WXNString const&, Token const&) const override {
        return WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
    }
    WXNSmrPtr<WXNValSlist<WXNString> > listGroups(WXNString const&, Token const&) const override {
        return WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
    }

private:
    void put(bool update, WXNString const& name, WXNString const& protocol, WXNString const& serverName, int port,
             WXNString const& bindDn, WXNString const& bindPassword, WXNString const& userPath,
             WXNString const& groupPath, WXNString const& userId, WXNString const& userName,
             WXNString const& groupName, WXNString const& userClass, WXNString const& groupClass,
             WXNString const& member, WXNString const& certificate, WXNString const& clientCertificate,
             WXNString const& clientKey, WXNString const& clientKeyPassword, int timeout, int debug,
             Token const& token) {
        _s->record(std::string(update ? "updateLDAPServer " : "addLDAPServer ") + str(name) + "|" + str(protocol) +
                   "|" + str(serverName) + "|" + std::to_string(port) + "|" + str(bindDn) + "|" +
                   str(bindPassword) + "|" + str(userPath) + "|" + str(groupPath) + "|" + str(userId) + "|" +
                   str(userName) + "|" + str(groupName) + "|" + str(userClass) + "|" + str(groupClass) + "|" +
                   str(member) + "|" + str(certificate) + "|" + str(clientCertificate) + "|" + str(clientKey) +
                   "|" + str(clientKeyPassword) + "|" + std::to_string(timeout) + "|" + std::to_string(debug) +
                   "|" + userOf(token));
        requireAdmin(*_s, token, update ? "updateLDAPServer" : "addLDAPServer");
        Server s;
        s.configName = str(name);
        s.protocol = str(protocol);
        s.serverName = str(serverName);
        s.port = port;
        s.bindDn = str(bindDn);
        s.userSearchPath = str(userPath);
        s.groupSearchPath = str(groupPath);
        s.userIdAttribute = str(userId);
        s.groupNameAttribute = str(groupName);
        s.userObjectClass = str(userClass);
        s.groupObjectClass = str(groupClass);
        s.groupMemberAttribute = str(member);
        s.certificateFile = str(certificate);
        s.clientCertificate = str(clientCertificate);
        s.clientKeyFile = str(clientKey);
        s.timeout = timeout;
        s.debugLevel = debug;
        std::lock_guard<std::mutex> g(_s->lock);
        for (Server& existing : _s->servers) {
            if (existing.configName == s.configName) {
                if (!update)
                    throw qumo::security::ObjectAlreadyExistsException("FakeSecurity.h", "addLDAPServer", str(name).c_str());
                existing = s;
                return;
            }
        }
        if (update)
            throw qumo::security::ObjectDoesntExistException("FakeSecurity.h", "updateLDAPServer", str(name).c_str());
        _s->servers.push_back(s);
    }
    RoleList roles(const std::string& config, Type type, const std::string& name, Token const& token) const {
        requireAdmin(*_s, token, "listLDAPRoleMapping");
        RoleList out(new WXNValSlist<WXNSmrPtr<WexaSecurityRole> >());
        std::lock_guard<std::mutex> g(_s->lock);
        for (const Mapping& m : _s->mappings) {
            if (config.empty() || (m.configName == config && m.type == type && m.name == name))
                out->append(WXNSmrPtr<WexaSecurityRole>(new WexaSecurityRole(m.role.c_str(), "", m.id)));
        }
        return out;
    }
    StatePtr _s;
};

// Which services the manager offers; each getter call is recorded.
class FakeSecurityManager : public qumo::security::ISecurityManager {
public:
    explicit FakeSecurityManager(StatePtr s, bool authenticator = true, bool users = true, bool ldap = true)
        : _s(s) {
        if (authenticator)
            _authenticator = new FakeAuthenticator(s);
        if (users)
            _users = new FakeUserManager(s);
        if (ldap)
            _ldap = new FakeLDAPConfigurationManager(s);
    }
    void getPluginName(WXNString& rPluginName) const override { rPluginName = "Test Security Plugin"; }
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const override {
        _s->record("getAuthenticator");
        return _authenticator;
    }
    WXNSmrPtr<qumo::security::IUserManager> getUserManager() const override {
        _s->record("getUserManager");
        return _users;
    }
    WXNSmrPtr<qumo::security::ILDAPConfigurationManager> getLDAPConfigurationManager() const override {
        _s->record("getLDAPConfigurationManager");
        return _ldap;
    }
    WXNSmrPtr<qumo::security::ISecurityTokenService> getSecurityTokenService() const override {
        _s->record("getSecurityTokenService");
        return qumo::security::ISecurityManager::getSecurityTokenService();
    }
    StatePtr state() const { return _s; }

private:
    StatePtr _s;
    WXNSmrPtr<qumo::security::IAuthenticator> _authenticator;
    WXNSmrPtr<qumo::security::IUserManager> _users;
    WXNSmrPtr<qumo::security::ILDAPConfigurationManager> _ldap;
};

}  // namespace fakesec

#endif
