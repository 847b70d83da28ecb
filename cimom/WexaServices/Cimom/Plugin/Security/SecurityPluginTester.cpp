#include "SecurityPluginTester.h"

#include <iostream>
#include <string>

#include "ILDAPRoleMappingEntity.h"
#include "ILDAPServer.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

namespace {

const char* text(const WXNString& s) { return s.buffer() != nullptr ? s.buffer() : ""; }

const char* const SEPARATOR = "--------------------------------------------------------";

}  // namespace

const WXNString SecurityPluginTester::SETTINGS_CATEGORY("SecurityPluginTester");

SecurityPluginTester::SecurityPluginTester(ISecurityManager* pMgr) : m_pSecurityManager(pMgr)
{
    QumoSecurityHelper::log("QUMO", "Constructing SecurityPluginTester", WexaTraceLog::WEXA_TRACE,
                            WexaTraceLog::WEXA_DEBUG_HIGH);
    if (m_pSecurityManager != nullptr) {
        m_pAuthenticator = m_pSecurityManager->getAuthenticator();
        m_pConfigMgr = m_pSecurityManager->getLDAPConfigurationManager();
        m_pUserMgr = m_pSecurityManager->getUserManager();
        m_pSecTokenSvc = m_pSecurityManager->getSecurityTokenService();
    }
}

SecurityPluginTester::SecurityPluginTester() : m_pSecurityManager(nullptr) {}

SecurityPluginTester::~SecurityPluginTester()
{
    QumoSecurityHelper::log("QUMO", "Destroying SecurityPluginTester", WexaTraceLog::WEXA_TRACE,
                            WexaTraceLog::WEXA_DEBUG_HIGH);
    m_pAuthenticator = nullptr;
    m_pConfigMgr = nullptr;
    m_pUserMgr = nullptr;
    m_pSecTokenSvc = nullptr;
}

void SecurityPluginTester::test()
{
    try {
        testChangeUserRole();
    } catch (const SecurityException& e) {
        QumoSecurityHelper::log("QUMO", WXNString("[SecurityPluginTester]") + e.getMessage(),
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    }
}

bool SecurityPluginTester::_setting(const char* name, const char* operation, WXNString& value) const
{
    value = QumoConfigManager::getProperty(name, SETTINGS_CATEGORY);
    if (!value.isNull())
        return true;
    QumoSecurityHelper::log("QUMO",
                            WXNString("[SecurityPluginTester] setting ") + SETTINGS_CATEGORY + ":" +
                                name + " is missing; " + operation + " does not run",
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    return false;
}

WXNSmrPtr<ISecurityToken> SecurityPluginTester::_logIn(const char* operation) const
{
    WXNSmrPtr<ISecurityToken> token;
    WXNString user, password;
    if (_setting("AdminUser", operation, user) && _setting("AdminPassword", operation, password))
        token = m_pAuthenticator->authenticate(user, password, WXNString());
    if (token.IsNull())
        std::cout << std::endl << "Null SecurityToken. Aborting " << operation << " ()" << std::endl;
    return token;
}

void SecurityPluginTester::testChangeUserRole() const
{
    const char* const op = "testChangeUserRole";
    WXNSmrPtr<ISecurityToken> token = _logIn(op);
    WXNString password, user, role;
    if (token.IsNull() || !_setting("AdminPassword", op, password) || !_setting("NewUser", op, user) ||
        !_setting("NewUserRole", op, role))
        return;
    m_pUserMgr->createUser(user, password, role, *token, 0);
}

void SecurityPluginTester::testResetUserPassword() const
{
    const char* const op = "testResetUserPassword";
    WXNSmrPtr<ISecurityToken> token = _logIn(op);
    WXNString user, password;
    if (token.IsNull() || !_setting("ResetUser", op, user) || !_setting("ResetPassword", op, password))
        return;
    m_pUserMgr->resetPassword(user, password, *token);
}

void SecurityPluginTester::testTokenService() const
{
    // Only the authentication itself is exercised; the token is released.
    _logIn("testTokenService");
}

void SecurityPluginTester::testDeleteLDAPServer() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testDeleteLDAPServer");
    if (token.IsNull())
        return;
    m_pConfigMgr->deleteLDAPServer("test1", *token);
}

void SecurityPluginTester::testupdateLDAPServer() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testupdateLDAPServer");
    if (token.IsNull())
        return;
    // Placeholders; the two secrets stay empty.
    m_pConfigMgr->updateLDAPServer("test3", "ldap", "333.333.333.333", 333, "cn=test3",
                                   WXNString(), "ou=users,o=test3", "ou=groups,o=test3", "uid", "cn",
                                   "cn", "person", "groupOfNames", "member", "test3-ca.pem",
                                   "test3-client.pem", "test3-client.key", WXNString(), 30000, 0,
                                   *token);
}

