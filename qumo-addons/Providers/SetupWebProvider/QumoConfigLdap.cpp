// The LDAP server pages of the administration site: the menu, the add and
// update forms, the server chooser, their actions and the management call
// listing the servers. The servers live in the security plug-in.
#include "QumoConfig.h"
#include "QumoConfigSecurity.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"

namespace qumo {

using webform::escape;
using namespace securitypages;

namespace {

const char* const BackToLdap = "Back to QUMO LDAP Config Page";
const char* const ExampleBase = "dc=example,dc=com";

enum FieldKind { Text, Password, Protocol };

// The server record as the forms carry it, in the order shown and read.
const struct Field {
    const char* name;
    const char* label;
    FieldKind kind;
    const char* addValue;  // the add form's value; null for the example base
} Fields[] = {
    {"authorityName", "LDAP Authority Name:", Text, ""},
    {"ServerType", "Server Type:", Protocol, "ldap"},
    {"IP", "IP Address:", Text, ""},
    {"Port", "Port:", Text, ""},
    {"bindDn", "bindDn:", Text, "cn=admin,"},
    {"bindPassword", "bindPassword:", Password, ""},
    {"userSearchPath", "userSearchPath:", Text, nullptr},
    {"groupSearchPath", "groupSearchPath:", Text, nullptr},
    {"userIDAttribute", "userIDAttribute:", Text, "uid"},
    {"userNameAttribute", "userNameAttribute:", Text, "cn"},
    {"groupNameAttribute", "groupNameAttribute:", Text, "cn"},
    {"userObjectClass", "userObjectClass:", Text, "inetOrgPerson"},
    {"groupObjectClass", "groupObjectClass:", Text, "groupOfUniqueNames"},
    {"groupMemberAttribute", "groupMemberAttribute:", Text, "uniqueMember"},
    {"ldapTimeout", "ldapTimeout:", Text, "30000"},
    {"ldapDebugLevel", "ldapDebugLevel:", Text, "0"},
    {"certificateFile", "Trusted Certs File:", Text, ""},
    {"clientCertificate", "Client Cert File:", Text, ""},
    {"clientKeyFile", "Client Cert Key File:", Text, ""},
    {"clientKeyPassword", "Client Key File Password:", Password, ""},
};
const size_t FieldCount = sizeof Fields / sizeof Fields[0];

// The stored value of a field; empty for the passwords.
WXNString storedValue(const security::ILDAPServer& server, size_t field)
{
    WXNString value;
    switch (field) {
        case 0: server.getConfigName(value); break;
        case 1: server.getProtocol(value); break;
        case 2: server.getServerName(value); break;
        case 3: value = WXNString::itoa(server.getPortNumber(), 10); break;
        case 4: server.getBindDN(value); break;
        case 6: server.getUserSearchPath(value); break;
        case 7: server.getGroupSearchPath(value); break;
        case 8: server.getUserIdAttribute(value); break;
        // The record keeps no user name attribute.
        case 9: value = "cn"; break;
        case 10: server.getGroupNameAttribute(value); break;
        case 11: server.getUserObjectClass(value); break;
        case 12: server.getGroupObjectClass(value); break;
        case 13: server.getGroupMemberAttribute(value); break;
        case 14: value = WXNString::itoa(server.getLdapTimeout(), 10); break;
        case 15: value = WXNString::itoa(server.getLdapDebugLevel(), 10); break;
        case 16: server.getTrustedCertificatesFile(value); break;
        case 17: server.getClientCertificateFile(value); break;
        case 18: server.getClientKeyFile(value); break;
        default: value = ""; break;
    }
    return value;
}

// The form's table, with the add form's values or the server's.
WXNString serverTable(const security::ILDAPServer* server)
{
    WXNString table("<table border=\"0\" cellspacing=\"3\">");
    for (size_t i = 0; i < FieldCount; ++i) {
        const Field& f = Fields[i];
        WXNString value;
        if (server != nullptr)
            value = storedValue(*server, i);
        else if (f.addValue == nullptr)
            value = ExampleBase;
        else
            value = WXNString(f.addValue) + (i == 4 ? ExampleBase : "");
        WXNString control;
        switch (f.kind) {
            case Protocol:
                control = WXNString("<select name=\"") + f.name + "\">";
                for (const char* protocol : {"ldap", "ldaps"})
                    control += WXNString("<option value=\"") + protocol + "\"" +
                               (value.equals(protocol) ? " selected=\"selected\"" : "") + ">" + protocol +
                               "</option>";
                control += "</select>";
                break;
            case Password:
                control = WXNString("<input type=\"password\" name=\"") + f.name + "\" value=\"\">";
                break;
            case Text:
                control = WXNString("<input type=\"text\" name=\"") + f.name + "\" value=\"" + escape(value) + "\">";
                break;
        }
        table += WXNString("<tr><td>") + f.label + "</td><td>" + control + "</td></tr>";
    }
    return table + "</table>";
}

WXNString serverForm(const char* action, const WXNString& token, const security::ILDAPServer* server,
                     const char* button)
{
    return WXNString("<font size=\"3\"><b>LDAP Server Information:</b></font><br /><br />") +
           formStart(action, token) +
           "Use the fields below to configure QUMO access to your LDAP server. <br />"
           "Consult the QUMO Deployment and Configuration Guide for more information about these fields"
           "<br /><br />" +
           serverTable(server) + "<input type=\"submit\" value=\"" + button + "\"></form>";
}

enum ServerChange { AddServer, UpdateServer };

void changeServer(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                  const WXNString& url, ServerChange change)
{
    WXNString names[FieldCount + 1];
    for (size_t i = 0; i < FieldCount; ++i)
        names[i] = Fields[i].name;
    const WXNValSlist<WXNString> f = formFields(url, names);
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(config);
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        // The plug-in's argument order: the certificate files before the
        // time-out and debug level.
        if (change == AddServer)
            manager->addLDAPServer(f.at(0), f.at(1), f.at(2), leadingInt(f.at(3)), f.at(4), f.at(5), f.at(6),
                                   f.at(7), f.at(8), f.at(9), f.at(10), f.at(11), f.at(12), f.at(13), f.at(16),
                                   f.at(17), f.at(18), f.at(19), leadingInt(f.at(14)), leadingInt(f.at(15)),
                                   *securityToken);
        else
            manager->updateLDAPServer(f.at(0), f.at(1), f.at(2), leadingInt(f.at(3)), f.at(4), f.at(5), f.at(6),
                                      f.at(7), f.at(8), f.at(9), f.at(10), f.at(11), f.at(12), f.at(13), f.at(16),
                                      f.at(17), f.at(18), f.at(19), leadingInt(f.at(14)), leadingInt(f.at(15)),
                                      *securityToken);
    });
    WXNString block;
    if (ok)
        config.getHTMLMessage(change == AddServer ? "Added LDAP Server" : "Updated LDAP Server", block);
    else
        config.getHTMLErrorMessage(
            change == AddServer ? "QUMO LDAP Server Add Error: " : "QUMO LDAP Server Update Error: ", reason, block);
    config.answerChange(out, request, token, block, &QumoConfig::displayLDAPConfig);
}

}  // namespace

