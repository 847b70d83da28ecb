// The support site's access check, login, logout, menu and dispatch.
#include "CIMOMDebug.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "CIMOMDebugSupport.h"
#include "CIMOMSetup.h"
#include "CIMOMWebPageTools.h"
#include "CIndicationNotifier.h"
#include "CWebSessionManager.h"
#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "LoginThrottle.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoSecurityManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {

namespace debugsite {

const char* const Prefix = "/QumoDebug";

void log(const WXNString& text, WexaTraceLog::Severity severity, const char* source)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

WXNString anchor(const WXNString& target, const WXNString& text)
{
    return WXNString("<A href=\"") + target + "\">" + text + "</A>";
}

WXNString backLink()
{
    return anchor(Prefix, "Back to debug menu");
}

void sendReport(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& body)
{
    webform::sendPage(out, request, "200", "OK", body);
}

WXNString commonDir()
{
    WXNString dir;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (!config->getString("QUMO", "CommonDir", dir) || dir.isNull())
        return WXNString();
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir;
}

}  // namespace debugsite

namespace {

using debugsite::Prefix;

const char* const LoginAction = "/QumoDebug/webLogin";
const char* const LogoutAction = "/QumoDebug/logout";

bool beginsWith(const WXNString& text, const char* prefix)
{
    return text.beginsWith(prefix, 0);
}

bool is(const WXNString& text, const char* literal)
{
    return text.compareTo(literal, 0) == 0;
}

WXNString peerOf(WXNGenericHTTPOStream& out)
{
    WXNString address;
    WXNString port;
    out.getPeerAddressString(address, port);
    return address;
}

void loginPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& title, const WXNString& url,
               const char* action, const char* message = "")
{
    CIMOMWebPageTools::DisplayLoginPage(out, request, title, url, WXNString(""), nullptr, true, action, false,
                                        WXNString(message));
}

// ---- the menu --------------------------------------------------------------------

enum Entry { Link, Button };
enum After { Break, Blank, GroupEnd };

struct MenuItem {
    const char* path;
    const char* text;
    Entry entry;
    After after;
    const char* confirm;  // what a destructive button asks before it posts, or null
};

const MenuItem Menu[] = {
    {"/log", "CIMOM Log File", Link, Break, nullptr},
    {"/logmarker", "Place Marker into the Log File", Button, Break, nullptr},
    {"/deleteLog", "Delete the CIMOM Log File", Button, Break, "Delete the CIMOM log file?"},
    {"/setLogErrorsOnly", "Set Log Level to 'Errors only'", Button, Blank, nullptr},
    {"/setLogInfo", "Set Log Level to 'Information'", Button, Blank, nullptr},
    {"/setLogAll", "Set Log Level to 'All'", Button, GroupEnd, nullptr},
    {"/indicationLogFile", "Show Indications Log File", Link, Break, nullptr},
    {"/placeMarkerInIndicationsLog", "Place Marker in Indications Log File", Button, Break, nullptr},
    {"/deleteIndicationsLog", "Clear Indications Log File", Button, Break, "Clear the indications log file?"},
    {"/indicationloggingon", "Turn indication logging ON", Button, Break, nullptr},
    {"/indicationloggingoff", "Turn indication logging OFF", Button, GroupEnd, nullptr},
    {"/WexaDirectory", "Directory Provider Directory File", Link, Break, nullptr},
    {"/SecurityLocalAccounts", "Security Provider Local Accounts ", Link, Break, nullptr},
    {"/SecurityGlobalAccounts", "Security Provider Global Accounts ", Link, Break, nullptr},
    {"/WexaGateways", "Multi Domain Provider Gateway System File", Link, Break, nullptr},
    {"/WexaLegacy", "Legacy Provider Gateway System File", Link, Break, nullptr},
    {"/WexaNAS", "NAS Provider Gateway System File", Link, Break, nullptr},
    {"/forward", "Last Request Forwarding Tree", Link, Break, nullptr},
    {"/getdomainnodes", "Display all domain nodes", Link, GroupEnd, nullptr},
    {"/stop", "Stop CIMOM: clean shutdown (the CIMOM must then be started again by hand)", Button, Break,
     "Stop the CIMOM? It must then be started again by hand."},
    {"/terminate", "Terminate CIMOM: hard shutdown (the CIMOM must then be started again by hand)", Button,
     GroupEnd, "Terminate the CIMOM at once? It must then be started again by hand."},
    {"/logrequestson", "Turn <EM>on</EM> request logging to the HTTP trace log", Button, Blank, nullptr},
    {"/logrequestsoff", "Turn <EM>off</EM> request logging to the HTTP trace log", Button, GroupEnd, nullptr},
    {"/query", "Test CIM Query...", Link, GroupEnd, nullptr},
    {"/resetall", "Reset CIMOM state and restart CIMOM", Button, Break,
     "Delete the directory and account files and end the CIMOM? Only a supervisor starts it again."},
    {"/resetdirectory", "Reset all files for directory", Button, Break, "Delete the directory files?"},
    {"/reset", "Reset all configuration files for global security, directory, etc.", Button, GroupEnd,
     "Delete the directory and account files?"},
    {"/cimomsubscriptions", "Display notification subscribers", Link, Break, nullptr},
    {"/provider0", "Display provider debug information 0 (Subscribers)", Link, GroupEnd, nullptr},
    {"/clientsubscriptions", "Display client notification subscriptions", Link, GroupEnd, nullptr},
    {"/displayperfcounters", "Display all of the performance counters and values the CIMOM is monitoring.", Link,
     GroupEnd, nullptr},
    {"/displayfarlight", "Display FarlightProvider Settings", Link, Break, nullptr},
    {"/displaylegacy", "Display Legacy Provider Settings", Link, GroupEnd, nullptr},
};

