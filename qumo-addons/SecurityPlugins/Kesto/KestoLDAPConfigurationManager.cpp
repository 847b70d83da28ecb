#include "KestoLDAPConfigurationManager.h"

#include <strings.h>

#include <string>
#include <vector>

#include "ISecurityTokenService.h"
#include "KestoException.h"
#include "KestoRank.h"
#include "KestoLDAPServer.h"
#include "KestoLDAPSupport.h"
#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityException.h"
#include "WexaSecurityRoleFactory.h"

namespace qumo {
namespace security {

const WXNString KestoLDAPConfigurationManager::g_sNamespace = "root/vantor/qumo";
const WXNString KestoLDAPConfigurationManager::g_sAuthType = "method";

namespace ldap {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoLDAPConfigurationManager";
const char kWho[] = "KestoLDAPConfigurationManager";

void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    QumoSecurityHelper::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_LOW);
}

WXNString quoted(const WXNString& text)
{
    return WXNString("\"") + text + "\"";
}

// An LDAP account or group as a change line names it.
WXNString mapped(const WXNString& config, ILDAPRoleMappingEntity::RoleMappingType type, const WXNString& name)
{
    return WXNString(type == ILDAPRoleMappingEntity::GROUP ? "LDAP group " : "LDAP user ") +
           SecurityChangeLog::quoted(name) + " of the LDAP server " + SecurityChangeLog::quoted(config);
}

bool Row::matches(KESPA::EXCEPTIONS::KespaException& e) const
{
    switch (match) {
    case NOT_FOUND:
        return dynamic_cast<KESPA::EXCEPTIONS::ObjectNotFoundException*>(&e) != nullptr;
    case INVALID_ARGUMENT:
        return dynamic_cast<KESPA::EXCEPTIONS::InvalidArgumentException*>(&e) != nullptr;
    case ALREADY_EXISTS:
        return dynamic_cast<KESPA::EXCEPTIONS::ObjectAlreadyExistsException*>(&e) != nullptr;
    case UNREACHABLE:
        return dynamic_cast<KESPA::EXCEPTIONS::IOException*>(&e) != nullptr;
    case UNEXPECTED:
        return dynamic_cast<KESPA::EXCEPTIONS::UnexpectedException*>(&e) != nullptr;
    case TWICE:
        return dynamic_cast<KESPA::EXCEPTIONS::LogicException*>(&e) != nullptr;
    case ANY:
        return true;
    }
    return false;
}

void translate(KESPA::EXCEPTIONS::KespaException& e, std::initializer_list<Row> rows, const char* source)
{
    for (const Row& row : rows)
        if (row.matches(e)) {
            const WXNString message = WXNString(row.prefix) + KestoException::inWords(e);
            log(source, message, row.severity);
            row.raise(message);
        }
    throw;
}

}  // namespace ldap

using namespace ldap;

namespace {

const char kSource[] = "QUMO";
const WexaTraceLog::Severity kWarning = WexaTraceLog::WEXA_WARNING;
const WexaTraceLog::Severity kTrace = WexaTraceLog::WEXA_TRACE;

KESPA::Set<KESPA::AUTHN::Identity> setOf(const KESPA::AUTHN::Identity& identity)
{
    KESPA::Set<KESPA::AUTHN::Identity> set;
    set.insert(identity);
    return set;
}

// Refuses the change with why, unless why is empty.
void requireRank(const char* operation, const WXNString& why)
{
    if (why.isNull())
        return;
    const WXNString message = WXNString(operation) + " failed: Access Denied: " + why;
    log(kWho, message, kWarning);
    throw AccessDeniedException(kWhere, kWho, message);
}

// The rows of the role-mapping changes, by the operation's prefix.
template <class F>
void mappingChange(const char* operation, F change)
{
    const std::string prefix(operation);
    const std::string missing = prefix + " failed: Role does not exist in the Role Management Service: ";
    const std::string unset = prefix + " failed: Role name is not set: ";
    const std::string other = prefix + " failed: ";
    try {
        change();
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::NOT_FOUND, missing.c_str(), kTrace, raise<ObjectDoesntExistException>},
                   {Row::INVALID_ARGUMENT, unset.c_str(), kTrace, raise<ObjectDoesntExistException>},
                   {Row::ANY, other.c_str(), kWarning, raise<OperationFailedException>}},
                  kWho);
    }
}

}  // namespace

