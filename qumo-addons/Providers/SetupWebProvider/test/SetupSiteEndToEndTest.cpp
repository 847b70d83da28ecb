// The setup site of the real server, made from the shipped configuration
// by scripts/make-run-config, driven with curl over HTTPS: the login, the
// main page as a whole, the rules for a security administrator, routes the
// site does not offer, refused and forged network changes, and a network
// change that stores the address and the port pair and ends the server
// with exit code 0.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "QumoServerTestSupport.h"
#include "SetupWebTestServer.h"
#include "WXNNetUtil.h"

namespace {

using servertest::contains;

using servertest::Server;
using servertest::serverLog;

const char SecAdmin[] = "secadmin";
const char SecAdminPassword[] = "Sec-Admin-Pass-7781";

using setuptest::Reply;
using setuptest::SetupServer;
using setuptest::formToken;

std::string script(const std::string& port, const std::string& uri)
{
    return "<script language=\"Javascript\" type=\"text/javascript\">\n"
           "if (top.frames.length > 0)\n{\n  top.location.href = self.location;\n}\n"
           "var address = document.location.toString();\n"
           "var colon = address.indexOf(\":\");\n"
           "if (colon == 4)\n{\n"
           "  var secureUrl = \"https://127.0.0.1:" + port + uri + "\";\n"
           "  location.replace(secureUrl);\n  location.href = secureUrl;\n}\n</script>\n";
}

std::string menuItem(const std::string& action, const std::string& text,
                     const std::string& button, const std::string& token)
{
    return "  <hr>\n  " + text + "<br><br>\n  <form method=\"POST\" action=\"" + action +
           "\">\n    <input type=\"submit\" value=\"" + button +
           "\">\n    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token +
           "\">\n    <input type=\"hidden\" name=\"Language\" value=\"\">\n  </form>\n";
}

// The whole main page, as an administrator (network form) or a security
// administrator sees it.
std::string mainPage(const SetupServer& s, const std::string& uri, const std::string& token,
                     bool securityAdministrator)
{
    const std::string pair1 = std::to_string(s.httpPort) + "/" + std::to_string(s.httpsPort);
    std::string page = script(std::to_string(s.httpsPort), uri) +
                       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<html>\n<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\"; charset=utf-8\">\n"
                       "<head>\n  <title>Setup</title>\n</head>\n<body>\n"
                       "<br><div align=\"Center\"><b>Management Server Networking Configuration"
                       "</b><br><br><br><br>\n"
                       "<script language=\"Javascript\" type=\"text/javascript\">\n"
                       "function openwindowlink() {\n"
                       "  window.open(\"/Help/HelpSetupPage_EN_US.html\", \"Help\", "
                       "\"scrollbars,resizable\");\n}\n</script>\n<br>\n"
                       "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">Help</a>"
                       "&nbsp;&nbsp;&nbsp;<br><br></div>\n";
    if (!securityAdministrator) {
        std::string options;
        WXNNetUtil::StringListPtr addresses = WXNNetUtil::getLocalOffArrayHostIPs(0, false);
        bool any = false;
        for (uint64_t i = 0; !addresses.IsNull() && i < addresses->entries(); ++i) {
            const std::string a = addresses->at(i).buffer();
            if (a.find(':') != std::string::npos)
                continue;
            options += "        <option value=\"" + a + "\">" + a + "</option>\n";
            any = true;
        }
        page += "<form method=\"POST\" action=\"/qumosetup\">\n<table align=\"Center\" width=\"100%\">\n"
                "  <tr><td colspan=\"2\" align=\"Center\"><b>Note: Changing either IP or Port will "
                "cause the Management Server to restart</b></td></tr>\n"
                "  <tr>\n    <td align=\"right\">IP to listen on:</td>\n"
                "    <td><select name=\"IPAddress\">\n" + options +
                "    </select></td>\n  </tr>\n"
                "  <tr>\n    <td align=\"right\">Management Ports:</td>\n"
                "    <td><select name=\"Ports\">\n"
                "        <option value=\"" + pair1 + "\">" + pair1 + "</option>\n"
                "        <option value=\"80/443\">80/443</option>\n"
                "    </select></td>\n  </tr>\n</table>\n"
                "<div align=\"Center\"><input type=\"submit\" value=\"Apply Settings\"" +
                (any ? "" : " disabled=\"true\"") + "></div>\n"
                "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
                "    <input type=\"hidden\" name=\"Language\" value=\"\">\n</form>\n";
    }
    page += "<hr>\n<div align=\"Center\"><font color=\"red\"><b>Warning</b></font></div>\n"
            "Domain Security is <em>not</em> initialized.  If you will not add this system to an "
            "existing domain, first verify and, if necessary, modify the network settings above, "
            "and then initialize security.<br><br>\n"
            "  <form method=\"POST\" action=\"/qumosetup/addaccount\">\n"
            "    <input type=\"submit\" value=\"Create New Account\">\n"
            "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
            "    <input type=\"hidden\" name=\"Language\" value=\"\">\n  </form>\n";
    page += menuItem("/qumosetup/manageCertificates",
                     "The following button will take you to a page where you can manage the "
                     "certificate used for secure communication.",
                     "Manage SSL/TLS Certificate", token);
    if (!securityAdministrator) {
        page += menuItem("/qumosetup/restartCIMOM",
                         "The following button will take you to a confirmation page for "
                         "restarting the Management Server.",
                         "Restart Management Server", token);
        page += menuItem("/qumosetup/changeUpdateParameters",
                         "Change update parameters for agent communication.",
                         "Set Update Parameters", token);
    }
    page += menuItem("/qumosetup/resetSystemID",
                     "Reset the Domain Node ID. This feature corrects rare configuration "
                     "problems. Do not use it unless directed to do so by Farlight Technical "
                     "Support.",
                     "Reset Domain Node ID", token);
    if (!securityAdministrator)
        page += menuItem("/qumosetup/setAutomanage", "Turn automatic discovery of servers on/off.",
                         "Turn Automanage On/Off", token);
    page += menuItem("/qumosetup/resetall",
                     "Reset all domain information and restart the Management Server.",
                     "Destroy Security and Domain Information", token);
    page += "  <hr>\n  Change or set client access to Farlight Storage System using IP Address "
            "Filtering. This will affect administration requests issued from Wexaline Manager "
            "and Secure CLI requests, in addition to this Setup Page.<br><br>\n"
            "  <form method=\"POST\" action=\"/qumosetup/changeIPFilterParameters\">\n"
            "    <input type=\"submit\" value=\"Set Administration Access Restrictions\" "
            "disabled=\"true\">\n  </form>\n<hr>\n</div>\n</body>\n</html>\n";
    return page;
}

std::string login(const std::string& user, const std::string& password)
{
    return "Username=" + user + "&Password=" + password + "&Language=";
}

TEST(SetupSiteEndToEnd, ServesTheSetupSiteAndEndsTheServerOnANetworkChange)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    const std::string& password = s.adminPassword;
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";