// ---- the routes ------------------------------------------------------------------

struct Call {
    WXNGenericHTTPOStream& out;
    WXNHTTPRequest& request;
    const WXNString& target;
    const WXNString& token;
    bool isPPP;
};

typedef void (*Page)(const Call&);

enum Kind {
    View,    // shows something
    Change,  // acts: by POST with the session's form token only; its page,
             // the outcome, is reached by a redirect to the route's own path
    End,     // acts as a change does and ends the server: its page is the
             // answer, since no server is left to show a kept outcome
    File     // names a file, which is not sent
};

struct Route {
    const char* path;  // after the prefix
    Kind kind;
    const char* member;  // the right "CIMOMDebug.<member>"
    Page page;
};

WXNString logPath()
{
    // Fixed at the first request for the life of the process.
    static const WXNString path = CIMOMDebug::LogFilePath("QUMO", "CimomDir", "cimomlog.txt");
    return path;
}

// A file of the common directory, or the relative name without one.
WXNString commonFile(const char* under, const char* without)
{
    const WXNString dir = debugsite::commonDir();
    return dir.isNull() ? WXNString(without) : dir + under;
}

const Route Routes[] = {
    {"", View, "DebugMenu", [](const Call& c) { CIMOMDebug::DebugMenu(c.out, c.request, c.token); }},
    {"/", View, "DebugMenu", [](const Call& c) { CIMOMDebug::DebugMenu(c.out, c.request, c.token); }},
    {"/webLogin", View, "DebugMenu", [](const Call& c) { CIMOMDebug::DebugMenu(c.out, c.request, c.token); }},
    {"/logout", View, "Logout",
     [](const Call& c) { CIMOMDebug::Logout(c.out, c.request, c.target, c.isPPP, c.token); }},
    {"/logmarker", Change, "PlaceMarkerInLog",
     [](const Call& c) { CIMOMDebug::PlaceMarkerInLog(c.out, c.request, c.token); }},
    {"/placeMarkerInIndicationsLog", Change, "PlaceMarkerInIndicationsLog",
     [](const Call& c) { CIMOMDebug::PlaceMarkerInIndicationsLog(c.out, c.request, c.token); }},
    {"/deleteLog", Change, "DeleteLogFile",
     [](const Call& c) { CIMOMDebug::DeleteLogFile(c.out, c.request, c.token); }},
    {"/deleteIndicationsLog", Change, "ClearIndicationsLogFile",
     [](const Call& c) { CIMOMDebug::ClearIndicationsLogFile(c.out, c.request, c.token); }},
    {"/setLogAll", Change, "SetLoggingParameters",
     [](const Call& c) { CIMOMDebug::SetLoggingParameters(c.out, c.request, "WEXA_TRACE", c.token, Prefix); }},
    {"/setLogErrorsOnly", Change, "SetLoggingParameters",
     [](const Call& c) { CIMOMDebug::SetLoggingParameters(c.out, c.request, "WEXA_ERROR", c.token, Prefix); }},
    {"/setLogInfo", Change, "SetLoggingParameters",
     [](const Call& c) {
         CIMOMDebug::SetLoggingParameters(c.out, c.request, "WEXA_INFORMATION", c.token, Prefix);
     }},
    {"/log", View, "GetCIMOMLogFile",
     [](const Call& c) { CIMOMDebug::GetCIMOMLogFile(c.out, c.request, logPath(), c.token, Prefix, "Log File"); }},
    {"/logrequestson", Change, "RequestLoggingOn",
     [](const Call& c) { CIMOMDebug::RequestLoggingOn(c.out, c.request, c.token); }},
    {"/logrequestsoff", Change, "RequestLoggingOff",
     [](const Call& c) { CIMOMDebug::RequestLoggingOff(c.out, c.request, c.token); }},
    {"/indicationloggingon", Change, "ToggleLogIndication",
     [](const Call& c) { CIMOMDebug::ToggleLogIndication(c.out, c.request, true, c.token); }},
    {"/indicationloggingoff", Change, "ToggleLogIndication",
     [](const Call& c) { CIMOMDebug::ToggleLogIndication(c.out, c.request, false, c.token); }},
    {"/stop", End, "StopCIMOM", [](const Call& c) { CIMOMDebug::StopCIMOM(c.out, c.request, c.token); }},
    {"/terminate", End, "TerminateCIMOM",
     [](const Call& c) { CIMOMDebug::TerminateCIMOM(c.out, c.request, c.token); }},
    {"/resetall", End, nullptr, nullptr},
    {"/resetdirectory", Change, "ClearDirectoryFiles",
     [](const Call& c) { CIMOMDebug::ClearDirectoryFiles(c.out, c.request, c.token); }},
    {"/reset", Change, "ResetConfigFiles",
     [](const Call& c) { CIMOMDebug::ResetConfigFiles(c.out, c.request, c.token); }},
    {"/query", View, "QueryDatabase",
     [](const Call& c) { CIMOMDebug::QueryDatabase(c.out, c.request, c.target, c.token); }},
    {"/displayperfcountersxml", View, "DisplayMonitoredPerfCountersXML",
     [](const Call& c) { CIMOMDebug::DisplayMonitoredPerfCountersXML(c.out, c.request); }},
    {"/displayperfcounters", View, "DisplayMonitoredPerfCounters",
     [](const Call& c) { CIMOMDebug::DisplayMonitoredPerfCounters(c.out, c.request, WXNString()); }},
    {"/getdomainnodes", View, "GetAllDomainNodes",
     [](const Call& c) { CIMOMDebug::GetAllDomainNodes(c.out, c.request, c.token); }},
    {"/cimomsubscriptions", View, "GetCIMOMNotificationSubscriptions",
     [](const Call& c) { CIMOMDebug::GetCIMOMNotificationSubscriptions(c.out, c.request, c.token); }},
    {"/clientsubscriptions", View, "GetClientNotificationSubscriptions",
     [](const Call& c) { CIMOMDebug::GetClientNotificationSubscriptions(c.out, c.request, c.token); }},
    {"/provider0", View, "GetProviderNotificationSubscriptions",
     [](const Call& c) { CIMOMDebug::GetProviderNotificationSubscriptions(c.out, c.request, c.token); }},
    {"/SecurityLocalAccounts", View, "DisplayLocalSecurityFile",
     [](const Call& c) { CIMOMDebug::DisplayLocalSecurityFile(c.out, c.request, c.token); }},
    {"/SecurityGlobalAccounts", View, "DisplayGlobalSecurityFile",
     [](const Call& c) { CIMOMDebug::DisplayGlobalSecurityFile(c.out, c.request, c.token); }},
    {"/query/WxnCQLReport.xsl", File, nullptr, nullptr},
    {"/forward", File, nullptr, nullptr},
    {"/statistics", File, nullptr, nullptr},
    {"/WexaDirectory", File, nullptr, nullptr},
    {"/WexaGateways", File, nullptr, nullptr},
    {"/WexaLegacy", File, nullptr, nullptr},
    {"/WexaNAS", File, nullptr, nullptr},
    {"/indicationLogFile", File, nullptr, nullptr},
    {"/displayfarlight", File, nullptr, nullptr},
    {"/displaylegacy", File, nullptr, nullptr},
};