KestoLDAPConfigurationManager::KestoLDAPConfigurationManager(KestoSecurityManager* pManager, ApplicationId appId)
    : m_pSecurityManager(pManager), m_appId(appId)
{
}

KestoLDAPConfigurationManager::~KestoLDAPConfigurationManager()
{
    m_appId = nullptr;
}

bool KestoLDAPConfigurationManager::authorize(WXNString sResourceName, ISecurityToken const& rpToken) const
{
    return authorizeAdministration(*m_pSecurityManager, g_sNamespace, sResourceName, g_sAuthType, rpToken);
}

WXNString KestoLDAPConfigurationManager::getUser(ISecurityToken const& rpToken) const
{
    return callerName(rpToken, kWho, "Invalid casting in KestoLDAPConfigurationManager::getUser() ");
}

WXNString KestoLDAPConfigurationManager::check(const char* resource, const char* label,
                                               ISecurityToken const& rpToken) const
{
    const bool allowed = authorize(resource, rpToken);
    const WXNString user = getUser(rpToken);
    if (!allowed) {
        const WXNString message = WXNString(label) + " failed: Access denied for user " + quoted(user) +
                                  " to perform this operation.";
        log(kWho, message, kWarning);
        throw AccessDeniedException(kWhere, kWho, message);
    }
    return user;
}

void KestoLDAPConfigurationManager::addLDAPServer(
    WXNString const& rLDAPConfigName, WXNString const& rProtocol, WXNString const& rServerName, int portNumber,
    WXNString const& rBindDn, WXNString const& rBindpassword, WXNString const& rUserSearchPath,
    WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute, WXNString const& rUserNameAttribute,
    WXNString const& rGroupNameAttribute, WXNString const& rUserObjectClass, WXNString const& rGroupObjectClass,
    WXNString const& rGroupMemberAttribute, WXNString const& rCertificateFile, WXNString const& rClientCertificate,
    WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword, int ldapTimeout, int ldapDebugLevel,
    ISecurityToken const& rpToken)
{
    const WXNString user = check("AddLDAPServer", "Add LDAP Server", rpToken);
    if (rLDAPConfigName.length() > 256) {
        const char* text = "[KestoLDAPConfigurationManager]: KESTO LDAP config name too long. Config name limit "
                           "is 256 chars ";
        log(kSource, text, kWarning);
        throw OperationFailedException(kWhere, kWho, text);
    }
    try {
        KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> options = KESPA::getOptionsManager(m_appId);
        KESPA::RT::SmartPointer<KESPA::OPTION::IOptions> created =
            options->createOptions("LDAP", KESPA::Attributes::Empty);
        updateLDAPServer(created, rProtocol, rServerName, portNumber, rBindDn, rBindpassword, rUserSearchPath,
                         rGroupSearchPath, rUserIDAttribute, rUserNameAttribute, rGroupNameAttribute,
                         rUserObjectClass, rGroupObjectClass, rGroupMemberAttribute, rCertificateFile,
                         rClientCertificate, rClientKeyFile, rClientKeyPassword, ldapTimeout, ldapDebugLevel);
        options->saveOptions(created, toStd(rLDAPConfigName));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::ALREADY_EXISTS, "Add LDAP server failed: ", kWarning,
                    raise<ObjectAlreadyExistsException>},
                   {Row::ANY, "Add LDAP server failed: ", kWarning,
                    raise<OperationFailedException>}},
                  kSource);
    }
    SecurityChangeLog::record("LDAP server " + SecurityChangeLog::quoted(rLDAPConfigName) + " added, at " +
                                  SecurityChangeLog::quoted(rServerName),
                              user);
}

