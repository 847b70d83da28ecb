#include "QumoConfig.h"

#include "CIMOMSetup.h"

#include <iterator>
#include <mutex>
#include <optional>

#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "LoginThrottle.h"
#include "QumoConfigSecurity.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

using webform::escape;

std::mutex currentUserLock;
WXNString currentUserName;

typedef QumoConfig::ShownPage DisplayPage;
typedef void (QumoConfig::*ActionPage)(WXNGenericHTTPOStream&, WXNHTTPRequest&, WXNString&, WXNString&) const;

enum RouteKind {
    Display,  // a page showing the current state
    Read,     // an action that changes nothing
    Change    // an action that changes state: POST with the form's value
};

struct Route {
    const char* path;
    const char* member;
    RouteKind kind;
    DisplayPage display;  // the page itself, or what a refused change shows
    ActionPage action;
    const char* failure;  // the header of a refused change's error block
};

const Route Routes[] = {
    {"/QumoConfig/AddUserPage", "displayQumoAddUser", Display, &QumoConfig::displayQumoAddUser, nullptr, nullptr},
    {"/QumoConfig/ModifyUserPageList", "displayQumoModifyUserList", Display, &QumoConfig::displayQumoModifyUserList,
     nullptr, nullptr},
    {"/QumoConfig/ChangePasswordPage", "displayQumoChangePassword", Display, &QumoConfig::displayQumoChangePassword,
     nullptr, nullptr},
    {"/QumoConfig/ChangeLocalDirectorySettingsPage", "displayChangeLocalDirSettings", Display,
     &QumoConfig::displayChangeLocalDirSettings, nullptr, nullptr},
    {"/QumoConfig/DeleteUserPage", "displayQumoDeleteUser", Display, &QumoConfig::displayQumoDeleteUser, nullptr,
     nullptr},
    {"/QumoConfig/LocalIPFilteringPage", "displayQumoLocalIPFiltering", Display,
     &QumoConfig::displayQumoLocalIPFiltering, nullptr, nullptr},
    {"/QumoConfig/ListUsers", "listUsers", Read, nullptr, &QumoConfig::listUsers, nullptr},
    {"/QumoConfig/AddUser", "addUser", Change, &QumoConfig::displayQumoAddUser, &QumoConfig::addUser,
     "Add User Operation Failed"},
    {"/QumoConfig/ModifyUser", "modifyUser", Change, &QumoConfig::displayQumoModifyUserList, &QumoConfig::modifyUser,
     "Modify User Operation Failed"},
    {"/QumoConfig/ChangePassword", "changePassword", Change, &QumoConfig::displayQumoChangePassword,
     &QumoConfig::changePassword, "Change Password Operation Failed"},
    {"/QumoConfig/ChangeLocalDirectorySettings", "changeLocalDirSettings", Change,
     &QumoConfig::displayChangeLocalDirSettings, &QumoConfig::changeLocalDirSettings,
     "Change LocalDirectory settings Operation Failed"},
    {"/QumoConfig/DeleteUser", "deleteUser", Change, &QumoConfig::displayQumoDeleteUser, &QumoConfig::deleteUser,
     "Delete User Operation Failed"},
    {"/QumoConfig/LocalIPFilter", "localIPFilter", Change, &QumoConfig::displayQumoLocalIPFiltering,
     &QumoConfig::localIPFilter, "QUMO LocalIPFilter Error: "},
    {"/QumoConfig/IPFilteringPage", "displayQumoIPFiltering", Display, &QumoConfig::displayQumoIPFiltering, nullptr,
     nullptr},
    {"/QumoConfig/IPFilter", "filterIP", Change, &QumoConfig::displayQumoIPFiltering, &QumoConfig::filterIP,
     "QUMO IPFilter Error: "},
    {"/QumoConfig/log", "GetCIMOMLogFile", Read, nullptr, &QumoConfig::_displayServerLog, nullptr},
    {"/QumoConfig/Securitylog", "GetCIMOMLogFile", Read, nullptr, &QumoConfig::_displaySecurityLog, nullptr},
    {"/QumoConfig/stop", "StopCIMOM", Change, &QumoConfig::_displayMainPage, &QumoConfig::_stopServer,
     "Stop CIMOM Error: "},
    {"/QumoConfig/LogLevel", "SetLoggingParameters", Display, &QumoConfig::displayLogLevel, nullptr, nullptr},
    {"/QumoConfig/setLogAll", "SetLoggingParameters", Change, &QumoConfig::displayLoggingOptions,
     &QumoConfig::_setLogAll, "QUMO Log Options Error: "},
    {"/QumoConfig/setLogErrorsOnly", "SetLoggingParameters", Change, &QumoConfig::displayLoggingOptions,
     &QumoConfig::_setLogErrorsOnly, "QUMO Log Options Error: "},
    {"/QumoConfig/setLogInfo", "SetLoggingParameters", Change, &QumoConfig::displayLoggingOptions,
     &QumoConfig::_setLogInfo, "QUMO Log Options Error: "},
    {"/QumoConfig/GenSettings", "displayQumoSettings", Display, &QumoConfig::displayQumoSettings, nullptr, nullptr},
    {"/QumoConfig/ChangeSettings", "changeQumoSettings", Change, &QumoConfig::displayQumoSettings,
     &QumoConfig::changeQumoSettings, "QUMO Settings Error: "},
    {"/QumoConfig/LoggingOptions", "displayLoggingOptions", Display, &QumoConfig::displayLoggingOptions, nullptr,
     nullptr},
    {"/QumoConfig/LogOptions", "setLogOptions", Change, &QumoConfig::displayLoggingOptions,
     &QumoConfig::setLogOptions, "QUMO Log Options Error: "},
    {"/QumoConfig/DynamicSettings", "displayDynamicSettings", Display, &QumoConfig::_displayDynamicSettingsPage,
     nullptr, nullptr},
    {"/QumoConfig/ApplyDynamicSettings", "applyDynamicSettings", Change, &QumoConfig::_displayDynamicSettingsPage,
     &QumoConfig::_applyDynamicSettingsForm, "Dynamic Settings Error: "},
    // LDAP servers and LDAP role mappings.
    {"/QumoConfig/LDAPConfigPage", "displayLDAPConfig", Display, &QumoConfig::displayLDAPConfig, nullptr, nullptr},
    {"/QumoConfig/AddLDAPServerPage", "displayAddLDAPServer", Display, &QumoConfig::displayAddLDAPServer, nullptr,
     nullptr},
    {"/QumoConfig/DeleteLDAPServerPage", "_displaySelectLDAPServer", Display,
     &QumoConfig::_displayDeleteLDAPServerPage, nullptr, nullptr},
    {"/QumoConfig/UpdateLDAPServerPage", "_displaySelectLDAPServer", Display,
     &QumoConfig::_displayUpdateLDAPServerPage, nullptr, nullptr},
    {"/QumoConfig/AddLDAPServerRoleMappingPage", "_displayLDAPServerRoleMappingOperation", Display,
     &QumoConfig::_displayAddLDAPRoleMappingPage, nullptr, nullptr},
    {"/QumoConfig/DeleteLDAPServerRoleMappingPage", "_displayLDAPServerRoleMappingOperation", Display,
     &QumoConfig::_displayDeleteLDAPRoleMappingPage, nullptr, nullptr},
    {"/QumoConfig/UpdateLDAPServerRoleMappingPage", "_displayLDAPServerRoleMappingOperation", Display,
     &QumoConfig::_displayUpdateLDAPRoleMappingPage, nullptr, nullptr},
    {"/QumoConfig/ListLDAPServerRoleMappingPage", "_displayLDAPServerRoleMappingOperation", Display,
     &QumoConfig::_displayListLDAPRoleMappingPage, nullptr, nullptr},
    {"/QumoConfig/AddLDAPServer", "addLDAPServer", Change, &QumoConfig::displayLDAPConfig,
     &QumoConfig::addLDAPServer, "QUMO LDAP Server Add Error: "},
    {"/QumoConfig/DeleteLDAPServer", "deleteLDAPServer", Change, &QumoConfig::displayLDAPConfig,
     &QumoConfig::deleteLDAPServer, "QUMO LDAP Server Delete Error: "},
    {"/QumoConfig/UpdateLDAPServer", "displayUpdateLDAPServer", Read, nullptr, &QumoConfig::displayUpdateLDAPServer,
     nullptr},
    {"/QumoConfig/UpdateLDAPServer2", "updateLDAPServer", Change, &QumoConfig::displayLDAPConfig,
     &QumoConfig::updateLDAPServer, "QUMO LDAP Server Update Error: "},
    {"/QumoConfig/AddLDAPServerRoleMapping", "addLDAPServerRoleMapping", Change,
     &QumoConfig::_displayAddLDAPRoleMappingPage, &QumoConfig::addLDAPServerRoleMapping,
     "QUMO LDAP RoleMapping Entity Add Error: "},
    {"/QumoConfig/DeleteLDAPServerRoleMapping", "deleteLDAPServerRoleMapping", Change,
     &QumoConfig::_displayDeleteLDAPRoleMappingPage, &QumoConfig::deleteLDAPServerRoleMapping,
     "QUMO LDAP RoleMapping Entity Delete Error: "},
    {"/QumoConfig/UpdateLDAPServerRoleMapping", "updateLDAPServerRoleMapping", Change,
     &QumoConfig::_displayUpdateLDAPRoleMappingPage, &QumoConfig::updateLDAPServerRoleMapping,
     "QUMO LDAP RoleMapping Entity Update Error: "},
    {"/QumoConfig/ListLDAPServerRoleMapping", "listLDAPServerRoleMapping", Read, nullptr,
     &QumoConfig::listLDAPServerRoleMapping, nullptr},
    // The certificate store.
    {"/QumoConfig/AddCertificatePage", "displayQumoAddCertificate", Display, &QumoConfig::displayQumoAddCertificate,
     nullptr, nullptr},
    {"/QumoConfig/RemoveCertificatePage", "displayQumoRemoveCertificate", Display,
     &QumoConfig::displayQumoRemoveCertificate, nullptr, nullptr},
    {"/QumoConfig/MarkCertificateTrustedPage", "displayQumoMarkCertificateTrusted", Display,
     &QumoConfig::displayQumoMarkCertificateTrusted, nullptr, nullptr},
    {"/QumoConfig/AssignCertificatePurposePage", "displayQumoAssignCertificatePurpose", Display,
     &QumoConfig::displayQumoAssignCertificatePurpose, nullptr, nullptr},
    {"/QumoConfig/AddCertificate", "addCertificate", Change, &QumoConfig::displayQumoAddCertificate,
     &QumoConfig::addCertificate, "Add Certificate Operation Failed"},
    {"/QumoConfig/RemoveCertificate", "removeCertificate", Change, &QumoConfig::displayQumoRemoveCertificate,
     &QumoConfig::removeCertificate, "Remove Certificate Operation Failed"},
    {"/QumoConfig/MarkCertificateTrusted", "markCertificateTrusted", Change,
     &QumoConfig::displayQumoMarkCertificateTrusted, &QumoConfig::markCertificateTrusted,
     "Mark Certificate Trusted/Untrusted Operation Failed"},
    {"/QumoConfig/AssignCertificatePurpose", "assignCertificatePurpose", Change,
     &QumoConfig::displayQumoAssignCertificatePurpose, &QumoConfig::assignCertificatePurpose,
     "Assign Certificate Purpose Operation Failed"},
    // OS-login role mappings.
    {"/QumoConfig/OSLoginConfigPage", "displayOSLoginConfigPage", Display, &QumoConfig::displayOSLoginConfigPage,
     nullptr, nullptr},
    {"/QumoConfig/AddOSLoginRoleMappingPage", "displayAddOSLoginRoleMapping", Display,
     &QumoConfig::displayAddOSLoginRoleMapping, nullptr, nullptr},
    {"/QumoConfig/UpdateOSLoginRoleMappingPage", "displayUpdateOSLoginRoleMapping", Display,
     &QumoConfig::displayUpdateOSLoginRoleMapping, nullptr, nullptr},
    {"/QumoConfig/DeleteOSLoginRoleMappingPage", "displayDeleteOSLoginRoleMapping", Display,
     &QumoConfig::displayDeleteOSLoginRoleMapping, nullptr, nullptr},
    {"/QumoConfig/ListOSLoginRoleMappingPage", "displayListOSLoginRoleMapping", Display,
     &QumoConfig::displayListOSLoginRoleMapping, nullptr, nullptr},
    {"/QumoConfig/AddOSLoginRoleMapping", "addOSLoginRoleMapping", Change, &QumoConfig::displayAddOSLoginRoleMapping,
     &QumoConfig::addOSLoginRoleMapping, "Error mapping role to account: "},
    {"/QumoConfig/UpdateOSLoginRoleMapping", "updateOSLoginRoleMapping", Change,
     &QumoConfig::displayUpdateOSLoginRoleMapping, &QumoConfig::updateOSLoginRoleMapping,
     "Error mapping role to account: "},
    {"/QumoConfig/DeleteOSLoginRoleMapping", "deleteOSLoginRoleMapping", Change,
     &QumoConfig::displayDeleteOSLoginRoleMapping, &QumoConfig::deleteOSLoginRoleMapping,
     "Error mapping role to account: "},
    {"/QumoConfig/ListOSLoginRoleMapping", "listOSLoginRoleMapping", Read, nullptr,
     &QumoConfig::listOSLoginRoleMapping, nullptr},
    // GSS role mappings.
    {"/QumoConfig/GSSConfigPage", "displayGSSConfigPage", Display, &QumoConfig::displayGSSConfigPage, nullptr,
     nullptr},
    {"/QumoConfig/AddGSSRoleMappingPage", "displayAddGSSRoleMapping", Display, &QumoConfig::displayAddGSSRoleMapping,
     nullptr, nullptr},
    {"/QumoConfig/UpdateGSSRoleMappingPage", "displayUpdateGSSRoleMapping", Display,
     &QumoConfig::displayUpdateGSSRoleMapping, nullptr, nullptr},
    {"/QumoConfig/DeleteGSSRoleMappingPage", "displayDeleteGSSRoleMapping", Display,
     &QumoConfig::displayDeleteGSSRoleMapping, nullptr, nullptr},
    {"/QumoConfig/ListGSSRoleMappingPage", "displayListGSSRoleMapping", Display,
     &QumoConfig::displayListGSSRoleMapping, nullptr, nullptr},
    {"/QumoConfig/AddGSSRoleMapping", "addGSSRoleMapping", Change, &QumoConfig::displayAddGSSRoleMapping,
     &QumoConfig::addGSSRoleMapping, "Error mapping role to account: "},
    {"/QumoConfig/UpdateGSSRoleMapping", "updateGSSRoleMapping", Change, &QumoConfig::displayUpdateGSSRoleMapping,
     &QumoConfig::updateGSSRoleMapping, "Error mapping role to account: "},
    {"/QumoConfig/DeleteGSSRoleMapping", "deleteGSSRoleMapping", Change, &QumoConfig::displayDeleteGSSRoleMapping,
     &QumoConfig::deleteGSSRoleMapping, "Error mapping role to account: "},
    {"/QumoConfig/ListGSSRoleMapping", "listGSSRoleMapping", Read, nullptr, &QumoConfig::listGSSRoleMapping,
     nullptr},
};

