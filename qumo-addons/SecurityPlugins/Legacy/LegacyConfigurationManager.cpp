#include "LegacyConfigurationManager.h"

#include <functional>

#include "CIMOMTransaction.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IProvider.h"
#include "ILDAPServer.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "LegacyAuthenticator.h"
#include "LegacySecurityManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"
#include "WexaSecurityRole.h"

namespace qumo {

const char* const LegacyConfigurationManager::PROVIDER_NAME = "CommonAuthenticationProvider";

namespace {

const char kWhere[] = "SecurityPlugins/Legacy/LegacyConfigurationManager";
const char kWho[] = "LegacyConfigurationManager";
const int kTransactionTimeout = 600;

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;

// What one add operation sends and says.
struct Call {
    const char* className;
    const char* keyName;
    WXNString keyValue;
    const char* method;
    const char* deniedLog;
    const char* prefix;
    bool logFailures;
};

void log(const WXNString& message)
{
    QumoSecurityHelper::log("QUMO", message, WexaTraceLog::WEXA_WARNING,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

const char* const MissingProvider =
    "The LDAP servers and role mappings of the legacy security manager are kept by the provider "
    "CommonAuthenticationProvider, which this server has not registered: register it, or use the "
    "toolkit security manager (setting PluginName of the category Security: kesto_security), "
    "which keeps them itself.";

[[noreturn]] void failed(const WXNString& message)
{
    throw security::OperationFailedException(kWhere, kWho, message);
}

void add(ParameterList& list, const char* name, IWexaValue* value)
{
    list->append(WXNSmrPtr<IWexaActualParameter>(
        new CWexaActualParameter(name, WXNSmrPtr<IWexaValue>(value))));
}

IWexaValue* sint32(int value)
{
    return new CWexaValue(value, CWexaType::sint32);
}

IWexaValue* text(const WXNString& value)
{
    return new CWexaValue(value, CWexaType::string);
}

// Compared without regard to case; anything else gives the count, 4.
unsigned int roleIndex(const WXNString& role)
{
    static const char* const roles[] = {"administrator", "manager", "monitor",
                                        "securityadministrator"};
    const unsigned int count = sizeof roles / sizeof roles[0];
    for (unsigned int i = 0; i < count; ++i)
        if (role.isEqualCaseInsensitive(roles[i]))
            return i;
    return count;
}

}  // namespace

LegacyConfigurationManager::LegacyConfigurationManager(LegacySecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager)
{
}

LegacyConfigurationManager::~LegacyConfigurationManager() {}

namespace {

// The steps both add operations share: find the provider, check the
// caller, invoke the method, read the answer. Failures the provider
// reports, and exceptions raised on the way, become one
// OperationFailedException with the operation's prefix.
void invoke(LegacySecurityManager* owner, const Call& call,
            const std::function<void(ParameterList&)>& fillParameters,
            const std::function<void(const WXNSmrPtr<IWexaObject>&, WXNString&)>& reason,
            security::ISecurityToken const& rpToken)
{
    const WXNString resource = WXNString(call.className) + "." + call.method;
    LegacyAuthenticator* authenticator = owner->legacyAuthenticator();
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        failed("Null Wexa Provider Plugin Manager");
    IProvider* provider = manager->findProvider(LegacyConfigurationManager::PROVIDER_NAME);
    if (provider == nullptr)
        failed(MissingProvider);
    WXNSmrPtr<WexaProviderInfo> info =
        manager->getProviderInfo(LegacyConfigurationManager::PROVIDER_NAME);
    const WXNString nameSpace = info.IsNull() ? WXNString("") : info->getNameSpace();
    if (authenticator == nullptr ||
        !authenticator->authorize(nameSpace, resource, "method", rpToken)) {
        log(call.deniedLog);
        throw security::AccessDeniedException(kWhere, kWho, "Access Denied");
    }

    WXNString failure;
    try {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
            new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            call.keyName, WXNSmrPtr<IWexaValue>(text(call.keyValue)), true)));
        WXNSmrPtr<IWexaInstanceName> path(new CWexaInstanceName(
            call.className, keys,
            WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace))));
        ParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
        ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
        fillParameters(in);

