// The GSS ("Windows Authentication Protocol") role mappings of the
// administration site: the menu, the four form pages with their actions
// and the three management calls. The plug-in only reads and replaces a
// whole role set, so one role is added or removed here by reading,
// changing and writing back the set, under one lock so that two changes of
// one set never overwrite each other.
#include "QumoConfig.h"
#include "QumoConfigSecurity.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"

namespace qumo {

using namespace securitypages;

namespace {

typedef security::IGSSConfigurationManager::RoleSet RoleSet;

enum Operation { AddOp, UpdateOp, DeleteOp, ListOp };

const char* const Endings[] = {" has been successfully added to account.",
                               " has been successfully updated to account.",
                               " has been successfully deleted to account."};

const MappingForm Forms[] = {
    {"Windows Authentication Protocol Add Role Mapping", "/QumoConfig/AddGSSRoleMapping",
     "You can map user/group to an QUMO role (use user/group fully qualified names of following format: "
     "<i>domain\\username</i> or <i>domain\\groupname</i> where <i>domain</i> must be present). ",
     "Add Role Map", "/QumoConfig/GSSConfigPage", "Back to QUMO Windows Authentication Page Config Page"},
    {"Windows Authentication Protocol Update Role Mapping", "/QumoConfig/UpdateGSSRoleMapping",
     "You can update a mapping between a user/group and an QUMO role (use user/group fully qualified names of "
     "following format: <i>domain\\username</i> or <i>domain\\groupname</i> where <i>domain</i> must be "
     "present). ",
     "Update Role Map", "/QumoConfig/GSSConfigPage", "Back to QUMO Windows Authentication Protocol Config Page"},
    {"Windows Authentication Protocol Delete Role Mapping", "/QumoConfig/DeleteGSSRoleMapping",
     "You can delete a mapping between an OS user/group and an QUMO role (use user/group fully qualified names "
     "of following format: <i>domain\\username</i> or <i>domain\\groupname</i> where <i>domain</i> must be "
     "present). ",
     "Delete Role Map", "/QumoConfig/GSSConfigPage", "Back to QUMO Windows Authentication Protocol Config Page"},
    {"Windows Authentication Protocol List Role Mapping", "/QumoConfig/ListGSSRoleMapping",
     "You can list a mapping between an OS user/group and an QUMO role (use user/group fully qualified names of "
     "following format: <i>domain\\username</i> or <i>domain\\groupname</i> where <i>domain</i> must be "
     "present). ",
     "List Role Map", "/QumoConfig/GSSConfigPage", "Back to QUMO Windows Authentication Protocol Config Page"},
};

WXNSmrPtr<security::IGSSConfigurationManager> gssManager(const QumoConfig& config)
{
    WXNSmrPtr<security::IGSSConfigurationManager> manager = config.getGSSConfigurationManager();
    if (manager.IsNull())
        throw securityError(NullConfigurationManager);
    return manager;
}

void readRoles(const security::IGSSConfigurationManager& manager, bool group, const WXNString& name,
               RoleSet& roles, const security::ISecurityToken& token)
{
    if (group)
        manager.getGroupRoles(name, roles, token);
    else
        manager.getUserRoles(name, roles, token);
}

void writeRoles(security::IGSSConfigurationManager& manager, bool group, const WXNString& name,
                const RoleSet& roles, const security::ISecurityToken& token)
{
    if (group)
        manager.mapGroup(name, roles, token);
    else
        manager.mapUser(name, roles, token);
}

// Adds or removes the role in the stored set; with strict, a role already
// there (add) or missing (remove) is refused, otherwise nothing is written.
void changeRoles(security::IGSSConfigurationManager& manager, bool group, const WXNString& name,
                 const WXNString& role, bool remove, bool strict, const security::ISecurityToken& token)
{
    std::lock_guard<std::mutex> hold(gssChangeLock());
    RoleSet roles;
    readRoles(manager, group, name, roles, token);
    const bool present = roles.find(role) != roles.end();
    if (present != remove) {
        if (strict)
            throw securityError(WXNString("Role \"") + role + "\"" +
                                (remove ? " is not associated to account." : " already associated to account."));
        return;
    }
    if (remove)
        roles.erase(role);
    else
        roles.insert(role);
    writeRoles(manager, group, name, roles, token);
}

// "user" or "group" in any case: true for a group.
bool isGroup(const WXNString& type)
{
    if (type.equalsIgnoreCase("group"))
        return true;
    if (type.equalsIgnoreCase("user"))
        return false;
    throw securityError(InvalidTypeField);
}

void showForm(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
              Operation op, const WXNString& rMsg)
{
    WXNString fields;
    config.displayGSSFields(fields, op != ListOp);
    sendMappingForm(config, out, request, token, Forms[op], fields, rMsg);
}

void pageAction(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                const WXNString& url, Operation op)
{
    const WXNString names[] = {"Type", "Value", "Role", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const bool group = leadingInt(f.at(0)) == 0;
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        webform::requireGrantable(securityToken, f.at(1), f.at(2));
        changeRoles(*gssManager(config), group, f.at(1), f.at(2), op == DeleteOp, false, *securityToken);
    });
    static const QumoConfig::ShownPage Forms[] = {&QumoConfig::displayAddGSSRoleMapping,
                                                  &QumoConfig::displayUpdateGSSRoleMapping,
                                                  &QumoConfig::displayDeleteGSSRoleMapping,
                                                  &QumoConfig::displayListGSSRoleMapping};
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
        WXNSmrPtr<security::IGSSConfigurationManager> manager = gssManager(config);
        const bool group = isGroup(v.at(0));
        if (!config._doesRoleExist(role))
            throw securityError(WXNString("Cannot find \"") + role + "\" role.");
        webform::requireGrantable(token, v.at(1), role);
        changeRoles(*manager, group, v.at(1), role, op == DeleteOp, true, *token);
        answer = mappingSuccess(role, Endings[op]);
    });
}

}  // namespace

