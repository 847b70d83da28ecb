// The setup site of the real server, made from the shipped configuration
// by scripts/make-run-config, driven with curl over HTTPS: the login, the
// main page as a whole, the rules for a security administrator, routes the
// site does not offer, refused and forged network changes, and a network
// change that stores the address and the port pair and ends the server
// to be restarted (exit status 75), and the ports in force on the page
// when the stored pair is not the one the server listens on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"
#include "SetupWebTestServer.h"
#include "WXNNetUtil.h"

namespace {

using servertest::contains;

using servertest::Server;
using servertest::serverLog;

// What the server ends with to be started again.
const int RestartStatus = 75;

const char SecAdmin[] = "secadmin";
const char SecAdminPassword[] = "Sec-Admin-Pass-7781";

using setuptest::Reply;
using setuptest::SetupServer;
using setuptest::formToken;
using setuptest::noSuchPage;
using setuptest::roleRefusal;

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
// administrator sees it; the pair the server listens on (pair 1) is the
// one chosen, also when the stored active pair is the other one.
std::string mainPage(const SetupServer& s, const std::string& uri, const std::string& token,
                     bool securityAdministrator, bool otherPairActive = false, const std::string& message = "")
{
    const std::string pair1 = std::to_string(s.httpPort) + "/" + std::to_string(s.httpsPort);
    const std::string listened = "        <option value=\"" + pair1 + "\" selected>" + pair1 + "</option>\n";
    const std::string other = "        <option value=\"80/443\">80/443</option>\n";
    std::string page = script(std::to_string(s.httpsPort), uri) +
                       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<html>\n<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
                       "<head>\n  <title>Management Server Networking Configuration</title>\n</head>\n<body>\n"
                       "<br><div align=\"Center\"><b>Management Server Networking Configuration"
                       "</b><br><br><br><br>\n"
                       "<script language=\"Javascript\" type=\"text/javascript\">\n"
                       "function openwindowlink() {\n"
                       "  window.open(\"/Help/HelpSetupPage_EN_US.html\", \"Help\", "
                       "\"scrollbars,resizable\");\n}\n</script>\n<br>\n"
                       "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">Help</a>"
                       "&nbsp;&nbsp;&nbsp;<br><br></div>\n" +
                       (message.empty() ? std::string() : "<i>" + message + "</i><br><br>\n");
    if (!securityAdministrator) {
        // Nothing stored comes first, chosen: the form as it stands changes
        // nothing.
        std::string options = "        <option value=\"\" selected>none stored</option>\n";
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
                "    <td><select name=\"Ports\">\n" +
                (otherPairActive ? other + listened : listened + other) +
                "    </select></td>\n  </tr>\n"
                "  <tr>\n    <td align=\"right\">Ports in force:</td>\n    <td><b>" + pair1 +
                "</b></td>\n  </tr>\n</table>\n"
                "<div align=\"Center\"><input type=\"submit\" value=\"Apply Settings\"" +
                (any ? "" : " disabled=\"true\"") + "></div>\n"
                "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
                "    <input type=\"hidden\" name=\"Language\" value=\"\">\n</form>\n";
    }
    page += "<hr>\n<div align=\"Center\"><font color=\"red\"><b>Warning</b></font></div>\n"
            "Domain Security is <em>not</em> initialized.  If you will not add this system to an "
            "existing domain, " +
            // The network settings are shown only to a role that may change them.
            std::string(securityAdministrator ? "" : "first verify and, if necessary, modify the network settings above, and then ") +
            "initialize security.<br><br>\n"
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
    // The resets and the client filter need the rights the other sites
    // ask for them, which a security administrator does not hold.
    if (!securityAdministrator) {
        page += menuItem("/qumosetup/resetSystemID",
                         "Reset the Domain Node ID. This feature corrects rare configuration "
                         "problems. Do not use it unless directed to do so by Farlight Technical "
                         "Support.",
                         "Reset Domain Node ID", token);
        page += menuItem("/qumosetup/setAutomanage", "Turn automatic discovery of servers on/off.",
                         "Turn Automanage On/Off", token);
        page += menuItem("/qumosetup/resetall",
                         "Delete the storage system's security account files. No domain information is "
                         "destroyed, and the Management Server keeps running.",
                         "Destroy Security and Domain Information", token);
        page += menuItem("/qumosetup/changeIPFilterParameters",
                         "Change or set client access to Farlight Storage System using IP Address "
                         "Filtering. This will affect administration requests issued from Wexaline Manager "
                         "and Secure CLI requests, in addition to this Setup Page.",
                         "Set Administration Access Restrictions", token);
    }
    page += "<hr>\n</div>\n</body>\n</html>\n";
    return page;
}

std::string login(const std::string& user, const std::string& password)
{
    return "Username=" + user + "&Password=" + password + "&Language=";
}

// A requested restart is told at information level (the line asked) and
// waits for no request, the one that asked for it included: no error from
// that line to the end of the shutdown.
void expectQuietShutdown(const std::string& log, const std::string& asked)
{
    const size_t from = log.find(asked);
    ASSERT_NE(std::string::npos, from) << log;
    const size_t start = log.rfind('\n', from) + 1;
    const size_t done = log.find("Shutdown complete", start);
    ASSERT_NE(std::string::npos, done) << log;
    const std::string shutdown = log.substr(start, log.find('\n', done) - start);
    std::string errorLines;
    for (size_t at = 0; at < shutdown.size();) {
        const size_t end = std::min(shutdown.find('\n', at), shutdown.size());
        const std::string line = shutdown.substr(at, end - at);
        if (contains(line, "-E- "))
            errorLines += line + "\n";
        at = end + 1;
    }
    EXPECT_EQ("", errorLines) << shutdown;
}

TEST(SetupSiteEndToEnd, ServesTheSetupSiteAndEndsTheServerOnANetworkChange)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    const std::string& password = s.adminPassword;
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";