// The route path: the text up to its first blank or "?".
WXNString routeOf(const WXNString& shortPath)
{
    size_t end = 0;
    while (end < shortPath.length() && shortPath.data()[end] != ' ' && shortPath.data()[end] != '?')
        ++end;
    return shortPath.left(end);
}

bool is(const WXNString& route, const char* path)
{
    return route.compareTo(path, 0) == 0;
}

// A live session whose role does not allow the page: the refusal with
// the site's logout.
void refuseRole(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& token, const WXNString& route)
{
    webform::sendRoleRefusal(out, request, token,
                             route.beginsWith("/QEQumoConfig", 0) ? "/QEQumoConfig/Logout" : "/QumoConfig/Logout",
                             QumoConfig::landingFor(token));
}

// Whether the configured security manager carries out what the page
// offers, where it needs more than the user manager: LDAP servers, an
// OS-login authority, a certificate store.
bool managerServes(const char* path)
{
    WXNSmrPtr<security::ISecurityManager> manager = security::QumoSecurityManager::getSecurityManager();
    if (manager.IsNull())
        return true;
    if (is(path, "/QumoConfig/LDAPConfigPage"))
        return !manager->getLDAPConfigurationManager().IsNull() && !webform::managerLacks("ldapServers");
    if (is(path, "/QumoConfig/OSLoginConfigPage"))
        return QumoConfig::osLoginAuthorityFound();
    if (is(path, "/QEQumoConfig/manageCertificates"))
        return !webform::managerLacks("listCertificates");
    return true;
}