    // Without a session: the bare root asks for a login; any other path
    // of the site gets one empty answer.
    Reply r = s.request("/qumosetup", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    for (const char* path : {"/qumosetup?x=1", "/qumosetup/logout", "/qumosetup/nothing"}) {
        r = s.request(path, admin);
        EXPECT_EQ(404, r.status) << path;
        EXPECT_EQ("", r.body) << path;
    }
    // A refused login: the login page again, no session.
    r = s.request("/qumosetup/login", admin, login("admin", "wrong"));
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    EXPECT_FALSE(contains(r.head, "Set-Cookie")) << r.head;
    // Credentials in a query are refused before anything is read.
    r = s.request("/qumosetup/login?Username=admin&Password=" + password, admin);
    EXPECT_EQ(405, r.status);
    EXPECT_TRUE(contains(r.head, "Allow: POST")) << r.head;

    // The administrator's login leads to the main page.
    r = s.request("/qumosetup/login", admin, login("admin", password));
    ASSERT_EQ(200, r.status) << r.head << r.body << s.diagnostics();
    EXPECT_TRUE(contains(r.head, "X-Frame-Options: DENY")) << r.head;
    EXPECT_TRUE(contains(r.head, "; secure; HttpOnly; SameSite=Strict")) << r.head;
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    EXPECT_EQ(mainPage(s, "/qumosetup/login", token, false), r.body);
    r = s.request("/QUMOSETUP/", admin);
    EXPECT_EQ(mainPage(s, "/QUMOSETUP/", token, false), r.body) << "the form token lasts";

    // Paths without a page, in any case, get one empty answer.
    for (const char* path : {"/qumosetup/other", "/QUMOSETUP/OTHER", "/qumosetup/resetall/more",
                             "/qumosetup/restartCIMOMs", "/qumosetup/addaccount2"}) {
        r = s.request(path, admin);
        EXPECT_EQ(404, r.status) << path;
        EXPECT_EQ("", r.body) << path;
        EXPECT_TRUE(contains(r.head, "Content-Length: 0")) << path << r.head;
    }

    // An address the check refuses: page E1, nothing stored.
    r = s.request("/qumosetup", admin, "IPAddress=255.255.255.255&Ports=&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Please enter valid addresses in the IP address fields:</b><br>\n"
                                 "Could not save the settings to disk<br>\n")) << r.body;
    EXPECT_TRUE(contains(r.body, "<body>\nManagement Server Network Configuration\n")) << r.body;
    // Changes without the form token, with a wrong one, by GET or from
    // another site: nothing is stored.
    const std::string change = "IPAddress=10.0.0.1&Ports=80/443";
    for (const std::string& forged :
         {change, change + "&SecurityToken=", change + "&SecurityToken=x" + token.substr(1)}) {
        r = s.request("/qumosetup", admin, forged);
        EXPECT_EQ(mainPage(s, "/qumosetup", token, false), r.body) << forged;
    }
    const std::string query = "/qumosetup?" + change + "&SecurityToken=" + token;
    r = s.request(query, admin);
    EXPECT_EQ(mainPage(s, query, token, false), r.body);
    r = s.request("/qumosetup", admin, change + "&SecurityToken=" + token,
                  "-H 'Origin: https://elsewhere.example'");
    EXPECT_EQ(403, r.status);
    EXPECT_FALSE(contains(s.settings("QUMO"), "ManagementIPAddress"));
    EXPECT_TRUE(contains(s.settings("NetworkPort"),
                         "Name=\"ActiveSecurePort\" Type=\"uint32\" Value=\"" +
                             std::to_string(s.httpsPort) + "\""));