    // Without a session every path of the site asks for a login.
    Reply r = s.request("/qumosetup", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    EXPECT_FALSE(contains(r.body, setuptest::LoginFailed)) << r.body;
    const std::string loginForm = r.body;
    for (const char* path : {"/qumosetup?x=1", "/qumosetup/logout", "/qumosetup/nothing", "/qumosetup/restartCIMOM"}) {
        r = s.request(path, admin);
        EXPECT_EQ(200, r.status) << path;
        EXPECT_EQ(loginForm, r.body) << path;
    }
    // A refused login: the login page again, saying so, no session.
    r = s.request("/qumosetup/login", admin, login("admin", "wrong"));
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    EXPECT_TRUE(contains(r.body, setuptest::LoginFailed)) << r.body;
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

    // Paths without a page, in any case, get the page that says so, with
    // the way back.
    for (const char* path : {"/qumosetup/other", "/QUMOSETUP/OTHER", "/qumosetup/resetall/more",
                             "/qumosetup/restartCIMOMs", "/qumosetup/addaccount2"}) {
        r = s.request(path, admin);
        EXPECT_EQ(404, r.status) << path;
        const std::string page = noSuchPage("The setup site", path, "/qumosetup", "Back to the Setup Page");
        EXPECT_EQ(page, r.body) << path;
        EXPECT_TRUE(contains(r.head, "Content-Length: " + std::to_string(page.size()))) << path << r.head;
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

    // The active pair and no address are no change, and the page says so.
    r = s.request("/qumosetup", admin,
                  "IPAddress=&Ports=" + std::to_string(s.httpPort) + "/" +
                      std::to_string(s.httpsPort) + "&SecurityToken=" + token);
    EXPECT_EQ(mainPage(s, "/qumosetup", token, false, false,
                       "Nothing was changed: the address and the port pair applied are those stored."),
              r.body);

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
    EXPECT_EQ(loginForm, r.body) << "a logged-out session changes nothing";
    EXPECT_TRUE(s.server().running());

    // A new address and the other pair: the change asks first, saying
    // what it stores, that the listeners stay and that no supervisor
    // starts the server again; nothing is stored yet.
    const std::string pair1 = std::to_string(s.httpPort) + "/" + std::to_string(s.httpsPort);
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.1&Ports=80/443&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<META "
              "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<head><title>Management Server "
              "Network Configuration</title></head>\n<body>\nManagement Server Network Configuration\n<hr "
              "width=\"100%\" size=\"2\"><br>\n<div align=\"Center\">\n<b>Management Server Network "
              "Configuration</b><br><br>\nApplying these settings:<br>\nstores the management address 10.0.0.1 "
              "(ManagementIPAddress, QUMO_settings.xml)<br>\nstores the port pair 80/443 "
              "(NetworkPort_settings.xml)<br>\nand restarts the Management Server.<br><br>\nThe server listens "
              "where Port_settings.xml says, as before: nothing reads the stored address or port pair. Ports in "
              "force: " + pair1 + "<br>\nNo supervisor starts the Management Server again: it must be started "
              "again by hand.<br><br>\n<form method=\"POST\" action=\"/qumosetup\">\n<input type=\"hidden\" "
              "name=\"IPAddress\" value=\"10.0.0.1\">\n<input type=\"hidden\" name=\"Ports\" "
              "value=\"80/443\">\n<input type=\"hidden\" name=\"Confirm\" value=\"Yes\">\n<div "
              "align=\"Center\"><input type=\"submit\" value=\"Apply and Restart\"></div>\n    <input "
              "type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n    <input type=\"hidden\" "
              "name=\"Language\" value=\"\">\n</form>\n<br>\n<form method=\"POST\" action=\"/qumosetup\">\n<div "
              "align=\"Center\"><input type=\"submit\" value=\"Back\"></div>\n<input type=\"hidden\" "
              "name=\"SecurityToken\" value=\"" + token + "\">\n<input type=\"hidden\" name=\"Language\" "
              "value=\"\">\n</form>\n</div>\n</body>\n</html>\n",
              r.body);
    EXPECT_FALSE(contains(s.settings("QUMO"), "ManagementIPAddress"));
    EXPECT_TRUE(s.server().running());
    // Confirmed: stored, saved, and the server ends.
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.1&Ports=80/443&Confirm=Yes&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Connection: close")) << r.head;
    EXPECT_EQ(script(std::to_string(s.httpsPort), "/qumosetup") +
                  "<HTML><TITLE>QUMO Management Server Setup</TITLE>\n<META HTTP-EQUIV=\"Pragma\" "
                  "CONTENT=\"no-cache\">\n<BODY>\n"
                  "Management Server Network Configuration\n<hr width=\"100%\" size=\"2\"><br>\n"
                  "Result of changing network configuration:<br>\n"
                  "Management address stored<br>Port pair stored<br>\n"
                  "The Management Server has stopped. No supervisor starts it again: it must be started "
                  "again by hand.<BR>\n<br>\n<form method=\"POST\" action=\"/qumosetup\">\n"
                  "<div align=\"Center\"><input type=\"submit\" value=\"Back\"></div>\n"
                  "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
                  "<input type=\"hidden\" name=\"Language\" value=\"\">\n"
                  "</form>\n</div>\n</body>\n</html>\n",
              r.body);
    EXPECT_EQ(RestartStatus, s.server().ended()) << s.diagnostics();
    EXPECT_TRUE(contains(s.settings("QUMO"),
                         "Name=\"ManagementIPAddress\" Type=\"string\" Value=\"10.0.0.1\""))
        << s.settings("QUMO");
    const std::string ports = s.settings("NetworkPort");
    EXPECT_TRUE(contains(ports, "Name=\"ActiveSecurePort\" Type=\"uint32\" Value=\"443\"")) << ports;
    EXPECT_TRUE(contains(ports, "Name=\"ActiveNonSecurePort\" Type=\"uint32\" Value=\"80\""))
        << ports;
    expectQuietShutdown(serverLog(s.run), "-I- CIMOMSetup: Shutting down CIMOM per setup page request");
}

// The lines of the server log, from each one's severity on, that hold the
// text.
std::vector<std::string> logLinesWith(const std::string& log, const std::string& text)
{
    static const std::regex severity("-[A-Z]- ");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch at;
        if (line.find(text) != std::string::npos)
            lines.push_back(std::regex_search(line, at, severity) ? line.substr(at.position(0)) : line);
    }
    return lines;
}