WXNString fileOf(const WXNString& row)
{
    static const struct {
        const char* path;
        const char* under;  // below CommonDir
        const char* without;
    } Files[] = {
        {"/query/WxnCQLReport.xsl", "/cql/WxnCQLReport.xsl", "/cql/WxnCQLReport.xsl"},
        {"/forward", nullptr, "ForwardTree0.xml"},
        {"/statistics", nullptr, "Statistics.html"},
        {"/WexaDirectory", "/Providers/DirectoryProvider/WexaDirectory.xml", "DirectoryProvider/WexaDirectory.xml"},
        {"/WexaGateways", "/Providers/MultiDomainProvider/gateways.xml", "MultiDomainProvider/gateways.xml"},
        {"/WexaLegacy", "/Providers/LegacyProvider/WexaLegacy.xml", "LegacyProvider/WexaLegacy.xml"},
        {"/WexaNAS", "/Providers/NASProvider/WexaNAS.xml", "NASProvider/WexaNAS.xml"},
        {"/displayfarlight", "/settings/FarlightProviderV2_settingsPSM.xml", "FarlightProviderV2_settingsPSM.xml"},
        {"/displaylegacy", "/settings/LegacyProvider_settings.xml", "LegacyProvider_settings.xml"},
    };
    if (is(row, "/indicationLogFile"))
        return CIndicationNotifier::getIndicationsLogFileName();
    for (const auto& f : Files)
        if (is(row, f.path))
            return f.under == nullptr ? WXNString(f.without) : commonFile(f.under, f.without);
    return WXNString();
}