    // The active pair and no address are no change.
    r = s.request("/qumosetup", admin,
                  "IPAddress=&Ports=" + std::to_string(s.httpPort) + "/" +
                      std::to_string(s.httpsPort) + "&SecurityToken=" + token);
    EXPECT_EQ(mainPage(s, "/qumosetup", token, false), r.body);

    // Logging out ends the session: only by POST with the form token.
    const std::string other = jars.path() + "/other";
    r = s.request("/qumosetup/login", other, login("admin", password));
    const std::string otherToken = formToken(r.body);
    r = s.request("/qumosetup/logout", other);
    EXPECT_EQ(mainPage(s, "/qumosetup/logout", otherToken, false), r.body) << "GET: no logout";
    r = s.request("/qumosetup/logout", other, "SecurityToken=" + otherToken);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    r = s.request("/qumosetup", other);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << "logged out";
    r = s.request("/qumosetup", other, change + "&SecurityToken=" + otherToken);
    EXPECT_EQ(404, r.status) << "a logged-out session changes nothing";
    EXPECT_TRUE(s.server().running());

    // A new address and the other pair: stored, saved, and the server ends.
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.1&Ports=80/443&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Connection: close")) << r.head;
    EXPECT_EQ(script(std::to_string(s.httpsPort), "/qumosetup") +
                  "<HTML>\n<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\n<BODY>\n"
                  "Management Server Network Configuration\n<hr width=\"100%\" size=\"2\"><br>\n"
                  "Result of changing network configuration:<br>\n"
                  "IP successfully set<br>Port successfully set<br>\n"
                  "Management Server is restarting<BR>\n"
                  "<BR><EM>Please allow several moments for the Management Server to restart."
                  "</EM><BR>\n<br>\n<form method=\"POST\" action=\"/qumosetup\">\n"
                  "<div align=\"Center\"><input type=\"submit\" value=\"Back\"></div>\n"
                  "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
                  "<input type=\"hidden\" name=\"Language\" value=\"\">\n"
                  "</form>\n</div>\n</body>\n</html>\n",
              r.body);
    EXPECT_EQ(0, s.server().ended()) << s.diagnostics();
    EXPECT_TRUE(contains(s.settings("QUMO"),
                         "Name=\"ManagementIPAddress\" Type=\"string\" Value=\"10.0.0.1\""))
        << s.settings("QUMO");
    const std::string ports = s.settings("NetworkPort");
    EXPECT_TRUE(contains(ports, "Name=\"ActiveSecurePort\" Type=\"uint32\" Value=\"443\"")) << ports;
    EXPECT_TRUE(contains(ports, "Name=\"ActiveNonSecurePort\" Type=\"uint32\" Value=\"80\""))
        << ports;
    EXPECT_TRUE(contains(serverLog(s.run), "Shutting down CIMOM per setup page request"));
}