// A client that rejects the server's certificate ends the handshake: one
// line at information level, naming the client and its reason; no error,
// and the handshake's own step is a trace line, not kept at information.
TEST(SetupSiteEndToEnd, AHandshakeTheClientEndsIsOneInformationLine)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    int status = 0;
    const std::string out = servertest::run("timeout 30 openssl s_client -connect 127.0.0.1:" +
                                                std::to_string(s.httpsPort) +
                                                " -verify_return_error </dev/null 2>&1",
                                            &status);
    EXPECT_NE(0, status) << out;
    ASSERT_TRUE(cimomtest::waitUntil([&] { return contains(serverLog(s.run), "WXNSSLSocket::sslAccept"); }, 60))
        << serverLog(s.run);
    const std::vector<std::string> lines = logLinesWith(serverLog(s.run), "andshake");
    ASSERT_EQ(1u, lines.size()) << serverLog(s.run);
    const std::regex ended("-I- WXNSSLSocket::sslAccept: TLS handshake with 127\\.0\\.0\\.1:[0-9]+ not completed\\. "
                           "The client ended the handshake: it sent the alert \"unknown CA\"");
    EXPECT_TRUE(std::regex_match(lines[0], ended)) << lines[0];
    EXPECT_FALSE(contains(serverLog(s.run), "-E-")) << serverLog(s.run);
}