bool mayUse(const WXNString& token, const char* member)
{
    return webform::sessionMayUse(token, webform::DebugClass, member);
}

bool isFileRow(const char* path)
{
    for (const Route& r : Routes)
        if (r.kind == File && is(path, r.path))
            return true;
    return false;
}

// The file whose existence a menu row's page needs; empty for a row that
// needs none.
WXNString neededFile(const char* path)
{
    if (isFileRow(path))
        return fileOf(path);
    if (is(path, "/SecurityLocalAccounts"))
        return debugsite::localAccountsFile();
    if (is(path, "/SecurityGlobalAccounts"))
        return debugsite::globalAccountsFile();
    return WXNString();
}

bool fileExists(const WXNString& name)
{
    struct stat status;
    return !name.isNull() && stat(name.data(), &status) == 0 && S_ISREG(status.st_mode);
}

// The whole file, or false when it cannot be read.
bool readFile(const WXNString& name, std::string& text)
{
    std::ifstream in(name.data(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad())
        return false;
    text = all.str();
    return true;
}

// The query's style sheet as one; every other file as text, so that no
// markup a file holds runs in the site's pages.
const char* contentTypeOf(const WXNString& name)
{
    const char* const Sheet = ".xsl";
    const std::string text(name.data(), name.length());
    const size_t n = std::char_traits<char>::length(Sheet);
    const bool sheet = text.size() >= n && text.compare(text.size() - n, n, Sheet) == 0;
    return sheet ? "text/xsl; charset=utf-8" : "text/plain; charset=utf-8";
}

// A file row's file as it is; not found when there is none.
void sendFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& name)
{
    std::string text;
    if (!fileExists(name) || !readFile(name, text)) {
        webform::sendPage(out, request, "404", "File Not Found", "<HTML><P>The file does not exist.</P></HTML>");
        return;
    }
    webform::sendPage(out, request, "200", "OK", WXNString(text.data(), text.size()), contentTypeOf(name));
}

}  // namespace

WXNString CIMOMDebug::LogFilePath(const char* category, const char* key, const char* fileName)
{
    WXNString dir;
    // Without a directory there is no log to show, not one at the root.
    if (!QumoConfigManager::getInstance()->getString(category, key, dir) || dir.isNull())
        return WXNString();
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir + "/" + fileName;
}

// ---- access ------------------------------------------------------------------------