void KestoLDAPConfigurationManager::updateLDAPServer(
    WXNString const& rLDAPConfigName, WXNString const& rNewProtocol, WXNString const& rNewServerName,
    int newPortNumber, WXNString const& rNewBindDn, WXNString const& rNewBindpassword,
    WXNString const& rNewUserSearchPath, WXNString const& rNewGroupSearchPath, WXNString const& rNewUserIDAttribute,
    WXNString const& rNewUserNameAttribute, WXNString const& rNewGroupNameAttribute,
    WXNString const& rNewUserObjectClass, WXNString const& rNewGroupObjectClass,
    WXNString const& rNewGroupMemberAttribute, WXNString const& rNewCertificateFile,
    WXNString const& rNewClientCertificate, WXNString const& rNewClientKeyFile,
    WXNString const& rNewClientKeyPassword, int newLdapTimeout, int newLdapDebugLevel, ISecurityToken const& rpToken)
{
    const WXNString user = check("UpdateLDAPServer", "Update LDAP Server", rpToken);
    try {
        KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> options = KESPA::getOptionsManager(m_appId);
        KESPA::RT::SmartPointer<KESPA::OPTION::IOptions> stored =
            options->retrieveOptions("LDAP", toStd(rLDAPConfigName), KESPA::Attributes::Empty);
        updateLDAPServer(stored, rNewProtocol, rNewServerName, newPortNumber, rNewBindDn, rNewBindpassword,
                         rNewUserSearchPath, rNewGroupSearchPath, rNewUserIDAttribute, rNewUserNameAttribute,
                         rNewGroupNameAttribute, rNewUserObjectClass, rNewGroupObjectClass,
                         rNewGroupMemberAttribute, rNewCertificateFile, rNewClientCertificate, rNewClientKeyFile,
                         rNewClientKeyPassword, newLdapTimeout, newLdapDebugLevel);
        options->saveOptions(stored, "");
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::NOT_FOUND, "Update LDAP server failed: ", kWarning,
                    raise<ObjectDoesntExistException>},
                   {Row::ANY, "Update LDAP server failed: ", kWarning,
                    raise<OperationFailedException>}},
                  kSource);
    }
    SecurityChangeLog::record("LDAP server " + SecurityChangeLog::quoted(rLDAPConfigName) + " changed, at " +
                                  SecurityChangeLog::quoted(rNewServerName),
                              user);
}