// Settings that cannot be saved or read: the error pages, no shutdown,
// and what was saved before stays saved.
// The stored active pair says 80/443; the server listens on pair 1, which
// the page shows as the ports in force and chooses.
TEST(SetupSiteEndToEnd, ThePortsInForceAreThoseTheServerListensOn)
{
    SetupServer s("legacy_security", [](const std::string& conf) {
        const std::string file = conf + "/NetworkPort_settings.xml";
        std::string text = wxn_test::readFile(file);
        for (const char* name : {"ActiveNonSecurePort", "ActiveSecurePort"}) {
            const std::string mark = std::string("Name=\"") + name + "\" Type=\"uint32\" Value=\"";
            const size_t at = text.find(mark) + mark.size();
            text.replace(at, text.find('"', at) - at, name[6] == 'N' ? "80" : "443");
        }
        servertest::writeFile(file, text);
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, "Username=admin&Password=" + s.adminPassword);
    ASSERT_EQ(200, r.status) << r.body;
    // From the page on, after the secure-address script.
    const std::string page = mainPage(s, "/qumosetup/login", formToken(r.body), false, true);
    const std::string start = "<!DOCTYPE";
    ASSERT_NE(std::string::npos, r.body.find(start)) << r.body;
    EXPECT_EQ(page.substr(page.find(start)), r.body.substr(r.body.find(start)));
}

// scripts/supervise, which scripts/run starts qumo with: the command runs
// again each time it ends with the restart status, and only then; the
// supervisor ends with the status of its last run.
TEST(SetupSiteEndToEnd, TheSupervisorStartsAgainOnTheRestartStatusOnly)
{
    const struct {
        std::vector<int> statuses;  // of the runs in turn
        int runs;
        int ends;
    } cases[] = {
        {{RestartStatus, RestartStatus, 3}, 3, 3},
        {{RestartStatus, 0}, 2, 0},
        {{0}, 1, 0},
        {{4}, 1, 4},
        {{1, RestartStatus}, 1, 1},
        {{RestartStatus - 1}, 1, RestartStatus - 1},
        {{RestartStatus + 1}, 1, RestartStatus + 1},
    };
    for (const auto& c : cases) {
        wxn_test::ScratchDir dir;
        std::string statuses;
        for (int st : c.statuses)
            statuses += std::to_string(st) + "\n";
        servertest::writeFile(dir.path() + "/statuses", statuses);
        // Each run notes itself and ends with the next status.
        servertest::writeFile(dir.path() + "/command",
                              "n=$(wc -l < \"$1/runs\")\necho run >> \"$1/runs\"\n"
                              "exit \"$(sed -n \"$((n + 1))p\" \"$1/statuses\")\"\n");
        servertest::writeFile(dir.path() + "/runs", "");
        int status = -1;
        servertest::run("bash " + servertest::quoted(SetupServer::source() + "/scripts/supervise") + " bash " +
                            servertest::quoted(dir.path() + "/command") + " " + servertest::quoted(dir.path()) +
                            " 2>/dev/null",
                        &status);
        std::string runs;
        for (int i = 0; i < c.runs; ++i)
            runs += "run\n";
        EXPECT_EQ(runs, wxn_test::readFile(dir.path() + "/runs")) << statuses;
        EXPECT_EQ(c.ends, status) << statuses;
    }
}

// The real server under the supervisor: "Restart Management Server" ends
// it with the restart status, the supervisor starts it again on the same
// run directory, a new login works; a SIGTERM then ends both for good.
TEST(SetupSiteEndToEnd, TheRestartPageRestartsTheServerUnderTheSupervisor)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpsPort = servertest::freePort();
    const std::string conf = SetupServer::makeRunDir("legacy_security", run, servertest::freePort(), httpsPort);
    ASSERT_FALSE(conf.empty());
    const std::string errors = scratch.path() + "/supervise.err";
    const std::string qumo = wxn_test::helperProgram("qumo");
    const std::string supervise = SetupServer::source() + "/scripts/supervise";
    const pid_t supervisor = fork();
    if (supervisor == 0) {
        if (freopen((scratch.path() + "/supervise.out").c_str(), "w", stdout) == nullptr ||
            freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(127);
        unsetenv("PELK_QUMO_DIR_CONFIG");
        // As from a shell: no signal blocked or ignored that the test's
        // threads block.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        execl("/bin/bash", "bash", supervise.c_str(), qumo.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(supervisor, 0);
    // A case that stops early still ends the supervisor and its server.
    struct Ender {
        pid_t pid;
        ~Ender()
        {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
                qumo_test::terminateProcess(pid, "the supervisor");
        }
    } ender{supervisor};
    const std::string lock = run + "/logs/QUMO.lock";
    const std::string jar = scratch.path() + "/jar";
    std::string password;
    // The status of one request, the body in body.
    auto request = [&](const std::string& path, const std::string& data, std::string* body) {
        const std::string out = scratch.path() + "/body";
        unlink(out.c_str());
        const std::string status = servertest::run(
            "curl -s -k --max-time 30 -u " + servertest::quoted("admin:" + password) + " -b " +
            servertest::quoted(jar) + " -c " + servertest::quoted(jar) + " -o " + servertest::quoted(out) +
            " -w '%{http_code}' " + (data.empty() ? std::string() : "--data-raw " + servertest::quoted(data)) +
            " " + servertest::quoted("https://127.0.0.1:" + std::to_string(httpsPort) + path) + " 2>/dev/null");
        if (body != nullptr)
            *body = wxn_test::readFile(out);
        return atoi(status.c_str());
    };
    auto login = [&](std::string& token) {
        std::string body;
        const int status = request("/qumosetup/login", "Username=admin&Password=" + password, &body);
        token = formToken(body);
        return status;
    };
    // Up: the starts the server log tells of, each ended.
    auto started = [&](size_t starts) {
        const std::string log = serverLog(run);
        size_t seen = 0;
        for (size_t at = log.find("PostStartup Leaving."); at != std::string::npos;
             at = log.find("PostStartup Leaving.", at + 1))
            ++seen;
        return seen >= starts;
    };
    ASSERT_TRUE(cimomtest::waitUntil([&] { return started(1); }, 120)) << serverLog(run);
    password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    ASSERT_FALSE(password.empty());
    password.pop_back();
    const std::string firstLock = wxn_test::readFile(lock);
    std::string token;
    ASSERT_EQ(200, login(token));
    ASSERT_FALSE(token.empty());

    std::string page;
    EXPECT_EQ(200, request("/qumosetup/restartCIMOM", "restart=Yes&SecurityToken=" + token, &page));
    EXPECT_TRUE(contains(page, "The Management Server has been stopped and will restart automatically.")) << page;
    // Started again: it answers, from another process, and a new login works.
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return contains(wxn_test::readFile(errors), "ended to be restarted") && started(2); }, 120))
        << wxn_test::readFile(errors) << serverLog(run);
    expectQuietShutdown(serverLog(run), "-I- CIMOMSetup: Shut down CIMOM per setup page request");
    EXPECT_NE(firstLock, wxn_test::readFile(lock));
    unlink(jar.c_str());
    EXPECT_EQ(200, login(token));
    EXPECT_FALSE(token.empty());

    // A SIGTERM ends the server (status 4) and the supervisor with it.
    const qumo_test::ProcessEnd end = qumo_test::terminateProcess(supervisor, "the supervisor");
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(4, end.code) << wxn_test::readFile(errors);
    qumo_test::expectNoSanitizerReports("the supervised server", wxn_test::readFile(errors));
    // Started again once only, the SIGTERM's end not followed by a start.
    const std::string said = wxn_test::readFile(errors);
    const std::string again = "ended to be restarted";
    EXPECT_EQ(said.find(again), said.rfind(again)) << said;
    EXPECT_EQ(0, request("/qumosetup", "", nullptr)) << "nothing answers";
}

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
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.2&Ports=&Confirm=Yes&SecurityToken=" + token);
    EXPECT_TRUE(contains(r.body, "<body>\nManagement Server Network Configuration\n")) << r.body;
    EXPECT_TRUE(contains(r.body, errorBlock("The network IP configuration could not be changed")))
        << r.body;
    unblock("QUMO", qumo);
    EXPECT_TRUE(s.server().running());

    // E4: the address is saved, the port pair cannot be.
    const std::string ports = block("NetworkPort");
    r = s.request("/qumosetup", admin, "IPAddress=10.0.0.3&Ports=80/443&Confirm=Yes&SecurityToken=" + token);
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
// The value of the hidden field of that name, or empty.
std::string hiddenField(const std::string& page, const std::string& name)
{
    const std::string mark = "name=\"" + name + "\" value=\"";
    const size_t at = page.find(mark);
    if (at == std::string::npos)
        return "";
    const size_t start = at + mark.size();
    return page.substr(start, page.find('"', start) - start);
}