bool CIMOMDebug::CanUserAccess(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path,
                               bool isPPP, WXNString& securityToken)
{
    const WXNString names[] = {"Username", "Password", "method", WXNString()};
    WXNValSlist<WXNString> fields;
    CIMOMWebPageTools::ParseParameters(path, names, fields, true);
    const WXNString userName = fields.at(0);
    const WXNString password = fields.at(1);
    const WXNString method = fields.at(2);
    const WXNString host = peerOf(out);
    CWebSessionManager::getInstance()->checkSessions();

    if (beginsWith(path, "/QumoDebug/webLogin") || beginsWith(path, "/QumoConfig/WebLogin") ||
        beginsWith(path, "/QEQumoConfig/WebLogin")) {
        const WXNString name = method == "cso" ? WXNString("ldap/") + userName : userName;
        webform::TokenPtr token;
        LoginAttempt attempt(userName, host, "Support page login");
        try {
            WXNSmrPtr<security::ISecurityManager> manager = security::QumoSecurityManager::getSecurityManager();
            WXNSmrPtr<security::IAuthenticator> authenticator =
                manager.IsNull() ? WXNSmrPtr<security::IAuthenticator>() : manager->getAuthenticator();
            // A refused attempt is not checked: the login form again at once.
            if (!authenticator.IsNull() && !attempt.refused())
                token = authenticator->authenticate(name, password, request.getPeerName());
        } catch (const WexaBaseException&) {
            token = webform::TokenPtr();
        }
        attempt.finish(!token.IsNull());
        if (token.IsNull()) {
            loginPage(out, request, "Login", path,
                      beginsWith(path, "/QumoConfig") ? "/QumoConfig/WebLogin" : LoginAction,
                      userName.isNull() ? "" : webform::LoginFailedText);
            return false;
        }
        securityToken = webform::openSession(userName, password, token, host, attempt.since());
        return !securityToken.isNull();
    }

    securityToken = webform::sessionToken(request);
    if (!securityToken.isNull() && CIMOMWebPageTools::CheckSecTokenForAccess(securityToken, host, isPPP, true))
        return true;
    // Every page of the site, the session logged out or ended, leads to its
    // login form.
    if (beginsWith(path, "/QumoDebug"))
        loginPage(out, request, "Login", path, LoginAction);
    else if (is(path, "/QumoConfig") || is(path, "/QumoConfig/"))
        loginPage(out, request, "Login", path, "/QumoConfig/WebLogin");
    else if (is(path, "/QEQumoConfig") || is(path, "/QEQumoConfig/"))
        loginPage(out, request, "Login", path, "/QEQumoConfig/WebLogin");
    return false;
}

void CIMOMDebug::Logout(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path, bool,
                        const WXNString& securityToken)
{
    debugsite::log("Disabled debug options.");
    CWebSessionManager::getInstance()->logout(securityToken);
    webform::expireSessionCookie();
    loginPage(out, request, "Wexaline CIMOM Debugging Tools", path, LoginAction);
}

// ---- the menu --------------------------------------------------------------------

void CIMOMDebug::DebugMenu(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken)
{
    std::ostringstream script;
    CIMOMSetup::_writeSecureAddressScript(script, request, false);
    const WXNString field = webform::antiForgeryField(securityToken);
    WXNString menu = WXNString(script.str().c_str());
    menu += "<HTML><B>Wexaline Management Server Debugging Facility</B><BR>\n"
            "Management Server (\"CIMOM\") version ";
    menu += webform::escape(webform::versionText());
    menu += "<HR>\n<EM>This page is intended for use only by trained Wexaline development and support "
            "personnel.</EM><BR>\n<EM>Misuse may result in serious configuration or management problems on your "
            "system.</EM><HR>\n";
    menu += WXNString("<DIV align=\"right\"><FORM method=\"POST\" action=\"/QumoDebug/logout\">"
                      "<INPUT type=\"submit\" value=\"Logout\">") +
            field + "</FORM></DIV>\n";
    for (const MenuItem& item : Menu) {
        // A file, or a page that shows one, is offered only while there is
        // one; its group still ends.
        const WXNString needed = neededFile(item.path);
        if (!needed.isNull() && !fileExists(needed)) {
            if (item.after == GroupEnd && menu.endsWith("<BR>\n"))
                menu = menu.left(menu.length() - 5) + "<P>\n";
            continue;
        }
        const WXNString target = WXNString(Prefix) + item.path;
        if (item.entry == Link)
            menu += debugsite::anchor(target, item.text);
        else
            menu += WXNString("<FORM method=\"POST\" action=\"") + target + "\" style=\"display:inline\"" +
                    (item.confirm != nullptr ? WXNString(" onsubmit=\"return confirm('") + item.confirm + "')\""
                                             : WXNString()) +
                    ">" + field + "<BUTTON type=\"submit\">" + item.text + "</BUTTON></FORM>";
        menu += item.after == Break ? "<BR>\n" : item.after == Blank ? " " : "<P>\n";
    }
    menu += "</HTML>";
    webform::sendPage(out, request, "200", "OK", menu);
}