void SecurityPluginTester::testListLDAPServers() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testListLDAPServers");
    if (token.IsNull())
        return;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > servers = m_pConfigMgr->listLDAPServers(*token);
    std::cout << SEPARATOR << std::endl;
    if (servers.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<ILDAPServer> > it(*servers);
    while (it()) {
        const ILDAPServer& server = *it.key();
        struct Field {
            const char* label;
            void (ILDAPServer::*get)(WXNString&) const;
        };
        static const Field fields[] = {
            {"Authority Name: ", &ILDAPServer::getAuthorityName},
            {"Bind DN: ", &ILDAPServer::getBindDN},
            {"Server Name:", &ILDAPServer::getServerName},
            {"User Search Path:", &ILDAPServer::getUserSearchPath},
            {"Group Search Path:", &ILDAPServer::getGroupSearchPath},
            {"User Object Class:", &ILDAPServer::getUserObjectClass},
            {"Group Object Class:", &ILDAPServer::getGroupObjectClass},
            {"User ID Attribute:", &ILDAPServer::getUserIdAttribute},
            {"Group Name Attribute:", &ILDAPServer::getGroupNameAttribute},
            {"Group Member Attribute:", &ILDAPServer::getGroupMemberAttribute},
            {"Certificate File:", &ILDAPServer::getTrustedCertificatesFile},
            {"Client Certificate File:", &ILDAPServer::getClientCertificateFile},
            {"Client Certificate Key File:", &ILDAPServer::getClientKeyFile},
            {"Protocol:", &ILDAPServer::getProtocol},
        };
        for (const Field& f : fields) {
            WXNString value;
            (server.*f.get)(value);
            std::cout << f.label << text(value) << std::endl;
        }
        std::cout << "Port Number:" << server.getPortNumber() << std::endl;
        std::cout << "LDAP Timeout:" << server.getLdapTimeout() << std::endl;
        std::cout << "LDAP Debug level:" << server.getLdapDebugLevel() << std::endl;
    }
}

void SecurityPluginTester::testaddLDAPRoleMapping() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testaddLDAPRoleMapping");
    if (token.IsNull())
        return;
    m_pConfigMgr->addLDAPRoleMapping("a", ILDAPRoleMappingEntity::GROUP, "a", "administrator", *token);
    testListLDAPRoleMappings();
}

void SecurityPluginTester::testupdateLDAPRoleMapping() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testupdateLDAPRoleMapping");
    if (token.IsNull())
        return;
    m_pConfigMgr->updateLDAPRoleMapping(9, "kkk", ILDAPRoleMappingEntity::GROUP, "kkk", "monitor",
                                        *token);
    testListLDAPRoleMappings();
}

void SecurityPluginTester::testdeleteLDAPRoleMapping() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testdeleteLDAPRoleMapping");
    if (token.IsNull())
        return;
    m_pConfigMgr->deleteLDAPRoleMapping(1, *token);
    testListLDAPRoleMappings();
}

void SecurityPluginTester::testListLDAPRoleMappings() const
{
    WXNSmrPtr<ISecurityToken> token = _logIn("testListLDAPRoleMappings");
    if (token.IsNull())
        return;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPRoleMappingEntity> > > mappings =
        m_pConfigMgr->listLDAPRoleMapping(*token);
    std::cout << SEPARATOR << std::endl;
    if (mappings.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<ILDAPRoleMappingEntity> > it(*mappings);
    while (it()) {
        const ILDAPRoleMappingEntity& mapping = *it.key();
        WXNString name, authority, role;
        mapping.getName(name);
        mapping.getAuthorityName(authority);
        mapping.getQumoRole(role);
        const char* type = "Unknown Mapping";
        if (mapping.getMappingType() == ILDAPRoleMappingEntity::GROUP)
            type = "Group Mapping";
        else if (mapping.getMappingType() == ILDAPRoleMappingEntity::USER)
            type = "User Mapping";
        std::cout << std::endl;
        std::cout << "Name: " << text(name) << std::endl;
        std::cout << "Authority Name: " << text(authority) << std::endl;
        std::cout << "QUMO Role: " << text(role) << std::endl;
        std::cout << "Identifier: " << mapping.getIdentifier() << std::endl;
        std::cout << "Mapping Type: " << type << std::endl;
    }
}

}  // namespace security
}  // namespace qumo