void QumoConfig::displayGSSConfigPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString&,
                                      WXNString message) const
{
    WXNString page("<html><head><title>Windows Authentication Protocol Configuration</title></head><body>"
                   "<font size=\"3\"><b>Windows Authentication Protocol Configuration:</b></font><br />"
                   "<br /><a href=/QumoConfig/AddGSSRoleMappingPage>Add Role Mapping</a>"
                   "<br /><a href=/QumoConfig/DeleteGSSRoleMappingPage>Delete Role Mapping</a>"
                   "<br /><a href=/QumoConfig/ListGSSRoleMappingPage>List Role Mapping</a><br /><br />");
    page += message;
    page += "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayGSSFields(WXNString& msg, bool displayRole) const
{
    msg += "<table border=\"1\"><tr><th>User / Group</th><th>Name</th>";
    if (displayRole)
        msg += "<th>QUMO Role</th>";
    msg += WXNString("</tr><tr><td>") + typeSelection() + "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>";
    if (displayRole)
        msg += WXNString("<td>") + roleSelection() + "</td>";
    msg += "</tr></table>";
}

void QumoConfig::displayAddGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString rMsg) const
{
    showForm(*this, out, request, token, AddOp, rMsg);
}

void QumoConfig::displayUpdateGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, UpdateOp, rMsg);
}

void QumoConfig::displayDeleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             WXNString& token, WXNString rMsg) const
{
    showForm(*this, out, request, token, DeleteOp, rMsg);
}

void QumoConfig::displayListGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString rMsg) const
{
    showForm(*this, out, request, token, ListOp, rMsg);
}

void QumoConfig::addGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString& url) const
{
    pageAction(*this, out, request, token, url, AddOp);
}

void QumoConfig::updateGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString& url) const
{
    pageAction(*this, out, request, token, url, UpdateOp);
}

void QumoConfig::deleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString& url) const
{
    pageAction(*this, out, request, token, url, DeleteOp);
}

void QumoConfig::listGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                    WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const bool group = leadingInt(f.at(0)) == 0;
    RoleSet roles;
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        readRoles(*gssManager(*this), group, f.at(1), roles, *securityToken);
    });
    WXNString block;
    if (ok)
        getHTMLMessage(roleTable("Roles List for account: ", std::vector<WXNString>(roles.begin(), roles.end())),
                       block);
    else
        getHTMLErrorMessage("QUMO listing roles associated to account: ", reason, block);
    showForm(*this, out, request, token, ListOp, block);
}

void QumoConfig::addGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                   WXNString& url) const
{
    managementCall(*this, out, request, token, url, AddOp);
}

void QumoConfig::deleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                      WXNString& url) const
{
    managementCall(*this, out, request, token, url, DeleteOp);
}

void QumoConfig::listGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                    WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", WXNString()};
    WXNValSlist<WXNString> v;
    if (!callFields(*this, out, request, url, names, v))
        return;
    CallAnswer(out, request).run("QUMO listing roles associated to account: ", [&](WXNString& answer) {
        WXNSmrPtr<security::IGSSConfigurationManager> manager = gssManager(*this);
        RoleSet roles;
        readRoles(*manager, isGroup(v.at(0)), v.at(1), roles, *token);
        answer = "";
        for (const WXNString& role : roles)
            answer += role + "\n";
    });
}

}  // namespace qumo
