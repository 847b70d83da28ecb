// The setup site's dispatcher, its main page with the network change, the
// not-initialized page and the page-language access.
#include "CIMOMSetup.h"

#include <optional>

#include "CIMOMI18N.h"
#include "LoginThrottle.h"
#include "QumoConfig.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "CWebSessionManager.h"
#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "QumoConfigManager.h"
#include "QumoSecurityManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WXNPort.h"
#include "WexaBaseException.h"
#include "WexaProviderTransaction.h"
#include "WexaTraceLog.h"
#include "dv_si_shutdown.h"

namespace qumo {

namespace {

const char* const DISPATCH_SOURCE = "qumo::CIMOMSetup::DisplaySetupPage";
const char* const LOGIN_PATH = "/qumosetup/login";
const char* const ROOT_PATH = "/qumosetup";

// The fields the dispatcher reads, in this order.
enum Field { F_IPADDRESS, F_PORTS, F_USERNAME, F_PASSWORD, F_TOKEN, F_LANGUAGE, F_METHOD, F_CONFIRM };

typedef void (*Page)(WXNGenericHTTPOStream&, WXNHTTPRequest&, const WXNString&, bool);

// The pages below the setup root, in the order they are matched, each with
// the right "CIMOMSetup.<member>" it needs unless it has an effect that
// another site has as well (webform::sessionMayOpen).
struct Route {
    const char* path;
    Page page;
    const char* member;
};

const Route ROUTES[] = {
    {"/qumosetup/restartCIMOM", &CIMOMSetup::DisplayRestartCIMOMPage, "DisplayRestartCIMOMPage"},
    {"/qumosetup/addaccount", &CIMOMSetup::DisplaySecuritySettingsPage, "DisplaySecuritySettingsPage"},
    {"/qumosetup/resetSystemID", &CIMOMSetup::DisplayResetSystemIDPage, "DisplayResetSystemIDPage"},
    {"/qumosetup/resetall", &CIMOMSetup::DisplayResetAllPage, "DisplayResetAllPage"},
    {"/qumosetup/changeIPFilterParameters", &CIMOMSetup::DisplayIPFilterPage, "DisplayIPFilterPage"},
    {"/qumosetup/confirmIPFilterParameters", &CIMOMSetup::DisplayIPFilterConfirmationPage,
     "DisplayIPFilterConfirmationPage"},
    {"/qumosetup/applyIPFilterParameters", &CIMOMSetup::DisplayIPFilterApplyPage,
     "DisplayIPFilterApplyPage"},

    {"/qumosetup/manageCertificates", &CIMOMSetup::_manageCertificatesPage, "_manageCertificatesPage"},
    {"/qumosetup/selfSignedCertificate", &CIMOMSetup::_selfSignedCertPage, "_selfSignedCertPage"},
    {"/qumosetup/generateCsr", &CIMOMSetup::_generateCsrPage, "_generateCsrPage"},
    {"/qumosetup/submitCertificate", &CIMOMSetup::_submitCertifcatePage, "_submitCertifcatePage"},
    {"/qumosetup/importCAfile", &CIMOMSetup::_importCAfile, "_importCAfile"},
    {"/qumosetup/changeUpdateParameters", &CIMOMSetup::DisplayChangeUpdateParametersPage,
     "DisplayChangeUpdateParametersPage"},
    {"/qumosetup/setAutomanage", &CIMOMSetup::DisplaySetAutomanagePage, "DisplaySetAutomanagePage"},
    {"/qumosetup/setprivilegeduser", &CIMOMSetup::DisplayPrivilegedUserPage, "DisplayPrivilegedUserPage"},
    {"/qumosetup/createpsm", &CIMOMSetup::DisplayCreatePSMPage, "DisplayCreatePSMPage"},
};

const Route* routeOf(const WXNString& path)
{
    for (const Route& route : ROUTES)
        if (path.compareTo(route.path, 0) == 0)
            return &route;
    return nullptr;
}

// Whether the session may open the page of a route's path.
bool mayOpen(const WXNString& session, const char* path)
{
    const webform::ServerLookUp lookUp;
    const Route* route = routeOf(path);
    return route != nullptr && webform::sessionMayOpen(session, route->path, webform::SetupClass, route->member);
}

struct MenuRow {
    const char* action;
    const char* descriptionKey;
    const char* description;
    const char* buttonKey;
    const char* button;
};

const MenuRow MENU[] = {
    {"/qumosetup/manageCertificates", "ENUM_LANG_CERT_TEXT",
     "The following button will take you to a page where you can manage the certificate used "
     "for secure communication.",
     "ENUM_LANG_CERT_BUTTON", "Manage SSL/TLS Certificate"},
    {"/qumosetup/restartCIMOM", "ENUM_LANG_CONFIRM_RESTART_BUTTON",
     "The following button will take you to a confirmation page for restarting the Management "
     "Server.",
     "ENUM_LANG_RESTART_SERVER", "Restart Management Server"},
    {"/qumosetup/changeUpdateParameters", "ENUM_LANG_CHANGE_UPDATE_PARAM",
     "Change update parameters for agent communication.", "ENUM_LANG_SET_UPDATE_PARAM",
     "Set Update Parameters"},
    {"/qumosetup/resetSystemID", "ENUM_LANG_RESET_DOMAIN_ID",
     "Reset the Domain Node ID. This feature corrects rare configuration problems. Do not use "
     "it unless directed to do so by Farlight Technical Support.",
     "ENUM_LANG_RESET_DOMAIN_ID_BUTTON", "Reset Domain Node ID"},
    {"/qumosetup/setAutomanage", "ENUM_LANG_SET_AUTOMANAGE",
     "Turn automatic discovery of servers on/off.", "ENUM_LANG_SET_AUTOMANAGE_BUTTON",
     "Turn Automanage On/Off"},
    {"/qumosetup/resetall", "ENUM_LANG_RESET_ALL_FILES",
     "Delete the storage system's security account files. No domain information is destroyed, and the "
     "Management Server keeps running.",
     "ENUM_LANG_RESET_ALL_BUTTON", "Destroy Security and Domain Information"},
};
const char* const IP_FILTER_KEY = "ENUM_LANG_IP_FILTER";
const char* const IP_FILTER_TEXT =
    "Change or set client access to Farlight Storage System using IP Address Filtering. This "
    "will affect administration requests issued from Wexaline Manager and Secure CLI requests, "
    "in addition to this Setup Page.";

void logLine(const char* who, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(who, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The per-request state of the dispatcher.
struct Request {
    Request(WXNGenericHTTPOStream& o, WXNHTTPRequest& r, const WXNString& u, bool p)
        : ostr(o), request(r), url(u), isPPP(p)
    {
    }

    // A text given with its key and its English form.
    WXNString text(const char* key, const char* english) const
    {
        return defaultLanguage ? WXNString(english)
                               : CIMOMI18N::getInstance().getLanguageString(language, key);
    }

    WXNGenericHTTPOStream& ostr;
    WXNHTTPRequest& request;
    const WXNString& url;
    bool isPPP;
    WXNValSlist<WXNString> fields;
    WXNString path;
    WXNString language;
    bool defaultLanguage = true;
    // The web session's token, from the session cookie or a new login.
    WXNString securityToken;
    // Whether the session may change the network settings.
    bool mayChangeNetwork = false;
};

WXNString routePath(const WXNString& url)
{
    size_t end = 0;
    while (end < url.length() && url[end] != ' ' && url[end] != '?')
        ++end;
    return url.left(end);
}

bool isRootPath(const WXNString& path)
{
    return path.compareTo(ROOT_PATH, 0) == 0 || path.compareTo("/qumosetup/", 0) == 0 ||
           path.compareTo(LOGIN_PATH, 0) == 0;
}

// Settles the page language; false when the language selection page
// answered.
bool settleLanguage(Request& r)
{
    try {
        CIMOMI18N& table = CIMOMSetup::getStringTable();
        if (table.getNumberOfSupportedLanguages() > 1) {
            r.defaultLanguage = false;
            if (r.fields[F_LANGUAGE].isNull()) {
                CIMOMSetup::DisplayLanguageSelectionPage(r.ostr, r.request, r.url, r.isPPP);
                return false;
            }
            r.language = r.fields[F_LANGUAGE];
        }
    } catch (...) {
        r.defaultLanguage = true;
        logLine(DISPATCH_SOURCE, "Unknown exception occurred when setting language",
                WexaTraceLog::WEXA_ERROR);
    }
    return true;
}

WXNString peerAddress(WXNGenericHTTPOStream& ostr)
{
    WXNString address;
    WXNString port;
    ostr.getPeerAddressString(address, port);
    return address;
}

// The caller's security token when the security manager accepts the
// credentials, else null.
WXNSmrPtr<security::ISecurityToken> authenticate(const WXNString& user, const WXNString& password,
                                                 const WXNString& host)
{
    try {
        WXNSmrPtr<security::ISecurityManager> manager =
            security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            return WXNSmrPtr<security::ISecurityToken>();
        WXNSmrPtr<security::IAuthenticator> authenticator = manager->getAuthenticator();
        if (authenticator.IsNull())
            return WXNSmrPtr<security::ISecurityToken>();
        return authenticator->authenticate(user, password, host);
    } catch (const WexaBaseException& e) {
        // The refusal's reason, never the password.
        logLine(DISPATCH_SOURCE, "Setup page login refused: " + e.getMessage(),
                WexaTraceLog::WEXA_WARNING);
    }
    return WXNSmrPtr<security::ISecurityToken>();
}

// Checks the posted credentials through the security manager and opens
// the session; false, with the login page sent, when they are refused.
bool login(Request& r)
{
    const WXNString& user = r.fields[F_USERNAME];
    const WXNString& password = r.fields[F_PASSWORD];
    // Credentials travel in a form body only.
    WXNSmrPtr<security::ISecurityToken> token;
    AccountSessions::Mark since = 0;
    const bool tried = webform::isPost(r.request) && !user.isNull();
    if (tried) {
        LoginAttempt attempt(user, peerAddress(r.ostr), "Setup page login");
        since = attempt.since();
        // A refused attempt is not checked: the login form again at once.
        if (!attempt.refused()) {
            token = authenticate(user, password, peerAddress(r.ostr));
            attempt.finish(!token.IsNull());
        }
    }
    if (token.IsNull()) {
        CIMOMWebPageTools::DisplayLoginPage(r.ostr, r.request, "", r.url, r.language,
                                            &CIMOMSetup::getStringTable(), r.defaultLanguage,
                                            LOGIN_PATH, false, tried ? webform::LoginFailedText : "");
        CIMOMSetup::_incrementFailureCount();
        return false;
    }
    r.securityToken = webform::openSession(user, password, token, peerAddress(r.ostr), since);
    return true;
}

void sendError(Request& r, const char* pageKey, const char* page, const char* headerKey,
               const char* header, const char* textKey, const char* text)
{
    CIMOMSetup::_returnErrorString(r.ostr, r.request, r.text(pageKey, page),
                                   r.text(headerKey, header), r.text(textKey, text), r.language,
                                   CIMOMSetup::getStringTable(), r.defaultLanguage);
}

void sendE3(Request& r)
{
    sendError(r, "ENUM_LANG_SP_NETWORK_CONFIG", "Storage Processor Network Configuration",
              "ENUM_LANG_PORT_SET_FAIL", "The network port configuration could not be changed",
              "ENUM_LANG_SAVE_DISK_FAIL", "Could not save to settings to disk");
}

// What a posted network change would change: the address and the port
// pair that differ from those stored.
struct NetworkChange {
    bool address = false;
    bool ports = false;
    uint32_t securePort = 0;
    uint32_t nonSecurePort = 0;

    bool any() const { return address || ports; }
};

// Reads the posted change; false, with the error page sent, for an address
// the change does not accept.
bool planNetworkChange(Request& r, NetworkChange& change)
{
    const WXNString& address = r.fields[F_IPADDRESS];
    WXNString current;
    QumoConfigManager::getInstance()->getString("QUMO", "ManagementIPAddress", current);
    // The address stored, as the form offers it first, is no change.
    if (!address.isNull() && address.compareTo(current, 0) != 0) {
        if (!CIMOMSetup::_isValidIPAddress(address)) {
            sendError(r, "ENUM_LANG_CHANGE_NETWORK_CONFIG",
                      "Management Server Network Configuration", "ENUM_LANG_TYPE_VALID_ADDRESS",
                      "Please enter valid addresses in the IP address fields",
                      "ENUM_LANG_SAVE_DISK_FAIL", "Could not save the settings to disk");
            return false;
        }
        change.address = true;
    }
    const WXNString& ports = r.fields[F_PORTS];
    WXNString active;
    WXNString inactive;
    WXNString error;
    if (ports.isNull() || !CIMOMSetup::_getCurrentNetworkPortSettings(active, inactive, error) ||
        ports.compareTo(active, 0) == 0)
        return true;
    change.ports = true;
    const int slash = ports.find('/');
    const WXNString nonSecure = slash < 0 ? ports : ports.left(static_cast<size_t>(slash));
    WXNString secure = slash < 0 ? WXNString() : ports.substr(static_cast<size_t>(slash) + 1);
    int stop = secure.find(" ");
    for (const char* c : {"\t", "\n"}) {
        const int at = secure.find(c);
        if (at >= 0 && (stop < 0 || at < stop))
            stop = at;
    }
    if (stop >= 0)
        secure = secure.left(static_cast<size_t>(stop));
    change.securePort = static_cast<uint32_t>(atoi(secure.isNull() ? "" : secure.buffer()));
    change.nonSecurePort = static_cast<uint32_t>(atoi(nonSecure.isNull() ? "" : nonSecure.buffer()));
    return true;
}

// Stores the planned change; true with the result lines appended, false
// with the error page sent.
bool applyNetworkChange(Request& r, const NetworkChange& change, WXNString& result)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (change.address) {
        if (!config->setString("QUMO", "ManagementIPAddress", r.fields[F_IPADDRESS]) || !config->save("QUMO")) {
            sendError(r, "ENUM_LANG_CHANGE_NETWORK_CONFIG",
                      "Management Server Network Configuration", "ENUM_LANG_IP_SET_FAILED",
                      "The network IP configuration could not be changed",
                      "ENUM_LANG_SAVE_DISK_FAIL", "Could not save to settings to disk");
            return false;
        }
        result += r.text("ENUM_LANG_IP_SET_SUCCESS", "Management address stored") + "<br>";
    }
    if (change.ports) {
        if (!config->setUint32("NetworkPort", "ActiveSecurePort", change.securePort) ||
            !config->setUint32("NetworkPort", "ActiveNonSecurePort", change.nonSecurePort)) {
            sendE3(r);
            return false;
        }
        if (!config->save("NetworkPort")) {
            sendError(r, "ENUM_LANG_SERVER_NETWORK_CONFIG",
                      "Management Server Network Configuration", "ENUM_LANG_PORT_SET_FAIL",
                      "The network port configuration could not be changed",
                      "ENUM_LANG_SAVE_DISK_FAIL", "Could not save to settings to disk");
            return false;
        }
        result += r.text("ENUM_LANG_PORT_SET_SUCCESS", "Port pair stored") + "<br>";
    }
    return true;
}

// Asks before the change restarts the server, saying what it stores and
// what it does not change.
void confirmNetworkChange(Request& r, const NetworkChange& change)
{
    const WXNString formToken = webform::antiForgeryValue(r.securityToken);
    std::ostringstream page;
    CIMOMSetup::_htmlHeader(page, r.language,
                            r.text("ENUM_LANG_CHANGE_NETWORK_CONFIG", "Management Server Network Configuration"));
    page << r.text("ENUM_LANG_NETWORK_CHANGE_CONFIRM", "Applying these settings:") << "<br>\n";
    if (change.address)
        page << r.text("ENUM_LANG_NETWORK_CHANGE_ADDRESS", "stores the management address") << " "
             << CIMUtil::xmlEncode(r.fields[F_IPADDRESS]) << " (ManagementIPAddress, QUMO_settings.xml)<br>\n";
    if (change.ports)
        page << r.text("ENUM_LANG_NETWORK_CHANGE_PORTS", "stores the port pair") << " " << change.nonSecurePort
             << "/" << change.securePort << " (NetworkPort_settings.xml)<br>\n";
    const WXNString inForce = CIMOMSetup::_getPortsInForce();
    page << r.text("ENUM_LANG_NETWORK_CHANGE_RESTART", "and restarts the Management Server.") << "<br><br>\n"
         << r.text("ENUM_LANG_NETWORK_CHANGE_LISTENERS",
                   "The server listens where Port_settings.xml says, as before: nothing reads the stored "
                   "address or port pair. Ports in force:")
         << " " << CIMUtil::xmlEncode(inForce.isNull() ? WXNString("-") : inForce) << "<br>\n"
         << CIMOMSetup::_restartOutcome(r.language) << "<br><br>\n"
         << "<form method=\"POST\" action=\"" << ROOT_PATH << "\">\n";
    auto hidden = [&page](const char* name, const WXNString& value) {
        page << "<input type=\"hidden\" name=\"" << name << "\" value=\"" << CIMUtil::xmlEncode(value) << "\">\n";
    };
    hidden("IPAddress", r.fields[F_IPADDRESS]);
    hidden("Ports", r.fields[F_PORTS]);
    hidden("Confirm", "Yes");
    CIMOMSetupHtmlHelper helper(formToken, r.language);
    page << "<div align=\"Center\"><input type=\"submit\" value=\""
         << r.text("ENUM_LANG_NETWORK_CHANGE_APPLY", "Apply and Restart") << "\"></div>\n";
    helper.hiddenFields(page);
    page << "</form>\n";
    // Back changes nothing: the main page again.
    CIMOMSetup::_htmlFooter(page, r.language, formToken, ROOT_PATH);
    CIMOMSetup::_sendPage(r.ostr, r.request.getProtocol(), page.str());
}

// The result page of a network change, then the server's end.
void restart(Request& r, const std::string& script, const WXNString& changes)
{
    std::ostringstream page;
    page << script << "<HTML>\n<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\n<BODY>\n"
         << r.text("ENUM_LANG_SERVER_NETWORK_CONFIG", "Management Server Network Configuration")
         << "\n<hr width=\"100%\" size=\"2\"><br>\n";
    if (r.defaultLanguage)
        page << "Result of changing network configuration:<br>";
    else
        page << r.text("ENUM_LANG_CHANGE_NETWORK_CONFIG", "") << ":<br>";
    page << "\n" << changes << "\n";
    if (webform::restartedBySupervisor())
        page << r.text("ENUM_LANG_SERVER_RESTART", "Management Server is restarting") << "<BR>\n"
             << "<BR><EM>"
             << r.text("ENUM_LANG_SERVER_ALLOW_RESTART",
                       "Please allow several moments for the Management Server to restart.")
             << "</EM><BR>\n";
    else
        page << webform::NotRestartedText << "<BR>\n";
    CIMOMSetup::_htmlFooter(page, r.language, webform::antiForgeryValue(r.securityToken),
                            ROOT_PATH);
    // The server ends: no page would be left to show a kept outcome, and
    // the session a reload would post with ends with it.
    webform::answerByRedirect(WXNString(), WXNString());
    CIMOMSetup::_sendPage(r.ostr, r.request.getProtocol(), page.str(), true);
    r.ostr.reset();
    logLine("CIMOMSetup", "Shutting down CIMOM per setup page request", WexaTraceLog::WEXA_INFORMATION);
    webform::endServerAfterThisRequest(DV_SI_EXIT_RESTART);
}

void writeAddressOptions(std::ostringstream& page, const WXNString& lang, bool& disableApply)
{
    WXNString current;
    QumoConfigManager::getInstance()->getString("QUMO", "ManagementIPAddress", current);
    WXNNetUtil::StringListPtr listed = WXNNetUtil::getLocalOffArrayHostIPs(0, false);
    // Only the addresses the network change accepts are offered.
    WXNValSlist<WXNString> addresses;
    if (!listed.IsNull())
        for (uint64_t i = 0; i < listed->entries(); ++i)
            if (CIMOMSetup::_isValidIPAddress(listed->at(i)))
                addresses.append(listed->at(i));
    if (addresses.isEmpty())
        disableApply = true;
    auto option = [&page](const WXNString& address) {
        const WXNString value = CIMUtil::xmlEncode(address);
        page << "        <option value=\"" << value << "\">" << value << "</option>\n";
    };
    bool offered = false;
    for (uint64_t i = 0; i < addresses.entries() && current != "0.0.0.0"; ++i) {
        if (addresses.at(i).compareTo(current, 0) == 0) {
            option(addresses.at(i));
            offered = true;
            break;
        }
    }
    // What is stored comes first also when the host has no such address or
    // nothing is stored yet, so that the form applied as it stands is no
    // change.
    if (!offered)
        page << "        <option value=\"" << CIMUtil::xmlEncode(current) << "\" selected>"
             << (current.isNull() ? CIMOMSetup::_tr(lang, "ENUM_LANG_NO_ADDRESS_STORED", "none stored")
                                  : CIMUtil::xmlEncode(current))
             << "</option>\n";
    for (uint64_t i = 0; i < addresses.entries(); ++i)
        if (addresses.at(i).compareTo(current, 0) != 0)
            option(addresses.at(i));
}

void writeNetworkForm(Request& r, std::ostringstream& page, const WXNString& formToken,
                      const WXNString& active, const WXNString& inactive)
{
    const WXNString& lang = r.language;
    bool disableApply = false;
    page << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << "<table align=\"Center\" width=\"100%\">\n"
         << "  <tr><td colspan=\"2\" align=\"Center\"><b>"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_SERVER_CHANGE_RESTART",
                            "Note: Changing either IP or Port will cause the Management Server "
                            "to restart")
         << "</b></td></tr>\n"
         << "  <tr>\n    <td align=\"right\">"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_IP_TO_LISTEN", "IP to listen on") << ":</td>\n"
         << "    <td><select name=\"IPAddress\">\n";
    writeAddressOptions(page, lang, disableApply);
    page << "    </select></td>\n  </tr>\n"
         << "  <tr>\n    <td align=\"right\">"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_MANAGEMENT_PORTS", "Management Ports") << ":</td>\n"
         << "    <td><select name=\"Ports\">\n";
    // The pair the server listens on is the one shown chosen; the stored
    // active pair only when none of them is.
    const WXNString inForce = CIMOMSetup::_getPortsInForce();
    const bool listed = inForce.compareTo(active, 0) == 0 || inForce.compareTo(inactive, 0) == 0;
    for (const WXNString* pair : {&active, &inactive}) {
        const WXNString value = CIMUtil::xmlEncode(*pair);
        const bool chosen = listed ? inForce.compareTo(*pair, 0) == 0 : pair == &active;
        page << "        <option value=\"" << value << "\"" << (chosen ? " selected" : "") << ">" << value
             << "</option>\n";
    }
    page << "    </select></td>\n  </tr>\n"
         << "  <tr>\n    <td align=\"right\">"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_PORTS_IN_FORCE", "Ports in force") << ":</td>\n"
         << "    <td><b>" << CIMUtil::xmlEncode(inForce.isNull() ? WXNString("-") : inForce)
         << "</b></td>\n  </tr>\n"
         << "</table>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << CIMOMSetup::_tr(lang, "ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\""
         << (disableApply ? " disabled=\"true\"" : "") << "></div>\n";
    CIMOMSetupHtmlHelper(formToken, lang).hiddenFields(page);
    page << "</form>\n";
}

// The main page; message, when given, says what the last form did.
void displayMainPage(Request& r, const WXNString& message = WXNString())
{
    WXNString active;
    WXNString inactive;
    WXNString error;
    if (!CIMOMSetup::_getCurrentNetworkPortSettings(active, inactive, error)) {
        CIMOMSetup::_returnErrorString(
            r.ostr, r.request, r.text("ENUM_LANG_SP_NETWORK_CONFIG",
                                      "Storage Processor Network Configuration"),
            r.text("ENUM_LANG_NETWORK_CONFIG_UNKNOWN",
                   "The network configuration could not be obtained"),
            error, r.language, CIMOMSetup::getStringTable(), r.defaultLanguage);
        return;
    }
    const WXNString& lang = r.language;
    const WXNString formToken = webform::antiForgeryValue(r.securityToken);
    std::ostringstream page;
    CIMOMSetup::_writeSecureAddressScript(page, r.request, false);
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
         << "<head>\n"
         << "  <title>"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_SERVER_NETWORK_CONFIG", "Management Server Networking Configuration")
         << "</title>\n"
         << "</head>\n"
         << "<body>\n"
         << "<br><div align=\"Center\"><b>"
         << CIMOMSetup::_tr(lang, "ENUM_LANG_SERVER_NETWORK_CONFIG",
                            "Management Server Networking Configuration")
         << "</b><br><br><br><br>\n";
    CIMOMSetup::DisplayHelpLink(page, lang, CIMOMSetup::getStringTable(), r.defaultLanguage);
    if (!message.isNull())
        page << "<i>" << CIMUtil::xmlEncode(message) << "</i><br><br>\n";
    if (r.mayChangeNetwork)
        writeNetworkForm(r, page, formToken, active, inactive);

    CIMOMSetupHtmlHelper helper(formToken, lang);
    page << "<hr>\n"
         << "<div align=\"Center\"><font color=\"red\"><b>"
         << helper._tr("ENUM_LANG_WARNING", "Warning") << "</b></font></div>\n"
         << helper._tr("ENUM_LANG_DOMAIN_SECURITY", "Domain Security is") << " <em>"
         << helper._tr("ENUM_LANG_NOT", "not") << "</em> "
         // Only a page that shows the network settings asks to check them.
         << (!r.mayChangeNetwork
                 ? helper._tr("ENUM_LANG_SECURITY_NOT_INITIALIZED_NO_NETWORK",
                              "initialized.  If you will not add this system to an existing domain, "
                              "initialize security.")
                 : helper._tr("ENUM_LANG_SECURITY_NOT_INITIALIZED",
                              "initialized.  If you will not add this system to an existing domain, "
                              "first verify and, if necessary, modify the network settings above, and "
                              "then initialize security."))
         << "<br><br>\n";
    // Only what the session's role may open is offered.
    if (mayOpen(r.securityToken, "/qumosetup/addaccount"))
        helper.postForm(page, "/qumosetup/addaccount",
                        helper._tr("ENUM_LANG_CREATE_NEW_ACCOUNT", "Create New Account"), "");
    for (const MenuRow& row : MENU) {
        if (!mayOpen(r.securityToken, row.action))
            continue;
        helper.menuItem(page, row.action, helper._tr(row.descriptionKey, row.description),
                        helper._tr(row.buttonKey, row.button));
    }
    if (mayOpen(r.securityToken, "/qumosetup/changeIPFilterParameters"))
        helper.menuItem(page, "/qumosetup/changeIPFilterParameters", helper._tr(IP_FILTER_KEY, IP_FILTER_TEXT),
                        helper._tr("ENUM_LANG_IP_FILTER_BUTTON", "Set Administration Access Restrictions"));
    page << "<hr>\n"
         << "</div>\n"
         << "</body>\n"
         << "</html>\n";
    CIMOMSetup::_sendPage(r.ostr, r.request.getProtocol(), page.str());
}

// The root paths: a posted network change, or the main page.
void rootPage(Request& r)
{
    const bool posted = !r.fields[F_IPADDRESS].isNull() || !r.fields[F_PORTS].isNull();
    // A change needs a POST carrying the session's form token; anything else
    // shows the main page and changes nothing.
    if (posted && webform::isPost(r.request) && webform::checkAntiForgery(r.securityToken, r.url)) {
        // The change needs the right of the same effect on every site.
        if (!webform::sessionMayDo(r.securityToken, webform::Effect::ChangeServerSettings)) {
            webform::sendRoleRefusal(r.ostr, r.request, r.securityToken, "/qumosetup/logout",
                                     QumoConfig::landingFor(r.securityToken));
            return;
        }
        // The script leads to the secure port in force.
        std::ostringstream script;
        CIMOMSetup::_writeSecureAddressScript(script, r.request, false);
        CIMOMSetup::_answerByRedirect(r.securityToken, r.url);
        NetworkChange change;
        if (!planNetworkChange(r, change))
            return;
        if (change.any() && r.fields[F_CONFIRM].compareTo("Yes", 0) != 0) {
            confirmNetworkChange(r, change);
            return;
        }
        if (change.any()) {
            WXNString changes;
            if (applyNetworkChange(r, change, changes))
                restart(r, script.str(), changes);
            return;
        }
        displayMainPage(r, r.text("ENUM_LANG_NETWORK_NO_CHANGE",
                                  "Nothing was changed: the address and the port pair applied are those stored."));
        return;
    }
    displayMainPage(r);
}

}  // namespace

CIMOMI18N& CIMOMSetup::getStringTable()
{
    return CIMOMI18N::getInstance();
}

bool CIMOMSetup::_confirmedPost(WXNHTTPRequest& request, const WXNString& url)
{
    return webform::isPost(request) &&
           webform::checkAntiForgery(webform::sessionToken(request), url);
}

void CIMOMSetup::_answerByRedirect(const WXNString& session, const WXNString& url)
{
    const WXNString path = routePath(url);
    WXNString page = isRootPath(path) ? WXNString(ROOT_PATH) : path;
    WXNString language;
    CIMOMWebPageTools::ParseParameters(url, "Language", language);
    // With several languages a page without one asks for it first.
    if (!language.isNull())
        page += WXNString("?Language=") + webform::queryValue(language);
    webform::answerByRedirect(session, page);
}

bool CIMOMSetup::_showKeptOutcome(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                  const WXNString& url)
{
    if (webform::isPost(request))
        return false;
    const WXNString kept = webform::keptOutcome(webform::sessionToken(request), url);
    if (kept.isNull())
        return false;
    _sendPage(ostr, request.getProtocol(), std::string(kept.data(), kept.length()));
    return true;
}

WXNString CIMOMSetup::_tr(const WXNString& language, const WXNString& key,
                          const WXNString& english)
{
    if (language.isNull())
        return english;
    return CIMOMI18N::getInstance().getLanguageString(language, key);
}

WXNString CIMOMSetup::_getVersion()
{
    if (WXNPort::getModuleHandle() == nullptr)
        return "(unknown version)";
    WXNString version;
    if (WexaProviderGetDllVersion(version) == 0 || version.isNull())
        return "(unknown version)";
    return version;
}

void CIMOMSetup::DisplayCIMOMNotInitialized(bool defaultLanguage, WXNGenericHTTPOStream& ostr,
                                            WXNHTTPRequest& request, const WXNString& language,
                                            CIMOMI18N& table)
{
    auto text = [&](const char* key, const char* english) {
        return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
    };
    _returnErrorString(ostr, request,
                       text("ENUM_LANG_SERVER_CONFIG", "Management Server Configuration"),
                       text("ENUM_LANG_SP_SETUP", "Storage Processor Setup"),
                       text("ENUM_LANG_NOT_INITIALIZED",
                            "The Management Server is not fully initialized."),
                       language, table, defaultLanguage);
    WXNLog::log(DISPATCH_SOURCE, "The CIMOM is not fully initialized, setup page not displayed yet.",
                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

void CIMOMSetup::DisplaySetupPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                  const WXNString& url, bool isPPP)
{
    static const WXNString names[] = {"IPAddress", "Ports",  "Username", "Password", "SecurityToken",
                                      "Language",  "method", "Confirm",  ""};
    Request r(ostr, request, url, isPPP);
    CIMOMWebPageTools::ParseParameters(url, names, r.fields, true);
    if (!settleLanguage(r))
        return;
    r.path = routePath(url);

    if (r.path.compareTo(LOGIN_PATH, 0) == 0) {
        if (!login(r))
            return;
    } else {
        r.securityToken = webform::sessionToken(request);
        if (!CanUserAccess(ostr, request, url, isPPP, r.securityToken, r.language))
            return;
    }
    {
        // What the main page offers; a posted change asks again.
        const webform::ServerLookUp lookUp;
        r.mayChangeNetwork = webform::sessionMayDo(r.securityToken, webform::Effect::ChangeServerSettings);
    }

    if (const Route* route = routeOf(r.path)) {
        if (!webform::sessionMayOpen(r.securityToken, route->path, webform::SetupClass, route->member)) {
            webform::sendRoleRefusal(ostr, request, r.securityToken, "/qumosetup/logout",
                                     QumoConfig::landingFor(r.securityToken));
            return;
        }
        if (!_showKeptOutcome(ostr, request, url))
            route->page(ostr, request, url, isPPP);
        return;
    }
    const bool logout = r.path.compareTo("/qumosetup/logout", 0) == 0;
    // A path that names no page says so.
    if (!logout && !isRootPath(r.path)) {
        webform::sendNoSuchPage(ostr, request, "The setup site", r.path, ROOT_PATH, "Back to the Setup Page");
        return;
    }
    // Logging out changes the session: only a POST with the form token
    // does it, anything else shows the main page. Any session may end
    // itself, whatever its role allows.
    if (logout && webform::isPost(request) && webform::checkAntiForgery(r.securityToken, url)) {
        DisplayLogout(ostr, request, url, isPPP);
        return;
    }
    const bool loggingIn = r.path.compareTo(LOGIN_PATH, 0) == 0;
    // A login that its role may not open here lands elsewhere, refused
    // nothing.
    std::optional<webform::ServerLookUp> lookUp;
    if (loggingIn)
        lookUp.emplace();
    const bool mayShow = webform::sessionMayUse(r.securityToken, webform::SetupClass, "DisplaySetupPage");
    lookUp.reset();
    if (!mayShow) {
        // A login lands on the first page its role may open.
        const WXNString elsewhere = loggingIn ? QumoConfig::landingFor(r.securityToken) : WXNString();
        if (!elsewhere.isNull())
            webform::sendSeeOther(ostr, request, elsewhere);
        else
            webform::sendRoleRefusal(ostr, request, r.securityToken, "/qumosetup/logout",
                                     QumoConfig::landingFor(r.securityToken));
        return;
    }
    if (!logout && _showKeptOutcome(ostr, request, url))
        return;
    rootPage(r);
}

}  // namespace qumo

namespace {

unsigned languageCount(CIMOMI18N& table)
{
    return static_cast<unsigned>(table.getNumberOfSupportedLanguages());
}

WXNString languageName(CIMOMI18N& table, unsigned index)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = table.getSupportedLanguages();
    return index < names->entries() ? names->at(index) : WXNString();
}

WXNString languageString(CIMOMI18N& table, const WXNString& language, const char* key)
{
    return table.getLanguageString(language, key);
}

// The dispatch and the page tools reach the site through this record.
struct SetupSiteRegistrar {
    SetupSiteRegistrar()
    {
        static const qumo::webform::SetupSite site = {
            &qumo::CIMOMSetup::DisplaySetupPage, &qumo::CIMOMSetup::getStringTable,
            &languageCount, &languageName, &languageString, &qumo::CIMOMSetup::DisplayHelpLink};
        qumo::webform::registerSetupSite(site);
    }
} registrar;

}  // namespace