void KestoLDAPConfigurationManager::updateLDAPServer(
    KESPA::RT::SmartPointer<KESPA::OPTION::IOptions>& options, WXNString const& rProtocol,
    WXNString const& rServerName, int portNumber, WXNString const& rBindDn, WXNString const& rBindpassword,
    WXNString const& rUserSearchPath, WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute,
    WXNString const&, WXNString const& rGroupNameAttribute, WXNString const& rUserObjectClass,
    WXNString const& rGroupObjectClass, WXNString const& rGroupMemberAttribute, WXNString const& rCertificateFile,
    WXNString const& rClientCertificate, WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword,
    int ldapTimeout, int ldapDebugLevel)
{
    struct Text {
        const char* name;
        const WXNString* value;
        bool secret;
    };
    const Text texts[] = {
        {"serverName", &rServerName, false},
        {"bindDN", &rBindDn, false},
        {"bindPassword", &rBindpassword, true},
        {"userSearchPath", &rUserSearchPath, false},
        {"groupSearchPath", &rGroupSearchPath, false},
        {"userIdAttribute", &rUserIDAttribute, false},
        {"groupNameAttribute", &rGroupNameAttribute, false},
        {"userObjectClass", &rUserObjectClass, false},
        {"groupObjectClass", &rGroupObjectClass, false},
        {"groupMemberAttribute", &rGroupMemberAttribute, false},
        {"certificateFile", &rCertificateFile, false},
        {"clientCertificate", &rClientCertificate, false},
        {"clientKeyFile", &rClientKeyFile, false},
        {"clientKeyPassword", &rClientKeyPassword, true},
    };
    struct Number {
        const char* name;
        int value;
    };
    const Number numbers[] = {{"portNumber", portNumber}, {"ldapTimeout", ldapTimeout}, {"ldapDebugLevel", ldapDebugLevel}};
    const std::string protocol = toStd(rProtocol);
    for (const KESPA::RT::SmartPointer<KESPA::OPTION::ISetting>& setting : options->retrieveSettings()) {
        const std::string name = setting->retrieveSettingName();
        for (const Text& text : texts)
            // The record never shows a password, so a form that does not
            // retype it passes it empty: the stored one stays.
            if (name == text.name && !(text.secret && text.value->length() == 0)) {
                std::string value = toStd(*text.value);
                KESPA::RT::SmartPointer<KESPA::OPTION::IStringSetting>(setting)->setValue(value);
                wipeText(value);
            }
        for (const Number& number : numbers)
            if (name == number.name)
                KESPA::RT::SmartPointer<KESPA::OPTION::IIntegerSetting>(setting)->setValue(number.value);
        if (name == "protocol") {
            KESPA::RT::SmartPointer<KESPA::OPTION::IChoiceSetting> choice(setting);
            for (size_t i = 0; i < choice->choiceCount(); ++i)
                if (choice->retrieveChoiceAt(i) == protocol)
                    choice->assignChoice(i);
        }
    }
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > KestoLDAPConfigurationManager::listLDAPServers(
    ISecurityToken const& rpToken) const
{
    check("ListLDAPServers", "List LDAP Servers", rpToken);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > servers(new WXNValSlist<WXNSmrPtr<ILDAPServer> >());
    try {
        KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> options = KESPA::getOptionsManager(m_appId);
        for (const KESPA::CFG::ConfigId& id : options->listOptions("LDAP", KESPA::Attributes::Empty)) {
            WXNSmrPtr<KestoLDAPServer> record(new KestoLDAPServer(id, "", options));
            WXNSmrPtr<ILDAPServer> server;
            CopySmrPtr(server, record);
            servers->append(server);
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::ANY, "List LDAP servers failed: ", kWarning,
                    raise<OperationFailedException>}},
                  kSource);
    }
    return servers;
}

void KestoLDAPConfigurationManager::deleteLDAPServer(WXNString const& rLDAPConfigName, ISecurityToken const& rpToken)
{
    const WXNString user = check("DeleteLDAPServer", "Delete LDAP Server", rpToken);
    try {
        KESPA::getOptionsManager(m_appId)->deleteOptions("LDAP", toStd(rLDAPConfigName));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::NOT_FOUND, "Delete LDAP server failed: ", kWarning,
                    raise<ObjectDoesntExistException>},
                   {Row::ANY, "Delete LDAP server failed: ", kWarning,
                    raise<OperationFailedException>}},
                  kSource);
    }
    SecurityChangeLog::record("LDAP server " + SecurityChangeLog::quoted(rLDAPConfigName) + " deleted", user);
}

void KestoLDAPConfigurationManager::findAuthority(WXNString const& rLDAPConfigName) const
{
    const std::string wanted = toStd(rLDAPConfigName);
    for (const KESPA::RT::SmartPointer<KESPA::IAuthorityId>& authority :
         m_pSecurityManager->getKestoAuthSvc()->listAuthorities(KESPA::Attributes::Empty)) {
        const KESPA::CFG::ConfigId config = authority->getConfigId();
        if (config && ::strcasecmp(config->getConfigName().c_str(), wanted.c_str()) == 0)
            return;
    }
    const WXNString text = WXNString("There is no LDAP server configuration named ") + quoted(rLDAPConfigName) +
                           ": check the name, or add the LDAP server first.";
    log(kWho, text, kWarning);
    throw OperationFailedException(kWhere, kWho, text);
}

