// The LDAP role mappings of the administration site: one form page for the
// four operations with its actions, and the four management calls; and
// what the security pages share (QumoConfigSecurity.h).
#include <cstdlib>

#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "QumoConfig.h"
#include "QumoConfigSecurity.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaSecurityRole.h"
#include "WexaSecurityRoleFactory.h"

namespace qumo {

using webform::escape;

namespace securitypages {

const char* const InvalidTypeField = "Invalid Value for field \"Type\"";
const char* const NullConfigurationManager = "The configured security manager keeps no such role mappings: they need the toolkit security manager (setting PluginName of the category Security: kesto_security)";

WXNValSlist<WXNString> formFields(const WXNString& url, const WXNString* names)
{
    WXNValSlist<WXNString> values;
    CIMOMWebPageTools::ParseParameters(url, names, values, true);
    return values;
}

WexaBaseException securityError(const WXNString& message)
{
    return WexaBaseException("Security", "QUMO", "QumoConfig", message, -1);
}

WXNSmrPtr<security::ISecurityToken> sessionSecurityToken(const WXNString& token)
{
    WXNSmrPtr<security::ISecurityToken> securityToken = CWebSessionManager::getInstance()->getSecurityToken(token);
    if (securityToken.IsNull())
        throw securityError("The web session has ended");
    return securityToken;
}

void pageLog(const char* text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

int leadingInt(const WXNString& text)
{
    return std::atoi(text.isNull() ? "" : text.data());
}

security::ILDAPRoleMappingEntity::RoleMappingType mappingType(const WXNString& text, const char* invalid)
{
    if (text.equalsIgnoreCase("group"))
        return security::ILDAPRoleMappingEntity::GROUP;
    if (text.equalsIgnoreCase("user"))
        return security::ILDAPRoleMappingEntity::USER;
    throw securityError(invalid);
}

WXNString formStart(const char* action, const WXNString& token, const char* question)
{
    return WXNString("<form method=\"POST\" action=\"") + action + "\"" +
           (question != nullptr ? webform::askFirst(question) : WXNString()) + ">" + webform::antiForgeryField(token);
}

WXNString typeSelection()
{
    return "<select name=\"Type\"><option value=\"0\">Group</option><option value=\"1\">User</option></select>";
}

WXNString roleSelection()
{
    WXNString select("<select name=\"Role\">");
    WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
    if (!roles.IsNull())
        for (size_t i = 0; i < roles->entries(); ++i) {
            const WXNString name = escape(roles->at(i)->name());
            select += WXNString("<option value=\"") + name + "\">" + name + "</option>";
        }
    return select + "</select>";
}

WXNString backLink(const char* path, const char* label)
{
    return WXNString("<br /><a href=") + path + ">" + label + "</a><br /><hr>";
}

const char* const UnexplainedFailure = "the security manager failed without saying why; the server log may tell more";

void CallAnswer::send(const WXNString& text, Outcome outcome)
{
    webform::sendPage(_out, _request, outcome == Done ? "200" : outcome == Forbidden ? "403" : "400",
                      outcome == Done ? "OK" : outcome == Forbidden ? "Forbidden" : "Bad Request", text,
                      "text/plain; charset=utf-8");
}

bool callFields(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                const WXNString& url, const WXNString* names, WXNValSlist<WXNString>& values)
{
    size_t count = 0;
    while (!names[count].isNull())
        ++count;
    if (CIMOMWebPageTools::ParseParameters(url, names, values, false) == count)
        return true;
    config._sendMissingFields(out, request, url, names);
    return false;
}

WXNString mappingSuccess(const WXNString& role, const char* ending)
{
    return WXNString("Role mapping \"") + role + "\"" + ending;
}

WXNString mappingRefusalHeading(const WXNString& role, const WXNString& account)
{
    return WXNString("Error mapping role \"") + role + "\" to account \"" + account + "\": ";
}

WXNString mappingOutcome(const QumoConfig& config, const WXNString& role, const WXNString& account,
                         const char* ending, bool ok, const WXNString& reason)
{
    WXNString block;
    if (ok)
        config.getHTMLMessage(mappingSuccess(escape(role), ending), block);
    else
        config.getHTMLErrorMessage(mappingRefusalHeading(escape(role), escape(account)), reason, block);
    return block;
}

WXNSmrPtr<security::ILDAPConfigurationManager> ldapManager(const QumoConfig& config)
{
    WXNSmrPtr<security::ILDAPConfigurationManager> manager = config.getLDAPConfigurationManager();
    if (manager.IsNull())
        throw securityError(NullConfigurationManager);
    // A manager that keeps no LDAP servers answers its calls with nothing
    // done: refused as unsupported, before any other check.
    if (webform::managerLacks("ldapServers"))
        throw securityError(webform::NotSupportedText);
    return manager;
}

void sendMappingForm(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                     const WXNString& token, const MappingForm& form, const WXNString& fields,
                     const WXNString& rMsg)
{
    WXNString page = WXNString("<html><head><title>") + form.title + "</title></head><body><font size=\"3\"><b>" +
                     form.title + ":</b></font><br /><br />" + formStart(form.action, token) + form.introduction +
                     "<br /><br /><br />" + fields + "<input type=\"submit\" value=\"" + form.submit + "\"></form>" +
                     rMsg + backLink(form.backTarget, form.backLabel) + "</body></html>";
    config.sendResponseToBrowser(out, request, page, true);
}

WXNString roleTable(const char* heading, const std::vector<WXNString>& roles)
{
    WXNString text = WXNString("<font size=\"3\"><b>") + heading + "</b></font><table border=\"1\">";
    for (const WXNString& role : roles)
        text += WXNString("<tr><td>") + escape(role) + "</td></tr>";
    return text + "</table>";
}

std::mutex& gssChangeLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace securitypages

using namespace securitypages;

bool QumoConfig::_isToolkitSecurityManager() const
{
    // The setting names the library, not the plug-in: ask the loaded
    // manager for its name.
    WXNSmrPtr<security::ISecurityManager> manager = getSecurityManager();
    if (manager.IsNull())
        return false;
    WXNString name;
    manager->getPluginName(name);
    return name.equalsIgnoreCase("KestoSecurityPlugin");
}

// ---- the form page ---------------------------------------------------------------------

void QumoConfig::_displayLDAPServerRoleMappingOperation(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                        WXNString& securityToken, WXNString const& operation,
                                                        WXNString rMsg) const
{
    WXNString page("<html><head><title>OpenLDAP RoleMapping</title></head><body>"
                   "<font size=\"3\"><b>LDAP Server Role Mapping:</b></font><br /><br />");
    const bool toolkit = _isToolkitSecurityManager();
    LDAPServerList servers;
    WXNString serverError;
    const bool listed = !toolkit || _getLDAPServers(securityToken, servers, serverError);
    if (listed) {
        const WXNString action = WXNString("/QumoConfig/") + operation + "LDAPServerRoleMapping";
        page += formStart(action.data(), securityToken);
        if (operation == "Add")
            page += "You can map either a user or a group in your LDAP directory to an QUMO role <br />"
                    "Consult the QUMO Deployment and Configuration Guide for more information about these fields"
                    "<br /><br />";
        const bool role = !(operation == "List");
        page += "<table border=\"1\"><tr><th>LDAP field</th><th>LDAP value</th>";
        if (role)
            page += "<th>QUMO Role</th>";
        if (toolkit)
            page += "<th>LDAP Authority</th>";
        page += WXNString("</tr><tr><td>") + typeSelection() +
                "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>";
        if (role)
            page += WXNString("<td>") + roleSelection() + "</td>";
        if (toolkit) {
            page += "<td><select name=\"Authority\">";
            for (size_t i = 0; i < servers->entries(); ++i) {
                WXNString name;
                servers->at(i)->getConfigName(name);
                page += WXNString("<option value=\"") + escape(name) + "\"> " + escape(name) + " </option>";
            }
            page += "</select></td>";
        }
        page += WXNString("</tr></table><input type=\"submit\" value=\"") + operation + " Role Map\"></form>";
    } else if (!rMsg.contains("Deleted LDAP Role mapping") && !rMsg.contains("Updated LDAP Role mapping")) {
        page += serverError;
    }
    page += rMsg;
    page += backLink("/QumoConfig/LDAPConfigPage", "Back to QUMO LDAP Config Page");
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::_displayAddLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                WXNString& token, WXNString message) const
{
    _displayLDAPServerRoleMappingOperation(out, request, token, "Add", message);
}

void QumoConfig::_displayDeleteLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                   WXNString& token, WXNString message) const
{
    _displayLDAPServerRoleMappingOperation(out, request, token, "Delete", message);
}

void QumoConfig::_displayUpdateLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                   WXNString& token, WXNString message) const
{
    _displayLDAPServerRoleMappingOperation(out, request, token, "Update", message);
}

void QumoConfig::_displayListLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                 WXNString& token, WXNString message) const
{
    _displayLDAPServerRoleMappingOperation(out, request, token, "List", message);
}