        WXNSmrPtr<IWexaValue> answer;
        {
            CIMOMTransaction transaction(*provider, "", call.className, call.method, "", "",
                                         kTransactionTimeout);
            answer = provider->executeMethod(nameSpace, path, call.method, in, out,
                                             transaction.getTransaction());
            transaction.release();
        }
        WXNSmrPtr<IWexaObject> result = answer->getObject();
        if (result->getPropertyByName("success", false)->getValue()->getAsBool())
            return;
        failure = call.prefix;
        reason(result, failure);
    } catch (const WexaBaseException& e) {
        failure = WXNString(call.prefix) + e.getMessage();
    }
    if (call.logFailures)
        log(failure);
    failed(failure);
}

}  // namespace

void LegacyConfigurationManager::addLDAPServer(
    WXNString const&, WXNString const& rProtocol, WXNString const& rServerName, int portNumber,
    WXNString const& rBindDn, WXNString const& rBindpassword, WXNString const& rUserSearchPath,
    WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute,
    WXNString const& rUserNameAttribute, WXNString const& rGroupNameAttribute,
    WXNString const& rUserObjectClass, WXNString const& rGroupObjectClass,
    WXNString const& rGroupMemberAttribute, WXNString const& rServerCertFile, WXNString const&,
    WXNString const&, WXNString const&, int ldapTimeout, int ldapDebugLevel,
    security::ISecurityToken const& rpToken)
{
    const Call call = {"WexaCA_LDAPFeature",
                       "FeatureKey",
                       "WEXA_COMMON_AUTHENTICATION_FEATURE",
                       "AddExternalLDAPServer",
                       "[LegacyConfigurationManager]: Add LDAP Server failed: Access Denied for "
                       "user to perform this operation.",
                       "Error in adding LDAP server: ",
                       true};
    const int protocol = rProtocol.isEqualCaseInsensitive("ldap")    ? 0
                         : rProtocol.isEqualCaseInsensitive("ldaps") ? 1
                                                                     : -1;
    invoke(
        m_pSecurityManager, call,
        [&](ParameterList& in) {
            add(in, "serverType", sint32(0));
            add(in, "protocol", sint32(protocol));
            add(in, "providerUrl", text(rServerName));
            add(in, "portNumber", sint32(portNumber));
            add(in, "bindDn", text(rBindDn));
            add(in, "bindpassword", text(rBindpassword));
            add(in, "userSearchPath", text(rUserSearchPath));
            add(in, "groupSearchPath", text(rGroupSearchPath));
            add(in, "userIDAttribute", text(rUserIDAttribute));
            add(in, "userNameAttribute", text(rUserNameAttribute));
            add(in, "groupNameAttribute", text(rGroupNameAttribute));
            add(in, "userObjectClass", text(rUserObjectClass));
            add(in, "groupObjectClass", text(rGroupObjectClass));
            add(in, "groupMemberAttribute", text(rGroupMemberAttribute));
            add(in, "ServerCertFile", text(rServerCertFile));
            add(in, "bypassCertificateVerification", new CWexaValue(false, CWexaType::boolean));
            add(in, "ldapTimeout", sint32(ldapTimeout));
            add(in, "ldapDebugLevel", sint32(ldapDebugLevel));
        },
        [this](const WXNSmrPtr<IWexaObject>& result, WXNString& reason) {
            WXNString location;
            WXNString code;
            getInvocationErrorParams(result, reason, location, code);
        },
        rpToken);
}

