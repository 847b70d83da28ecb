// The LDAP administration calls of the Kesto test provider: KTU_LDAP.Id="ldap"
// with AddServer, UpdateServer, DeleteServer, ListServers, AddMapping,
// UpdateMapping, DeleteMapping, ListMapping, MyRoles, ListUsers and
// ListGroups, each calling the loaded security manager's LDAP configuration
// manager with the caller's own token. Listings come back as the method's
// text: one record per ";"-ended item, fields separated by "|". wbemcli
// passes no comma inside a value, so arguments are %-escaped ("%2C").
#include <cstdlib>
#include <string>

#include "CWexaType.h"
#include "Class.h"
#include "CWexaValue.h"
#include "Helper.h"
#include "ILDAPConfigurationManager.h"
#include "ILDAPServer.h"
#include "ISecurityToken.h"
#include "KtuSupport.h"
#include "LdapServerText.h"
#include "ProviderCallRequestor.h"
#include "QumoSecurityManager.h"
#include "WexaSecurityRole.h"

namespace {

using qumo::security::ILDAPConfigurationManager;
using qumo::security::ILDAPRoleMappingEntity;

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

WXNString argument(const char* name, const WXNParameterList& in)
{
    const WXNString raw = ktu::argument(name, in);
    const std::string text(raw.buffer() != nullptr ? raw.buffer() : "", raw.length());
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return WXNString(out.data(), out.size());
}

int number(const char* name, const WXNParameterList& in)
{
    const WXNString text = argument(name, in);
    return text.length() == 0 ? 0 : std::atoi(text.buffer());
}

ILDAPRoleMappingEntity::RoleMappingType typeOf(const WXNParameterList& in)
{
    return static_cast<ILDAPRoleMappingEntity::RoleMappingType>(number("Type", in));
}

WXNString joined(const WXNSmrPtr<WXNValSlist<WXNString> >& names)
{
    WXNString text;
    for (uint64_t i = 0; !names.IsNull() && i < names->entries(); ++i)
        text += names->at(i) + ";";
    return text;
}

WXNString roleNames(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > >& roles)
{
    WXNString text;
    for (uint64_t i = 0; !roles.IsNull() && i < roles->entries(); ++i)
        text += roles->at(i)->name() + ";";
    return text;
}

WXNString servers(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ILDAPServer> > >& list)
{
    std::string text;
    for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i)
        text += ktu::ldapServerText(*list->at(i)) + ";";
    return WXNString(text.data(), text.size());
}

void server(ILDAPConfigurationManager& ldap, bool update, const WXNParameterList& in,
            const qumo::security::ISecurityToken& caller)
{
    auto call = update ? &ILDAPConfigurationManager::updateLDAPServer : &ILDAPConfigurationManager::addLDAPServer;
    (ldap.*call)(argument("Config", in), argument("Protocol", in), argument("Server", in), number("Port", in),
                 argument("BindDN", in), argument("BindPassword", in), argument("UserSearchPath", in),
                 argument("GroupSearchPath", in), argument("UserIdAttribute", in), argument("UserNameAttribute", in),
                 argument("GroupNameAttribute", in), argument("UserObjectClass", in), argument("GroupObjectClass", in),
                 argument("GroupMemberAttribute", in), argument("CertificateFile", in),
                 argument("ClientCertificate", in), argument("ClientKeyFile", in), argument("ClientKeyPassword", in),
                 number("Timeout", in), number("DebugLevel", in), caller);
}

// The server's security exceptions leave each method as the call's error.
class LdapCalls : public ktu::KtuInstance {
public:
    explicit LdapCalls(qumo::pf::InstanceManager& owner) : KtuInstance(owner, "KTU_LDAP", "ldap") {}
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override;
};

WXNValue LdapCalls::executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                                  const WXNTransaction&)
{
    WXNSmrPtr<qumo::security::ISecurityManager> security = qumo::security::QumoSecurityManager::getSecurityManager();
    WXNSmrPtr<ILDAPConfigurationManager> ldap = security->getLDAPConfigurationManager();
    WXNSmrPtr<qumo::security::ISecurityToken> caller = ProviderCallRequestor::getToken();
    if (ldap.IsNull() || caller.IsNull())
        return WXNValue(new CWexaValue(WXNString("no LDAP configuration manager")));
    WXNString text = "done";
    if (method.equalsIgnoreCase("AddServer") || method.equalsIgnoreCase("UpdateServer"))
        server(*ldap, method.equalsIgnoreCase("UpdateServer"), in, *caller);
    else if (method.equalsIgnoreCase("DeleteServer"))
        ldap->deleteLDAPServer(argument("Config", in), *caller);
    else if (method.equalsIgnoreCase("ListServers"))
        text = servers(ldap->listLDAPServers(*caller));
    else if (method.equalsIgnoreCase("AddMapping"))
        text = std::to_string(ldap->addLDAPRoleMapping(argument("Config", in), typeOf(in), argument("Name", in),
                                                       argument("Role", in), *caller))
                   .c_str();
    else if (method.equalsIgnoreCase("UpdateMapping"))
        ldap->updateLDAPRoleMapping(argument("Config", in), typeOf(in), argument("Name", in), argument("Role", in),
                                    *caller);
    else if (method.equalsIgnoreCase("UpdateMappingById"))
        ldap->updateLDAPRoleMapping(static_cast<unsigned int>(number("Id", in)), argument("Config", in), typeOf(in),
                                    argument("Name", in), argument("Role", in), *caller);
    else if (method.equalsIgnoreCase("DeleteMapping"))
        ldap->deleteLDAPRoleMapping(argument("Config", in), typeOf(in), argument("Name", in), argument("Role", in),
                                    *caller);
    else if (method.equalsIgnoreCase("ListMapping"))
        text = roleNames(ldap->listLDAPRoleMapping(argument("Config", in), typeOf(in), argument("Name", in), *caller));
    else if (method.equalsIgnoreCase("MyRoles"))
        text = roleNames(ldap->listLDAPRoleMapping(*caller, WXNString("")));
    else if (method.equalsIgnoreCase("ListUsers"))
        text = joined(ldap->listUsers(argument("Config", in), *caller));
    else if (method.equalsIgnoreCase("ListGroups"))
        text = joined(ldap->listGroups(argument("Config", in), *caller));
    else
        text = "unknown method";
    return WXNValue(new CWexaValue(text));
}

void addLdapCalls(qumo::pf::InstanceManager& manager)
{
    manager.registerClass(WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class("KTU_LDAP", nullptr, nullptr, false, nullptr)));
    manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(new LdapCalls(manager)));
}

const ktu::Register registered(addLdapCalls);

}  // namespace