// Whether the main page's link to path leads the session to a page its
// role may use and that the configured security manager carries out.
bool linkServes(const WXNString& token, const char* path)
{
    const webform::ServerLookUp lookUp;
    // (page, what the manager must offer): pages that only say "not
    // supported" without it.
    static const struct {
        const char* path;
        const char* operation;
    } Needs[] = {{"/QumoConfig/ModifyUserPageList", "setPasswordAge"},
                 {"/QumoConfig/ChangeLocalDirectorySettingsPage", "setPasswordQuality"}};
    for (const auto& n : Needs)
        if (is(path, n.path) && webform::managerLacks(n.operation))
            return false;
    if (is(path, "/QumoConfig/Logout") || is(path, "/QEQumoConfig/Logout"))
        return true;
    if (!managerServes(path))
        return false;
    // The reduced site's only page holds the certificate store's options.
    if (is(path, "/QEQumoConfig/manageCertificates"))
        return webform::sessionMayUse(token, webform::SetupClass, "_qeManageCertificatesPage");
    // The certificate pages are the setup site's.
    if (is(path, "/QumoConfig/manageCertificates"))
        return webform::sessionMayUse(token, webform::SetupClass, "_manageCertificatesPage");
    for (const Route& r : Routes)
        if (is(path, r.path))
            return webform::sessionMayOpen(token, r.path, webform::AdminClass, r.member);
    return true;
}