// The status a new connection from the loop-back address gets for a
// request of the server's interop namespace; "000" when it is refused.
std::string statusFrom(const SetupServer& s, const char* address)
{
    return servertest::run("curl -s -o /dev/null -w '%{http_code}' --max-time 20 --interface " + std::string(address) +
                           " -k -u " + servertest::quoted("admin:" + s.adminPassword) + " " +
                           servertest::quoted(s.base() + "/interop") + " 2>/dev/null");
}

const char* const FilterUnapplied =
    "The legacy security manager in use does not apply the client IP filter: the trusted clients and "
    "the filtering state set here are kept, but no client is refused by them. The toolkit security "
    "manager applies them (setting PluginName of the category Security: kesto_security).";

// "Set Administration Access Restrictions" leads, with the session's form
// value, to the filter pages; a restriction applied there keeps out a
// client that is not listed and lets a listed one in, and cleared lets
// both in again. The toolkit manager applies the client filter, to
// loop-back clients while the local filter is on as well.
TEST(SetupSiteEndToEnd, AdministrationAccessRestrictionsFilterClients)
{
    SetupServer s("kesto_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    const std::string config = jars.path() + "/config";
    Reply r = s.request("/QumoConfig/WebLogin", config, "Username=admin&Password=" + s.adminPassword);
    r = s.request("/QumoConfig/LocalIPFilteringPage", config);
    r = s.request("/QumoConfig/LocalIPFilter", config,
                  "LocalIPFilteringOperation=LocalFilteringEnabled&SecurityToken=" + formToken(r.body));
    ASSERT_TRUE(contains(r.body, "QUMO LocalIPFilter: Enabled Local IP Filtering")) << r.body;
    r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    const std::string button = "action=\"/qumosetup/changeIPFilterParameters\">\n"
                               "    <input type=\"submit\" value=\"Set Administration Access Restrictions\">\n"
                               "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n";
    EXPECT_TRUE(contains(r.body, button)) << r.body;
    auto from = [&](const char* address) { return statusFrom(s, address); };
    const std::string served = from("127.0.0.2");
    EXPECT_EQ(served, from("127.0.0.1"));

    // The form as the button posts it: the filter page.
    r = s.request("/qumosetup/changeIPFilterParameters", admin, "SecurityToken=" + token + "&Language=");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>IP Filter Configuration</b>")) << r.body;
    EXPECT_EQ("20", hiddenField(r.body, "NumOfLocBoxes"));
    EXPECT_FALSE(contains(r.body, FilterUnapplied)) << "this manager applies the filter";
    // Enabled with this client alone: confirmed, then applied.
    const std::string counts = "&NumOfLocBoxes=20&NumOfDomBoxes=20&SecurityToken=" + token + "&Language=";
    r = s.request("/qumosetup/confirmIPFilterParameters", admin, "FilteringState=Enable&LOCALBOX_0=127.0.0.1" + counts);
    EXPECT_TRUE(contains(r.body, "WARNING: You are about to enable IP Filtering which may cut off access from "
                                 "clients."))
        << r.body;
    EXPECT_EQ("LOCALBOX_0=127.0.0.1,", hiddenField(r.body, "UrlLocContent"));
    r = s.request("/qumosetup/applyIPFilterParameters", admin,
                  "FilteringState=Enable&UrlLocContent=LOCALBOX_0%3D127.0.0.1%2C&UrlDomContent=" + counts);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<i>IP filtering is enabled with the trusted clients shown.</i>")) << r.body;
    EXPECT_TRUE(contains(wxn_test::readFile(s.run + "/IPFilterDatabase.xml"), "<ipaddress>127.0.0.1</ipaddress>"));
    EXPECT_TRUE(contains(s.settings("QUMO"), "Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\""));
    EXPECT_EQ("000", from("127.0.0.2")) << "a client not listed is kept out";
    EXPECT_EQ(served, from("127.0.0.1")) << "the listed client is served";
    // The change page shows what is in force.
    r = s.request("/qumosetup/changeIPFilterParameters", admin, "SecurityToken=" + token + "&Language=");
    EXPECT_TRUE(contains(r.body, "name=\"LOCALBOX_0\" value=\"127.0.0.1\"")) << r.body;
    EXPECT_TRUE(contains(r.body, "value=\"Enable\" checked>")) << r.body;

    // A link or another session's form changes nothing.
    r = s.request("/qumosetup/applyIPFilterParameters?FilteringState=Disable&UrlLocContent=" + counts, admin);
    EXPECT_EQ("000", from("127.0.0.2"));
    // Cleared: both served again.
    r = s.request("/qumosetup/applyIPFilterParameters", admin,
                  "FilteringState=Disable&UrlLocContent=&UrlDomContent=" + counts);
    EXPECT_TRUE(contains(r.body, "<i>IP filtering is disabled.</i>")) << r.body;
    EXPECT_FALSE(contains(wxn_test::readFile(s.run + "/IPFilterDatabase.xml"), "127.0.0.1"));
    EXPECT_EQ(served, from("127.0.0.2"));
    EXPECT_EQ(served, from("127.0.0.1"));
}

// The shipped legacy manager does not apply the client filter: its pages
// say so before each form and on the result, and a restriction set there
// keeps nobody out, as they say.
TEST(SetupSiteEndToEnd, OnTheLegacyManagerAccessRestrictionsSayTheyAreNotApplied)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    const std::string config = jars.path() + "/config";
    Reply r = s.request("/QumoConfig/WebLogin", config, "Username=admin&Password=" + s.adminPassword);
    r = s.request("/QumoConfig/IPFilteringPage", config);
    const std::string adminNotice = std::string("<p><b>") + FilterUnapplied + "</b></p><form ";
    EXPECT_TRUE(contains(r.body, adminNotice)) << r.body;
    r = s.request("/QumoConfig/LocalIPFilteringPage", config);
    r = s.request("/QumoConfig/LocalIPFilter", config,
                  "LocalIPFilteringOperation=LocalFilteringEnabled&SecurityToken=" + formToken(r.body));
    ASSERT_TRUE(contains(r.body, "QUMO LocalIPFilter: Enabled Local IP Filtering")) << r.body;
    r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    auto from = [&](const char* address) { return statusFrom(s, address); };
    const std::string served = from("127.0.0.1");
    ASSERT_NE("000", served);

    const std::string notice = std::string("  <div align=\"Center\"><b>") + FilterUnapplied + "</b></div>\n";
    r = s.request("/qumosetup/changeIPFilterParameters", admin, "SecurityToken=" + token + "&Language=");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, notice + "<form method=\"POST\" action=\"/qumosetup/confirmIPFilterParameters\">"))
        << r.body;
    const std::string counts = "&NumOfLocBoxes=20&NumOfDomBoxes=20&SecurityToken=" + token + "&Language=";
    r = s.request("/qumosetup/confirmIPFilterParameters", admin, "FilteringState=Enable&LOCALBOX_0=127.0.0.1" + counts);
    EXPECT_TRUE(contains(r.body, notice + "  <br><i>WARNING: You are about to enable IP Filtering")) << r.body;
    r = s.request("/qumosetup/applyIPFilterParameters", admin,
                  "FilteringState=Enable&UrlLocContent=LOCALBOX_0%3D127.0.0.1%2C&UrlDomContent=" + counts);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, notice + "  <br><i>IP filtering is enabled with the trusted clients shown.</i>"))
        << r.body;
    EXPECT_TRUE(contains(wxn_test::readFile(s.run + "/IPFilterDatabase.xml"), "<ipaddress>127.0.0.1</ipaddress>"));
    EXPECT_TRUE(contains(s.settings("QUMO"), "Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\""));
    EXPECT_EQ(served, from("127.0.0.2")) << "the pages said no client is refused";
    EXPECT_EQ(served, from("127.0.0.1"));
}