void QumoConfig::displayLDAPConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString&,
                                   WXNString message) const
{
    static const char* const Links[][2] = {
        {"/QumoConfig/AddLDAPServerPage", "Add LDAP Server"},
        {"/QumoConfig/DeleteLDAPServerPage", "Delete LDAP Server"},
        {"/QumoConfig/UpdateLDAPServerPage", "Update LDAP Server"},
        {"/QumoConfig/AddLDAPServerRoleMappingPage", "Add Role Mapping"},
        {"/QumoConfig/DeleteLDAPServerRoleMappingPage", "Delete Role Mapping"},
        {"/QumoConfig/UpdateLDAPServerRoleMappingPage", "Update Role Mapping"},
        {"/QumoConfig/ListLDAPServerRoleMappingPage", "List Role Mapping"},
    };
    WXNString page("<html><head><title>LDAP Configuration</title></head><body>"
                   "<font size=\"3\"><b>LDAP Configuration:</b></font><br />");
    for (const auto& link : Links)
        page += WXNString("<br /><a href=") + link[0] + ">" + link[1] + "</a>";
    page += "<br /><br />";
    page += message;
    page += "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayAddLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString) const
{
    WXNString page("<html><head><title>OpenLDAP Add Server</title></head><body>");
    page += serverForm("/QumoConfig/AddLDAPServer", token, nullptr, "Add LDAP Server");
    page += backLink("/QumoConfig/LDAPConfigPage", BackToLdap);
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

bool QumoConfig::_getLDAPServers(WXNString& token, LDAPServerList& servers, WXNString& error) const
{
    WXNString reason;
    bool found = false;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(*this);
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        servers = manager->listLDAPServers(*securityToken);
        found = !servers.IsNull() && servers->entries() > 0;
    });
    if (ok && found)
        return true;
    // No server yet is a state, not a failure.
    if (ok)
        getHTMLMessage("No LDAP server is configured yet: add one with Add LDAP Server.", error);
    else
        getHTMLErrorMessage("QUMO LDAP Error: ", reason, error);
    return false;
}