// The links of the main pages, in order; a section's heading goes with its
// first link shown.
struct Link {
    const char* section;
    const char* text;
    const char* path;
};
const Link Full[] = {{"Logging:", "Display Log File", "/QumoConfig/log"},
                            {nullptr, "Logging Options", "/QumoConfig/LoggingOptions"},
                            {"Security:", "Add User", "/QumoConfig/AddUserPage"},
                            {nullptr, "Modify User", "/QumoConfig/ModifyUserPageList"},
                            {nullptr, "Change Password", "/QumoConfig/ChangePasswordPage"},
                            {nullptr, "Set Password quality", "/QumoConfig/ChangeLocalDirectorySettingsPage"},
                            {nullptr, "Delete User", "/QumoConfig/DeleteUserPage"},
                            {nullptr, "List Users", "/QumoConfig/ListUsers"},
                            {nullptr, "Display Security Log File", "/QumoConfig/SecurityLog"},
                            {nullptr, "Client IP Filtering", "/QumoConfig/IPFilteringPage"},
                            {nullptr, "Local IP Filtering", "/QumoConfig/LocalIPFilteringPage"},
                            {nullptr, "SSL Certificate Management", "/QumoConfig/manageCertificates"},
                            {nullptr, "LDAP Configuration", "/QumoConfig/LDAPConfigPage"},
                            {nullptr, "OSLogin Configuration", "/QumoConfig/OSLoginConfigPage"},
                            {"", "Dynamic Settings", "/QumoConfig/DynamicSettings"},
                            {"", "Logout", "/QumoConfig/Logout"}};
const Link Reduced[] = {{"Security:", "SSL Certificate Management", "/QEQumoConfig/manageCertificates"},
                               {"", "Logout", "/QEQumoConfig/Logout"}};

// The answer of a login whose role may not open the site's main page:
// the first page it may open, else the refusal.
void landElsewhere(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& token,
                   const WXNString& route)
{
    const WXNString page = QumoConfig::landingFor(token);
    if (page.isNull())
        refuseRole(out, request, token, route);
    else
        webform::sendSeeOther(out, request, page);
}

// A path of the site that names no page: 404, with the way back.
void sendNoSuchPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& route)
{
    const char* main = route.beginsWith("/QEQumoConfig", 0) ? "/QEQumoConfig/Main" : "/QumoConfig/Main";
    webform::sendNoSuchPage(out, request, "The administration site", route, main, "Back to QUMO Config Page");
}

}  // namespace

WXNSmrPtr<QumoConfig> QumoConfig::g_pQumoConfigInstance;