// A change of the client filter posted to the apply page by itself, no
// confirmation page before it, with local IP filtering on and 127.0.0.1
// the one trusted client: under the toolkit manager, which applies the
// list, the change that leaves only 10.9.9.9 trusted would keep this
// client out, so it is not made: the page asks instead, its form carrying
// the confirmation, and the client is served on a new connection and after
// a restart, the filter as it was. Posted confirmed, the change is made,
// its answer comes on this connection and says how to undo it, and from
// the next connection on the client is kept out, after a restart too. The
// legacy manager applies no trusted-client list: the same post is made at
// once and keeps nobody out.
TEST(SetupSiteEndToEnd, AChangeThatKeepsItsClientOutIsMadeOnlyWhereItIsConfirmed)
{
    const std::string trustsThisClient = "<ipaddress>127.0.0.1</ipaddress>";
    const std::string trustsOther = "<ipaddress>10.9.9.9</ipaddress>";
    const std::string enabled = "Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\"";
    for (const bool appliesTheList : {true, false}) {
        SCOPED_TRACE(appliesTheList ? "toolkit manager" : "legacy manager");
        SetupServer s(appliesTheList ? "kesto_security" : "legacy_security");
        ASSERT_TRUE(s.started) << s.diagnostics();
        wxn_test::ScratchDir jars;
        const std::string admin = jars.path() + "/admin";
        const std::string config = jars.path() + "/config";
        auto from = [&](const char* address) { return statusFrom(s, address); };
        const std::string served = from("127.0.0.1");
        ASSERT_NE("000", served);
        // A fresh setup session of its own: the values of its forms.
        auto setupSession = [&] {
            unlink(admin.c_str());
            return formToken(s.request("/qumosetup/login", admin, login("admin", s.adminPassword)).body);
        };
        auto apply = [&](const std::string& token, const std::string& more) {
            return s.request("/qumosetup/applyIPFilterParameters", admin,
                             "FilteringState=Enable&UrlLocContent=LOCALBOX_0%3D" + more +
                                 "&UrlDomContent=&NumOfLocBoxes=20&NumOfDomBoxes=20&Language=&SecurityToken=" + token);
        };
        Reply r = s.request("/QumoConfig/WebLogin", config, "Username=admin&Password=" + s.adminPassword);
        r = s.request("/QumoConfig/LocalIPFilteringPage", config);
        r = s.request("/QumoConfig/LocalIPFilter", config,
                      "LocalIPFilteringOperation=LocalFilteringEnabled&SecurityToken=" + formToken(r.body));
        ASSERT_TRUE(contains(r.body, "QUMO LocalIPFilter: Enabled Local IP Filtering")) << r.body;
        std::string token = setupSession();
        ASSERT_FALSE(token.empty());
        r = apply(token, "127.0.0.1%2C");
        ASSERT_TRUE(contains(r.body, "<i>IP filtering is enabled with the trusted clients shown.</i>")) << r.body;
        const std::string filterFile = s.run + "/IPFilterDatabase.xml";
        const std::string filter = wxn_test::readFile(filterFile);
        ASSERT_TRUE(contains(filter, trustsThisClient)) << filter;
        const std::string qumoSettings = s.settings("QUMO");
        ASSERT_TRUE(contains(qumoSettings, enabled)) << qumoSettings;
        EXPECT_EQ(served, from("127.0.0.1"));

        r = apply(token, "10.9.9.9%2C");
        EXPECT_EQ(200, r.status);
        if (!appliesTheList) {
            EXPECT_TRUE(contains(r.body, "<i>IP filtering is enabled with the trusted clients shown.</i>")) << r.body;
            const std::string changed = wxn_test::readFile(filterFile);
            EXPECT_TRUE(contains(changed, trustsOther) && !contains(changed, trustsThisClient)) << changed;
            EXPECT_EQ(served, from("127.0.0.1")) << "a new connection of the posting client";
            EXPECT_EQ(4, s.restart()) << s.diagnostics();
            ASSERT_TRUE(s.started) << s.diagnostics();
            EXPECT_EQ(served, from("127.0.0.1")) << "after a restart";
            continue;
        }
        const std::string asked =
            "  <br><i>WARNING: You are about to alter the trusted client access list. If you proceed, this client "
            "(127.0.0.1) loses its access: it is not among the trusted clients, and its next connection is "
            "refused.</i><br>\n  <br><i>No page can undo it then for this client: to let clients in again, set "
            "EnableIPFiltering and EnableLocalIPFiltering to false in " + s.conf +
            "/QUMO_settings.xml and start the server again.</i><br>\n"
            "<form method=\"POST\" action=\"/qumosetup/applyIPFilterParameters\">\n"
            "  <input type=\"submit\" value=\"Apply Settings\">\n"
            "    <input type=\"hidden\" name=\"FilteringState\" value=\"Enable\">\n"
            "    <input type=\"hidden\" name=\"NumOfLocBoxes\" value=\"20\">\n"
            "    <input type=\"hidden\" name=\"UrlLocContent\" value=\"LOCALBOX_0=10.9.9.9,\">\n"
            "    <input type=\"hidden\" name=\"NumOfDomBoxes\" value=\"20\">\n"
            "    <input type=\"hidden\" name=\"UrlDomContent\" value=\"\">\n"
            "    <input type=\"hidden\" name=\"ConfirmLockOut\" value=\"Yes\">\n";
        EXPECT_TRUE(contains(r.body, "<b>IP Filter Configuration - Confirmation</b>")) << r.body;
        EXPECT_TRUE(contains(r.body, asked)) << r.body;
        EXPECT_EQ(filter, wxn_test::readFile(filterFile));
        EXPECT_EQ(qumoSettings, s.settings("QUMO"));
        EXPECT_EQ(served, from("127.0.0.1")) << "a new connection of the posting client";
        EXPECT_EQ(4, s.restart()) << s.diagnostics();
        ASSERT_TRUE(s.started) << s.diagnostics();
        EXPECT_EQ(served, from("127.0.0.1")) << "after a restart";
        EXPECT_EQ(filter, wxn_test::readFile(filterFile));

        // Confirmed: made, and said on this connection.
        token = setupSession();
        ASSERT_FALSE(token.empty());
        r = apply(token, "10.9.9.9%2C&ConfirmLockOut=Yes");
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, "  <br><i>IP filtering is enabled with the trusted clients shown.</i><br>\n"
                                     "  <br><i>This client's next connection is refused: to let it in again, set "
                                     "EnableIPFiltering and EnableLocalIPFiltering to false in " +
                                         s.conf + "/QUMO_settings.xml and start the server again.</i><br>\n"))
            << r.body;
        EXPECT_FALSE(contains(r.head, "303 See Other")) << r.head;
        const std::string changed = wxn_test::readFile(filterFile);
        EXPECT_TRUE(contains(changed, trustsOther) && !contains(changed, trustsThisClient)) << changed;
        EXPECT_EQ("000", from("127.0.0.1")) << "a new connection of the posting client";
        EXPECT_EQ(4, s.restart()) << s.diagnostics();
        EXPECT_EQ("000", from("127.0.0.1")) << "after a restart";
    }
}