void QumoConfig::_displaySelectLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString verb) const
{
    WXNString page = WXNString("<!DOCTYPE html><html><head><title>OpenLDAP ") + verb +
                     " Server</title></head><body>";
    LDAPServerList servers;
    WXNString error;
    if (!_getLDAPServers(token, servers, error)) {
        page += error + "\n";
    } else {
        const WXNString action = WXNString("/QumoConfig/") + verb + "LDAPServer";
        page += WXNString("<font size=\"3\"><b>") + verb + " LDAP Server:</b></font><br /><br />" +
                formStart(action.data(), token) +
                "<table border=\"0\" cellspacing=\"3\"><tr><td> LDAP Authority Name: </td><td>"
                "<select name=\"cfgName\">";
        for (size_t i = 0; i < servers->entries(); ++i) {
            WXNString name;
            servers->at(i)->getConfigName(name);
            page += WXNString("<option value=\"") + escape(name) + "\">" + escape(name) + "</option>";
        }
        page += WXNString("</select></td></tr></table><input type=\"submit\" value=\"") + verb +
                " LDAP Server\"></form>";
    }
    page += backLink("/QumoConfig/LDAPConfigPage", BackToLdap);
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::_displayDeleteLDAPServerPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              WXNString& token, WXNString) const
{
    _displaySelectLDAPServer(out, request, token, "Delete");
}

void QumoConfig::_displayUpdateLDAPServerPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              WXNString& token, WXNString) const
{
    _displaySelectLDAPServer(out, request, token, "Update");
}

void QumoConfig::displayUpdateLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                         WXNString& url) const
{
    const WXNString names[] = {"cfgName", WXNString()};
    const WXNString cfgName = formFields(url, names).at(0);
    WXNString page("<html><head><title>OpenLDAP Update Server</title></head><body>");
    LDAPServerList servers;
    WXNString error;
    WXNSmrPtr<security::ILDAPServer> chosen;
    if (_getLDAPServers(token, servers, error)) {
        for (size_t i = 0; i < servers->entries() && chosen.IsNull(); ++i) {
            WXNString name;
            servers->at(i)->getConfigName(name);
            if (name.equals(cfgName))
                chosen = servers->at(i);
        }
        if (chosen.IsNull())
            getHTMLErrorMessage("QUMO LDAP Server Error: ", "LDAP server not found", error);
    }
    if (chosen.IsNull())
        page += error + "\n";
    else
        page += serverForm("/QumoConfig/UpdateLDAPServer2", token, chosen.operator->(), "Update LDAP Server");
    page += backLink("/QumoConfig/LDAPConfigPage", BackToLdap);
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::addLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString& url) const
{
    changeServer(*this, out, request, token, url, AddServer);
}

void QumoConfig::updateLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const
{
    changeServer(*this, out, request, token, url, UpdateServer);
}

void QumoConfig::deleteLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const
{
    const WXNString names[] = {"cfgName", WXNString()};
    const WXNString cfgName = formFields(url, names).at(0);
    WXNString reason;
    const bool ok = attempt(reason, [&] {
        WXNSmrPtr<security::ILDAPConfigurationManager> manager = ldapManager(*this);
        manager->deleteLDAPServer(cfgName, *sessionSecurityToken(token));
    });
    WXNString block;
    if (ok)
        getHTMLMessage("Deleted LDAP Server", block);
    else
        getHTMLErrorMessage("QUMO LDAP Server Delete Error: ", reason, block);
    answerChange(out, request, token, block, &QumoConfig::displayLDAPConfig);
}

void QumoConfig::listLDAPServers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                 WXNString&) const
{
    CallAnswer(out, request).run("QUMO LDAP Servers List Error: ", [&](WXNString& answer) {
        LDAPServerList servers = ldapManager(*this)->listLDAPServers(*token);
        // No list is no server: an empty answer.
        answer = "";
        for (size_t i = 0; !servers.IsNull() && i < servers->entries(); ++i) {
            WXNString name;
            servers->at(i)->getConfigName(name);
            answer += name + "\n";
        }
    });
}

}  // namespace qumo