// A manager that finds no authority logs a warning whenever asked, so the
// menu asks each manager once: an authority set up later (the PAM
// service's file) is offered after a restart.
bool QumoConfig::osLoginAuthorityFound()
{
    WXNSmrPtr<security::ISecurityManager> manager = security::QumoSecurityManager::getSecurityManager();
    if (manager.IsNull())
        return false;
    static std::mutex lock;
    static const security::ISecurityManager* asked = nullptr;
    static bool found = false;
    std::lock_guard<std::mutex> guard(lock);
    if (asked == manager.Get())
        return found;
    WXNSmrPtr<security::IOSLoginConfigurationManager> osLogin = manager->getOSLoginConfigurationManager();
    found = !osLogin.IsNull();
    if (found) {
        try {
            osLogin->getAuthorityName();
        } catch (const WexaBaseException&) {
            // No operating-system sign-in is set up for the manager.
            found = false;
        }
    }
    asked = manager.Get();
    return found;
}


QumoConfig::WXNStringArray::WXNStringArray(size_t count) : ptr(new WXNString[count]) {}

QumoConfig::WXNStringArray::~WXNStringArray()
{
    delete[] ptr;
}

QumoConfig::QumoConfig() {}

WXNSmrPtr<QumoConfig> QumoConfig::getInstance()
{
    static std::once_flag created;
    std::call_once(created, [] { g_pQumoConfigInstance = WXNSmrPtr<QumoConfig>(new QumoConfig()); });
    return g_pQumoConfigInstance;
}

WXNString QumoConfig::getCurrentUser()
{
    std::lock_guard<std::mutex> guard(currentUserLock);
    return currentUserName;
}

WXNString QumoConfig::landingFor(const WXNString& session)
{
    const webform::ServerLookUp lookUp;
    if (webform::sessionMayUse(session, webform::AdminClass, "displayQumoConfig"))
        return "/QumoConfig/Main";
    for (const Link& link : Full)
        if (!is(link.path, "/QumoConfig/Logout") && linkServes(session, link.path))
            return link.path;
    if (webform::sessionMayUse(session, webform::AdminClass, "displayQEQumoConfig"))
        return "/QEQumoConfig/Main";
    return WXNString();
}

// A changing form's answer: a redirect to the page's address, which shows
// the outcome, so that a reload of the answer posts nothing again.
void QumoConfig::answerChange(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString message, ShownPage shown, const WXNString& page) const
{
    if (!page.isNull()) {
        webform::redirectWithOutcome(out, request, token, page, message);
        return;
    }
    for (const Route& r : Routes)
        if (r.kind == Display && r.display == shown) {
            webform::redirectWithOutcome(out, request, token, r.path, message);
            return;
        }
    (this->*shown)(out, request, token, message);
}

void QumoConfig::setCurrentUser(const WXNString& user)
{
    std::lock_guard<std::mutex> guard(currentUserLock);
    currentUserName = user;
}

// ---- the dispatch ------------------------------------------------------------