// Settings that cannot be saved or read: the error pages, no shutdown,
// and what was saved before stays saved.
TEST(SetupSiteEndToEnd, SettingsThatCannotBeSavedOrReadGiveTheErrorPages)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;

    // A settings file that cannot be replaced: a directory in its place.
    auto block = [&](const char* category) {
        const std::string file = s.conf + "/" + category + "_settings.xml";
        const std::string text = wxn_test::readFile(file);
        EXPECT_EQ(0, unlink(file.c_str()));
        EXPECT_EQ(0, mkdir(file.c_str(), 0700));
        return text;
    };
    auto unblock = [&](const char* category, const std::string& text) {
        const std::string file = s.conf + "/" + category + "_settings.xml";
        EXPECT_EQ(0, rmdir(file.c_str()));
        cimomtest::writeFile(file, text);
    };
    auto errorBlock = [&](const char* header) {
        return std::string("<b>") + header + ":</b><br>\nCould not save to settings to disk<br>\n";
    };

    // E2: the address cannot be saved.
    const std::string qumo = block("QUMO");
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.2&Ports=&SecurityToken=" + token);
    EXPECT_TRUE(contains(r.body, "<body>\nManagement Server Network Configuration\n")) << r.body;
    EXPECT_TRUE(contains(r.body, errorBlock("The network IP configuration could not be changed")))
        << r.body;
    unblock("QUMO", qumo);
    EXPECT_TRUE(s.server().running());

    // E4: the address is saved, the port pair cannot be.
    const std::string ports = block("NetworkPort");
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.3&Ports=80/443&SecurityToken=" + token);
    EXPECT_TRUE(contains(r.body, "<body>\nManagement Server Network Configuration\n")) << r.body;
    EXPECT_TRUE(contains(r.body, errorBlock("The network port configuration could not be changed")))
        << r.body;
    unblock("NetworkPort", ports);
    EXPECT_TRUE(s.server().running()) << "no shutdown after an error page";
    EXPECT_TRUE(contains(s.settings("QUMO"),
                         "Name=\"ManagementIPAddress\" Type=\"string\" Value=\"10.0.0.3\""))
        << s.settings("QUMO");
}

