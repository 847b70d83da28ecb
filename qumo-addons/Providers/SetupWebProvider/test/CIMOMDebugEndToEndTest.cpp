// The support pages of the real server, made from the shipped
// configuration, driven with curl and wbemcli: the login and the menu, the
// refusal of a monitor and a security administrator, state changes only by
// POST with the form token, the marker and the log page (escaped, 304),
// the level file, a query whose rows equal what wbemcli reads and one that
// does not parse, over HTTP/1.1 and HTTP/1.0, the accounts file with its
// digests hidden, the file rows and pages without a page, the
// resource-usage and utility-log pages, and the reset of everything, whose
// one answer is followed by the server's end to be restarted; the menu's
// links, each of which answers, the query's style sheet, the version, and
// the request logging switch by the HTTP trace it starts and stops.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <vector>
#include <string>

#include "CimomTestSupport.h"
#include "QumoServerTestSupport.h"
#include "SetupWebTestServer.h"

namespace {

// A listing page of the support site: its heading, what it says and the
// way back.
std::string listing(const std::string& title, const std::string& content)
{
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><H2>" + title + "</H2>" + content +
           "<BR><BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>";
}

// Why the subscriber pages list nothing on the shipped configuration.
std::string legacyOff(const std::string& kind)
{
    return "<P>The legacy indication manager is off (EnableLegacyIndicationManager in QUMO_settings.xml), so it has "
           "no " + kind + ". Subscriptions of CIM clients are the instances of CIM_IndicationSubscription in the "
           "interop namespace.</P>";
}

using servertest::contains;
using setuptest::Reply;
using setuptest::SetupServer;

// What the server ends with to be started again.
const int RestartStatus = 75;

const char Monitor[] = "watcher";
const char SecAdmin[] = "keeper";
const char OtherPassword[] = "Support-Pass-4471";

std::string login(const std::string& user, const std::string& password)
{
    return "Username=" + user + "&Password=" + password;
}

// The value of the first group of the pattern in text, or empty.
std::string found(const std::string& text, const char* pattern)
{
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

TEST(CIMOMDebugEndToEnd, SupportPagesOfTheRealServer)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    const std::string logs = s.run + "/logs";

    // Accounts of the two roles that the support pages refuse.
    for (const auto& user : {std::make_pair(Monitor, "monitor"), std::make_pair(SecAdmin, "securityadministrator")}) {
        Reply r = s.request("/management/addUser", "",
                            std::string("Username=") + user.first + "&Password=" + OtherPassword + "&Role=" +
                                user.second + "&PasswordNeverExpires=true");
        ASSERT_EQ(200, r.status) << r.body;
    }

    // Without a session every page asks for the login, and changes nothing.
    Reply r = s.request("/QumoDebug", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<form method=POST action=\"/QumoDebug/webLogin\">Login<hr")) << r.body;
    EXPECT_FALSE(contains(r.body, setuptest::LoginFailed)) << r.body;
    const std::string loginForm = r.body;
    for (const char* path : {"/QumoDebug/log", "/QumoDebug/menu", "/QumoDebug/stop"}) {
        r = s.request(path, admin);
        EXPECT_EQ(200, r.status) << path;
        EXPECT_EQ(loginForm, r.body) << path;
    }
    EXPECT_TRUE(s.server().running());
    r = s.request("/QumoDebug/webLogin", admin, login("admin", "wrong"));
    EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\"")) << r.body;
    EXPECT_TRUE(contains(r.body, setuptest::LoginFailed)) << r.body;
    EXPECT_FALSE(contains(r.head, "Set-Cookie")) << r.head;

    // A monitor and a security administrator log in, land on the
    // administration site's main page, and are refused every page, stop
    // included, with 403 and a page that says why and offers the logout,
    // which ends the session.
    for (const char* user : {Monitor, SecAdmin}) {
        const std::string jar = jars.path() + "/" + user;
        // The server lets the user in with its own credentials: a page
        // session serves only that account.
        const std::string own = "-u " + servertest::quoted(std::string(user) + ":" + OtherPassword);
        r = s.request("/QumoDebug/webLogin", jar, login(user, OtherPassword), own);
        EXPECT_EQ(200, r.status) << user << r.body;
        EXPECT_TRUE(contains(r.head, "Location: /QumoConfig/Main\r\n")) << r.head;
        EXPECT_TRUE(contains(r.body, std::string("Logged in as ") + user + "<br />")) << r.body;
        const std::string value = setuptest::formToken(s.request("/QumoConfig/ChangePasswordPage", jar, "", own).body);
        ASSERT_FALSE(value.empty()) << r.body;
        const std::string refusal = setuptest::roleRefusal(user, value, "/QumoDebug/logout");
        for (const char* path : {"/QumoDebug", "/QumoDebug/log", "/QumoDebug/SecurityLocalAccounts",
                                 "/QumoDebug/query"}) {
            r = s.request(path, jar, "", own);
            EXPECT_EQ(403, r.status) << user << " " << path;
            EXPECT_EQ(refusal, r.body) << user << " " << path;
        }
        r = s.request("/QumoDebug/stop", jar, "SecurityToken=" + value, own);
        EXPECT_EQ(403, r.status) << user;
        EXPECT_TRUE(s.server().running());
        r = s.request("/QumoDebug/logout", jar, "SecurityToken=" + value, own);
        EXPECT_EQ(200, r.status) << user;
        EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\"")) << r.body;
        r = s.request("/QumoDebug/log", jar, "", own);
        EXPECT_EQ(loginForm, r.body) << user << ": the session has ended";
    }

    // The administrator's login: the menu, and its form token.
    r = s.request("/QumoDebug/webLogin", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    EXPECT_TRUE(contains(r.head, "; secure; HttpOnly; SameSite=Strict")) << r.head;
    EXPECT_TRUE(contains(r.body, "var secureUrl = \"https://127.0.0.1:" + std::to_string(s.httpsPort) +
                                     "/QumoDebug/webLogin\";"))
        << r.body;
    EXPECT_TRUE(contains(r.body, "<A href=\"/QumoDebug/log\">CIMOM Log File</A><BR>\n<FORM method=\"POST\" "
                                 "action=\"/QumoDebug/logmarker\" style=\"display:inline\">"))
        << r.body;
    const std::string menu = r.body.substr(r.body.find("<HTML>"));
    const std::string token = setuptest::formToken(r.body);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(std::string::npos, r.body.find("WST")) << "no session token in a link";

    // State changes by GET, without or with a wrong form token, or from
    // another site: the menu, and nothing changed.
    const std::string before = servertest::serverLog(s.run);
    for (const char* path : {"/QumoDebug/stop", "/QumoDebug/terminate", "/QumoDebug/deleteLog",
                             "/QumoDebug/reset", "/QumoDebug/resetall", "/QumoDebug/logmarker",
                             "/QumoDebug/setLogAll"}) {
        r = s.request(path, admin);
        EXPECT_EQ(200, r.status) << path;
        EXPECT_EQ(menu, r.body.substr(r.body.find("<HTML>"))) << path;
        r = s.request(path, admin, "SecurityToken=x" + token.substr(1));
        EXPECT_EQ(menu, r.body.substr(r.body.find("<HTML>"))) << path;
    }
    r = s.request("/QumoDebug/stop", admin, "SecurityToken=" + token, "-H 'Origin: https://elsewhere.example'");
    EXPECT_EQ(403, r.status);
    EXPECT_TRUE(s.server().running());
    EXPECT_EQ(0u, servertest::serverLog(s.run).find(before.substr(0, 200))) << "the log was not deleted";
    EXPECT_FALSE(contains(servertest::serverLog(s.run), std::string(88, '#')));
    EXPECT_NE(0, access((logs + "/cimomlog.xml").c_str(), F_OK));

    // A line with markup in the log, the marker, and the log page.
    r = s.request("/QumoDebug/query", admin, "Query=SELECT+QUMO_Repository.serviceID+FROM+QUMO_Repository+'%3Cb%3Ebold%3C%2Fb%3E'");
    EXPECT_TRUE(contains(r.body, "<p id=\"error\">The query does not read as CQL: ")) << r.status << r.head << r.body;
    EXPECT_TRUE(contains(r.body, "&lt;b&gt;bold&lt;/b&gt;")) << r.body;
    r = s.request("/QumoDebug/logmarker", admin, "SecurityToken=" + token);
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Marker was placed in log file.<BR><A href=\"/QumoDebug\">Back to debug menu</A><BR>"
              "<A href=\"/QumoDebug/log\">Display log</A></HTML>",
              r.body);
    EXPECT_TRUE(std::regex_search(servertest::serverLog(s.run), std::regex("[^#]#{88}\n")))
        << "exactly 88 in one line";
    r = s.request("/QumoDebug/log", admin);
    EXPECT_EQ(200, r.status);
    {
        // The query's error line carries the markup; the page shows it as text.
        const std::string raw = servertest::serverLog(s.run);
        const size_t at = raw.find("<b>");
        ASSERT_NE(std::string::npos, at) << raw.substr(raw.find("query results") - 100, 1500);
        const size_t start = raw.rfind('\n', at) + 1;
        std::string line = raw.substr(start, raw.find('\n', at) - start);
        std::string escaped;
        for (char c : line)
            escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;")
                     : c == '\'' ? std::string("&apos;") : c == '"' ? std::string("&quot;")
                     : c == '&' ? std::string("&amp;") : std::string(1, c);
        EXPECT_TRUE(contains(r.body, "&#10;" + escaped + "&#10;")) << escaped;
        EXPECT_FALSE(contains(r.body, "<b>")) << r.body;
    }
    EXPECT_TRUE(contains(r.body, std::string(88, '#')));
    const std::smatch modified = [&] {
        std::smatch m;
        std::regex_search(r.head, m, std::regex("Last-Modified: ([^\r]*)\r\n"));
        return m;
    }();
    ASSERT_EQ(2u, modified.size()) << r.head;
    r = s.request("/QumoDebug/log", admin, "", "-H 'If-Modified-Since: " + modified[1].str() + "'");
    EXPECT_TRUE(r.status == 304 || r.status == 200) << r.status;  // the log may have grown meanwhile

    // The level switch writes the level file in the working directory.
    r = s.request("/QumoDebug/setLogAll", admin, "SecurityToken=" + token);
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Logging parameters have been changed.<BR><A href=\"/QumoDebug\">Back to Main Menu</A></HTML>",
              r.body);
    EXPECT_EQ("<WexaTRACE><MODE>ENABLED</MODE><LOGGING_FACILITY>TRACE_FILE</LOGGING_FACILITY>"
              "<SEVERITY>WEXA_TRACE</SEVERITY><VERBOSITY>WEXA_DEBUG_LOW</VERBOSITY></WexaTRACE>",
              wxn_test::readFile(logs + "/cimomlog.xml"));

    // A query's rows are what wbemcli reads, over HTTP/1.1 (chunked) and
    // HTTP/1.0 (whole, with its length).
    const std::string url = "https://admin:" + s.adminPassword + "@127.0.0.1:" + std::to_string(s.httpsPort) +
                            "/root/vantor/qumo:QUMO_Repository";
    const std::string read = servertest::run("timeout 30 wbemcli -noverify ei '" + url + "' 2>&1");
    std::vector<std::string> expected;
    const std::regex instance(" serviceID=\"([^\"]*)\"\n");
    for (std::sregex_iterator it(read.begin(), read.end(), instance), end; it != end; ++it)
        expected.push_back((*it)[1].str());
    ASSERT_FALSE(expected.empty()) << read;
    const std::string statement =
        "Namespace=root%2Fvantor%2Fqumo&Query=SELECT+QUMO_Repository.serviceID+FROM+QUMO_Repository";
    for (const char* version : {"", "--http1.0"}) {
        r = s.request("/QumoDebug/query", admin, statement, version);
        EXPECT_EQ(200, r.status) << version;
        EXPECT_EQ(std::string(version).empty(), contains(r.head, "Transfer-encoding: chunked")) << r.head;
        EXPECT_EQ(std::string(version).empty(), !contains(r.head, "Content-Length: ")) << r.head;
        // The result page is made by the server: no stylesheet for the
        // browser to run.
        std::string page = "<!DOCTYPE html>\n<html><head><title>CIM Query Results</title></head><body>\n"
                           "<b>CIM Query Results</b>\n<hr/>\n<table id=\"results\" border=\"1\" cellpadding=\"3\">\n"
                           "<tr><th>QUMO_REPOSITORY.serviceID</th></tr>\n";
        for (const std::string& value : expected)
            page += "<tr><td>" + value + "</td></tr>\n";
        page += "</table>\n<p id=\"count\">" + std::to_string(expected.size()) +
                " row(s)</p>\n<br/>\n<a href=\"/QumoDebug/query\">Perform another query</a>\n<br/>\n"
                "<a href=\"/QumoDebug\">Back to debug menu</a>\n</body></html>\n";
        EXPECT_EQ(page, r.body) << version;
        EXPECT_TRUE(contains(r.head, "Content-Type: text/html; charset=utf-8\r\n")) << r.head;
    }
    // The form's own example answers on the shipped configuration: the
    // object manager's name, as wbemcli reads it.
    r = s.request("/QumoDebug/query", admin);
    const std::string example = found(r.body, "<TEXTAREA name=\"Query\" cols=80 rows=25>([^<]*)</TEXTAREA>");
    const std::string exampleSpace = found(r.body, "name=\"Namespace\" size=40 value=\"([^\"]*)\"");
    ASSERT_FALSE(example.empty()) << r.body;
    EXPECT_EQ("interop", exampleSpace);
    const std::string managers = servertest::run("timeout 30 wbemcli -noverify ei 'https://admin:" + s.adminPassword +
                                                 "@127.0.0.1:" + std::to_string(s.httpsPort) +
                                                 "/interop:CIM_ObjectManager' 2>&1");
    const std::string managerName = found(managers, ",Name=\"([^\"]*)\"");
    ASSERT_FALSE(managerName.empty()) << managers;
    r = s.request("/QumoDebug/query", admin, "",
                  "--data-urlencode " + servertest::quoted("Query=" + example) + " --data-urlencode " +
                      servertest::quoted("Namespace=" + exampleSpace));
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "</table>\n<p id=\"count\">1 row(s)</p>\n")) << r.body;
    EXPECT_TRUE(contains(r.body, "<tr><td>" + managerName + "</td><td>")) << r.body;
    // A class the namespace does not have is not found; it is not refused.
    r = s.request("/QumoDebug/query", admin,
                  "Namespace=root%2Fvantor%2Fqumo&Query=SELECT+EV_LUN.Name+FROM+EV_LUN");
    EXPECT_TRUE(contains(r.body, "<hr/>\n<p id=\"error\">The query was not run: The Class EV_LUN is not recognized "
                                 "in the namespace root/vantor/qumo.</p>\n<br/>"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "Access denied")) << r.body;
    // A malformed query: where it stops reading, and what was expected.
    for (const auto& malformed :
         {std::make_pair("SELECT+FROM", "unexpected token 'FROM' found after 'SELECT'"),
          std::make_pair("SELECT+*+FROM+CIM_ObjectManager+WHERE", "the query ends after 'WHERE'")}) {
        r = s.request("/QumoDebug/query", admin, std::string("Query=") + malformed.first);
        EXPECT_TRUE(contains(r.body, std::string("<hr/>\n<p id=\"error\">The query does not read as CQL: ") +
                                         malformed.second +
                                         ": a value expected (a literal, a property, a function or an expression "
                                         "in parentheses).</p>\n<br/>"))
            << r.body;
    }
    // A namespace there is not.
    r = s.request("/QumoDebug/query", admin, "Namespace=nowhere&Query=SELECT+*+FROM+CIM_ObjectManager");
    EXPECT_TRUE(contains(r.body, "<hr/>\n<p id=\"error\">The query was not run: nowhere is not a recognized "
                                 "namespace.</p>\n<br/>"))
        << r.body;

    // The accounts file: every user and role, no digest.
    r = s.request("/QumoDebug/SecurityLocalAccounts", admin);
    ASSERT_EQ(200, r.status);
    std::string shown;
    for (size_t at = r.body.find("&#"); at != std::string::npos; at = r.body.find("&#", at + 2))
        shown += static_cast<char>(std::atoi(r.body.c_str() + at + 2));
    EXPECT_EQ(0u, r.body.find("<HTML><TITLE>QUMO Support Pages</TITLE><BODY>Contents of security file:<P><PRE>&#")) << r.body.substr(0, 200);
    for (const char* user : {"admin", Monitor, SecAdmin})
        EXPECT_TRUE(contains(shown, std::string("<Value>") + user + "</Value>")) << shown;
    for (const char* role : {"administrator", "monitor", "securityadministrator"})
        EXPECT_TRUE(contains(shown, std::string("<Value>") + role + "</Value>")) << shown;
    const std::regex digest("Name=\"digest\"><Value>([^<]*)</Value>");
    size_t digests = 0;
    for (std::sregex_iterator it(shown.begin(), shown.end(), digest), end; it != end; ++it, ++digests)
        EXPECT_EQ("( value hidden )", (*it)[1].str());
    EXPECT_EQ(3u, digests) << shown;
    r = s.request("/QumoDebug/SecurityGlobalAccounts", admin);
    // Reached by its address: says why there is nothing, with the way back.
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE><BODY>Contents of security file:<P>Unable to find or open the "
              "file: the configured security manager keeps no such file, or it has been removed.<P><A "
              "href=\"/QumoDebug\">Back to debug menu</A><P></BODY></HTML>",
              r.body);

    // Paths without a page: the site's with the way back, outside it an
    // empty answer; file rows without their file.
    r = s.request("/QumoDebug/dump", admin);
    EXPECT_EQ(404, r.status);
    EXPECT_EQ(setuptest::noSuchPage("The support site", "/QumoDebug/dump", "/QumoDebug", "Back to debug menu"),
              r.body);
    r = s.request("/QumoDebugX/log", admin);
    EXPECT_EQ(404, r.status);
    EXPECT_EQ("", r.body);
    for (const char* path : {"/QumoDebug/forward", "/QumoDebug/WexaNAS"}) {
        r = s.request(path, admin, "", "");
        EXPECT_EQ(404, r.status) << path;
        EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE><P>The file does not exist.</P></HTML>", r.body) << path;
        r = s.request(path, admin, "SecurityToken=" + token);
        EXPECT_EQ(404, r.status) << path;
    }
    r = s.request("/QumoDebug/displayperfcounters", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("<HTML><HEAD><TITLE>CIMOM Performance Counters</TITLE></HEAD><H2>CIMOM Performance Counters</H2><P>The "
              "CIMOM monitors no performance counters: none is configured for it, so there are no values to show."
              "</P><BR><BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
              r.body);
    r = s.request("/QumoDebug/getdomainnodes", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("<HTML><HEAD><TITLE>Domain Nodes</TITLE></HEAD><H2>Domain Nodes</H2><P>This server is a stand-alone "
              "node: its domain holds no other node.</P><BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
              r.body);
    for (const char* version : {"", "--http1.0"}) {
        r = s.request("/QumoDebug/cimomsubscriptions", admin, "", version);
        EXPECT_EQ(listing("Notification Subscribers", legacyOff("notification subscribers")), r.body) << version;
    }
    r = s.request("/QumoDebug/clientsubscriptions", admin);
    EXPECT_EQ(listing("Client Notification Subscriptions",
                      "<P>No in-process client holds a notification subscription.</P>"),
              r.body);
    r = s.request("/QumoDebug/displayperfcountersxml", admin);
    EXPECT_EQ("<?xml version=\"1.0\"?>\n<WexaCimomCounterGroups></WexaCimomCounterGroups>", r.body);
    r = s.request("/ResourceUsage", admin);
    EXPECT_TRUE(contains(r.body, ">Resource Usage<hr")) << r.body;
    r = s.request("/UtilityLog/capture", admin);
    EXPECT_EQ(404, r.status);
    EXPECT_EQ("<HTML><TITLE>QUMO Management Server</TITLE><P>Wexaline 6.0</P></HTML>", r.body);

    // The other rows, each whole; the path matched without regard to case.
    const std::string back = "<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>";
    const std::string common = s.run + "/common/Providers/";
    const std::string files = "There was no file to remove at " + common +
                              "SecurityProvider/SecurityLocalAccounts.xml. <BR>There was no file to remove at " +
                              common + "PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml. <BR>";
    const std::string nothing = "No directory files are kept on this system: nothing was cleared.";
    const struct {
        const char* path;
        bool post;
        std::string body;
    } rows[] = {
        {"/QumoDebug/placeMarkerInIndicationsLog", true, "<HTML><TITLE>QUMO Support Pages</TITLE>Placing Marker in indications log file:  Success." + back},
        {"/QumoDebug/deleteIndicationsLog", true, "<HTML><TITLE>QUMO Support Pages</TITLE>resetting indications log file:  Success." + back},
        {"/QumoDebug/indicationloggingon", true, "<HTML><TITLE>QUMO Support Pages</TITLE>Indication logging is <B>On</B>.<P><BR>" + back + "</HTML>"},
        {"/QumoDebug/INDICATIONLOGGINGOFF", true, "<HTML><TITLE>QUMO Support Pages</TITLE>Indication logging is <B>Off</B>.<P><BR>" + back + "</HTML>"},
        {"/QumoDebug/resetdirectory", true, "<HTML><TITLE>QUMO Support Pages</TITLE>" + nothing + back},
        {"/QumoDebug/reset", true, "<HTML><TITLE>QUMO Support Pages</TITLE>" + nothing + "<BR>" + files +
                                       "The server keeps running: nothing it runs reads these files.<BR>" + back.substr(4)},
        {"/QumoDebug/setLogInfo", true, "<HTML><TITLE>QUMO Support Pages</TITLE>Logging parameters have been changed.<BR><A href=\"/QumoDebug\">Back to "
                                        "Main Menu</A></HTML>"},
        {"/QumoDebug/provider0", false, listing("Provider Subscribers", legacyOff("provider subscribers"))},
        {"/QumoDebug/deleteLog", true, "<HTML><TITLE>QUMO Support Pages</TITLE>Deleting CIMOM log file:  Success." + back},
    };
    for (const auto& row : rows) {
        r = s.request(row.path, admin, row.post ? "SecurityToken=" + token : std::string());
        EXPECT_EQ(200, r.status) << row.path;
        EXPECT_EQ(row.body, r.body) << row.path;
    }
    EXPECT_FALSE(contains(servertest::serverLog(s.run), std::string(88, '#'))) << "the log was emptied";
    EXPECT_TRUE(contains(wxn_test::readFile(logs + "/cimomlog.xml"), "<SEVERITY>WEXA_INFORMATION</SEVERITY>"));
    for (const char* path : {"/QumoDebug/statistics", "/QumoDebug/WexaDirectory", "/QumoDebug/WexaGateways",
                             "/QumoDebug/WexaLegacy", "/QumoDebug/displayfarlight", "/QumoDebug/displaylegacy"}) {
        r = s.request(path, admin);
        EXPECT_EQ(404, r.status) << path;
        EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE><P>The file does not exist.</P></HTML>", r.body) << path;
    }
    r = s.request("/QumoDebug/TLDTraceLoggingMenu", admin);
    EXPECT_EQ(404, r.status);
    EXPECT_EQ(setuptest::noSuchPage("The support site", "/QumoDebug/TLDTraceLoggingMenu", "/QumoDebug",
                                    "Back to debug menu"),
              r.body);
    r = s.request("/QumoDebug/", admin);
    ASSERT_NE(std::string::npos, r.body.find("<HTML>")) << r.body;
    EXPECT_EQ(menu, r.body.substr(r.body.find("<HTML>")));
    // The login path always logs in: without credentials, the login page.
    r = s.request("/qumodebug/webLogin", admin);
    EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\">Login<hr")) << r.body;

    // A second session logs out; the first goes on.
    const std::string other = jars.path() + "/other";
    r = s.request("/QumoDebug/webLogin", other, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status);
    r = s.request("/QumoDebug/logout", other, "SecurityToken=" + setuptest::formToken(r.body));
    EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\">Wexaline CIMOM Debugging Tools<hr")) << r.body;
    EXPECT_TRUE(contains(r.head, "Set-Cookie: SecurityToken=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT")) << r.head;
    r = s.request("/QumoDebug/log", other);
    EXPECT_EQ(200, r.status) << "logged out";
    EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\">Login<hr")) << "logged out: the login\n" << r.body;
    r = s.request("/QumoDebug/log", admin);
    EXPECT_EQ(200, r.status) << "the other session goes on";

    // Reset everything: one answer, then the server ends in order.
    r = s.request("/QumoDebug/resetall", admin, "SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Connection: close")) << r.head;
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>" + nothing + "<BR>" + files +
                  "CIMOM has been stopped.<BR>The Management Server has stopped. No supervisor starts it again: it "
                  "must be started again by hand.<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
              r.body);
    EXPECT_EQ(RestartStatus, s.server().ended()) << "it ends to be started again" << s.diagnostics();
    const std::string log = servertest::serverLog(s.run);
    EXPECT_TRUE(contains(log, "Shutting down CIMOM per debug page request")) << log.substr(log.size() - 3000);
    EXPECT_TRUE(contains(log.substr(log.find("Shutting down CIMOM per debug page request")), "Shutdown called"))
        << "the providers' shutdown ran";
}