void QumoConfig::handleRequest(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool isPPP,
                               WXNString& shortPath, WXNString&, TokenPtr const& secToken) const
{
    const WXNString route = routeOf(shortPath);
    // The certificate pages of the setup site make their own access check.
    typedef void (*SetupPage)(WXNGenericHTTPOStream&, WXNHTTPRequest&, const WXNString&, bool);
    static const struct {
        const char* path;
        SetupPage page;
        const char* member;
    } CertificatePages[] = {
        {"/QumoConfig/manageCertificates", &CIMOMSetup::_manageCertificatesPage, "_manageCertificatesPage"},
        {"/QumoConfig/selfSignedCertificate", &CIMOMSetup::_selfSignedCertPage, "_selfSignedCertPage"},
        {"/QumoConfig/generateCsr", &CIMOMSetup::_generateCsrPage, "_generateCsrPage"},
        {"/QumoConfig/submitCertificate", &CIMOMSetup::_submitCertifcatePage, "_submitCertifcatePage"},
        {"/QumoConfig/importCAfile", &CIMOMSetup::_importCAfile, "_importCAfile"}};
    for (const auto& c : CertificatePages) {
        if (!is(route, c.path))
            continue;
        WXNString token = webform::sessionToken(request);
        if (webform::sessionMayUse(token, webform::SetupClass, c.member)) {
            if (!CIMOMSetup::_showKeptOutcome(out, request, shortPath))
                c.page(out, request, shortPath, isPPP);
        } else if (canUserAccess(out, request, shortPath, isPPP, token))
            refuseRole(out, request, token, route);
        return;
    }

    if (route.beginsWith("/management", 0)) {
        _answerManagementRequest(out, request, shortPath, secToken);
        return;
    }

    WXNString securityToken;
    if (!canUserAccess(out, request, shortPath, isPPP, securityToken))
        return;

    if (is(route, "/QumoConfig/Logout") || is(route, "/QEQumoConfig/Logout")) {
        CWebSessionManager* sessions = CWebSessionManager::getInstance();
        sessions->checkSessions();
        sessions->logout(securityToken);
        setCurrentUser(WXNString(""));
        webform::expireSessionCookie();
        CIMOMWebPageTools::DisplayLoginPage(
            out, request, "Login", route, WXNString(""), nullptr, true,
            is(route, "/QumoConfig/Logout") ? "/QumoConfig/WebLogin" : "/QEQumoConfig/WebLogin", false,
            WXNString(""));
        return;
    }
    // The site's own address, reached with a session opened at another
    // site: its main page when the role allows it, else its own login.
    const bool siteEntry = is(route, "/QumoConfig") || is(route, "/QumoConfig/");
    const bool reducedSiteEntry = is(route, "/QEQumoConfig") || is(route, "/QEQumoConfig/");
    const bool main = siteEntry || is(route, "/QumoConfig/WebLogin") || is(route, "/QumoConfig/Main") ||
                      is(route, "/QumoConfig/ChangeExpiredPasswordLogin");
    const bool reducedMain = reducedSiteEntry || is(route, "/QEQumoConfig/WebLogin") ||
                             is(route, "/QEQumoConfig/Main") || is(route, "/QEQumoConfig/ChangeExpiredPasswordLogin");
    if (main || reducedMain) {
        const char* member = main ? "displayQumoConfig" : "displayQEQumoConfig";
        // An entry or a login that the role may not open goes elsewhere,
        // refused nothing: only a request for the main page is.
        std::optional<webform::ServerLookUp> lookUp;
        if (siteEntry || reducedSiteEntry || route.contains("Login", 0))
            lookUp.emplace();
        const bool mayShow = webform::sessionMayUse(securityToken, webform::AdminClass, member);
        lookUp.reset();
        if (!mayShow) {
            if (siteEntry || reducedSiteEntry)
                CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", route, WXNString(""), nullptr, true,
                                                    siteEntry ? "/QumoConfig/WebLogin" : "/QEQumoConfig/WebLogin",
                                                    false, WXNString(""));
            else if (route.contains("Login", 0))
                // A login lands where its role may go.
                landElsewhere(out, request, securityToken, route);
            else
                refuseRole(out, request, securityToken, route);
            return;
        }
        if (main)
            displayQumoConfig(out, request, securityToken);
        else
            displayQEQumoConfig(out, request, securityToken);
        return;
    }
    if (is(route, "/QumoConfig/ModifyUserPage")) {
        if (!webform::sessionMayUse(securityToken, webform::AdminClass, "displayQumoModifyUser")) {
            refuseRole(out, request, securityToken, route);
            return;
        }
        displayQumoModifyUser(out, request, securityToken, shortPath, webform::keptOutcome(securityToken, shortPath));
        return;
    }
    for (const Route& r : Routes) {
        if (!is(route, r.path))
            continue;
        if (!webform::sessionMayOpen(securityToken, r.path, webform::AdminClass, r.member)) {
            refuseRole(out, request, securityToken, route);
            return;
        }
        switch (r.kind) {
            case Display:
                // The page a changing form redirected to shows its outcome.
                (this->*(r.display))(out, request, securityToken, webform::keptOutcome(securityToken, shortPath));
                return;
            case Read:
                (this->*(r.action))(out, request, securityToken, shortPath);
                return;
            case Change:
                if (!webform::isPost(request)) {
                    (this->*(r.display))(out, request, securityToken, WXNString(""));
                    return;
                }
                if (!webform::checkAntiForgery(securityToken, shortPath)) {
                    WXNString message;
                    getHTMLErrorMessage(r.failure, "The form was not sent from this session; nothing was changed",
                                        -1, message);
                    (this->*(r.display))(out, request, securityToken, message);
                    return;
                }
                (this->*(r.action))(out, request, securityToken, shortPath);
                return;
        }
    }
    if (is(route, "/QEQumoConfig/manageCertificates")) {
        if (webform::sessionMayUse(securityToken, webform::SetupClass, "_qeManageCertificatesPage"))
            CIMOMSetup::_qeManageCertificatesPage(out, request, shortPath, isPPP);
        else
            refuseRole(out, request, securityToken, route);
        return;
    }
    sendNoSuchPage(out, request, route);
}

// ---- the access check ----------------------------------------------------------