// ---- the form actions ---------------------------------------------------------------------

namespace {

enum MappingChange { AddMapping, UpdateMapping, DeleteMapping };

const struct {
    const char* operation;
    const char* success;
    const char* header;
} MappingTexts[] = {
    {"Add", "Added LDAP Role mapping entity", "QUMO LDAP RoleMapping Entity Add Error: "},
    {"Update", "Updated LDAP Role mapping entity", "QUMO LDAP RoleMapping Entity Update Error: "},
    {"Delete", "Deleted LDAP Role mapping entity", "QUMO LDAP RoleMapping Entity Delete Error: "},
};

void changeMapping(security::ILDAPConfigurationManager& manager, MappingChange change, const WXNString& authority,
                   security::ILDAPRoleMappingEntity::RoleMappingType type, const WXNString& name,
                   const WXNString& role, const security::ISecurityToken& token)
{
    switch (change) {
        case AddMapping:
            manager.addLDAPRoleMapping(authority, type, name, role, token);
            return;
        case UpdateMapping:
            manager.updateLDAPRoleMapping(authority, type, name, role, token);
            return;
        case DeleteMapping:
            manager.deleteLDAPRoleMapping(authority, type, name, role, token);
            return;
    }
}

void ldapMappingPageAction(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                           WXNString& token, const WXNString& url, MappingChange change)
{
    const WXNString names[] = {"Type", "Value", "Role", "Authority", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const auto type = static_cast<security::ILDAPRoleMappingEntity::RoleMappingType>(leadingInt(f.at(0)));
    const WXNString authority = config._isToolkitSecurityManager() ? f.at(3) : WXNString("1");
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(config);
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        webform::requireGrantable(securityToken, f.at(1), f.at(2));
        changeMapping(*manager, change, authority, type, f.at(1), f.at(2), *securityToken);
    });
    WXNString block;
    if (ok)
        config.getHTMLMessage(MappingTexts[change].success, block);
    else
        config.getHTMLErrorMessage(MappingTexts[change].header, reason, block);
    static const QumoConfig::ShownPage Forms[] = {&QumoConfig::_displayAddLDAPRoleMappingPage,
                                                  &QumoConfig::_displayUpdateLDAPRoleMappingPage,
                                                  &QumoConfig::_displayDeleteLDAPRoleMappingPage};
    config.answerChange(out, request, token, block, Forms[change]);
}

}  // namespace

