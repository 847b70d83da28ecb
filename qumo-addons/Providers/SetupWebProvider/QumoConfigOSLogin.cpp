// The OS-login role mappings of the administration site: the menu, the
// four form pages with their actions, and the four management calls. The
// mappings live in the security plug-in.
#include "QumoConfig.h"
#include "QumoConfigSecurity.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"

namespace qumo {

using webform::escape;
using namespace securitypages;

namespace {

typedef security::ILDAPRoleMappingEntity::RoleMappingType MappingType;

const char* const InvalidOSLoginType = "Invalid Value for OSLogin Type";

enum Operation { AddOp, UpdateOp, DeleteOp, ListOp };

const char* const Endings[] = {" has been successfully added to account.",
                               " has been successfully updated to account.",
                               " has been successfully deleted to account."};

const MappingForm Forms[] = {
    {"OSLogin Add Role Mapping", "/QumoConfig/AddOSLoginRoleMapping",
     "You can add a mapping between an OS user/group and an QUMO role (for \"domain users\", please use the "
     "following format: <i>domain\\userorgroupname</i>). ",
     "Add Role Map", "/QumoConfig/OSLoginConfigPage", "Back to QUMO OSLogin Config Page"},
    {"OSLogin Update Role Mapping", "/QumoConfig/UpdateOSLoginRoleMapping",
     "You can update a mapping between an OS user/group and an QUMO role (for \"domain users\", please use the "
     "following format: <i>domain\\userorgroupname</i>). ",
     "Update Role Map", "/QumoConfig/OSLoginConfigPage", "Back to QUMO OSLogin Config Page"},
    {"OSLogin Delete Role Mapping", "/QumoConfig/DeleteOSLoginRoleMapping",
     "You can delete a mapping between an OS user/group and an QUMO role (for \"domain users\", please use the "
     "following format: <i>domain\\userorgroupname</i>). ",
     "Delete Role Map", "/QumoConfig/OSLoginConfigPage", "Back to QUMO OSLogin Config Page"},
    {"OSLogin List Role Mapping", "/QumoConfig/ListOSLoginRoleMapping",
     "You can list a mapping between an OS user/group and an QUMO role (for \"domain users\", please use the "
     "following format: <i>domain\\userorgroupname</i>). ",
     "List Role Map", "/QumoConfig/OSLoginConfigPage", "Back to QUMO OSLogin Config Page"},
};

WXNSmrPtr<security::IOSLoginConfigurationManager> osLoginManager(const QumoConfig& config)
{
    WXNSmrPtr<security::IOSLoginConfigurationManager> manager = config.getOSLoginConfigurationManager();
    if (manager.IsNull())
        throw securityError(NullConfigurationManager);
    return manager;
}

void changeMapping(security::IOSLoginConfigurationManager& manager, Operation op, const WXNString& name,
                   MappingType type, const WXNString& role, const security::ISecurityToken& token)
{
    if (op == AddOp)
        manager.addOSLoginRoleMapping(name, type, role, token);
    else if (op == UpdateOp)
        manager.updateOSLoginRoleMapping(name, type, role, token);
    else
        manager.deleteOSLoginRoleMapping(name, type, role, token);
}

void showForm(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
              Operation op, const WXNString& rMsg)
{
    WXNString fields;
    config.displayOSLoginFields(fields, op != ListOp);
    sendMappingForm(config, out, request, token, Forms[op], fields, rMsg);
}

void pageAction(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                const WXNString& url, Operation op)
{
    const WXNString names[] = {"Type", "Value", "Role", "Authority", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const auto type = static_cast<MappingType>(leadingInt(f.at(0)));
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        webform::requireGrantable(securityToken, f.at(1), f.at(2));
        changeMapping(*osLoginManager(config), op, f.at(1), type, f.at(2), *securityToken);
    });
    static const QumoConfig::ShownPage Forms[] = {&QumoConfig::displayAddOSLoginRoleMapping,
                                                  &QumoConfig::displayUpdateOSLoginRoleMapping,
                                                  &QumoConfig::displayDeleteOSLoginRoleMapping,
                                                  &QumoConfig::displayListOSLoginRoleMapping};
    config.answerChange(out, request, token, mappingOutcome(config, f.at(2), f.at(1), Endings[op], ok, reason), Forms[op]);
}

void managementCall(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                    const QumoConfig::TokenPtr& token, const WXNString& url, Operation op)
{
    const WXNString names[] = {"Type", "Value", "Role", WXNString()};
    WXNValSlist<WXNString> v;
    if (!callFields(config, out, request, url, names, v))
        return;
    WXNString role = v.at(2);
    role.toLower();
    CallAnswer(out, request).run(mappingRefusalHeading(role, v.at(1)), [&](WXNString& answer) {
        WXNSmrPtr<security::IOSLoginConfigurationManager> manager = osLoginManager(config);
        webform::requireGrantable(token, v.at(1), role);
        changeMapping(*manager, op, v.at(1), mappingType(v.at(0), InvalidOSLoginType), role, *token);
        answer = mappingSuccess(role, Endings[op]);
    });
}

}  // namespace