bool QumoConfig::canUserAccess(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& url, bool isPPP,
                               WXNString& securityToken) const
{
    const WXNString names[] = {"Username", "Password", "NewPassword", "ConfirmNewPassword", WXNString()};
    WXNValSlist<WXNString> fields;
    CIMOMWebPageTools::ParseParameters(url, names, fields, true);
    const WXNString userName = fields.at(0);
    const WXNString password = fields.at(1);
    const WXNString newPassword = fields.at(2);
    const WXNString confirmPassword = fields.at(3);

    WXNString clientAddress;
    WXNString clientPort;
    out.getPeerAddressString(clientAddress, clientPort);
    CWebSessionManager* sessions = CWebSessionManager::getInstance();
    sessions->checkSessions();

    if (url.beginsWith("/QumoConfig/WebLogin", 0) || url.beginsWith("/QEQumoConfig/WebLogin", 0)) {
        const bool qe = url.beginsWith("/QEQumoConfig/WebLogin", 0);
        TokenPtr token;
        LoginAttempt attempt(userName, clientAddress, "Administration page login");
        try {
            WXNSmrPtr<security::IAuthenticator> authenticator = getAuthenticator();
            // A refused attempt is not checked: the login form again at once.
            if (!authenticator.IsNull() && !attempt.refused())
                token = authenticator->authenticate(userName, password, request.getPeerName());
        } catch (const security::PasswordExpiredException&) {
            // The password was right; only its age keeps the user out.
            attempt.finish(true);
            QumoSecurityHelper::log("QumoConfig", "User password has expired.", WexaTraceLog::WEXA_WARNING,
                                    WexaTraceLog::WEXA_DEBUG_LOW);
            CIMOMWebPageTools::DisplayLoginPage(
                out, request, "Login", url, WXNString(""), nullptr, true,
                qe ? "/QEQumoConfig/ChangeExpiredPasswordLogin" : "/QumoConfig/ChangeExpiredPasswordLogin", true,
                WXNString(""));
            return false;
        } catch (const WexaBaseException&) {
            token = TokenPtr();
        }
        attempt.finish(!token.IsNull());
        if (token.IsNull()) {
            CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true,
                                                qe ? "/QEQumoConfig/WebLogin" : "/QumoConfig/WebLogin", false,
                                                userName.isNull() ? "" : webform::LoginFailedText);
            return false;
        }
        securityToken = webform::openSession(userName, password, token, clientAddress, attempt.since());
        setCurrentUser(userName);
        return true;
    }

    if (url.beginsWith("/QumoConfig/ChangeExpiredPasswordLogin", 0) ||
        url.beginsWith("/QEQumoConfig/ChangeExpiredPasswordLogin", 0)) {
        const char* action = url.beginsWith("/QEQumoConfig/ChangeExpiredPasswordLogin", 0)
                                 ? "/QEQumoConfig/ChangeExpiredPasswordLogin"
                                 : "/QumoConfig/ChangeExpiredPasswordLogin";
        if (!(newPassword == confirmPassword)) {
            CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true, action,
                                                true,
                                                "Change Expired Password operation Failed. Password mismatch, "
                                                "please re-enter and reconfirm password");
            return false;
        }
        WXNString userId;
        WXNString authority;
        WXNString domain;
        QumoSecurityHelper::getInstance()->parseUserInfo(userName, userId, authority, domain);
        WXNSmrPtr<security::IUserManager> users = getUserManager();
        WXNSmrPtr<security::IAuthenticator> authenticator = getAuthenticator();
        if (getSecurityManager().IsNull() || users.IsNull() || authenticator.IsNull()) {
            CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true, action,
                                                true, "Failure to retrieve the necessary security interface.");
            return false;
        }
        bool changed = false;
        // The current password is checked here as at a login.
        LoginAttempt attempt(userName, clientAddress, "Administration page login");
        try {
            if (attempt.refused())
                throw WexaBaseException("Security", "QUMO", "QumoConfig",
                                        "Too many failed logins: try again in " +
                                            WXNString::ultoa(static_cast<unsigned long>(attempt.retryAfter().count())) +
                                            " s",
                                        -1);
            if (webform::managerLacks("changePasswordWithoutToken"))
                throw WexaBaseException("Security", "QUMO", "QumoConfig", webform::NotSupportedText, -1);
            users->changePassword(userId, password, newPassword);
            changed = true;
            attempt.finish(true);
            // The change just made ends the account's sessions; the new
            // password's session holds from here.
            const AccountSessions::Mark since = AccountSessions::mark();
            TokenPtr token = authenticator->authenticate(userName, newPassword, request.getPeerName());
            if (token.IsNull()) {
                CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true,
                                                    "/QumoConfig/WebLogin", false,
                                                    "Password changed successfully, but authentication failed.");
                return false;
            }
            securityToken = webform::openSession(userName, newPassword, token, clientAddress, since);
            setCurrentUser(userName);
            return true;
        } catch (const WexaBaseException& e) {
            attempt.finish(changed);
            CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true,
                                                changed ? "/QumoConfig/WebLogin" : action, !changed,
                                                e.getMessage());
            return false;
        }
    }

    // Pages take the session from its cookie only.
    securityToken = webform::sessionToken(request);
    if (CIMOMWebPageTools::CheckSecTokenForAccess(securityToken, clientAddress, isPPP, true))
        return true;
    // Every page of a site, the session logged out or ended, leads to the
    // site's login form.
    const WXNString route = routeOf(url);
    if (is(route, "/QEQumoConfig") || route.beginsWith("/QEQumoConfig/", 0)) {
        CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true,
                                            "/QEQumoConfig/WebLogin", false, WXNString(""));
    } else if (is(route, "/QumoConfig") || route.beginsWith("/QumoConfig/", 0)) {
        CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", url, WXNString(""), nullptr, true,
                                            "/QumoConfig/WebLogin", false, WXNString(""));
    } else {
        _displayDefaultPage(out, request, request.getUri());
    }
    return false;
}

// ---- frame and blocks ---------------------------------------------------------

void QumoConfig::sendResponseToBrowser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& msg,
                                       bool success) const
{
    // Pages are HTML; the management answers plain text, never taken for
    // markup by a browser.
    const bool api = routeOf(request.getUri()).beginsWith("/management", 0);
    webform::sendPage(out, request, success ? "200" : "400", success ? "OK" : "Bad Request", msg,
                      api ? "text/plain; charset=utf-8" : "text/html; charset=utf-8");
}

void QumoConfig::getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, WXNString& rOutputMsg) const
{
    rOutputMsg += WXNString("<hr> <font size=\"3\"> <b>Error: ") + rHeader + " </b></font><br /><br />Reason: " +
                  escape(rWhy) + " <br />";
}