TEST(SetupSiteEndToEnd, PortPairsThatCannotBeReadGivePageE5)
{
    SetupServer s("legacy_security", [](const std::string& conf) {
        const std::string file = conf + "/NetworkPort_settings.xml";
        std::string text = wxn_test::readFile(file);
        const size_t at = text.find("  <QumoSetting Name=\"PortPair2SecurePort\"");
        text.erase(at, text.find('\n', at) - at + 1);
        cimomtest::writeFile(file, text);
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    Reply r = s.request("/qumosetup/login", jars.path() + "/admin", login("admin", s.adminPassword));
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<body>\nStorage Processor Network Configuration\n")) << r.body;
    EXPECT_TRUE(contains(r.body,
                         "<b>The network configuration could not be obtained:</b><br>\n"
                         "The Secure Port for port pair 2 could not be retrieved from the Network "
                         "Port settings.<br>\n")) << r.body;
    EXPECT_TRUE(contains(serverLog(s.run), "Could not retrieve the Secure Port for port pair 2"));
}

// Language files in the run directory's common/SetupPageStrings are read
// at the start: with two of them every setup page asks for a language
// first, and the chosen one's texts are used.
TEST(SetupSiteEndToEnd, LanguageFilesOfTheCommonDirectoryTakeEffect)
{
    SetupServer s("legacy_security", [](const std::string& conf) {
        const std::string dir = conf + "/../common/SetupPageStrings";
        mkdir(dir.c_str(), 0700);
        cimomtest::writeFile(dir + "/LANG_EN_US.txt", "ENUM_LANG_LANGUAGE=English\n");
        cimomtest::writeFile(dir + "/LANG_XX.txt",
                             "ENUM_LANG_LANGUAGE=Other\nENUM_LANG_LOGIN=Other login\n");
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    Reply r = s.request("/qumosetup/resetall", jars.path() + "/j");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "LANGUAGE SELECTION")) << r.body;
    const bool englishFirst = contains(r.body, "<option value=\"0\" selected>English</option>");
    EXPECT_TRUE(contains(r.body, englishFirst ? "<option value=\"1\">Other</option>"
                                              : "<option value=\"1\">English</option>"))
        << r.body;
    // The selection posts the language's number to the login page.
    const std::string other = englishFirst ? "1" : "0";
    r = s.request("/qumosetup/login", jars.path() + "/j", "Language=" + other);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<title>Other login</title>")) << r.body;
    EXPECT_TRUE(contains(serverLog(s.run), "Read Language File: LANG_XX.txt"));
}

// The security administrator's rules need the role numbers of the
// session, which the toolkit manager gives.
TEST(SetupSiteEndToEnd, ASecurityAdministratorNeitherSeesNorChangesTheNetwork)
{
    SetupServer s("kesto_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string secadmin = jars.path() + "/secadmin";
    Reply r = s.request("/management/addUser", "",
                        std::string("Username=") + SecAdmin + "&Password=" + SecAdminPassword +
                            "&Role=securityadministrator&PasswordNeverExpires=true");
    ASSERT_EQ(200, r.status) << r.body;

    // The server lets the security administrator in with its own
    // credentials: a page session serves only that account.
    const std::string own = "-u " + servertest::quoted(std::string(SecAdmin) + ":" + SecAdminPassword);
    r = s.request("/qumosetup/login", secadmin, login(SecAdmin, SecAdminPassword), own);
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    EXPECT_EQ(mainPage(s, "/qumosetup/login", token, true), r.body);
    for (const char* path : {"/qumosetup/restartCIMOM", "/qumosetup/changeUpdateParameters",
                             "/qumosetup/setAutomanage"}) {
        r = s.request(path, secadmin, "", own);
        EXPECT_EQ(404, r.status) << path;
        EXPECT_EQ("", r.body) << path;
    }
    r = s.request("/qumosetup", secadmin, "IPAddress=10.0.0.1&Ports=80/443&SecurityToken=" + token, own);
    EXPECT_EQ(mainPage(s, "/qumosetup", token, true), r.body);
    EXPECT_FALSE(contains(s.settings("QUMO"), "ManagementIPAddress"));
    EXPECT_TRUE(s.server().running());
}

}  // namespace