unsigned int LegacyConfigurationManager::addLDAPRoleMapping(
    WXNString const& rAuthority, security::ILDAPRoleMappingEntity::RoleMappingType roleMappingType,
    WXNString const& rName, WXNString const& rMappedQumoRole,
    security::ISecurityToken const& rpToken)
{
    const Call call = {"WexaCA_LDAPServer",
                       "ServerKey",
                       rAuthority,
                       "AddRoleMappingEntity",
                       "[LegacyConfigurationManager]: Add LDAP RoleMapping failed: Access Denied "
                       "for user to perform this operation.",
                       "Error in adding LDAP role mapping entity: ",
                       false};
    const unsigned int role = roleIndex(rMappedQumoRole);
    invoke(
        m_pSecurityManager, call,
        [&](ParameterList& in) {
            add(in, "type", sint32(static_cast<int>(roleMappingType)));
            add(in, "name", text(rName));
            add(in, "role", new CWexaValue(role, CWexaType::uint32));
        },
        [this](const WXNSmrPtr<IWexaObject>& result, WXNString& reason) {
            WXNString location;
            WXNString code;
            getInvocationErrorParams(result, reason, location, code);
        },
        rpToken);
    log("LegacyConfigurationManager::addLDAPRoleMapping: The legacy plugin can't support this "
        "return value, hence returning zero.");
    return 0;
}

void LegacyConfigurationManager::getInvocationErrorParams(WXNSmrPtr<IWexaObject> const& rObject,
                                                          WXNString& rReason, WXNString& rLocation,
                                                          WXNString& rErrorCode) const
{
    rReason += rObject->getPropertyByName("why", false)->getValue()->getAsString();
    rLocation = rObject->getPropertyByName("where", false)->getValue()->getAsString();
    rErrorCode =
        WXNString::itoa(rObject->getPropertyByName("errorCode", false)->getValue()->getAsInt(), 10);
}

void LegacyConfigurationManager::updateLDAPServer(
    WXNString const&, WXNString const&, WXNString const&, int, WXNString const&, WXNString const&,
    WXNString const&, WXNString const&, WXNString const&, WXNString const&, WXNString const&,
    WXNString const&, WXNString const&, WXNString const&, WXNString const&, WXNString const&,
    WXNString const&, WXNString const&, int, int, security::ISecurityToken const&)
{
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPServer> > > LegacyConfigurationManager::listLDAPServers(
    security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPServer> > >();
}

void LegacyConfigurationManager::deleteLDAPServer(WXNString const&, security::ISecurityToken const&)
{
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPRoleMappingEntity> > >
LegacyConfigurationManager::listLDAPRoleMapping(security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPRoleMappingEntity> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > LegacyConfigurationManager::listLDAPRoleMapping(
    security::ISecurityToken const&, WXNString) const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > LegacyConfigurationManager::listLDAPRoleMapping(
    WXNString const&, security::ILDAPRoleMappingEntity::RoleMappingType const&, WXNString const&,
    security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > >();
}

void LegacyConfigurationManager::updateLDAPRoleMapping(unsigned int, WXNString const&,
                                                       security::ILDAPRoleMappingEntity::RoleMappingType,
                                                       WXNString const&, WXNString const&,
                                                       security::ISecurityToken const&)
{
}

void LegacyConfigurationManager::updateLDAPRoleMapping(WXNString const&,
                                                       security::ILDAPRoleMappingEntity::RoleMappingType,
                                                       WXNString const&, WXNString const&,
                                                       security::ISecurityToken const&)
{
}

void LegacyConfigurationManager::deleteLDAPRoleMapping(unsigned int, security::ISecurityToken const&)
{
}

void LegacyConfigurationManager::deleteLDAPRoleMapping(WXNString const&,
                                                       security::ILDAPRoleMappingEntity::RoleMappingType,
                                                       WXNString const&, WXNString const&,
                                                       security::ISecurityToken const&)
{
}

WXNSmrPtr<WXNValSlist<WXNString> > LegacyConfigurationManager::listUsers(
    WXNString const&, security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

WXNSmrPtr<WXNValSlist<WXNString> > LegacyConfigurationManager::listGroups(
    WXNString const&, security::ISecurityToken const&) const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

}  // namespace qumo