// A browser asks for the pages' icon after each page: the run directory's
// icon answers it, and the log has no error for it.
TEST(SetupSiteEndToEnd, ThePagesIconIsServedWithoutAnError)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body;
    r = s.request("/favicon.ico", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Content-Type: image/x-icon\r\n")) << r.head;
    const std::string icon = wxn_test::readFile(s.run + "/www/favicon.ico");
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(icon, r.body);
    // The request is logged by the time its answer is read.
    const std::string log = serverLog(s.run);
    EXPECT_FALSE(contains(log, "File not found")) << log;
    EXPECT_FALSE(contains(log, "-E- WebServer")) << log;
}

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
        EXPECT_EQ(403, r.status) << path;
        EXPECT_EQ(roleRefusal(SecAdmin, token, "/qumosetup/logout"), r.body) << path;
    }
    r = s.request("/qumosetup", secadmin, "IPAddress=10.0.0.1&Ports=80/443&SecurityToken=" + token, own);
    EXPECT_EQ(403, r.status);
    EXPECT_EQ(roleRefusal(SecAdmin, token, "/qumosetup/logout"), r.body);
    EXPECT_FALSE(contains(s.settings("QUMO"), "ManagementIPAddress"));
    EXPECT_TRUE(s.server().running());
}

}  // namespace