KESPA::RT::SmartPointer<KESPA::AUTHN::IIdentity> KestoLDAPConfigurationManager::getIdentity(
    WXNString const& rLDAPConfigName, WXNString const& rName, RoleMappingType const& rType) const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
        m_pSecurityManager->getKestoUserMgmtSvc(rLDAPConfigName);
    const bool user = rType == ILDAPRoleMappingEntity::USER;
    try {
        return user ? users->retrieveUser(toStd(rName))->getIdentity()
                    : users->retrieveGroup(toStd(rName))->getIdentity();
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        void (*absent)(const WXNString&) = user ? raise<UserDoesntExistException> : raise<GroupDoesntExistException>;
        translate(e,
                  {{Row::NOT_FOUND, user ? "User account name does not exist: " : "Group account name does not exist: ",
                    kTrace, absent},
                   {Row::INVALID_ARGUMENT,
                    user ? "User account name name is not set or contains '*': "
                         : "Group account name name is not set or contains '*': ",
                    kTrace, absent},
                   {Row::UNREACHABLE, "LDAP Authority could not connect to LDAP server: ", kTrace,
                    raise<OperationFailedException>},
                   {Row::UNEXPECTED, "Unexpected exception: ", kTrace, raise<OperationFailedException>},
                   {Row::TWICE, "Account name is located in more than one places in the repository: ", kTrace,
                    raise<OperationFailedException>},
                   {Row::ANY, "Unknown exception: ", kTrace, raise<OperationFailedException>}},
                  kWho);
    }
    return KESPA::RT::SmartPointer<KESPA::AUTHN::IIdentity>();
}

WXNString KestoLDAPConfigurationManager::getRoleMappingTypeString(RoleMappingType type) const
{
    switch (type) {
    case ILDAPRoleMappingEntity::GROUP:
        return "GROUP";
    case ILDAPRoleMappingEntity::USER:
        return "USER";
    case ILDAPRoleMappingEntity::UNKNOWN:
        return "UNKNOWN";
    }
    return "";
}

void KestoLDAPConfigurationManager::addLDAPRoleMapping(WXNString const& rLDAPConfigName,
                                                       RoleMappingType roleMappingType, WXNString const& rName,
                                                       WXNString const& rMappedQumoRole)
{
    findAuthority(rLDAPConfigName);
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    const KESPA::AUTHN::Identity identity = getIdentity(rLDAPConfigName, rName, roleMappingType);
    mappingChange("Add LDAP Role Mapping", [&]() {
        std::vector<std::string> held;
        roles->listRoleNames(identity, held);
        if (!held.empty()) {
            const WXNString message = WXNString("Add LDAP Role Mapping failed: Role ") + quoted(toWXN(held.front())) +
                                      " already associated to account.";
            log(kWho, message, kWarning);
            throw ObjectAlreadyExistsException(kWhere, kWho, message);
        }
        roles->addIdentities(toStd(rMappedQumoRole), setOf(identity));
    });
}