void QumoConfig::addLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString& url) const
{
    ldapMappingPageAction(*this, out, request, token, url, AddMapping);
}

void QumoConfig::updateLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             WXNString& token, WXNString& url) const
{
    ldapMappingPageAction(*this, out, request, token, url, UpdateMapping);
}

void QumoConfig::deleteLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             WXNString& token, WXNString& url) const
{
    ldapMappingPageAction(*this, out, request, token, url, DeleteMapping);
}

void QumoConfig::listLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", "Authority", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const auto type = static_cast<security::ILDAPRoleMappingEntity::RoleMappingType>(leadingInt(f.at(0)));
    const WXNString authority = _isToolkitSecurityManager() ? f.at(2) : WXNString("1");
    WXNString text = escape(f.at(1)) + " role: ";
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > roles =
            ldapManager(*this)->listLDAPRoleMapping(authority, type, f.at(1), *securityToken);
        if (!roles.IsNull() && roles->entries() > 0)
            text += escape(roles->at(0)->name());
    });
    WXNString block;
    if (ok)
        getHTMLMessage(text, block);
    else
        getHTMLErrorMessage("QUMO LDAP RoleMapping Entity List Error: ", reason, block);
    _displayLDAPServerRoleMappingOperation(out, request, token, "List", block);
}

// ---- the management calls -------------------------------------------------------------------

namespace {

void ldapMappingCall(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                     const QumoConfig::TokenPtr& token, const WXNString& url, MappingChange change)
{
    const WXNString names[] = {"Type", "Value", "Role", "Authority", WXNString()};
    WXNValSlist<WXNString> v;
    if (!callFields(config, out, request, url, names, v))
        return;
    WXNString role = v.at(2);
    role.toLower();
    const WXNString authority = config._isToolkitSecurityManager() ? v.at(3) : WXNString("1");
    CallAnswer(out, request)
        .run(WXNString(MappingTexts[change].header), [&](WXNString& answer) {
            WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(config);
            const auto type = mappingType(v.at(0), InvalidTypeField);
            webform::requireGrantable(token, v.at(1), role);
            changeMapping(*manager, change, authority, type, v.at(1), role, *token);
            answer = MappingTexts[change].success;
        });
}

}  // namespace

void QumoConfig::addLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                          TokenPtr const& token, WXNString& url) const
{
    ldapMappingCall(*this, out, request, token, url, AddMapping);
}

void QumoConfig::updateLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             TokenPtr const& token, WXNString& url) const
{
    ldapMappingCall(*this, out, request, token, url, UpdateMapping);
}

void QumoConfig::deleteLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             TokenPtr const& token, WXNString& url) const
{
    ldapMappingCall(*this, out, request, token, url, DeleteMapping);
}

void QumoConfig::listLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           TokenPtr const& token, WXNString& url) const
{
    const WXNString names[] = {"Type", "Value", "Authority", WXNString()};
    WXNValSlist<WXNString> v;
    if (!callFields(*this, out, request, url, names, v))
        return;
    const WXNString authority = _isToolkitSecurityManager() ? v.at(2) : WXNString("1");
    CallAnswer(out, request).run("QUMO LDAP RoleMapping Entity List Error: ", [&](WXNString& answer) {
        WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(*this);
        const auto type = mappingType(v.at(0), InvalidTypeField);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > roles =
            manager->listLDAPRoleMapping(authority, type, v.at(1), *token);
        if (!roles.IsNull() && roles->entries() > 0)
            answer = roles->at(0)->name() + "\n";
    });
}

}  // namespace qumo