void QumoConfig::getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, int,
                                     WXNString& rOutputMsg) const
{
    // The reason says it in words; a plug-in's internal code is nothing a
    // reader of the page could look up or act on.
    getHTMLErrorMessage(rHeader, rWhy, rOutputMsg);
    rOutputMsg += " <hr>";
}

void QumoConfig::getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, WXNString const& rWhere,
                                     WXNString const& rCode, WXNString& rOutputMsg) const
{
    getHTMLErrorMessage(rHeader, rWhy, rOutputMsg);
    rOutputMsg += WXNString("Error Location: ") + escape(rWhere) + " <br />Error Code: " + escape(rCode) +
                  "<br /> <hr>";
}

void QumoConfig::getHTMLMessage(WXNString const& rInfo, WXNString& rOutputMsg) const
{
    rOutputMsg += WXNString("<hr> <font size=\"3\"><b>") + rInfo + "</b></font><br /><hr>";
}

void QumoConfig::getInvocationErrorParams(WXNSmrPtr<IWexaObject> const& rObject, WXNString& rReason,
                                          WXNString& rLocation, WXNString& rErrorCode) const
{
    rReason = rObject->getPropertyByName("why", false)->getValue()->getAsString();
    rLocation = rObject->getPropertyByName("where", false)->getValue()->getAsString();
    rErrorCode = WXNString::itoa(rObject->getPropertyByName("errorCode", false)->getValue()->getAsInt(), 10);
}

void QumoConfig::_displayLanguageSelectionPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                               WXNString const& url)
{
    webform::sendLanguageSelection(out, request, url);
}

void QumoConfig::_displayDefaultPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString const& url)
{
    webform::sendAccessDenied(out, request, url);
}

// ---- the security manager's services --------------------------------------------

WXNSmrPtr<security::ISecurityManager> QumoConfig::getSecurityManager() const
{
    return security::QumoSecurityManager::getSecurityManager();
}

#define QUMO_CONFIG_SERVICE(Type, name)                                     \
    WXNSmrPtr<security::Type> QumoConfig::name() const                      \
    {                                                                       \
        WXNSmrPtr<security::ISecurityManager> manager = getSecurityManager(); \
        return manager.IsNull() ? WXNSmrPtr<security::Type>() : manager->name(); \
    }
QUMO_CONFIG_SERVICE(IAuthenticator, getAuthenticator)
QUMO_CONFIG_SERVICE(IUserManager, getUserManager)
QUMO_CONFIG_SERVICE(IConfigurationManager, getConfigurationManager)
QUMO_CONFIG_SERVICE(ILDAPConfigurationManager, getLDAPConfigurationManager)
QUMO_CONFIG_SERVICE(IOSLoginConfigurationManager, getOSLoginConfigurationManager)
QUMO_CONFIG_SERVICE(IGSSConfigurationManager, getGSSConfigurationManager)
#undef QUMO_CONFIG_SERVICE

// ---- main pages -------------------------------------------------------------------

WXNString QumoConfig::_sessionUser(const WXNString& token) const
{
    WXNString user;
    WXNString id;
    if (!CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(token, user, id))
        return WXNString("");
    return user;
}

void QumoConfig::_writeMainPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                bool reduced) const
{
    WXNLog::log("CIMOM", reduced ? "Display QE QUMO config page" : "Display QUMO config page",
                WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    const char* const prefix = reduced ? "QE " : "";
    WXNString page = WXNString("<html><head><title>") + prefix + "QUMO Administration Page</title></head><body>";
    page += WXNString("<h2>") + prefix + "QUMO Administration</h2>";
    page += WXNString("QUMO Version ") + escape(webform::versionText()) + "<br />";
    page += WXNString("Logged in as ") + escape(_sessionUser(token)) + "<br /><br />";
    const Link* links = reduced ? Reduced : Full;
    const size_t count = reduced ? std::size(Reduced) : std::size(Full);
    // A link is shown only where the session's role may follow it and the
    // security manager carries it out; a section's heading goes with its
    // first link shown.
    const char* section = nullptr;
    size_t pages = 0;
    for (size_t i = 0; i < count; ++i) {
        if (links[i].section != nullptr)
            section = links[i].section;
        if (!linkServes(token, links[i].path))
            continue;
        if (section != nullptr)
            page += *section == '\0' ? WXNString("<br />") : WXNString("<br /><b>") + section + "</b><br />";
        section = nullptr;
        page += WXNString("<a href=\"") + links[i].path + "\">" + links[i].text + "</a><br />";
        if (!is(links[i].path, "/QumoConfig/Logout") && !is(links[i].path, "/QEQumoConfig/Logout"))
            ++pages;
    }
    // A menu of the logout alone says why.
    if (pages == 0)
        page += WXNString("<p>") +
                (reduced && webform::managerLacks("listCertificates") ? securitypages::StoreMissing
                                                                       : "The role of this account opens no page of "
                                                                         "this site but the logout.") +
                "</p>";
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayQumoConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token) const
{
    _writeMainPage(out, request, token, false);
}

void QumoConfig::displayQEQumoConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token) const
{
    _writeMainPage(out, request, token, true);
}

}  // namespace qumo