TEST(CIMOMDebugEndToEnd, TheMenuOffersWhatAnswersAndTheLoggingItSwitches)
{
    // A provider data file that a file row names, with markup in it.
    const std::string nas = "<WexaNAS><Gateway name=\"<script>x</script>\"/></WexaNAS>\n";
    SetupServer s("legacy_security", [&](const std::string& conf) {
        const std::string dir = conf + "/../common/Providers/NASProvider";
        servertest::run("mkdir -p " + servertest::quoted(dir));
        servertest::writeFile(dir + "/WexaNAS.xml", nas);
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    Reply r = s.request("/QumoDebug/webLogin", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body;
    const std::string menu = r.body;
    const std::string token = setuptest::formToken(menu);

    // Every link of the menu; each answers with a page of its own.
    std::vector<std::string> links;
    const std::regex link("<A href=\"([^\"]*)\">");
    for (std::sregex_iterator it(menu.begin(), menu.end(), link), end; it != end; ++it)
        links.push_back((*it)[1].str());
    const std::vector<std::string> expected = {
        "/QumoDebug/log", "/QumoDebug/SecurityLocalAccounts", "/QumoDebug/WexaNAS", "/QumoDebug/getdomainnodes", "/QumoDebug/query",
        "/QumoDebug/cimomsubscriptions", "/QumoDebug/provider0", "/QumoDebug/clientsubscriptions",
        "/QumoDebug/displayperfcounters"};
    EXPECT_EQ(expected, links);
    for (const std::string& path : links) {
        r = s.request(path, admin);
        EXPECT_EQ(200, r.status) << path;
        EXPECT_NE(menu, r.body) << path;
    }
    // The file as it is, as text: its markup is no page's.
    r = s.request("/QumoDebug/WexaNAS", admin);
    EXPECT_EQ(nas, r.body);
    EXPECT_TRUE(contains(r.head, "Content-Type: text/plain; charset=utf-8\r\n")) << r.head;
    // Every button posts to a page of the dispatch: none answers 404.
    std::vector<std::string> buttons;
    const std::regex form("<FORM method=\"POST\" action=\"([^\"]*)\" style");
    for (std::sregex_iterator it(menu.begin(), menu.end(), form), end; it != end; ++it)
        buttons.push_back((*it)[1].str());
    EXPECT_EQ(16u, buttons.size()) << menu;
    for (const std::string& path : buttons) {
        r = s.request(path, admin);
        EXPECT_EQ(200, r.status) << path << ": a GET shows the menu";
    }

    // The test query's style sheet ships and is served, to the session only.
    r = s.request("/QumoDebug/query/WxnCQLReport.xsl", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Content-Type: text/xsl; charset=utf-8\r\n")) << r.head;
    EXPECT_EQ(wxn_test::readFile(SetupServer::source() + "/config/common/cql/WxnCQLReport.xsl"), r.body);
    r = s.request("/QumoDebug/query/WxnCQLReport.xsl", jars.path() + "/nobody");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/QumoDebug/webLogin\">Login<hr")) << "no session: the login\n" << r.body;

    // The version is the one the administration site's login shows.
    r = s.request("/QumoConfig", jars.path() + "/other");
    const std::string version = found(r.body, "QUMO Version ([^<]*)<BR>");
    ASSERT_FALSE(version.empty()) << r.body;
    EXPECT_EQ(version, found(menu, "\\(\"CIMOM\"\\) version ([^<]*)<HR>")) << menu;

    // Request logging: the HTTP trace of the requests that follow, and of
    // none after it is turned off.
    const std::string trace = s.run + "/logs/HTTP_trace.log";
    const std::string back = "<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>";
    auto traced = [&](const std::string& mark) { return contains(wxn_test::readFile(trace), mark); };
    r = s.request("/QumoDebug/logrequestson", admin, "SecurityToken=" + token);
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Request logging has been turned <B>on</B>. From the next request on, requests and answers "
              "are written to HTTP_trace.log." + back,
              r.body);
    s.request("/QumoDebug/getdomainnodes?mark=first-on", admin);
    EXPECT_TRUE(cimomtest::waitUntil([&] { return traced("GET /QumoDebug/getdomainnodes?mark=first-on"); }))
        << wxn_test::readFile(trace);
    r = s.request("/QumoDebug/logrequestsoff", admin, "SecurityToken=" + token);
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Request logging has been turned <B>off</B>." + back, r.body);
    s.request("/QumoDebug/getdomainnodes?mark=while-off", admin);
    r = s.request("/QumoDebug/logrequestson", admin, "SecurityToken=" + token);
    s.request("/QumoDebug/getdomainnodes?mark=on-again", admin);
    EXPECT_TRUE(cimomtest::waitUntil([&] { return traced("GET /QumoDebug/getdomainnodes?mark=on-again"); }));
    EXPECT_FALSE(traced("mark=while-off")) << wxn_test::readFile(trace);

    // The same on one kept connection: off, a request, on, a request.
    std::string command = "curl -s -k --max-time 30 -o /dev/null -u " +
                          servertest::quoted("admin:" + s.adminPassword) + " -b " + servertest::quoted(admin);
    const struct {
        const char* path;
        bool post;
    } kept[] = {{"/QumoDebug/logrequestsoff", true},
                {"/QumoDebug/getdomainnodes?mark=kept-off", false},
                {"/QumoDebug/logrequestson", true},
                {"/QumoDebug/getdomainnodes?mark=kept-on", false}};
    for (size_t i = 0; i < sizeof kept / sizeof kept[0]; ++i)
        command += std::string(i == 0 ? " " : " --next -s -k -o /dev/null -u " +
                                                   servertest::quoted("admin:" + s.adminPassword) + " -b " +
                                                   servertest::quoted(admin) + " ") +
                   (kept[i].post ? "--data-raw " + servertest::quoted("SecurityToken=" + token) + " " : "") +
                   servertest::quoted(s.base() + kept[i].path);
    const std::string verbose = servertest::run(command + " -v 2>&1");
    EXPECT_TRUE(contains(verbose, "Re-using existing connection")) << verbose;
    EXPECT_TRUE(cimomtest::waitUntil([&] { return traced("GET /QumoDebug/getdomainnodes?mark=kept-on"); }))
        << wxn_test::readFile(trace);
    EXPECT_FALSE(traced("mark=kept-off"));
    EXPECT_FALSE(contains(wxn_test::readFile(trace), s.adminPassword)) << "the credentials are masked";
}

}  // namespace