unsigned int KestoLDAPConfigurationManager::addLDAPRoleMapping(WXNString const& rLDAPConfigName,
                                                               RoleMappingType roleMappingType,
                                                               WXNString const& rName,
                                                               WXNString const& rMappedQumoRole,
                                                               ISecurityToken const& rpToken)
{
    const WXNString user = check("AddLDAPRoleMapping", "Add LDAP RoleMapping", rpToken);
    requireRank("Add LDAP Role Mapping", KestoRank(*m_pSecurityManager, rpToken, user).whyNotGiver(rMappedQumoRole));
    addLDAPRoleMapping(rLDAPConfigName, roleMappingType, rName, rMappedQumoRole);
    SecurityChangeLog::record(mapped(rLDAPConfigName, roleMappingType, rName) + " mapped to the role " +
                                  SecurityChangeLog::quoted(rMappedQumoRole),
                              user);
    return 1;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPRoleMappingEntity> > > KestoLDAPConfigurationManager::listLDAPRoleMapping(
    ISecurityToken const&) const
{
    const char* text = "List LDAP RoleMapping failed: deprecated function called.";
    log(kWho, text, kWarning);
    throw OperationFailedException(kWhere, kWho, text);
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > KestoLDAPConfigurationManager::listLDAPRoleMapping(
    ISecurityToken const& rpToken, WXNString) const
{
    check("ListLDAPRoleMapping", "List LDAP RoleMappings", rpToken);
    WXNSmrPtr<ISecurityTokenService> tokens = m_pSecurityManager->getSecurityTokenService();
    return getRolesList(tokens->getRoles(rpToken, rpToken));
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > KestoLDAPConfigurationManager::listLDAPRoleMapping(
    WXNString const& rLDAPConfigName, RoleMappingType const& rType, WXNString const& rName,
    ISecurityToken const& rpToken) const
{
    check("ListLDAPRoleMapping", "List LDAP RoleMappings", rpToken);
    const KESPA::AUTHN::Identity identity = getIdentity(rLDAPConfigName, rName, rType);
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    try {
        std::vector<std::string> held;
        m_pSecurityManager->getKestoRoleMgmtSvc()->listRoleNames(identity, held);
        for (const std::string& name : held)
            names->append(toWXN(name));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        translate(e,
                  {{Row::INVALID_ARGUMENT, "Error listing LDAP Role Mapping: ", kWarning, raise<InvalidArgumentException>},
                   {Row::NOT_FOUND, "Error listing LDAP Role Mapping: ", kWarning, raise<ObjectDoesntExistException>},
                   {Row::ANY, "List LDAP Role Mapping Operation failed: ", kWarning, raise<OperationFailedException>}},
                  kWho);
    }
    return getRolesList(names);
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > KestoLDAPConfigurationManager::getRolesList(
    WXNSmrPtr<WXNValSlist<WXNString> > roles) const
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > result(new WXNValSlist<WXNSmrPtr<WexaSecurityRole> >());
    WexaSecurityRoleListPtr defined = QumoSecurityHelper::getInstance()->getRoleList();
    if (roles.Get() == nullptr || roles->isEmpty() || defined.Get() == nullptr || defined->isEmpty())
        return result;
    for (uint64_t i = 0; i < roles->entries(); ++i)
        for (uint64_t j = 0; j < defined->entries(); ++j)
            if (defined->at(j)->name() == roles->at(i))
                result->append(defined->at(j));
    return result;
}

void KestoLDAPConfigurationManager::updateLDAPRoleMapping(unsigned int roleMappingID, WXNString const&,
                                                          RoleMappingType type, WXNString const& rName,
                                                          WXNString const& rMappedQumoRole,
                                                          ISecurityToken const& rpToken)
{
    ILDAPConfigurationManager& self = *this;
    self.updateLDAPRoleMapping(WXNString(std::to_string(roleMappingID).c_str()), type, rName, rMappedQumoRole,
                               rpToken);
}

void KestoLDAPConfigurationManager::updateLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType type,
                                                          WXNString const& rName, WXNString const& rMappedQumoRole,
                                                          ISecurityToken const& rpToken)
{
    const WXNString user = check("UpdateLDAPRoleMapping", "Update LDAP RoleMapping", rpToken);
    const KestoRank rank(*m_pSecurityManager, rpToken, user);
    requireRank("Update LDAP Role Mapping", rank.whyNotGiver(rMappedQumoRole));
    findAuthority(rLDAPConfigName);
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    const KESPA::AUTHN::Identity identity = getIdentity(rLDAPConfigName, rName, type);
    const std::string wanted = toStd(rMappedQumoRole);
    std::string previous;
    mappingChange("Update LDAP Role Mapping", [&]() {
        if (roles->checkRole(identity, wanted))
            return;
        std::vector<std::string> held;
        roles->listRoleNames(identity, held);
        if (held.empty()) {
            const char* text = "Update LDAP Role Mapping failed: No roles exist for user.";
            log(kWho, text, kWarning);
            throw ObjectDoesntExistException(kWhere, kWho, text);
        }
        requireRank("Update LDAP Role Mapping", rank.whyNotHolder({toWXN(held.front())}, rName));
        const KESPA::Set<KESPA::AUTHN::Identity> set = setOf(identity);
        roles->removeIdentities(held.front(), set);
        try {
            roles->addIdentities(wanted, set);
            previous = held.front();
        } catch (...) {
            // The account keeps the role it had.
            try {
                roles->addIdentities(held.front(), set);
            } catch (KESPA::EXCEPTIONS::KespaException& e) {
                log(kWho, WXNString("The role ") + quoted(toWXN(held.front())) + " could not be given back: " +
                              KestoException::getMessage(e),
                    kWarning);
            }
            throw;
        }
    });
    // Already mapped so: nothing changed.
    if (!previous.empty())
        SecurityChangeLog::record(mapped(rLDAPConfigName, type, rName) + " mapped to the role " +
                                      SecurityChangeLog::quoted(rMappedQumoRole) + " instead of " +
                                      SecurityChangeLog::quoted(toWXN(previous)),
                                  user);
}

void KestoLDAPConfigurationManager::deleteLDAPRoleMapping(unsigned int, ISecurityToken const&)
{
    const char* text = "Delete LDAP RoleMapping failed: deprecated function called.";
    log(kWho, text, kWarning);
    throw OperationFailedException(kWhere, kWho, text);
}

void KestoLDAPConfigurationManager::deleteLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType type,
                                                          WXNString const& rName, WXNString const& rMappedQumoRole,
                                                          ISecurityToken const& rpToken)
{
    const WXNString user = check("DeleteLDAPRoleMapping", "Delete LDAP RoleMapping", rpToken);
    requireRank("Delete LDAP Role Mapping", KestoRank(*m_pSecurityManager, rpToken, user).whyNotGiver(rMappedQumoRole));
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    const KESPA::AUTHN::Identity identity = getIdentity(rLDAPConfigName, rName, type);
    const std::string role = toStd(rMappedQumoRole);
    mappingChange("Delete LDAP Role Mapping", [&]() {
        if (!roles->checkRole(identity, role)) {
            const char* text = "Delete LDAP Role Mapping failed: No roles exist for user.";
            log(kWho, text, kWarning);
            throw ObjectDoesntExistException(kWhere, kWho, text);
        }
        roles->removeIdentities(role, setOf(identity));
    });
    SecurityChangeLog::record("Mapping of the " + mapped(rLDAPConfigName, type, rName) + " to the role " +
                                  SecurityChangeLog::quoted(rMappedQumoRole) + " deleted",
                              user);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoLDAPConfigurationManager::listAccounts(WXNString const& rLDAPConfigName,
                                                                              bool groups) const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
        m_pSecurityManager->getKestoUserMgmtSvc(rLDAPConfigName);
    KESPA::Set<KESPA::AUTHN::Identity> found;
    KESPA::Attribute maximum = KESPA::Attributes::createAttribute("KESPA_UAM_MAX_ENTRIES", "");
    maximum->addValue("-1");
    const KESPA::AttributeVector attributes{maximum};
    try {
        if (groups)
            users->listGroups(attributes, found);
        else
            users->listUsers(attributes, found);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        const char* prefix = groups ? "Error listing LDAP groups: " : "Error listing LDAP users: ";
        translate(e,
                  {{Row::INVALID_ARGUMENT, prefix, kWarning, raise<InvalidArgumentException>},
                   {Row::UNREACHABLE, prefix, kWarning, raise<InvalidArgumentException>},
                   {Row::UNEXPECTED, prefix, kWarning, raise<InvalidArgumentException>},
                   {Row::ANY, prefix, kWarning, raise<OperationFailedException>}},
                  kWho);
    }
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    for (const KESPA::AUTHN::Identity& identity : found)
        names->append(toWXN(identity->getAccountName()));
    return names;
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoLDAPConfigurationManager::listUsers(WXNString const& rLDAPConfigName,
                                                                           ISecurityToken const& rpToken) const
{
    check("ListLDAPUsers", "List LDAP Users", rpToken);
    return listAccounts(rLDAPConfigName, false);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoLDAPConfigurationManager::listGroups(WXNString const& rLDAPConfigName,
                                                                            ISecurityToken const& rpToken) const
{
    check("ListLDAPGroups", "List LDAP Groups", rpToken);
    return listAccounts(rLDAPConfigName, true);
}

}  // namespace security
}  // namespace qumo