void CIMOMDebug::DisplayCIMOMNotInitialized(WXNGenericHTTPOStream& out, WXNHTTPRequest& request)
{
    const WXNString body =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n"
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<head><title>CIMOM Not Initialized</title></head>\n<body>\n<i>Wexaline CIMOM Debugging Facility</i>\n"
        "<hr width=\"100%\" size=\"2\"><br>\n"
        "The Management Server is not fully initialized.  Please try again in a few minutes.<br>\n"
        "</body>\n</html>\n";
    webform::sendPage(out, request, "200", "OK", body);
}

// ---- the dispatch ------------------------------------------------------------------

bool CIMOMDebug::SwitchDebug(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool isPPP, WXNString& path,
                             WXNString&)
{
    WXNString token;
    if (!CanUserAccess(out, request, path, isPPP, token))
        return false;
    const std::string whole(path.data(), path.length());
    const std::string cutText = whole.substr(0, whole.find_first_of(" ?"));
    const WXNString cut(cutText.data(), cutText.size());
    // Only paths under the prefix arrive here.
    const size_t prefix = std::char_traits<char>::length(Prefix);
    const WXNString row = cut.length() > prefix ? cut.substr(prefix) : WXNString("");
    const Call call{out, request, path, token, isPPP};
    for (const Route& r : Routes) {
        if (!is(row, r.path))
            continue;
        if (r.kind == File) {
            // Shown to whoever may see the menu, like the other pages.
            if (mayUse(token, "DebugMenu"))
                sendFile(out, request, fileOf(row));
            else
                webform::sendRoleRefusal(out, request, token, LogoutAction, QumoConfig::landingFor(token));
            return false;
        }
        // Any session may end itself, whatever its role allows; a login that
        // its role may not open here lands elsewhere, refused nothing.
        std::optional<webform::ServerLookUp> lookUp;
        if (is(row, "/webLogin"))
            lookUp.emplace();
        const bool allowed =
            is(row, "/logout") || webform::sessionMayOpen(token, WXNString(Prefix) + r.path, webform::DebugClass, r.member);
        lookUp.reset();
        if (!allowed) {
            // A login lands on the first page its role may open.
            const WXNString elsewhere = is(row, "/webLogin") ? QumoConfig::landingFor(token) : WXNString();
            if (!elsewhere.isNull())
                webform::sendSeeOther(out, request, elsewhere);
            else
                webform::sendRoleRefusal(out, request, token, LogoutAction, QumoConfig::landingFor(token));
            return false;
        }
        const bool acts = r.kind == Change || r.kind == End;
        if (acts && (!webform::isPost(request) || !webform::checkAntiForgery(token, path))) {
            // A link, a stale page or another site's form changes nothing;
            // the address a change redirected to shows its outcome.
            if (webform::isPost(request))
                debugsite::log(WXNString("Support request refused without its form token: ") + cut,
                               WexaTraceLog::WEXA_WARNING);
            const WXNString kept = webform::isPost(request) ? WXNString() : webform::keptOutcome(token, path);
            if (!kept.isNull())
                webform::sendPage(out, request, "200", "OK", kept);
            else if (mayUse(token, "DebugMenu"))
                DebugMenu(out, request, token);
            else
                webform::sendRoleRefusal(out, request, token, LogoutAction, QumoConfig::landingFor(token));
            return false;
        }
        if (r.kind == Change)
            webform::answerByRedirect(token, WXNString(Prefix) + r.path);
        if (r.page == nullptr)
            _resetAll(out, request, token);
        else
            r.page(call);
        return false;
    }
    webform::sendNoSuchPage(out, request, "The support site", cut, Prefix, "Back to debug menu");
    return false;
}

}  // namespace qumo
