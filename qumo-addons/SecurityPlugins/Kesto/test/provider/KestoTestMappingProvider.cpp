// The Kesto test provider's class KTU_Mappings.Id="mappings": the OS-login
// and GSS role mappings of the loaded security manager, called with the
// caller's own token, so the managers' checks and messages reach the
// client. Types: 0 a group, 1 a user (any other number is passed on).
// CallerRoles gives the token service's roles of the caller's own token.
// Role lists go in and out as text, names separated by ",".
#include <cstdlib>
#include <set>
#include <string>

#include "Class.h"
#include "IGSSConfigurationManager.h"
#include "IOSLoginConfigurationManager.h"
#include "ISecurityToken.h"
#include "ISecurityTokenService.h"
#include "KtuSupport.h"
#include "ProviderCallRequestor.h"
#include "QumoSecurityManager.h"

namespace {

using qumo::security::IGSSConfigurationManager;
using qumo::security::ILDAPRoleMappingEntity;

std::set<WXNString> roleSet(const WXNString& text)
{
    std::set<WXNString> roles;
    const std::string all = text.buffer() != nullptr ? text.buffer() : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        if (comma > start)
            roles.insert(WXNString(all.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return roles;
}

template <class List>
WXNString joined(const List& roles)
{
    WXNString text("");
    bool first = true;
    for (const WXNString& role : roles) {
        if (!first)
            text += ",";
        text += role;
        first = false;
    }
    return text;
}

class KtuMappings : public ktu::KtuInstance {
public:
    explicit KtuMappings(ktu::InstanceManager& owner) : KtuInstance(owner, "KTU_Mappings", "mappings") {}
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override
    {
        WXNSmrPtr<qumo::security::ISecurityManager> security =
            qumo::security::QumoSecurityManager::getSecurityManager();
        WXNSmrPtr<qumo::security::ISecurityToken> caller = ProviderCallRequestor::getToken();
        WXNSmrPtr<qumo::security::IOSLoginConfigurationManager> osLogin = security->getOSLoginConfigurationManager();
        WXNSmrPtr<IGSSConfigurationManager> gss = security->getGSSConfigurationManager();
        if (caller.IsNull() || osLogin.IsNull() || gss.IsNull())
            return WXNValue(new CWexaValue(WXNString("no manager")));
        WXNString answer("");
        if (method.equalsIgnoreCase("OSLoginAuthority"))
            return WXNValue(new CWexaValue(osLogin->getAuthorityName()));
        if (method.equalsIgnoreCase("CallerRoles")) {
            WXNSmrPtr<WXNValSlist<WXNString> > roles = security->getSecurityTokenService()->getRoles(*caller, *caller);
            for (uint64_t i = 0; i < roles->entries(); ++i)
                answer += (i == 0 ? "" : ",") + roles->at(i);
            return WXNValue(new CWexaValue(answer));
        }
        const WXNString name = ktu::argument("Name", in);
        const WXNString typeText = ktu::argument("Type", in);
        const ILDAPRoleMappingEntity::RoleMappingType type = static_cast<ILDAPRoleMappingEntity::RoleMappingType>(
            std::atoi(typeText.buffer() != nullptr ? typeText.buffer() : "2"));
        const bool withRole = method.equalsIgnoreCase("AddOSLogin") || method.equalsIgnoreCase("UpdateOSLogin") ||
                              method.equalsIgnoreCase("DeleteOSLogin");
        const WXNString role = withRole ? ktu::argument("Role", in) : WXNString("");
        if (method.equalsIgnoreCase("AddOSLogin")) {
            osLogin->addOSLoginRoleMapping(name, type, role, *caller);
        } else if (method.equalsIgnoreCase("UpdateOSLogin")) {
            osLogin->updateOSLoginRoleMapping(name, type, role, *caller);
        } else if (method.equalsIgnoreCase("DeleteOSLogin")) {
            osLogin->deleteOSLoginRoleMapping(name, type, role, *caller);
        } else if (method.equalsIgnoreCase("OSLoginRoles")) {
            WXNSmrPtr<WXNValSlist<WXNString> > roles = osLogin->getRoles(name, type, *caller);
            for (uint64_t i = 0; i < roles->entries(); ++i)
                answer += (i == 0 ? "" : ",") + roles->at(i);
        } else if (method.equalsIgnoreCase("MapGSS")) {
            if (type == ILDAPRoleMappingEntity::USER)
                gss->mapUser(name, roleSet(ktu::argument("Roles", in)), *caller);
            else
                gss->mapGroup(name, roleSet(ktu::argument("Roles", in)), *caller);
        } else if (method.equalsIgnoreCase("GSSRoles")) {
            IGSSConfigurationManager::RoleSet roles;
            if (type == ILDAPRoleMappingEntity::USER)
                gss->getUserRoles(name, roles, *caller);
            else
                gss->getGroupRoles(name, roles, *caller);
            answer = joined(roles);
        }
        return WXNValue(new CWexaValue(answer));
    }
};

void addMappings(ktu::InstanceManager& manager)
{
    manager.registerClass(
        WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class("KTU_Mappings", nullptr, nullptr, false, nullptr)));
    manager.registerInstance(WXNSmrPtr<ktu::Instance>(new KtuMappings(manager)));
}

const ktu::Register registered(addMappings);

}  // namespace