WXNString QumoConfig::getOSLoginAuthorityName() const
{
    try {
        WXNSmrPtr<security::IOSLoginConfigurationManager> manager = getOSLoginConfigurationManager();
        return manager.IsNull() ? WXNString("") : manager->getAuthorityName();
    } catch (...) {
        return WXNString("");
    }
}

void QumoConfig::displayOSLoginConfigPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString&,
                                          WXNString message) const
{
    WXNString page("<html><head><title>OSLogin Configuration</title></head><body>"
                   "<font size=\"3\"><b>OSLogin Configuration:</b></font><br />"
                   "<br /><a href=/QumoConfig/AddOSLoginRoleMappingPage>Add Role Mapping</a>"
                   "<br /><a href=/QumoConfig/UpdateOSLoginRoleMappingPage>Update Role Mapping</a>"
                   "<br /><a href=/QumoConfig/DeleteOSLoginRoleMappingPage>Delete Role Mapping</a>"
                   "<br /><a href=/QumoConfig/ListOSLoginRoleMappingPage>List User's Role Mapping</a><br /><br />");
    page += message;
    page += "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayOSLoginFields(WXNString& msg, bool displayRole) const
{
    const WXNString authority = _isToolkitSecurityManager() ? getOSLoginAuthorityName() : WXNString("");
    const bool showAuthority = !authority.isNull() && authority.length() > 0;
    msg += "<table border=\"1\"><tr><th>OSLogin type</th><th>OSLogin value</th>";
    if (displayRole)
        msg += "<th>QUMO Role</th>";
    if (showAuthority)
        msg += "<th>OSLogin Authority</th>";
    msg += WXNString("</tr><tr><td>") + typeSelection() + "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>";
    if (displayRole)
        msg += WXNString("<td>") + roleSelection() + "</td>";
    if (showAuthority)
        msg += WXNString("<td><input type=\"text\" name=\"Authority\" value=\"") + escape(authority) +
               "\" readonly></td>";
    msg += "</tr></table>";
}

void QumoConfig::displayAddOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, AddOp, rMsg);
}

void QumoConfig::displayUpdateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                 WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, UpdateOp, rMsg);
}

void QumoConfig::displayDeleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                 WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, DeleteOp, rMsg);
}

void QumoConfig::displayListOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                               WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, ListOp, rMsg);
}

void QumoConfig::addOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString& url) const
{
    pageAction(*this, out, request, token, url, AddOp);
}

void QumoConfig::updateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString& url) const
{
    pageAction(*this, out, request, token, url, UpdateOp);
}

void QumoConfig::deleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString& url) const
{
    pageAction(*this, out, request, token, url, DeleteOp);
}

void QumoConfig::listOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", "Authority", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const auto type = static_cast<MappingType>(leadingInt(f.at(0)));
    std::vector<WXNString> roles;
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        WXNSmrPtr<WXNValSlist<WXNString> > list = osLoginManager(*this)->getRoles(f.at(1), type, *securityToken);
        if (!list.IsNull())
            for (size_t i = 0; i < list->entries(); ++i)
                roles.push_back(list->at(i));
    });
    WXNString block;
    if (ok)
        getHTMLMessage(roleTable("Roles List for account:", roles), block);
    else
        getHTMLErrorMessage("QUMO listing roles associated to account: ", reason, block);
    showForm(*this, out, request, token, ListOp, block);
}

void QumoConfig::addOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                       WXNString& url) const
{
    managementCall(*this, out, request, token, url, AddOp);
}

void QumoConfig::updateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                          TokenPtr const& token, WXNString& url) const
{
    managementCall(*this, out, request, token, url, UpdateOp);
}

void QumoConfig::deleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                          TokenPtr const& token, WXNString& url) const
{
    managementCall(*this, out, request, token, url, DeleteOp);
}

void QumoConfig::listOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                        WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", WXNString()};
    WXNValSlist<WXNString> v;
    if (!callFields(*this, out, request, url, names, v))
        return;
    CallAnswer(out, request).run("QUMO listing roles associated to account: ", [&](WXNString& answer) {
        WXNSmrPtr<security::IOSLoginConfigurationManager> manager = osLoginManager(*this);
        WXNSmrPtr<WXNValSlist<WXNString> > list = manager->getRoles(v.at(1), mappingType(v.at(0), InvalidOSLoginType), *token);
        answer = "";
        if (!list.IsNull())
            for (size_t i = 0; i < list->entries(); ++i)
                answer += list->at(i) + "\n";
    });
}

}  // namespace qumo
