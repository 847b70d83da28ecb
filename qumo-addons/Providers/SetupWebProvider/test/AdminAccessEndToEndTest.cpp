// Who reaches the administration sites of the real qumo on the shipped
// configuration (the legacy security manager), driven with curl: plain
// HTTP sent to TLS before any form or challenge (a management call posted
// in the clear refused, saying where to send it), a security administrator
// refused the restricted setup pages with the server still up, a page
// session refused with another account's credentials, repeated login
// failures delayed (Basic and the three page logins alike) and written to
// the security log without holding up other clients, a Security settings
// post changing only what it carries, the management calls' empty posts
// and role listing, and, under either security manager, no lesser role
// changing an administrator by any road (pages, management calls, CIM-XML
// through the toolkit manager's test provider).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using setuptest::Reply;
using setuptest::SetupServer;

const char SecAdmin[] = "e2esecadmin";
const char SecAdminPassword[] = "Sec-Adm1n-e2e-Pass";
const char Monitor[] = "e2emon";
const char MonitorPassword[] = "Mon1tor-e2e-Pass-2";

struct Call {
    std::string scheme = "https";
    std::string credentials;  // "user:password", or none
    std::string jar;          // cookie jar, or none
    std::string data;         // posted when not empty
    std::string extra;        // more curl options
};

Reply send(const SetupServer& s, const std::string& path, const Call& c)
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    const std::string body = scratch.path() + "/body";
    std::string command = "curl -s -k --max-time 60 -D " + servertest::quoted(head) + " -o " +
                          servertest::quoted(body) + " -w '%{http_code}' " + c.extra;
    if (!c.credentials.empty())
        command += " -u " + servertest::quoted(c.credentials);
    if (!c.jar.empty())
        command += " -b " + servertest::quoted(c.jar) + " -c " + servertest::quoted(c.jar);
    // Bytes a command line cannot carry (a NUL) go by a file.
    if (c.data.find('\0') != std::string::npos) {
        servertest::writeFile(scratch.path() + "/data", c.data);
        command += " --data-binary @" + servertest::quoted(scratch.path() + "/data");
    } else if (!c.data.empty()) {
        command += " --data-raw " + servertest::quoted(c.data);
    }
    const int port = c.scheme == "https" ? s.httpsPort : s.httpPort;
    Reply r;
    r.status = atoi(servertest::run(command + " " +
                                    servertest::quoted(c.scheme + "://127.0.0.1:" + std::to_string(port) + path) +
                                    " 2>/dev/null")
                        .c_str());
    r.head = wxn_test::readFile(head);
    r.body = wxn_test::readFile(body);
    // A form's "303 See Other" is followed by a GET, as a browser does.
    const std::string seeOther = "Location: ";
    const size_t at = r.head.find(seeOther);
    if (r.status == 303 && !c.data.empty() && at != std::string::npos) {
        Call shown = c;
        shown.data.clear();
        const std::string location = r.head.substr(at + seeOther.size(), r.head.find('\r', at) - at - seeOther.size());
        return send(s, location, shown);
    }
    return r;
}

std::string admin(const SetupServer& s)
{
    return "admin:" + s.adminPassword;
}

// A management call by the administrator.
Reply manage(const SetupServer& s, const std::string& call, const std::string& fields)
{
    Call c;
    c.credentials = admin(s);
    c.data = fields;
    return send(s, "/management/" + call, c);
}

void addAccount(const SetupServer& s, const char* user, const char* password, const char* role)
{
    const Reply r = manage(s, "addUser",
                           std::string("Username=") + user + "&Password=" + password + "&Role=" + role +
                               "&PasswordNeverExpires=true");
    ASSERT_EQ(200, r.status) << r.body;
}

std::string securityLog(const SetupServer& s)
{
    return wxn_test::readFile(s.run + "/logs/securitylog.txt");
}

// The header's value, or empty.
std::string header(const std::string& head, const std::string& name)
{
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

std::string count(const std::string& text, const std::string& sought)
{
    size_t n = 0;
    for (size_t at = text.find(sought); at != std::string::npos; at = text.find(sought, at + 1))
        ++n;
    return std::to_string(n);
}

TEST(AdminAccessEndToEnd, PlainHttpIsSentToTlsBeforeAnyFormOrChallenge)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    const struct {
        const char* path;
        const char* data;
        bool withCredentials;
    } cases[] = {
        {"/qumosetup", "", false},
        {"/qumosetup/login", "Username=admin&Password=guess&Language=", false},
        {"/QumoConfig", "", false},
        {"/QumoConfig/WebLogin", "Username=admin&Password=guess", true},
        {"/QumoDebug", "", false},
        {"/QumoDebug/webLogin?Language=0", "", true},
        {"/QEQumoConfig/Main", "", false},
        {"/management", "", true},
        {"/management/listUsers", "", true},
        {"/MANAGEMENT/listUsers?x=1", "", false},
    };
    for (const auto& c : cases) {
        Call call;
        call.scheme = "http";
        call.data = c.data;
        if (c.withCredentials)
            call.credentials = admin(s);
        const Reply r = send(s, c.path, call);
        EXPECT_EQ(301, r.status) << c.path << "\n" << r.head;
        EXPECT_EQ("https://127.0.0.1:" + std::to_string(s.httpsPort) + c.path, header(r.head, "Location"))
            << c.path;
        EXPECT_EQ("", r.body) << c.path;
        EXPECT_EQ("", header(r.head, "WWW-Authenticate")) << c.path;
        EXPECT_EQ("", header(r.head, "Set-Cookie")) << c.path;
    }
    // A management call posted in the clear is refused, saying where to
    // send it; nothing is done.
    Call post;
    post.scheme = "http";
    post.credentials = admin(s);
    post.data = "Username=plainmade&Password=Plain-Made-Pass-1&Role=monitor&PasswordNeverExpires=true";
    Reply r = send(s, "/management/addUser", post);
    EXPECT_EQ(403, r.status) << r.head;
    EXPECT_EQ("text/plain; charset=utf-8", header(r.head, "Content-Type"));
    EXPECT_EQ("The management calls are answered over HTTPS only: nothing was done. Send the call to https://127.0.0.1:" +
                  std::to_string(s.httpsPort) + "/management/addUser\n",
              r.body);
    EXPECT_EQ("", header(r.head, "WWW-Authenticate"));
    EXPECT_EQ("admin\n", manage(s, "listUsers", "").body);
    // Over TLS the login form is there.
    Call tls;
    tls.credentials = admin(s);
    r = send(s, "/QumoConfig", tls);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/QumoConfig/WebLogin\"")) << r.body;
}

TEST(AdminAccessEndToEnd, ASecurityAdministratorIsRefusedTheRestrictedSetupPages)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
    wxn_test::ScratchDir jars;
    const std::string login = std::string("Username=") + SecAdmin + "&Password=" + SecAdminPassword + "&Language=";
    Call sec;
    sec.credentials = std::string(SecAdmin) + ":" + SecAdminPassword;
    sec.jar = jars.path() + "/sec";
    sec.data = login;
    Reply r = send(s, "/qumosetup/login", sec);
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    const std::string token = setuptest::formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    sec.data.clear();
    // Refused, saying why.
    const std::string refusal = setuptest::roleRefusal(SecAdmin, token, "/qumosetup/logout");
    for (const char* path : {"/qumosetup/restartCIMOM", "/qumosetup/changeUpdateParameters",
                             "/qumosetup/setAutomanage"}) {
        r = send(s, path, sec);
        EXPECT_EQ(403, r.status) << path;
        EXPECT_EQ(refusal, r.body) << path;
    }
    // The restart posted with the session's form value changes nothing.
    sec.data = "restart=Yes&SecurityToken=" + token;
    r = send(s, "/qumosetup/restartCIMOM", sec);
    EXPECT_EQ(403, r.status);
    EXPECT_EQ(refusal, r.body);
    sec.data.clear();
    r = send(s, "/qumosetup", sec);
    EXPECT_EQ(200, r.status) << "the server still answers";
    EXPECT_TRUE(s.server().running());

    // The administrator reaches the restart page.
    Call adm;
    adm.credentials = admin(s);
    adm.jar = jars.path() + "/admin";
    adm.data = "Username=admin&Password=" + s.adminPassword + "&Language=";
    ASSERT_EQ(200, send(s, "/qumosetup/login", adm).status);
    adm.data.clear();
    r = send(s, "/qumosetup/restartCIMOM", adm);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<head><title>Restart Management Server</title></head>")) << r.body;
    EXPECT_TRUE(s.server().running());
}

TEST(AdminAccessEndToEnd, APageSessionServesOnlyTheAccountItWasMadeFor)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, Monitor, MonitorPassword, "monitor");
    wxn_test::ScratchDir jars;
    Call adm;
    adm.credentials = admin(s);
    adm.jar = jars.path() + "/admin";
    adm.data = "Username=admin&Password=" + s.adminPassword;
    ASSERT_EQ(200, send(s, "/QumoConfig/WebLogin", adm).status);
    adm.data.clear();
    Reply r = send(s, "/QumoConfig/Main", adm);
    ASSERT_EQ(200, r.status);
    const std::string jar = wxn_test::readFile(adm.jar);
    ASSERT_TRUE(contains(jar, "SecurityToken")) << jar;

    // The administrator's session cookie with the monitor's credentials.
    Call other;
    other.credentials = std::string(Monitor) + ":" + MonitorPassword;
    other.jar = jars.path() + "/other";
    servertest::writeFile(other.jar, jar);
    // Refused as any page without a session of its own is: the login form,
    // the same as a browser with no cookie gets.
    Call fresh;
    fresh.credentials = other.credentials;
    fresh.jar = jars.path() + "/fresh";
    const Reply loginForm = send(s, "/QumoConfig", fresh);
    ASSERT_EQ(200, loginForm.status);
    ASSERT_TRUE(contains(loginForm.body, "<form method=POST action=\"/QumoConfig/WebLogin\">")) << loginForm.body;
    for (const char* path : {"/QumoConfig/Main", "/QumoConfig/ListUsers", "/QumoConfig/AddUserPage"}) {
        r = send(s, path, other);
        EXPECT_EQ(200, r.status) << path;
        EXPECT_EQ(loginForm.body, r.body) << path;
    }
    // The session itself is left to its owner.
    EXPECT_EQ(200, send(s, "/QumoConfig/Main", adm).status);
}

// A CIM-XML call over Basic authentication, by curl.
Call cimCall(const std::string& credentials)
{
    Call c;
    c.credentials = credentials;
    c.data = "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
             "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"EnumerateClassNames\">"
             "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>"
             "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    c.extra = "-H 'Content-Type: application/xml; charset=utf-8' -H 'CIMOperation: MethodCall' "
              "-H 'CIMMethod: EnumerateClassNames' -H 'CIMObject: root/cimv2'";
    return c;
}

// The page logins are asked without the server's own authentication of
// web requests, so that only their passwords are checked; Basic
// authentication is met on CIM-XML calls. Each failure and delay is a
// trace line: the logs are at trace severity.
TEST(AdminAccessEndToEnd, RepeatedLoginFailuresAreDelayedAndLogged)
{
    SetupServer s("legacy_security", [](const std::string& conf) {
        const std::string path = conf + "/Security_settings.xml";
        std::string text = wxn_test::readFile(path);
        const std::string on = "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"true\"";
        const size_t at = text.find(on);
        if (at != std::string::npos)
            text.replace(at, on.size(), "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"false\"");
        servertest::writeFile(path, text);
        servertest::setLogSetting(conf, "Severity", "WEXA_TRACE");
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const Call page;

    // One wrong password on each site's login, then two over Basic.
    const struct {
        const char* path;
        const char* fields;
        const char* site;
    } logins[] = {
        {"/qumosetup/login", "Username=admin&Password=wrong-1&Language=", "Setup page login"},
        {"/QumoConfig/WebLogin", "Username=admin&Password=wrong-2", "Administration page login"},
        {"/QumoDebug/webLogin", "Username=admin&Password=wrong-3", "Support page login"},
    };
    for (const auto& l : logins) {
        Call c = page;
        c.data = l.fields;
        const Reply r = send(s, l.path, c);
        EXPECT_EQ(200, r.status) << l.path;
        EXPECT_TRUE(contains(r.body, "name=\"Password\"")) << l.path << ": the login form again";
        EXPECT_TRUE(contains(securityLog(s),
                             std::string(l.site) + ": login failed. User \"admin\" from client 127.0.0.1"))
            << l.path << "\n"
            << securityLog(s);
    }
    const Call wrong = cimCall("admin:wrong-basic");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(401, send(s, "/cimom", wrong).status);
    EXPECT_EQ("2", count(securityLog(s), "Authenticated failed. User \"admin\" from client 127.0.0.1"));
    EXPECT_EQ("0", count(securityLog(s), "delayed by"));

    // The answer to the sixth failure and every one after waits, twice as
    // long each time; the right password is answered at once: no lock-out.
    Call pageLogin = page;
    pageLogin.data = "Username=admin&Password=wrong-4";
    const struct {
        Call call;
        const char* path;
        int status;
        const char* line;
        int ms;
    } slowed[] = {
        {wrong, "/cimom", 401,
         "Basic authentication: login attempt for user \"admin\" from client 127.0.0.1 delayed by 250 ms", 250},
        {pageLogin, "/QumoConfig/WebLogin", 200,
         "Administration page login: login attempt for user \"admin\" from client 127.0.0.1 delayed by 500 ms", 500},
    };
    for (const auto& c : slowed) {
        const auto start = std::chrono::steady_clock::now();
        const Reply r = send(s, c.path, c.call);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(c.status, r.status) << c.line;
        EXPECT_TRUE(contains(securityLog(s), c.line)) << c.line << "\n" << securityLog(s);
        EXPECT_GE(took, std::chrono::milliseconds(c.ms)) << c.line;
    }
    EXPECT_TRUE(contains(send(s, "/cimom", cimCall(admin(s))).body, "<IMETHODRESPONSE NAME=\"EnumerateClassNames\">"))
        << "the right password is let in";
    EXPECT_EQ("2", count(securityLog(s), "delayed by")) << "and not delayed";

    // The success forgot the failures of its address, the administrator's
    // own: nine more bring the wait to its ceiling; while one attempt
    // waits, another client is answered.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(401, send(s, "/cimom", wrong).status);
    const std::string pending = jars.path() + "/pending";
    const std::string body = jars.path() + "/request.xml";
    servertest::writeFile(body, wrong.data);
    servertest::run("(curl -s -k --max-time 60 -o /dev/null -w '%{http_code}' -u admin:wrong-late " + wrong.extra +
                    " --data-binary @" + servertest::quoted(body) + " " + servertest::quoted(s.base() + "/cimom") +
                    " > " + servertest::quoted(pending + ".part") + "; mv " + servertest::quoted(pending + ".part") +
                    " " + servertest::quoted(pending) + ") >/dev/null 2>&1 &");
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return contains(securityLog(s), "from client 127.0.0.1 delayed by 4000 ms"); }, 60))
        << securityLog(s);
    const Reply other = send(s, "/QumoConfig", page);
    EXPECT_EQ(200, other.status);
    EXPECT_TRUE(contains(other.body, "action=\"/QumoConfig/WebLogin\""));
    EXPECT_EQ("", wxn_test::readFile(pending)) << "the delayed attempt is still waiting";
    ASSERT_TRUE(cimomtest::waitUntil([&] { return !wxn_test::readFile(pending).empty(); }, 60));
    EXPECT_EQ("401", wxn_test::readFile(pending));
}

TEST(AdminAccessEndToEnd, ASecuritySettingsPostChangesOnlyWhatItCarries)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    Call adm;
    adm.credentials = admin(s);
    adm.jar = jars.path() + "/admin";
    adm.data = "Username=admin&Password=" + s.adminPassword;
    ASSERT_EQ(200, send(s, "/QumoConfig/WebLogin", adm).status);
    adm.data.clear();
    Reply r = send(s, "/QumoConfig/DynamicSettings", adm);
    ASSERT_EQ(200, r.status);
    const std::string token = setuptest::formToken(r.body);
    // Each switch is a choice that is always posted.
    for (const char* name : {"CIMRequest_AuthenticationEnabled", "NonCIMRequest_AuthenticationEnabled"})
        EXPECT_TRUE(contains(r.body, std::string("<select name=\"") + name +
                                         "\">\n<option value=\"true\" selected=\"selected\"> true </option>\n"
                                         "<option value=\"false\"> false </option>\n</select>\n"))
            << name << "\n"
            << r.body;

    // An anonymous CIM-XML call is refused, before and after a post that
    // leaves the switches out.
    auto anonymous = [&] {
        return servertest::run("timeout 30 wbemcli -noverify ecn " +
                               servertest::quoted("https://127.0.0.1:" + std::to_string(s.httpsPort) +
                                                  "/interop") +
                               " 2>&1");
    };
    const std::string refused = anonymous();
    EXPECT_TRUE(contains(refused, "Username/password required")) << refused;
    adm.data = "SecurityToken=" + token + "&Category=Security&SecurityLoggingEnabled=true";
    r = send(s, "/QumoConfig/ApplyDynamicSettings", adm);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(refused, anonymous());
    EXPECT_TRUE(contains(r.body, "<select name=\"CIMRequest_AuthenticationEnabled\">\n<option value=\"true\" "
                                 "selected=\"selected\">"))
        << r.body;
    EXPECT_EQ("0", count(securityLog(s), "AuthenticationEnabled turned"));

    // Turning it off takes the explicit choice, and is in the security log.
    adm.data = "SecurityToken=" + token + "&Category=Security&CIMRequest_AuthenticationEnabled=false";
    r = send(s, "/QumoConfig/ApplyDynamicSettings", adm);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(securityLog(s), "CIMRequest_AuthenticationEnabled turned off by user \"admin\": such "
                                         "requests are served without authentication"))
        << securityLog(s);
    const std::string served = anonymous();
    EXPECT_FALSE(contains(served, "Username/password required")) << served;
    EXPECT_TRUE(contains(served, "/interop:CIM_ObjectManager\n")) << served;
    adm.data = "SecurityToken=" + token + "&Category=Security&CIMRequest_AuthenticationEnabled=true";
    send(s, "/QumoConfig/ApplyDynamicSettings", adm);
    EXPECT_TRUE(contains(securityLog(s), "CIMRequest_AuthenticationEnabled turned on by user \"admin\""));
    EXPECT_EQ(refused, anonymous());
}

// The text as a page writes it.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;")
               : c == '>' ? std::string("&gt;") : std::string(1, c);
    return out;
}

// A page session's form value: the login, then the page's form.
std::string pageSession(const SetupServer& s, Call& c, const std::string& user, const std::string& password,
                        const std::string& page)
{
    c.data = "Username=" + user + "&Password=" + password;
    send(s, "/QumoConfig/WebLogin", c);
    c.data.clear();
    return setuptest::formToken(send(s, page, c).body);
}

// The legacy security manager's refusal of a role the giver does not hold.
std::string refusedRole(const std::string& role, const std::string& giver)
{
    return "Access Denied: the role \"" + role + "\" grants rights that the role of \"" + giver + "\" does not hold";
}

TEST(AdminAccessEndToEnd, ASecurityAdministratorGivesNoRoleItDoesNotHold)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
    const std::string secCredentials = std::string(SecAdmin) + ":" + SecAdminPassword;

    // Over the management call: only its own role; every refusal logged.
    const struct {
        const char* user;
        const char* role;
        int status;
    } calls[] = {{"madeadm", "administrator", 403},
                 {"mademgr", "manager", 403},
                 {"mademon", "monitor", 403},
                 {"madesec", "securityadministrator", 200}};
    for (const auto& c : calls) {
        Call call;
        call.credentials = secCredentials;
        call.data = std::string("Username=") + c.user + "&Password=Made-Pass-1234&Role=" + c.role +
                    "&PasswordNeverExpires=true";
        const Reply r = send(s, "/management/addUser", call);
        EXPECT_EQ(c.status, r.status) << c.role << "\n" << r.body;
        if (c.status == 200) {
            EXPECT_EQ(std::string("User \"") + c.user + "\" added to Qumo User List", r.body);
            continue;
        }
        EXPECT_EQ("Error: Add User Operation Failed\n\nReason: " + refusedRole(c.role, SecAdmin) + "\n", r.body);
        EXPECT_TRUE(contains(securityLog(s), std::string("[LegacyUserManager]: Create user failed: refused to user ") +
                                                 "\"" + SecAdmin + "\": the role \"" + c.role + "\" grants rights"))
            << securityLog(s);
    }

    // Over the page's form the same.
    wxn_test::ScratchDir jars;
    Call page;
    page.credentials = secCredentials;
    page.jar = jars.path() + "/sec";
    const std::string value = pageSession(s, page, SecAdmin, SecAdminPassword, "/QumoConfig/AddUserPage");
    ASSERT_FALSE(value.empty());
    page.data = "Username=pageadm&Password=Made-Pass-1234&ReEnterPassword=Made-Pass-1234&Role=administrator&Scope=1&"
                "PasswordNeverExpires=true&SecurityToken=" + value;
    Reply r = send(s, "/QumoConfig/AddUser", page);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Error: Add User Operation Failed </b></font><br /><br />Reason: " +
                                     escaped(refusedRole("administrator", SecAdmin))))
        << r.body;
    EXPECT_FALSE(contains(r.body, "added to Qumo User List")) << r.body;

    // By other roads: the accounts that exist, and a CIM-XML call by each
    // name that was refused.
    EXPECT_EQ("admin\n" + std::string(SecAdmin) + "\nmadesec\n", manage(s, "listUsers", "").body);
    for (const char* user : {"madeadm", "mademgr", "mademon", "pageadm"})
        EXPECT_EQ(401, send(s, "/cimom", cimCall(std::string(user) + ":Made-Pass-1234")).status) << user;
    // The administrator gives any role.
    EXPECT_EQ(200, manage(s, "addUser",
                          "Username=madeadm&Password=Made-Pass-1234&Role=administrator&PasswordNeverExpires=true")
                       .status);
    EXPECT_EQ(200, send(s, "/cimom", cimCall("madeadm:Made-Pass-1234")).status);
}

// Runs check once with a server of each security manager, started, with
// the security administrator's account made.
void withEachManager(const std::function<void(SetupServer& s, bool legacy)>& check,
                     const std::function<void(const std::string& conf)>& edit = nullptr)
{
    for (const char* manager : {"legacy_security", "kesto_security"}) {
        SCOPED_TRACE(manager);
        SetupServer s(manager, edit);
        ASSERT_TRUE(s.started) << s.diagnostics();
        addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
        check(s, std::string(manager) == "legacy_security");
    }
}

// The targets of a page's links, in order.
std::vector<std::string> linkTargets(const std::string& page)
{
    static const std::regex link("<a href=\"([^\"]*)\">");
    std::vector<std::string> targets;
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
        targets.push_back((*it)[1].str());
    return targets;
}

// The values of the options of the select named name.
std::vector<std::string> options(const std::string& page, const std::string& name)
{
    std::vector<std::string> values;
    const size_t start = page.find("<select name=\"" + name + "\">");
    if (start == std::string::npos)
        return values;
    const std::string select = page.substr(start, page.find("</select>", start) - start);
    static const std::regex option("<option value=\"([^\"]*)\">");
    for (std::sregex_iterator it(select.begin(), select.end(), option), end; it != end; ++it)
        values.push_back((*it)[1].str());
    return values;
}

// The administration menu and the Add User form offer only what the
// account's role may do and the security manager carries out: with the
// legacy manager no Modify User and no password rules; a security
// administrator only the pages its role opens and only the roles it may
// give; each link shown opens its page.
TEST(AdminAccessEndToEnd, MenusOfferOnlyWhatTheRoleAndTheManagerCarryOut)
{
    const std::vector<std::string> all = {
        "/QumoConfig/log", "/QumoConfig/LoggingOptions", "/QumoConfig/AddUserPage",
        "/QumoConfig/ModifyUserPageList", "/QumoConfig/ChangePasswordPage",
        "/QumoConfig/ChangeLocalDirectorySettingsPage", "/QumoConfig/DeleteUserPage", "/QumoConfig/ListUsers",
        "/QumoConfig/SecurityLog", "/QumoConfig/IPFilteringPage", "/QumoConfig/LocalIPFilteringPage",
        "/QumoConfig/manageCertificates", "/QumoConfig/LDAPConfigPage",
        "/QumoConfig/DynamicSettings", "/QumoConfig/Logout"};
    // OS-login mappings need an OS-login authority: the toolkit manager has
    // none without its PAM service's file (none here), the legacy manager
    // none at all.
    const auto without = [](std::vector<std::string> links, const std::vector<std::string>& left) {
        for (const std::string& l : left)
            links.erase(std::remove(links.begin(), links.end(), l), links.end());
        return links;
    };
    const std::vector<std::string> notForLegacy = {"/QumoConfig/ModifyUserPageList",
                                                   "/QumoConfig/ChangeLocalDirectorySettingsPage",
                                                   "/QumoConfig/LDAPConfigPage"};
    const std::vector<std::string> notForSecAdmin = {
        "/QumoConfig/log", "/QumoConfig/LoggingOptions", "/QumoConfig/SecurityLog", "/QumoConfig/IPFilteringPage",
        "/QumoConfig/LocalIPFilteringPage", "/QumoConfig/LDAPConfigPage", "/QumoConfig/DynamicSettings"};
    const std::vector<std::string> allRoles = {"administrator", "manager", "monitor", "securityadministrator"};
    withEachManager([&](SetupServer& s, bool legacy) {
        const struct {
            const char* user;
            std::string password;
            std::vector<std::string> links;
            std::vector<std::string> roles;
        } accounts[] = {
            {"admin", s.adminPassword, legacy ? without(all, notForLegacy) : all, allRoles},
            {SecAdmin, SecAdminPassword,
             without(legacy ? without(all, notForLegacy) : all, notForSecAdmin), {"securityadministrator"}},
        };
        wxn_test::ScratchDir jars;
        for (const auto& a : accounts) {
            SCOPED_TRACE(a.user);
            Call c;
            c.credentials = std::string(a.user) + ":" + a.password;
            c.jar = jars.path() + "/" + a.user;
            c.data = std::string("Username=") + a.user + "&Password=" + a.password;
            const Reply main = send(s, "/QumoConfig/WebLogin", c);
            c.data.clear();
            ASSERT_EQ(200, main.status) << main.body;
            EXPECT_EQ(a.links, linkTargets(main.body));
            EXPECT_EQ(a.roles, options(send(s, "/QumoConfig/AddUserPage", c).body, "Role"));
            for (const std::string& link : a.links) {
                if (link == "/QumoConfig/Logout")
                    continue;
                const Reply r = send(s, link, c);
                EXPECT_EQ(200, r.status) << link;
                // The log pages may quote any text.
                if (link == "/QumoConfig/log" || link == "/QumoConfig/SecurityLog")
                    continue;
                for (const char* refusal : {"Not supported by the configured security manager", "Access Denied",
                                            "keeps no such role mappings", "keeps no certificate store",
                                            "No OS-login authority is configured"})
                    EXPECT_FALSE(contains(r.body, refusal)) << link << ": " << refusal;
            }
        }
        // The toolkit manager warns of the missing OS-login authority each
        // time it is asked: the menus asked it once, for all their views.
        const std::string log = servertest::serverLog(s.run);
        size_t warnings = 0;
        for (size_t at = log.find("No OS-login authority is configured"); at != std::string::npos;
             at = log.find("No OS-login authority is configured", at + 1))
            ++warnings;
        EXPECT_EQ(legacy ? 0u : 1u, warnings) << log;
    });
}

// Whatever site asks for it, an effect needs the right that the
// administration site asks for the same effect: the client IP filter, the
// network, a stop or restart, the resets of the account files. Under either
// manager no lesser role sees or changes any of them through any site (403
// saying why, nothing changed, the server up), and a security administrator's
// setup menu offers none of them. The administrator's filter confirmation
// says what happens to its own client, which comes over the loop-back
// interface and keeps its access, as it does after the change.
TEST(AdminAccessEndToEnd, EachEffectNeedsTheSameRightOnEverySite)
{
    const std::string counts = "&NumOfLocBoxes=20&NumOfDomBoxes=20&Language=";
    const struct {
        const char* path;
        std::string fields;  // posted with the session's form value; none: a GET
        const char* logout;
    } effects[] = {
        {"/qumosetup/changeIPFilterParameters", "", "/qumosetup/logout"},
        {"/qumosetup/confirmIPFilterParameters", "FilteringState=Enable&LOCALBOX_0=10.9.9.9" + counts,
         "/qumosetup/logout"},
        {"/qumosetup/applyIPFilterParameters",
         "FilteringState=Enable&UrlLocContent=LOCALBOX_0%3D10.9.9.9%2C&UrlDomContent=" + counts,
         "/qumosetup/logout"},
        {"/QumoConfig/IPFilteringPage", "", "/QumoConfig/Logout"},
        {"/QumoConfig/IPFilter", "IPFilteringOperation=AddTrustedClient&IPFilter=10.9.9.9", "/QumoConfig/Logout"},
        {"/qumosetup", "IPAddress=10.0.0.1&Ports=80/443&Confirm=Yes&Language=", "/qumosetup/logout"},
        {"/QumoConfig/ChangeSettings", "BaseDir=/tmp&CommonDir=/tmp&CimomDir=/tmp", "/QumoConfig/Logout"},
        {"/qumosetup/restartCIMOM", "restart=Yes&Language=", "/qumosetup/logout"},
        {"/QumoConfig/stop", "", "/QumoConfig/Logout"},
        {"/QumoDebug/stop", "", "/QumoDebug/logout"},
        {"/qumosetup/resetSystemID", "restart=Yes&Language=", "/qumosetup/logout"},
        {"/qumosetup/resetall", "resetall=Yes&Language=", "/qumosetup/logout"},
        {"/QumoDebug/reset", "", "/QumoDebug/logout"},
        {"/QumoDebug/resetall", "", "/QumoDebug/logout"},
    };
    withEachManager([&](SetupServer& s, bool legacy) {
        addAccount(s, Monitor, MonitorPassword, "monitor");
        addAccount(s, "e2eman", "Man4ger-e2e-Pass-3", "manager");
        const std::string qumoSettings = s.settings("QUMO");
        const std::string filterFile = s.run + "/IPFilterDatabase.xml";
        const std::string filter = wxn_test::readFile(filterFile);
        wxn_test::ScratchDir jars;
        for (const auto& who : {std::make_pair(std::string(SecAdmin), std::string(SecAdminPassword)),
                                std::make_pair(std::string(Monitor), std::string(MonitorPassword)),
                                std::make_pair(std::string("e2eman"), std::string("Man4ger-e2e-Pass-3"))}) {
            SCOPED_TRACE(who.first);
            Call c;
            c.credentials = who.first + ":" + who.second;
            c.jar = jars.path() + "/" + who.first;
            const std::string value = pageSession(s, c, who.first, who.second, "/QumoConfig/ChangePasswordPage");
            ASSERT_FALSE(value.empty());
            for (const auto& e : effects) {
                c.data = e.fields.empty() ? std::string() : e.fields + "&SecurityToken=" + value;
                const Reply r = send(s, e.path, c);
                EXPECT_EQ(403, r.status) << e.path << "\n" << r.body;
                EXPECT_EQ(setuptest::roleRefusal(who.first, value, e.logout), r.body) << e.path;
            }
            c.data.clear();
            if (who.first == SecAdmin) {
                // Its setup menu: the account and certificate pages only.
                const Reply main = send(s, "/qumosetup", c);
                EXPECT_EQ(200, main.status);
                std::vector<std::string> actions;
                static const std::regex form("<form method=\"POST\" action=\"([^\"]*)\">");
                for (std::sregex_iterator it(main.body.begin(), main.body.end(), form), end; it != end; ++it)
                    actions.push_back((*it)[1].str());
                EXPECT_EQ((std::vector<std::string>{"/qumosetup/addaccount", "/qumosetup/manageCertificates"}),
                          actions)
                    << main.body;
            }
        }
        EXPECT_EQ(qumoSettings, s.settings("QUMO"));
        EXPECT_EQ(filter, wxn_test::readFile(filterFile));
        EXPECT_FALSE(contains(wxn_test::readFile(s.run + "/logs/securitychanges.txt"), "IP filter"));
        ASSERT_TRUE(s.server().running());

        // The administrator's own client stays in, as the confirmation says.
        Call adm;
        adm.credentials = admin(s);
        adm.jar = jars.path() + "/admin";
        const std::string value = pageSession(s, adm, "admin", s.adminPassword, "/QumoConfig/ChangePasswordPage");
        adm.data = effects[1].fields + "&SecurityToken=" + value;
        Reply r = send(s, "/qumosetup/confirmIPFilterParameters", adm);
        const std::string why = legacy ? "the security manager in use applies no client IP filter"
                                       : "it connects over the loop-back interface, which the client IP filter does "
                                         "not restrict while local IP filtering is off";
        EXPECT_TRUE(contains(r.body, "  <br><i>WARNING: You are about to enable IP Filtering which may cut off access "
                                     "from clients. If you proceed, this client (127.0.0.1) keeps its access: " +
                                         why + ".</i><br>\n"))
            << r.body;
        adm.data = effects[2].fields + "&SecurityToken=" + value;
        r = send(s, "/qumosetup/applyIPFilterParameters", adm);
        EXPECT_TRUE(contains(r.body, "<i>IP filtering is enabled with the trusted clients shown.</i>")) << r.body;
        EXPECT_TRUE(contains(wxn_test::readFile(filterFile), "<ipaddress>10.9.9.9</ipaddress>"));
        adm.data.clear();
        EXPECT_EQ(200, send(s, "/QumoConfig/Main", adm).status) << "a new connection of the loop-back client";
    });
}

// Making an account needs QumoConfig.addUser on every site, the setup
// site's Create New Account included: with a roles file that keeps it to
// the administrator, a security administrator is refused the setup site's
// form and its post as it is the administration site's post and the
// management call (each whole), its setup menu no longer offers it, and no
// account is made; the administrator still opens it.
TEST(AdminAccessEndToEnd, MakingAnAccountNeedsTheSameRightOnEverySite)
{
    const std::string granted = "<Method Name=\"QumoConfig.addUser\"><Role Name=\"administrator\"/>"
                                "<Role Name=\"securityadministrator\"/></Method>";
    const auto administratorOnly = [&](const std::string& conf) {
        const std::string file = conf + "/../providers/SetupWebProvider_Roles.xml";
        std::string roles = wxn_test::readFile(file);
        const size_t at = roles.find(granted);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no such grant in " << file << "\n" << roles;
            return;
        }
        roles.replace(at, granted.size(), "<Method Name=\"QumoConfig.addUser\"><Role Name=\"administrator\"/></Method>");
        servertest::writeFile(file, roles);
    };
    withEachManager(
        [&](SetupServer& s, bool) {
            const std::string users = manage(s, "listUsers", "").body;
            const std::string changes = wxn_test::readFile(s.run + "/logs/securitychanges.txt");
            wxn_test::ScratchDir jars;
            Call c;
            c.credentials = std::string(SecAdmin) + ":" + SecAdminPassword;
            c.jar = jars.path() + "/sec";
            const std::string value = pageSession(s, c, SecAdmin, SecAdminPassword, "/QumoConfig/ChangePasswordPage");
            ASSERT_FALSE(value.empty());
            const std::string account = "&Password=Made-Pass-4411&ReEnterPassword=Made-Pass-4411&Role=monitor"
                                        "&PasswordNeverExpires=true&SecurityToken=" + value;
            const struct {
                const char* path;
                std::string fields;  // posted when not empty
                const char* logout;
            } refused[] = {
                {"/qumosetup/addaccount", "", "/qumosetup/logout"},
                {"/qumosetup/addaccount",
                 "NewUsername=madesetup&NewPassword=Made-Pass-4411&ConfirmPassword=Made-Pass-4411&Language="
                 "&SecurityToken=" + value,
                 "/qumosetup/logout"},
                {"/QumoConfig/AddUser", "Username=madeadmin" + account, "/QumoConfig/Logout"},
            };
            for (const auto& r : refused) {
                c.data = r.fields;
                const Reply reply = send(s, r.path, c);
                EXPECT_EQ(403, reply.status) << r.path << " " << r.fields << "\n" << reply.body;
                EXPECT_EQ(setuptest::roleRefusal(SecAdmin, value, r.logout), reply.body) << r.path << " " << r.fields;
            }
            c.data.clear();
            Call call;
            call.credentials = c.credentials;
            call.data = "Username=madecall&Password=Made-Pass-4411&Role=monitor&PasswordNeverExpires=true";
            const Reply r = send(s, "/management/addUser", call);
            EXPECT_EQ(403, r.status);
            EXPECT_EQ(std::string("The role of the account \"") + SecAdmin +
                          "\" does not hold the right QumoConfig.addUser, which /management/addUser needs. GET "
                          "/management lists the calls this account may make.\n",
                          r.body);
            // Its setup menu: the certificate pages alone.
            const Reply main = send(s, "/qumosetup", c);
            EXPECT_EQ(200, main.status);
            std::vector<std::string> actions;
            static const std::regex form("<form method=\"POST\" action=\"([^\"]*)\">");
            for (std::sregex_iterator it(main.body.begin(), main.body.end(), form), end; it != end; ++it)
                actions.push_back((*it)[1].str());
            EXPECT_EQ(std::vector<std::string>{"/qumosetup/manageCertificates"}, actions) << main.body;
            EXPECT_EQ(users, manage(s, "listUsers", "").body);
            EXPECT_EQ(changes, wxn_test::readFile(s.run + "/logs/securitychanges.txt"));

            // The administrator holds the right.
            Call adm;
            adm.credentials = admin(s);
            adm.jar = jars.path() + "/admin";
            pageSession(s, adm, "admin", s.adminPassword, "/qumosetup");
            const Reply page = send(s, "/qumosetup/addaccount", adm);
            EXPECT_EQ(200, page.status);
            EXPECT_TRUE(contains(page.body, "<input type=\"text\" name=\"NewUsername\"")) << page.body;
        },
        administratorOnly);
}

// The error block of an administration page, the reason escaped as the
// page writes it.
std::string errorBlock(const std::string& heading, const std::string& reason)
{
    std::string escaped;
    for (char c : reason)
        escaped += c == '"' ? std::string("&quot;") : c == '\'' ? std::string("&apos;") : std::string(1, c);
    return "<hr> <font size=\"3\"> <b>Error: " + heading + " </b></font><br /><br />Reason: " + escaped +
           " <br /> <hr>";
}

// What an administration page shows of a refusal: its error blocks, each
// whole, in order.
std::vector<std::string> errorBlocks(const std::string& page)
{
    std::vector<std::string> blocks;
    const std::string opening = "<hr> <font size=\"3\"> <b>Error: ";
    for (size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const size_t end = page.find(" <hr>", at + opening.size());
        blocks.push_back(page.substr(at, end == std::string::npos ? std::string::npos : end + 5 - at));
    }
    return blocks;
}

// Each refusal a page shows says why in words, with either manager: the
// security administrator's deletion of admin, a monitor's change of another
// account's password, and the re-adding of an account that exists, the
// caller's own included; no page shows an internal error code.
TEST(AdminAccessEndToEnd, PageRefusalsSayWhyInWords)
{
    withEachManager([&](SetupServer& s, bool legacy) {
        addAccount(s, Monitor, MonitorPassword, "monitor");
        const struct {
            const char* user;
            std::string password;
            const char* form;    // the page with the form
            const char* action;  // where it posts
            std::string fields;
            std::string block;
        } cases[] = {
            {SecAdmin, SecAdminPassword, "/QumoConfig/DeleteUserPage", "/QumoConfig/DeleteUser",
             "Username=admin&Scope=local",
             errorBlock("Delete User Operation Failed",
                        legacy ? "Access Denied: Deletion of \"admin\" user is not allowed"
                               : "Delete user failed: \"admin\" is the default administrator account, which is never "
                                 "deleted.")},
            {Monitor, MonitorPassword, "/QumoConfig/ChangePasswordPage", "/QumoConfig/ChangePassword",
             std::string("Username=") + SecAdmin + "&CurrentPassword=" + SecAdminPassword +
                 "&NewPassword=Other-Pass-9911&ConfirmNewPassword=Other-Pass-9911",
             errorBlock("Change Password Operation Failed",
                        legacy ? std::string("Access Denied: the role of \"") + Monitor +
                                     "\" does not allow changing another account's password"
                               : std::string("Change password failed: Access Denied for user \"") + Monitor +
                                     "\" to perform this operation.")},
            {"admin", s.adminPassword, "/QumoConfig/AddUserPage", "/QumoConfig/AddUser",
             "Username=admin&Password=Again-Pass-1234&ReEnterPassword=Again-Pass-1234&Role=administrator"
             "&PasswordNeverExpires=true",
             errorBlock("Add User Operation Failed",
                        legacy ? "The specified user already exists. The user \"admin\" exists: choose another name."
                               : "Create user failed: the user \"admin\" exists: choose another name.")},
            {"admin", s.adminPassword, "/QumoConfig/AddUserPage", "/QumoConfig/AddUser",
             std::string("Username=") + Monitor +
                 "&Password=Again-Pass-1234&ReEnterPassword=Again-Pass-1234&Role=monitor&PasswordNeverExpires=true",
             errorBlock("Add User Operation Failed",
                        (legacy ? std::string("The specified user already exists. The user \"")
                                : std::string("Create user failed: the user \"")) +
                            Monitor + "\" exists: choose another name.")},
        };
        wxn_test::ScratchDir jars;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.user) + " " + c.action);
            Call call;
            call.credentials = std::string(c.user) + ":" + c.password;
            call.jar = jars.path() + "/" + c.user;
            const std::string value = pageSession(s, call, c.user, c.password, c.form);
            ASSERT_FALSE(value.empty());
            call.data = c.fields + "&SecurityToken=" + value;
            const Reply r = send(s, c.action, call);
            EXPECT_EQ(200, r.status);
            EXPECT_EQ(std::vector<std::string>{c.block}, errorBlocks(r.body)) << r.body;
            EXPECT_FALSE(contains(r.body, "Error Code")) << r.body;
        }
        // Nothing was changed: the accounts (the toolkit manager lists them
        // sorted), and the passwords they had.
        EXPECT_EQ(legacy ? "admin\n" + std::string(SecAdmin) + "\n" + Monitor + "\n"
                         : "admin\n" + std::string(Monitor) + "\n" + SecAdmin + "\n",
                  manage(s, "listUsers", "").body);
        for (const std::string& credentials : {std::string(SecAdmin) + ":" + SecAdminPassword,
                                               std::string(Monitor) + ":" + MonitorPassword, admin(s)})
            EXPECT_NE(401, send(s, "/cimom", cimCall(credentials)).status) << credentials;
        // The legacy manager's log line of the refused name is a sentence.
        if (legacy) {
            const std::string line = std::string("-W- QUMO LegacySecurityPlugin: User \"") + Monitor +
                                     "\" was not added: the user \"" + Monitor + "\" exists: choose another name.";
            EXPECT_TRUE(contains(servertest::serverLog(s.run), line + "\n")) << servertest::serverLog(s.run);
        }
    });
}

// The toolkit manager changes roles: no account changes its own, and a
// security administrator gives no role it does not hold.
TEST(AdminAccessEndToEnd, NoAccountChangesItsOwnRole)
{
    SetupServer s("kesto_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
    addAccount(s, Monitor, MonitorPassword, "monitor");
    const std::string sec = std::string(SecAdmin) + ":" + SecAdminPassword;
    const struct {
        std::string credentials;
        std::string account;
        std::string role;
        std::string refusal;  // empty: done
    } changes[] = {
        {sec, SecAdmin, "administrator", "Change role failed: Access Denied: an account cannot change its own role"},
        // The role asked for first, then the account's: as shipped the
        // monitor's role too holds rights that the security
        // administrator's does not.
        {sec, Monitor, "administrator",
         std::string("Change role failed: Access Denied: the role \"administrator\" grants rights that the role of \"") +
             SecAdmin + "\" does not hold, and the role \"monitor\" of \"" + Monitor +
             "\" holds rights that the role of \"" + SecAdmin + "\" does not hold"},
        {sec, Monitor, "securityadministrator",
         std::string("Change role failed: Access Denied: the role \"monitor\" of \"") + Monitor +
             "\" holds rights that the role of \"" + SecAdmin + "\" does not hold"},
        {admin(s), "admin", "monitor", "Change role failed: Access Denied: an account cannot change its own role"},
        {admin(s), Monitor, "manager", ""},
    };
    for (const auto& c : changes) {
        Call call;
        call.credentials = c.credentials;
        call.data = "Username=" + c.account + "&NewRole=" + c.role;
        const Reply r = send(s, "/management/changeUserRole", call);
        if (c.refusal.empty()) {
            EXPECT_EQ(200, r.status) << c.account << "\n" << r.body;
            continue;
        }
        EXPECT_EQ(403, r.status) << c.account << " " << c.role;
        EXPECT_EQ("Error: Change User Role Operation Failed\n\nReason: " + c.refusal + "\n", r.body);
    }
    // The roles as the manager has them.
    Call roles;
    roles.credentials = admin(s);
    for (const auto& expected : {std::make_pair(std::string(SecAdmin), std::string("securityadministrator\n")),
                                 std::make_pair(std::string("admin"), std::string("administrator\n")),
                                 std::make_pair(std::string(Monitor), std::string("manager\n"))}) {
        roles.data = "Username=" + expected.first;
        EXPECT_EQ(expected.second, send(s, "/management/listUserRoles", roles).body) << expected.first;
    }
}

// Another account's password changed in the pages: that account's sessions
// end, the administrator's goes on, and no browser is given a session of
// an account that did not log in through it.
TEST(AdminAccessEndToEnd, AnotherAccountsPasswordChangeEndsOnlyThatAccountsSessions)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, Monitor, MonitorPassword, "monitor");
    const std::string newPassword = "Mon1tor-e2e-Pass-3";
    wxn_test::ScratchDir jars;
    // The monitor's own page session, live: its main page.
    Call mon;
    mon.credentials = std::string(Monitor) + ":" + MonitorPassword;
    mon.jar = jars.path() + "/mon";
    pageSession(s, mon, Monitor, MonitorPassword, "/QumoConfig/Main");
    EXPECT_EQ(200, send(s, "/QumoConfig/Main", mon).status);

    Call adm;
    adm.credentials = admin(s);
    adm.jar = jars.path() + "/admin";
    const std::string value = pageSession(s, adm, "admin", s.adminPassword, "/QumoConfig/ChangePasswordPage");
    ASSERT_FALSE(value.empty());
    adm.data = std::string("Username=") + Monitor + "&CurrentPassword=" + MonitorPassword + "&NewPassword=" +
               newPassword + "&ConfirmNewPassword=" + newPassword + "&SecurityToken=" + value;
    Reply r = send(s, "/QumoConfig/ChangePassword", adm);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, std::string("Password changed for user \"") + Monitor + "\"")) << r.body;
    adm.data.clear();
    r = send(s, "/QumoConfig/Main", adm);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "Logged in as admin<br />")) << r.body;

    // The monitor's session has ended: with the new password, the login.
    mon.credentials = std::string(Monitor) + ":" + newPassword;
    r = send(s, "/QumoConfig/Main", mon);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/QumoConfig/WebLogin\"")) << r.body;
    // Over CIM-XML the old password is refused, the new one let in.
    EXPECT_EQ(401, send(s, "/cimom", cimCall(std::string(Monitor) + ":" + MonitorPassword)).status);
    EXPECT_NE(401, send(s, "/cimom", cimCall(std::string(Monitor) + ":" + newPassword)).status);
}

// A change of one's own password, over the server's Basic authentication
// with a page session and over the page session alone: the answer itself
// (no redirect, which the old credentials would no longer open) says that
// it was done and how to go on, and ends the session's cookie; the old
// credentials then open nothing, the new ones a new login.
TEST(AdminAccessEndToEnd, AnOwnPasswordChangeAnswersWithItsOutcomeAndTheWayOn)
{
    const auto basicOff = [](const std::string& conf) {
        const std::string path = conf + "/Security_settings.xml";
        std::string text = wxn_test::readFile(path);
        const std::string on = "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"true\"";
        const size_t at = text.find(on);
        ASSERT_NE(std::string::npos, at) << text;
        text.replace(at, on.size(), "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"false\"");
        servertest::writeFile(path, text);
    };
    const std::string answer =
        std::string("<html><head><title>QUMO Security Change Password</title></head><body>"
                    "<hr> <font size=\"3\"><b>Password changed for user \"") +
        Monitor +
        "\"</b></font><br /><hr><p>The sessions of this account have ended and the browser still holds its old "
        "password: log in again with the new one. Where the browser asks for the user name and password, give "
        "the new password.</p>\n<p><a href=\"/QumoConfig\">Log in with the new password</a></p></body></html>";
    for (const bool basic : {true, false}) {
        SCOPED_TRACE(basic ? "over Basic and the page session" : "over the page session alone");
        std::unique_ptr<SetupServer> made =
            basic ? std::unique_ptr<SetupServer>(new SetupServer("legacy_security"))
                  : std::unique_ptr<SetupServer>(new SetupServer("legacy_security", basicOff));
        SetupServer& s = *made;
        ASSERT_TRUE(s.started) << s.diagnostics();
        wxn_test::ScratchDir jars;
        // The management calls take Basic credentials: without them the
        // account is made on the Add User page.
        Call adm;
        adm.jar = jars.path() + "/admin";
        if (basic)
            adm.credentials = admin(s);
        const std::string admValue = pageSession(s, adm, "admin", s.adminPassword, "/QumoConfig/AddUserPage");
        ASSERT_FALSE(admValue.empty());
        adm.data = std::string("Username=") + Monitor + "&Password=" + MonitorPassword + "&ReEnterPassword=" +
                   MonitorPassword + "&Role=monitor&PasswordNeverExpires=true&SecurityToken=" + admValue;
        ASSERT_TRUE(contains(send(s, "/QumoConfig/AddUser", adm).body, "added to Qumo User List"));
        const std::string newPassword = "Mon1tor-Own-Pass-9";
        Call mon;
        if (basic)
            mon.credentials = std::string(Monitor) + ":" + MonitorPassword;
        mon.jar = jars.path() + "/mon";
        const std::string value = pageSession(s, mon, Monitor, MonitorPassword, "/QumoConfig/ChangePasswordPage");
        ASSERT_FALSE(value.empty());
        mon.data = std::string("Username=") + Monitor + "&CurrentPassword=" + MonitorPassword + "&NewPassword=" +
                   newPassword + "&ConfirmNewPassword=" + newPassword + "&SecurityToken=" + value;
        Reply r = send(s, "/QumoConfig/ChangePassword", mon);
        EXPECT_EQ(200, r.status) << r.head;
        EXPECT_EQ(answer, r.body);
        EXPECT_TRUE(contains(r.head, "Set-Cookie: SecurityToken=;")) << r.head;
        mon.data.clear();
        // Whatever the browser still holds opens nothing more.
        r = send(s, "/QumoConfig/ChangePasswordPage", mon);
        if (basic)
            EXPECT_EQ(401, r.status);
        else
            EXPECT_TRUE(contains(r.body, "action=\"/QumoConfig/WebLogin\"")) << r.body;
        // The way on: a new login with the new password.
        Call again;
        if (basic)
            again.credentials = std::string(Monitor) + ":" + newPassword;
        again.jar = jars.path() + "/again";
        r = send(s, "/QumoConfig", again);
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, "action=\"/QumoConfig/WebLogin\"")) << r.body;
        again.data = std::string("Username=") + Monitor + "&Password=" + newPassword;
        r = send(s, "/QumoConfig/WebLogin", again);
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, std::string("Logged in as ") + Monitor + "<br />")) << r.body;
        EXPECT_EQ(401, send(s, "/cimom", cimCall(std::string(Monitor) + ":" + MonitorPassword)).status);
    }
}

// What the pages say is true, in words, under either manager: a password
// quality of 0 days is no expiry (the Modify User page, the management
// call, the change log; the toolkit manager), the test query's refusals
// name no status or exception, an applied network form that changes
// nothing says so, and the reduced administration site says why it offers
// nothing but the logout (the legacy manager).
TEST(AdminAccessEndToEnd, TextsSayWhatIsTrueInWords)
{
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy_security" : "kesto_security");
        SetupServer s(legacy ? "legacy_security" : "kesto_security", [](const std::string& conf) {
            // An address stored, so that a form may apply it unchanged.
            const std::string path = conf + "/QUMO_settings.xml";
            std::string text = wxn_test::readFile(path);
            const size_t end = text.rfind("</QumoSettings>");
            ASSERT_NE(std::string::npos, end) << text;
            text.insert(end, "  <QumoSetting Name=\"ManagementIPAddress\" Type=\"string\" Value=\"127.0.0.1\"/>\n");
            servertest::writeFile(path, text);
        });
        ASSERT_TRUE(s.started) << s.diagnostics();
        wxn_test::ScratchDir jars;
        Call adm;
        adm.credentials = admin(s);
        adm.jar = jars.path() + "/admin";
        const std::string value = pageSession(s, adm, "admin", s.adminPassword, "/QumoConfig/ChangePasswordPage");
        ASSERT_FALSE(value.empty());

        // The network form applied as it stands.
        const std::string qumoSettings = s.settings("QUMO");
        adm.data = "IPAddress=127.0.0.1&Ports=" + std::to_string(s.httpPort) + "/" + std::to_string(s.httpsPort) +
                   "&Language=&SecurityToken=" + value;
        Reply r = send(s, "/qumosetup", adm);
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, "&nbsp;&nbsp;&nbsp;<br><br></div>\n<i>Nothing was changed: the address and the "
                                     "port pair applied are those stored.</i><br><br>\n<form method=\"POST\" "
                                     "action=\"/qumosetup\">"))
            << r.body;
        EXPECT_EQ(qumoSettings, s.settings("QUMO"));
        EXPECT_TRUE(s.server().running());

        // The test query's refusals.
        const struct {
            const char* fields;
            const char* error;
        } queries[] = {
            {"Namespace=interop&Query=SELEC+Name+FROM+CIM_ObjectManager",
             "The query does not read as CQL: 'SELECT' expected."},
            {"Namespace=nowhere&Query=SELECT+Name+FROM+CIM_ObjectManager",
             "The query was not run: nowhere is not a recognized namespace."},
            {"Namespace=interop&Query=SELECT+Name+FROM+No_Such",
             "The query was not run: The Class NO_SUCH is not recognized in the namespace interop."},
        };
        for (const auto& q : queries) {
            adm.data = std::string(q.fields) + "&SecurityToken=" + value;
            r = send(s, "/QumoDebug/query", adm);
            EXPECT_EQ(200, r.status);
            EXPECT_TRUE(contains(r.body, "<b>CIM Query Results</b>\n<hr/>\n<p id=\"error\">" + std::string(q.error) +
                                             "</p>\n<br/>"))
                << r.body;
        }
        adm.data.clear();

        if (legacy) {
            // The reduced site under a manager that keeps no certificate
            // store: why its menu holds the logout alone.
            r = send(s, "/QEQumoConfig/Main", adm);
            EXPECT_EQ(200, r.status);
            EXPECT_TRUE(contains(r.body, "Logged in as admin<br /><br /><br /><a href=\"/QEQumoConfig/Logout\">"
                                         "Logout</a><br /><p>The configured security manager keeps no certificate "
                                         "store: the store pages need the toolkit security manager (setting "
                                         "PluginName of the category Security: kesto_security).</p></body></html>"))
                << r.body;
            continue;
        }
        // A password quality of 0 days: passwords never expire.
        const Reply made = manage(s, "addUser", "Username=e2eexp&Password=Exp-e2e-Pass-1234&Role=monitor"
                                                "&PasswordNeverExpires=false");
        ASSERT_EQ(200, made.status) << made.body;
        adm.data = "PasswordExpiresAfter=0&MinPasswordLength=8&MaxPasswordLength=40&PasswordCount=0&"
                   "SpecCharsRequired=false&AlphaNumMixRequired=false&MixedCaseRequired=false&SecurityToken=" + value;
        r = send(s, "/QumoConfig/ChangeLocalDirectorySettings", adm);
        EXPECT_TRUE(contains(r.body, "<b>Password quality changed.</b>")) << r.body;
        EXPECT_TRUE(contains(r.body, "<tr><td>Password Expires After (days, 0: never):</td><td><input type=\"text\" "
                                     "name=\"PasswordExpiresAfter\" value=0></td></tr>"))
            << r.body;
        EXPECT_TRUE(contains(wxn_test::readFile(s.run + "/logs/securitychanges.txt"),
                             "Password quality of the local accounts set: passwords never expire, are 8 to 40 "
                             "characters long"));
        adm.data = "Username=e2eexp&SecurityToken=" + value;
        r = send(s, "/QumoConfig/ModifyUserPage", adm);
        EXPECT_TRUE(contains(r.body, "<input type=\"radio\" name=\"PasswordNeverExpires\" value=\"false\" checked>"
                                     "Password follows the password quality, which now sets no expiry: it never "
                                     "expires (the days are set by Set Password quality, for every account)"))
            << r.body;
        EXPECT_EQ("Password follows the password quality, which now sets no expiry: it never expires\n",
                  manage(s, "getPasswordExpiration", "Username=e2eexp").body);
    }
}

// The first password set as the setting DefaultAdminPassword makes
// "admin" under either manager, and each start while the setting stands
// says, in one line of the log and of the console, that it waits there in
// the clear and should go; a start without it says nothing of it.
TEST(AdminAccessEndToEnd, EachStartRemindsThatTheFirstPasswordSettingShouldGo)
{
    const std::string password = "First-Set-Pass-4471";
    for (const char* manager : {"legacy_security", "kesto_security"}) {
        SCOPED_TRACE(manager);
        SetupServer s(manager, [&](const std::string& conf) {
            const std::string path = conf + "/Security_settings.xml";
            std::string text = wxn_test::readFile(path);
            text.insert(text.rfind("</QumoSettings>"), "  <QumoSetting Name=\"DefaultAdminPassword\" "
                                                       "Type=\"string\" Value=\"" + password + "\"/>\n");
            servertest::writeFile(path, text);
        });
        ASSERT_TRUE(s.started) << s.diagnostics();
        const std::string reminder =
            "The setting DefaultAdminPassword still holds the first password of the administrator \"admin\" in the "
            "clear, and nothing reads it now that the account exists: remove its line from " + s.conf +
            "/Security_settings.xml";
        EXPECT_EQ("1", count(servertest::serverLog(s.run), "-W- QUMO: " + reminder + "\n"));
        EXPECT_EQ("1", count(s.server().output(), "-W- " + reminder + "\n")) << s.server().output();
        Call c;
        c.credentials = "admin:" + password;
        EXPECT_EQ(200, send(s, "/management/listUsers", c).status);
        s.server().terminate();

        // Every start while the setting stands, the account made already.
        unlink((s.run + "/logs/cimomlog.txt").c_str());
        {
            servertest::Server again(s.conf, s.run);
            ASSERT_TRUE(servertest::startedUp(again, s.run)) << again.output();
            EXPECT_EQ("1", count(servertest::serverLog(s.run), "-W- QUMO: " + reminder + "\n"));
            again.terminate();
        }
        // Gone: nothing said.
        const std::string path = s.conf + "/Security_settings.xml";
        std::string text = wxn_test::readFile(path);
        const size_t at = text.find("  <QumoSetting Name=\"DefaultAdminPassword\"");
        ASSERT_NE(std::string::npos, at);
        text.erase(at, text.find('\n', at) + 1 - at);
        servertest::writeFile(path, text);
        unlink((s.run + "/logs/cimomlog.txt").c_str());
        servertest::Server without(s.conf, s.run);
        ASSERT_TRUE(servertest::startedUp(without, s.run)) << without.output();
        EXPECT_EQ("0", count(servertest::serverLog(s.run), "DefaultAdminPassword"));
        EXPECT_EQ("0", count(without.output(), "DefaultAdminPassword"));
        without.terminate();
    }
}

// A login at any of the four sites lands on the first page the account's
// role may open, with its menu: the site's own main page where the role
// opens it, else the administration site's main page, which shows the
// pages the role holds (a monitor's and a manager's: their own password and
// the logout), under either manager.
TEST(AdminAccessEndToEnd, ALoginLandsOnTheFirstPageItsRoleMayOpenWithItsMenu)
{
    const struct {
        const char* login;
        const char* fields;  // after the credentials
        const char* ownTitle;  // the title of the site's own main page
    } sites[] = {
        {"/QumoConfig/WebLogin", "", "<title>QUMO Administration Page</title>"},
        {"/QEQumoConfig/WebLogin", "", "<title>QE QUMO Administration Page</title>"},
        {"/qumosetup/login", "&Language=", "Management Server Networking Configuration</title>"},
        {"/QumoDebug/webLogin", "", "Wexaline Management Server Debugging Facility"},
    };
    withEachManager([&](SetupServer& s, bool) {
        addAccount(s, Monitor, MonitorPassword, "monitor");
        addAccount(s, "e2eman", "Man4ger-e2e-Pass-3", "manager");
        const struct {
            std::string user;
            std::string password;
            bool ownMain[4];  // by site: lands on the site's own main page
        } accounts[] = {
            {"admin", s.adminPassword, {true, true, true, true}},
            {SecAdmin, SecAdminPassword, {true, true, true, false}},
            {Monitor, MonitorPassword, {true, false, false, false}},
            {"e2eman", "Man4ger-e2e-Pass-3", {true, false, false, false}},
        };
        const std::vector<std::string> lesserMenu = {"/QumoConfig/ChangePasswordPage", "/QumoConfig/Logout"};
        wxn_test::ScratchDir jars;
        for (const auto& a : accounts) {
            for (size_t i = 0; i < std::size(sites); ++i) {
                SCOPED_TRACE(a.user + " at " + sites[i].login);
                Call c;
                c.credentials = a.user + ":" + a.password;
                c.jar = jars.path() + "/" + a.user + std::to_string(i);
                c.data = "Username=" + a.user + "&Password=" + a.password + sites[i].fields;
                const Reply r = send(s, sites[i].login, c);
                EXPECT_EQ(200, r.status) << r.body;
                if (a.ownMain[i]) {
                    EXPECT_TRUE(contains(r.body, sites[i].ownTitle)) << r.body;
                    continue;
                }
                // The administration site's main page with the role's menu.
                EXPECT_TRUE(contains(r.body, "<title>QUMO Administration Page</title>")) << r.body;
                EXPECT_TRUE(contains(r.body, "Logged in as " + a.user + "<br />")) << r.body;
                if (a.user == Monitor || a.user == "e2eman") {
                    EXPECT_EQ(lesserMenu, linkTargets(r.body));
                }
            }
        }
    });
}

// A monitor's session on the setup site: its pages refused with 403 and a
// page that says why and offers the logout, which ends the session.
TEST(AdminAccessEndToEnd, TheSetupSiteRefusesALesserRoleSayingWhy)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, Monitor, MonitorPassword, "monitor");
    wxn_test::ScratchDir jars;
    Call mon;
    mon.credentials = std::string(Monitor) + ":" + MonitorPassword;
    mon.jar = jars.path() + "/mon";
    mon.data = std::string("Username=") + Monitor + "&Password=" + MonitorPassword + "&Language=";
    Reply r = send(s, "/qumosetup/login", mon);
    EXPECT_EQ(200, r.status) << r.body;
    mon.data.clear();
    const std::string value = setuptest::formToken(send(s, "/QumoConfig/ChangePasswordPage", mon).body);
    ASSERT_FALSE(value.empty());
    const std::string refusal = setuptest::roleRefusal(Monitor, value, "/qumosetup/logout");
    for (const char* path : {"/qumosetup", "/qumosetup/manageCertificates", "/qumosetup/changeIPFilterParameters"}) {
        r = send(s, path, mon);
        EXPECT_EQ(403, r.status) << path;
        EXPECT_EQ(refusal, r.body) << path;
    }
    mon.data = "SecurityToken=" + value;
    r = send(s, "/qumosetup/logout", mon);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << r.body;
    mon.data.clear();
    r = send(s, "/qumosetup", mon);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << "the session has ended\n" << r.body;
}

TEST(AdminAccessEndToEnd, ManagementCallsSeeTheirEmptyPostsAndRefuseRoleListsTheyCannotGive)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, Monitor, MonitorPassword, "monitor");
    Call empty;
    empty.credentials = admin(s);
    empty.extra = "-X POST -H 'Content-Length: 0'";
    Reply r = send(s, "/management/listUsers", empty);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("admin\n" + std::string(Monitor) + "\n", r.body);
    // A call that needs fields says so.
    r = send(s, "/management/deleteUser", empty);
    EXPECT_NE(200, r.status) << r.body;
    EXPECT_NE("", r.body);

    const std::string unsupported =
        "Error: Get User Roles Operation Failed\n\nReason: Not supported by the configured security manager\n";
    for (const std::string& user : {std::string("admin"), std::string(Monitor), std::string("nobody")}) {
        r = manage(s, "listUserRoles", "Username=" + user);
        EXPECT_EQ(400, r.status) << user;
        EXPECT_EQ(unsupported, r.body) << user;
    }
}

// The lines of the management index, each a call and what it does: the
// user manager's, then the toolkit manager's role mappings.
const char* const IndexHead =
    " may make, at /management/<call> over HTTPS with its name and password as Basic credentials; a call that "
    "changes something is a POST with its fields as a form body, the others a GET or a POST:\n";
const struct {
    const char* line;
    bool legacy;   // the legacy manager carries it out
    bool monitor;  // a monitor may make it
} IndexLines[] = {
    {"listUsers (GET or POST): lists the accounts\n", true, false},
    {"addUser (POST: Username, Password, Role, PasswordNeverExpires (true or false)): makes an account with a role\n",
     true, false},
    {"modifyUser (POST: Username, PasswordNeverExpires (true or false)): sets whether the password of an account "
     "expires\n",
     false, false},
    {"changePassword (POST: Username, CurrentPassword, NewPassword): changes the password of an account\n", true,
     true},
    {"deleteUser (POST: Username): deletes an account\n", true, false},
    {"listQumoRoles (GET or POST): lists the roles there are\n", true, false},
    {"listUserRoles (GET or POST: Username): lists the roles of an account\n", false, false},
    {"changeUserRole (POST: Username, NewRole): gives an account another role\n", false, false},
    {"getPasswordExpiration (GET or POST: Username): says whether the password of an account expires\n", false, false},
    {"addGSSRoleMapping (POST: Type (User or Group), Value (DOMAIN\\name), Role): maps a GSS user or group to a role\n",
     false, false},
    {"deleteGSSRoleMapping (POST: Type (User or Group), Value (DOMAIN\\name), Role): removes a role from a GSS user or "
     "group\n",
     false, false},
    {"listGSSRoleMapping (GET or POST: Type (User or Group), Value (DOMAIN\\name)): lists the roles of a GSS user or "
     "group\n",
     false, false},
    {"listLDAPServers (GET or POST): lists the LDAP servers\n", false, false},
    {"addLDAPServerRoleMapping (POST: Type (User or Group), Value, Role, Authority (the LDAP server)): maps an LDAP "
     "user or group to a role\n",
     false, false},
    {"updateLDAPServerRoleMapping (POST: Type (User or Group), Value, Role, Authority (the LDAP server)): maps an LDAP "
     "user or group to another role\n",
     false, false},
    {"deleteLDAPServerRoleMapping (POST: Type (User or Group), Value, Role, Authority (the LDAP server)): removes the "
     "role of an LDAP user or group\n",
     false, false},
    {"listLDAPServerRoleMapping (GET or POST: Type (User or Group), Value, Authority (the LDAP server)): lists the "
     "roles of an LDAP user or group\n",
     false, false},
};

// What the management calls answer a request without credentials, or with
// refused ones.
const char NoCredentials[] =
    "Nothing was done: the management calls need the name and password of an account as HTTP Basic credentials "
    "(curl -u NAME:PASSWORD), and this request carried none or the server refused them. Send the call again with "
    "them; GET /management then lists the calls the account may make.\n";

// The management calls speak in words under either manager: "/management"
// itself is the index of the calls the caller may make (those its role
// holds and the manager carries out), a call its role lacks is 403 naming
// the right, a wrong password 401, an unknown call 404, a change by GET
// 405, missing fields 400 naming them, and the manager's refusals carry no
// code (a refusal of the caller's rights 403, any other 400).
TEST(AdminAccessEndToEnd, ManagementCallsAnswerInWords)
{
    withEachManager([&](SetupServer& s, bool legacy) {
        addAccount(s, Monitor, MonitorPassword, "monitor");
        const std::string mon = std::string(Monitor) + ":" + MonitorPassword;
        const std::string sec = std::string(SecAdmin) + ":" + SecAdminPassword;
        auto index = [&](const std::string& user, bool monitor) {
            std::string text = "The management calls the account \"" + user + "\"" + IndexHead;
            for (const auto& l : IndexLines)
                if ((legacy ? l.legacy : true) && (monitor ? l.monitor : true))
                    text += l.line;
            return text;
        };
        const std::string more = " GET /management lists the calls this account may make.\n";
        const struct {
            std::string credentials;
            const char* path;
            std::string fields;  // posted; none: a GET
            int status;
            std::string body;
        } cases[] = {
            {admin(s), "/management", "", 200, index("admin", false)},
            {sec, "/management", "", 200, index(SecAdmin, false)},
            {mon, "/management/", "", 200, index(Monitor, true)},
            {mon, "/Management", "x=1", 200, index(Monitor, true)},
            {mon, "/management/listUsers", "", 403,
             std::string("The role of the account \"") + Monitor +
                 "\" does not hold the right QumoConfig.listUsers, which /management/listUsers needs." + more},
            {mon, "/management/addUser", "Username=x&Password=Some-Pass-123&Role=monitor&PasswordNeverExpires=true",
             403,
             std::string("The role of the account \"") + Monitor +
                 "\" does not hold the right QumoConfig.addUser, which /management/addUser needs." + more},
            {std::string(Monitor) + ":not-the-password", "/management/changePassword", "", 401, NoCredentials},
            {"", "/management/listUsers", "", 401, NoCredentials},
            {"", "/management", "", 401, NoCredentials},
            {admin(s), "/management/noSuchCall", "", 404, "There is no management call /management/noSuchCall." + more},
            {admin(s), "/management/updateGSSRoleMapping", "", 404,
             "There is no management call /management/updateGSSRoleMapping." + more},
            {admin(s), "/management/deleteUser?Username=e2emon", "", 405,
             "/management/deleteUser changes what the server keeps: send it as a POST with its fields as a form "
             "body.\n"},
            {admin(s), "/management/addUser", "Username=x&Password=Some-Pass-123", 400,
             "Error: /management/addUser was not made\n\nReason: it needs the fields Username, Password, Role, "
             "PasswordNeverExpires; missing: Role, PasswordNeverExpires. GET /management lists the calls and their "
             "fields.\n"},
            {sec, "/management/deleteUser", "Username=admin", legacy ? 403 : 400,
             std::string("Error: Delete User Operation Failed\n\nReason: ") +
                 (legacy ? "Access Denied: Deletion of \"admin\" user is not allowed\n"
                         : "Delete user failed: \"admin\" is the default administrator account, which is never "
                           "deleted.\n")},
            {mon, "/management/changePassword",
             std::string("Username=") + SecAdmin + "&CurrentPassword=x&NewPassword=Other-Pass-9911", 403,
             std::string("Error: Change Password Operation Failed\n\nReason: ") +
                 (legacy ? std::string("Access Denied: the role of \"") + Monitor +
                               "\" does not allow changing another account's password\n"
                         : std::string("Change password failed: Access Denied for user \"") + Monitor +
                               "\" to perform this operation.\n")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (" as " + c.credentials.substr(0, c.credentials.find(':'))));
            Call call;
            call.credentials = c.credentials;
            call.data = c.fields;
            const Reply r = send(s, c.path, call);
            EXPECT_EQ(c.status, r.status);
            EXPECT_EQ(c.body, r.body);
            EXPECT_EQ("text/plain; charset=utf-8", header(r.head, "Content-Type"));
            if (c.status == 405) {
                EXPECT_EQ("POST", header(r.head, "Allow"));
            }
        }
        // Nothing was changed.
        EXPECT_EQ(legacy ? "admin\n" + std::string(SecAdmin) + "\n" + Monitor + "\n"
                         : "admin\n" + std::string(Monitor) + "\n" + SecAdmin + "\n",
                  manage(s, "listUsers", "").body);
    });
}

}  // namespace

// A field holding a NUL byte (as %00 or as it is), or a name holding any
// control character or bytes that are no UTF-8 text (an overlong NUL or
// slash, bytes that start no character, an encoded surrogate: in an
// account's name as in a GSS principal's), is refused before anything
// reads it, under either manager, by the management calls and the pages
// of both sites alike, in words naming the field; nothing is done: the
// accounts and mappings are as they were (the user list, the legacy
// manager's accounts file, the toolkit manager's role store, a CIM-XML
// call by the name a cut would have made and by the one a cut would have
// deleted).
TEST(AdminAccessEndToEnd, AFieldHoldingANulOrAControlCharacterIsRefusedAndNothingIsDone)
{
    withEachManager([&](SetupServer& s, bool legacy) {
        addAccount(s, "zz", "Zz-Kept-Pass-123", "monitor");
        const std::string accountsFile = s.run + "/providers/SecurityLocalAccounts.xml";
        const std::string accountsBefore = wxn_test::readFile(accountsFile);
        const std::string rolesStore = s.run + "/config/kesto/kespa-roles.kst";
        const std::string rolesBefore = wxn_test::readFile(rolesStore);
        const std::string usersBefore = manage(s, "listUsers", "").body;
        wxn_test::ScratchDir jars;
        Call page;
        page.credentials = admin(s);
        page.jar = jars.path() + "/admin";
        const std::string value = pageSession(s, page, "admin", s.adminPassword, "/QumoConfig/AddUserPage");
        ASSERT_FALSE(value.empty());
        const std::string add = "&Password=Yy-Made-Pass-123&Role=monitor&PasswordNeverExpires=true";
        const std::string pageAdd = "&Password=Yy-Made-Pass-123&ReEnterPassword=Yy-Made-Pass-123&Role=monitor&"
                                    "Scope=1&PasswordNeverExpires=true&SecurityToken=" + value;
        const auto nul = [](const char* field) {
            return "Nothing was done: the field \"" + std::string(field) +
                   "\" holds a NUL byte (%00), which no field may hold. Send the request again without it.";
        };
        const auto control = [](const char* field, const char* byte) {
            return "Nothing was done: the field \"" + std::string(field) + "\" holds the control character " + byte +
                   ", which no name may hold. Send the request again without it.";
        };
        const auto notText = [](const char* field, const char* bytes, int after) {
            return "Nothing was done: the field \"" + std::string(field) + "\" holds " + bytes + " after its first " +
                   std::to_string(after) + (after == 1 ? " byte" : " bytes") +
                   ", which is no UTF-8 text: a name is UTF-8 text. Send the request again without it.";
        };
        // A page writes the text escaped.
        const auto sitePage = [](const std::string& text, const char* back, const char* backText) {
            return "<!DOCTYPE html>\n<html><head><title>Bad Request</title></head><body>\n<h2>Bad Request</h2>\n<p>" +
                   std::regex_replace(text, std::regex("\""), "&quot;") + "</p>\n<p><a href=\"" + back + "\">" +
                   backText + "</a></p>\n</body></html>\n";
        };
        const struct {
            const char* name;
            std::string path;
            std::string data;  // posted; none: a GET
            bool page;         // with the page session
            std::string text;  // what the refusal says
        } cases[] = {
            {"a NUL sent as %00", "/management/addUser", "Username=yy%00top" + add, false, nul("Username")},
            {"a NUL sent as it is", "/management/addUser", std::string("Username=yy\0top", 15) + add, false,
             nul("Username")},
            {"a NUL in a field's name", "/management/addUser", "Username=yy&Pass%00word=x" + add, false,
             "Nothing was done: the field name \"Pass%00word\" holds a NUL byte (%00), which no field may hold. "
             "Send the request again without it."},
            {"a NUL in a password", "/management/addUser", "Username=yy&Password=Yy-Made%00-Pass&Role=monitor&"
             "PasswordNeverExpires=true", false, nul("Password")},
            {"a NUL in the query", "/management/listUserRoles?Username=zz%00x", "", false, nul("Username")},
            {"a tab in a name", "/management/addUser", "Username=yy%09top" + add, false, control("Username", "%09")},
            {"a line feed in a name", "/management/addUser", "Username=yy%0Atop" + add, false,
             control("Username", "%0A")},
            {"an escape in a name", "/management/addUser", "Username=yy%1B" + add, false, control("Username", "%1B")},
            {"a delete in a name", "/management/addUser", "Username=yy%7F" + add, false, control("Username", "%7F")},
            {"a carriage return in a role", "/management/addUser", "Username=yy&Password=Yy-Made-Pass-123&"
             "Role=monitor%0D&PasswordNeverExpires=true", false, control("Role", "%0D")},
            {"a NUL in the deleted name", "/management/deleteUser", "Username=zz%00anything", false, nul("Username")},
            {"a name field in any case", "/management/deleteUser", "USERNAME=zz%01", false,
             control("USERNAME", "%01")},
            {"an overlong NUL in a GSS principal", "/management/addGSSRoleMapping",
             "Type=User&Value=a%C0%80b&Role=monitor", false, notText("Value", "%C0%80", 1)},
            {"an overlong slash in a GSS principal", "/management/addGSSRoleMapping",
             "Type=User&Value=a%C0%AFb&Role=monitor", false, notText("Value", "%C0%AF", 1)},
            {"bytes of no character in a GSS principal", "/management/addGSSRoleMapping",
             "Type=User&Value=a%FF%FEb&Role=monitor", false, notText("Value", "%FF%FE", 1)},
            {"an overlong NUL in an account's name", "/management/addUser", "Username=a%C0%80b" + add, false,
             notText("Username", "%C0%80", 1)},
            {"a UTF-8 name cut short", "/management/addUser", "Username=ab%C3" + add, false,
             notText("Username", "%C3", 2)},
            {"a NUL on the Add User page", "/QumoConfig/AddUser", "Username=yy%00top" + pageAdd, true,
             sitePage(nul("Username"), "/QumoConfig/Main", "Back to QUMO Config Page")},
            {"a NUL on the Delete User page", "/QumoConfig/DeleteUser",
             "Username=zz%00anything&Scope=1&SecurityToken=" + value, true,
             sitePage(nul("Username"), "/QumoConfig/Main", "Back to QUMO Config Page")},
            {"an encoded surrogate on the GSS page", "/QumoConfig/AddGSSRoleMapping",
             "Type=1&Value=D%5Cx%ED%A0%80&Role=monitor&SecurityToken=" + value, true,
             sitePage(notText("Value", "%ED%A0%80", 3), "/QumoConfig/Main", "Back to QUMO Config Page")},
            {"a control character on the setup site", "/qumosetup/addaccount",
             "NewUsername=yy%02&NewPassword=Yy-Made-Pass-123&ConfirmPassword=Yy-Made-Pass-123&SecurityToken=" + value +
                 "&Language=",
             true, sitePage(control("NewUsername", "%02"), "/qumosetup", "Back to the Setup Page")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Call call = c.page ? page : Call();
            if (!c.page)
                call.credentials = admin(s);
            call.data = c.data;
            const Reply r = send(s, c.path, call);
            EXPECT_EQ(400, r.status);
            EXPECT_EQ(c.page ? "text/html; charset=utf-8" : "text/plain; charset=utf-8", header(r.head, "Content-Type"));
            EXPECT_EQ(c.page ? c.text : c.text + "\n", r.body);
        }
        // Nothing was done, by other roads.
        EXPECT_EQ(usersBefore, manage(s, "listUsers", "").body);
        if (legacy) {
            EXPECT_EQ(accountsBefore, wxn_test::readFile(accountsFile));
        } else {
            EXPECT_EQ(rolesBefore, wxn_test::readFile(rolesStore));
        }
        EXPECT_EQ(401, send(s, "/cimom", cimCall("yy:Yy-Made-Pass-123")).status);
        EXPECT_EQ(200, send(s, "/cimom", cimCall("zz:Zz-Kept-Pass-123")).status);
        // The page session goes on.
        EXPECT_EQ(200, send(s, "/QumoConfig/Main", page).status);
    });
}


// The refusals made before a page or call runs say what happened and what
// to do: a GET whose query holds a password (405, "Allow: POST") and a post
// another site made (403), on the pages (with the way back to the site's
// main page) and the management calls (plain text) alike; nothing is done.
TEST(AdminAccessEndToEnd, RefusalsBeforeAPageSayWhatHappenedAndWhatToDo)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    const std::string own = "https://127.0.0.1:" + std::to_string(s.httpsPort);
    const std::string secret =
        "\", and a password travels only in the body of a POST, never in an address, which logs and browser "
        "histories keep. Send the fields as a form body by POST.";
    const std::string crossSite = ", and another site's form may not act in the name of this server's user. Open "
                                  "the page at " + own + " and send its form from there.";
    const auto page = [](const char* title, const std::string& text, const char* back, const char* backText) {
        return std::string("<!DOCTYPE html>\n<html><head><title>") + title + "</title></head><body>\n<h2>" + title +
               "</h2>\n<p>" + std::regex_replace(text, std::regex("\""), "&quot;") + "</p>\n<p><a href=\"" + back +
               "\">" + backText + "</a></p>\n</body></html>\n";
    };
    const std::string add = "Username=crossmade&Password=Cross-Made-Pass-1&Role=monitor&PasswordNeverExpires=true";
    const struct {
        const char* name;
        std::string path;
        std::string data;
        std::string extra;
        int status;
        std::string body;
        const char* type;
    } cases[] = {
        {"a password in the query of a page", "/QumoConfig/WebLogin?Username=admin&Password=x", "", "", 405,
         page("Method Not Allowed", "Nothing was done: the query of this address holds the field \"Password" + secret,
              "/QumoConfig/Main", "Back to QUMO Config Page"),
         "text/html; charset=utf-8"},
        {"a pass phrase in the query of a setup page", "/qumosetup/login?passPhrase=x", "", "", 405,
         page("Method Not Allowed", "Nothing was done: the query of this address holds the field \"passPhrase" + secret,
              "/qumosetup", "Back to the Setup Page"),
         "text/html; charset=utf-8"},
        {"a password in the query of a call", "/management/changePassword?NewPassword=x", "", "", 405,
         "Nothing was done: the query of this address holds the field \"NewPassword" + secret + "\n",
         "text/plain; charset=utf-8"},
        {"a page posted from another origin", "/QumoConfig/AddUser", add, "-H 'Origin: https://evil.example'", 403,
         page("Forbidden", "Nothing was done: the request was sent from another site (Origin https://evil.example)" +
                               crossSite,
              "/QumoConfig/Main", "Back to QUMO Config Page"),
         "text/html; charset=utf-8"},
        {"a support page posted cross-site", "/QumoDebug/stop", "x=1", "-H 'Sec-Fetch-Site: cross-site'", 403,
         page("Forbidden", "Nothing was done: the request was sent from another site (Sec-Fetch-Site: cross-site)" +
                               crossSite,
              "/QumoDebug", "Back to debug menu"),
         "text/html; charset=utf-8"},
        {"a call posted from another origin", "/management/addUser", add, "-H 'Origin: https://evil.example'", 403,
         "Nothing was done: the request was sent from another site (Origin https://evil.example)" + crossSite + "\n",
         "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call call;
        call.credentials = admin(s);
        call.data = c.data;
        call.extra = c.extra;
        const Reply r = send(s, c.path, call);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.body, r.body);
        EXPECT_EQ(c.type, header(r.head, "Content-Type"));
        EXPECT_EQ("close", header(r.head, "Connection"));
        if (c.status == 405) {
            EXPECT_EQ("POST", header(r.head, "Allow"));
        }
    }
    EXPECT_EQ("admin\n", manage(s, "listUsers", "").body);
    EXPECT_TRUE(s.server().running());
}

// Removal follows the rule that giving a role follows: a security
// administrator deletes no administrator and no account deletes itself;
// every role changes its own password with the current one; the
// administration site's unknown pages are not there (404).
TEST(AdminAccessEndToEnd, RemovalStaysWithinTheCallersRightsAndOwnPasswordsChange)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
    addAccount(s, "keptadm", "Kept-Adm1n-Pass", "administrator");
    addAccount(s, Monitor, MonitorPassword, "monitor");
    const std::string secCredentials = std::string(SecAdmin) + ":" + SecAdminPassword;

    const struct {
        const char* account;
        const char* reason;
    } refused[] = {
        {"keptadm", "Access Denied: the role \"administrator\" of \"keptadm\" holds rights that the role of "
                    "\"e2esecadmin\" does not hold\n"},
        {SecAdmin, "Access Denied: an account cannot remove itself\n"},
    };
    for (const auto& c : refused) {
        Call call;
        call.credentials = secCredentials;
        call.data = std::string("Username=") + c.account;
        const Reply r = send(s, "/management/deleteUser", call);
        EXPECT_EQ(403, r.status) << c.account;
        EXPECT_EQ(std::string("Error: Delete User Operation Failed\n\nReason: ") + c.reason, r.body) << c.account;
    }
    EXPECT_EQ("admin\n" + std::string(SecAdmin) + "\nkeptadm\n" + Monitor + "\n", manage(s, "listUsers", "").body);
    EXPECT_EQ(200, send(s, "/cimom", cimCall("keptadm:Kept-Adm1n-Pass")).status);
    const Reply done = manage(s, "deleteUser", "Username=keptadm");
    EXPECT_EQ(200, done.status) << done.body;
    EXPECT_EQ("\"keptadm\" deleted from QUMO User List", done.body);

    // The monitor's own password, with the current one; not another's.
    Call own;
    own.credentials = std::string(Monitor) + ":" + MonitorPassword;
    own.data = std::string("Username=") + SecAdmin + "&CurrentPassword=" + SecAdminPassword + "&NewPassword=x-Pass-1";
    EXPECT_EQ(403, send(s, "/management/changePassword", own).status);
    own.data = std::string("Username=") + Monitor + "&CurrentPassword=" + MonitorPassword + "&NewPassword=Mon-Own-Pass-3";
    const Reply changed = send(s, "/management/changePassword", own);
    EXPECT_EQ(200, changed.status) << changed.body;
    EXPECT_EQ(std::string("Password changed for user \"") + Monitor + "\"", changed.body);
    EXPECT_EQ(200, send(s, "/cimom", cimCall(std::string(Monitor) + ":Mon-Own-Pass-3")).status);
    EXPECT_EQ(401, send(s, "/cimom", cimCall(std::string(Monitor) + ":" + MonitorPassword)).status);

    wxn_test::ScratchDir jars;
    Call page;
    page.credentials = admin(s);
    page.jar = jars.path() + "/admin";
    ASSERT_FALSE(pageSession(s, page, "admin", s.adminPassword, "/QumoConfig/DeleteUserPage").empty());
    const Reply missing = send(s, "/QumoConfig/NoSuchPage", page);
    EXPECT_EQ(404, missing.status);
    EXPECT_EQ("<!DOCTYPE html>\n<html><head><title>Page Not Found</title></head><body>\n<h2>Page Not Found</h2>\n"
              "<p>The administration site has no page \"/QumoConfig/NoSuchPage\".</p>\n"
              "<p><a href=\"/QumoConfig/Main\">Back to QUMO Config Page</a></p>\n</body></html>\n",
              missing.body);
    // The CIM-XML calls above name root/cimv2, which the shipped
    // configuration does not have: the client's mistake, no error line.
    const std::string log = servertest::serverLog(s.run);
    EXPECT_FALSE(contains(log, "Invalid namespace")) << log;
}

namespace {

const char Ada[] = "e2eada";
const char AdaPassword[] = "Ada-e2e-Pass-1234";

// The test provider of the toolkit manager's tests (KTU_Admin and
// KTU_Mappings over the loaded manager's interfaces, with the caller's
// token): the CIM-XML road to the user and role changes.
void installUserProvider(const std::string& conf)
{
    const std::string dir = servertest::buildDir() + "/source/qumo-addons/SecurityPlugins/Kesto/test/provider/";
    for (const char* file : {"KestoTestUserProvider_prg.xml", "KestoTestUserProvider_Roles.xml"})
        servertest::writeFile(conf + "/../providers/" + file, wxn_test::readFile(dir + file));
}

// A method of the test provider's instance, by wbemcli over HTTP.
std::string ktu(const SetupServer& s, const std::string& credentials, const std::string& object,
                const std::string& method)
{
    return servertest::run("timeout 30 wbemcli cm " +
                           servertest::quoted("http://" + credentials + "@127.0.0.1:" + std::to_string(s.httpPort) +
                                              "/root/kestotest:" + object) +
                           " " + servertest::quoted(method) + " 2>&1");
}

std::string accessDenied(const std::string& reason)
{
    return "*\n* wbemcli: Cim: (2) CIM_ERR_ACCESS_DENIED: Access to a CIM resource is not available to the client. (" +
           reason + ")\n*\n";
}

std::string managementRefusal(const std::string& heading, const std::string& reason)
{
    return "Error: " + heading + "\n\nReason: " + reason + "\n";
}

}  // namespace

// A security administrator changes nothing of an administrator under
// either security manager, by any road: the pages, the management calls
// and CIM-XML to the user and role methods; each refusal says why, and
// afterwards the administrators' passwords, roles and expiry, the
// accounts and the password quality are as they were. The pages do not
// offer it: the Modify User list names only the accounts the role may
// change, an administrator's own page and the password quality are shown
// without a form.
TEST(AdminAccessEndToEnd, NoLesserRoleChangesAnAdministratorByAnyRoad)
{
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy_security" : "kesto_security");
        SetupServer s(legacy ? "legacy_security" : "kesto_security", installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        addAccount(s, SecAdmin, SecAdminPassword, "securityadministrator");
        addAccount(s, Ada, AdaPassword, "administrator");
        addAccount(s, Monitor, MonitorPassword, "monitor");
        const std::string sec = std::string(SecAdmin) + ":" + SecAdminPassword;
        const std::string adminCredentials = admin(s);
        const std::string qualityBefore = ktu(s, adminCredentials, "KTU_Admin.Id=\"users\"", "GetPasswordQuality");
        // Why, as each manager words it, after the toolkit manager's
        // operation text.
        auto why = [&](const std::string& operation, const std::string& reason) {
            return (legacy ? std::string() : operation) + "Access Denied: " + reason;
        };
        const std::string adaHeld = std::string("the role \"administrator\" of \"") + Ada +
                                    "\" holds rights that the role of \"" + SecAdmin + "\" does not hold";
        const std::string adminHeld = std::string("the role \"administrator\" of \"admin\" holds rights that the role "
                                                  "of \"") + SecAdmin + "\" does not hold";
        const std::string grants = std::string("the role \"administrator\" grants rights that the role of \"") +
                                   SecAdmin + "\" does not hold";
        const std::string qualityBinds = "the password quality binds every local account, \"admin\" too: " + adminHeld;
        // An administrator made a monitor: the role asked for, then the
        // one it had.
        const std::string adaDemoted = std::string("the role \"monitor\" grants rights that the role of \"") + SecAdmin +
                                       "\" does not hold, and " + adaHeld;

        // The management calls.
        struct ManagementCase {
            const char* call;
            std::string fields;
            std::string answer;
        };
        std::vector<ManagementCase> management = {
            {"changePassword",
             std::string("Username=") + Ada + "&CurrentPassword=" + AdaPassword + "&NewPassword=Weak-Pass-0001",
             managementRefusal("Change Password Operation Failed", why("Change password failed: ", adaHeld))},
            {"deleteUser", std::string("Username=") + Ada,
             managementRefusal("Delete User Operation Failed", why("Delete user failed: ", adaHeld))},
            {"addUser", "Username=e2emade&Password=Made-Pass-1234&Role=administrator&PasswordNeverExpires=true",
             managementRefusal("Add User Operation Failed", why("Create user failed: ", grants))},
        };
        if (!legacy) {
            management.push_back({"modifyUser", "Username=admin&PasswordNeverExpires=false",
                                  managementRefusal("Modify User Operation Failed",
                                                    "Set password age failed: Access Denied: " + adminHeld)});
            management.push_back({"changeUserRole", std::string("Username=") + Ada + "&NewRole=monitor",
                                  managementRefusal("Change User Role Operation Failed",
                                                    "Change role failed: Access Denied: " + adaDemoted)});
        }
        for (const auto& c : management) {
            Call call;
            call.credentials = sec;
            call.data = c.fields;
            const Reply r = send(s, std::string("/management/") + c.call, call);
            EXPECT_EQ(403, r.status) << c.call;
            EXPECT_EQ(c.answer, r.body) << c.call;
        }

        // CIM-XML to the user and role methods.
        std::vector<std::pair<std::string, std::string> > cim = {
            {std::string("ChangePassword.Name=") + Ada + ",Old=" + AdaPassword + ",New=Weak-Pass-0002",
             accessDenied(why("Change password failed: ", adaHeld))},
            {std::string("DeleteUser.Name=") + Ada, accessDenied(why("Delete user failed: ", adaHeld))},
            {"CreateUser.Name=e2emade,Password=Made-Pass-1234,Role=administrator",
             accessDenied(why("Create user failed: ", grants))},
        };
        if (!legacy) {
            cim.push_back({"SetPasswordAge.Name=admin,Age=-1",
                           accessDenied("Set password age failed: Access Denied: " + adminHeld)});
            cim.push_back({"SetPasswordQuality.ExpireAfter=1,MinimumLength=1,MaximumLength=64,Special=false,"
                           "AlphaNumeric=false,MixedCase=false,Count=0",
                           accessDenied("Setting password quality failed: Access Denied: " + qualityBinds)});
            cim.push_back({std::string("ChangeUserRole.Name=") + Ada + ",Role=monitor",
                           accessDenied("Change role failed: Access Denied: " + adaDemoted)});
        }
        for (const auto& c : cim)
            EXPECT_EQ(c.second, ktu(s, sec, "KTU_Admin.Id=\"users\"", c.first)) << c.first;
        if (!legacy) {
            EXPECT_EQ(accessDenied("mapGroup failed: Access Denied: " + grants),
                      ktu(s, sec, "KTU_Mappings.Id=\"mappings\"", "MapGSS.Name=staff,Type=0,Roles=administrator"));
        }

        // The pages, in the security administrator's session.
        wxn_test::ScratchDir jars;
        Call page;
        page.credentials = sec;
        page.jar = jars.path() + "/sec";
        const std::string value = pageSession(s, page, SecAdmin, SecAdminPassword, "/QumoConfig/ChangePasswordPage");
        ASSERT_FALSE(value.empty());
        const struct {
            const char* action;
            std::string fields;
            std::string block;
        } posts[] = {
            {"/QumoConfig/ChangePassword",
             std::string("Username=") + Ada + "&CurrentPassword=" + AdaPassword +
                 "&NewPassword=Weak-Pass-0003&ConfirmNewPassword=Weak-Pass-0003",
             errorBlock("Change Password Operation Failed", why("Change password failed: ", adaHeld))},
            {"/QumoConfig/DeleteUser", std::string("Username=") + Ada + "&Scope=1",
             errorBlock("Delete User Operation Failed", why("Delete user failed: ", adaHeld))},
        };
        for (const auto& p : posts) {
            page.data = p.fields + "&SecurityToken=" + value;
            const Reply r = send(s, p.action, page);
            EXPECT_EQ(200, r.status) << p.action;
            EXPECT_EQ(std::vector<std::string>{p.block}, errorBlocks(r.body)) << p.action << "\n" << r.body;
        }
        page.data.clear();
        if (!legacy) {
            EXPECT_EQ(std::vector<std::string>{SecAdmin},
                      options(send(s, "/QumoConfig/ModifyUserPageList", page).body, "Username"));
            const std::string denied = errorBlock("Modify user page Failed", "Access Denied: " + adminHeld);
            Reply r = send(s, "/QumoConfig/ModifyUserPage?Username=admin", page);
            EXPECT_EQ(std::vector<std::string>{denied}, errorBlocks(r.body)) << r.body;
            EXPECT_FALSE(contains(r.body, "action=\"/QumoConfig/ModifyUser\"")) << r.body;
            page.data = "Username=admin&Scope=1&PasswordNeverExpires=false&SecurityToken=" + value;
            r = send(s, "/QumoConfig/ModifyUser", page);
            EXPECT_EQ(std::vector<std::string>{denied}, errorBlocks(r.body)) << r.body;
            page.data.clear();
            const std::string shown =
                "<hr> <font size=\"3\"><b>The password quality is shown, not offered for change: " +
                escaped(qualityBinds) + ".</b></font><br /><hr>";
            r = send(s, "/QumoConfig/ChangeLocalDirectorySettingsPage", page);
            EXPECT_TRUE(contains(r.body, shown)) << r.body;
            EXPECT_EQ(std::vector<std::string>{}, errorBlocks(r.body)) << r.body;
            EXPECT_FALSE(contains(r.body, "<form")) << r.body;
            page.data = "PasswordExpiresAfter=1&MinPasswordLength=1&MaxPasswordLength=64&PasswordCount=0&"
                        "SpecCharsRequired=false&AlphaNumMixRequired=false&MixedCaseRequired=false&SecurityToken=" +
                        value;
            r = send(s, "/QumoConfig/ChangeLocalDirectorySettings", page);
            EXPECT_EQ(std::vector<std::string>{errorBlock("Change LocalDirectory settings Operation Failed",
                                                          "Setting password quality failed: Access Denied: " +
                                                              qualityBinds)},
                      errorBlocks(r.body))
                << r.body;
            page.data.clear();
        }

        // Nothing was changed: the accounts, their passwords and roles, the
        // administrator's expiry, the password quality.
        EXPECT_EQ(legacy ? "admin\n" + std::string(SecAdmin) + "\n" + Ada + "\n" + Monitor + "\n"
                         : "admin\n" + std::string(Ada) + "\n" + Monitor + "\n" + SecAdmin + "\n",
                  manage(s, "listUsers", "").body);
        EXPECT_EQ(200, send(s, "/cimom", cimCall(std::string(Ada) + ":" + AdaPassword)).status);
        EXPECT_EQ(200, send(s, "/cimom", cimCall(adminCredentials)).status);
        if (!legacy) {
            EXPECT_EQ("Password never expires\n", manage(s, "getPasswordExpiration", "Username=admin").body);
            EXPECT_EQ("administrator\n", manage(s, "listUserRoles", std::string("Username=") + Ada).body);
            EXPECT_EQ(qualityBefore, ktu(s, adminCredentials, "KTU_Admin.Id=\"users\"", "GetPasswordQuality"));
            EXPECT_EQ("127.0.0.1:" + std::to_string(s.httpPort) +
                          "/root/kestotest:KTU_Mappings.Id=\"mappings\" GSSRoles: \n",
                      ktu(s, adminCredentials, "KTU_Mappings.Id=\"mappings\"", "GSSRoles.Name=staff,Type=0"));
            // The administrator may.
            EXPECT_EQ("\"" + std::string(Ada) + "\" successfully modified",
                      manage(s, "modifyUser", std::string("Username=") + Ada + "&PasswordNeverExpires=false").body);
        }
    }
}

namespace {

const char AnotherWay[] = " written another way (names that differ only in letter case or in the form of their "
                          "letters are one): choose another name.";

// The changes of the change log, in order, each line after its time,
// thread and severity.
std::vector<std::string> changeLines(const SetupServer& s)
{
    std::vector<std::string> lines;
    const std::string log = wxn_test::readFile(s.run + "/logs/securitychanges.txt");
    const std::string mark = "-I- SecurityChange: ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        lines.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return lines;
}

}  // namespace

// No new account passes for another, under either security manager and by
// every road (the management call, the Add User page, CIM-XML to the user
// methods): "SEC" beside "sec", "admin " and " admin", a dotless "admın";
// the refusal says why, and only the accounts made are there and log in.
TEST(AccountNamesEndToEnd, NoNewAccountPassesForAnotherUnderEitherManager)
{
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy_security" : "kesto_security");
        SetupServer s(legacy ? "legacy_security" : "kesto_security", installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        addAccount(s, "sec", "Sec-e2e-Pass-1234", "monitor");
        // The manager's words for a name taken, and the form's refused by
        // the pages before the manager is asked.
        const auto taken = [&](const std::string& name, const std::string& other) {
            return (legacy ? std::string("The specified user already exists. The name \"")
                           : std::string("Create user failed: the name \"")) +
                   name + "\" is that of the user \"" + other + "\"" + AnotherWay;
        };
        const struct {
            std::string name;
            std::string reason;
        } cases[] = {
            {"SEC", taken("SEC", "sec")},
            {"adm\xc4\xb1n", taken("adm\xc4\xb1n", "admin")},
            {"admin ", "The name \"admin \" ends with white space: give it without."},
            {" admin", "The name \" admin\" begins with white space: give it without."},
        };
        wxn_test::ScratchDir jars;
        Call page;
        page.credentials = admin(s);
        page.jar = jars.path() + "/admin";
        const std::string value = pageSession(s, page, "admin", s.adminPassword, "/QumoConfig/AddUserPage");
        ASSERT_FALSE(value.empty());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::string encoded;
            for (unsigned char ch : c.name)
                encoded += ch == ' ' ? std::string("%20") : std::string(1, static_cast<char>(ch));
            const Reply api = manage(s, "addUser", "Username=" + encoded + "&Password=Made-e2e-Pass-1234&Role=monitor"
                                                   "&PasswordNeverExpires=true");
            EXPECT_EQ(400, api.status);
            EXPECT_EQ("Error: Add User Operation Failed\n\nReason: " + c.reason + "\n", api.body);
            page.data = "Username=" + encoded + "&Password=Made-e2e-Pass-1234&ReEnterPassword=Made-e2e-Pass-1234"
                        "&Role=monitor&Scope=1&PasswordNeverExpires=true&SecurityToken=" + value;
            const Reply form = send(s, "/QumoConfig/AddUser", page);
            EXPECT_EQ(200, form.status);
            EXPECT_EQ(std::vector<std::string>{errorBlock("Add User Operation Failed", c.reason)},
                      errorBlocks(form.body))
                << form.body;
        }
        page.data.clear();
        // CIM-XML reaches the manager alone: its words.
        EXPECT_EQ("*\n* wbemcli: Cim: (1) CIM_ERR_FAILED: A general error occurred that is not covered by a more "
                      "specific error code. (" + taken("SEC", "sec") + ")\n*\n",
                  ktu(s, admin(s), "KTU_Admin.Id=\"users\"", "CreateUser.Name=SEC,Password=Made-e2e-Pass-1234,Role=monitor"));
        // Only the accounts made are there, and only they log in.
        EXPECT_EQ("admin\nsec\n", manage(s, "listUsers", "").body);
        for (const char* name : {"SEC", "adm\xc4\xb1n"})
            EXPECT_EQ(401, send(s, "/cimom", cimCall(std::string(name) + ":Made-e2e-Pass-1234")).status) << name;
        EXPECT_EQ(200, send(s, "/cimom", cimCall("sec:Sec-e2e-Pass-1234")).status);
    }
}

// Every change is one line of the change log naming what changed, who
// changed it and from which client, under either security manager and by
// every road: the management calls, the pages, CIM-XML to the user
// methods; a setting changed on a page too. Nothing else is in the log
// but what the first start made.
TEST(SecurityChangesEndToEnd, EveryChangeIsOneLineNamingWhatWhoAndWhereOnEveryRoad)
{
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy_security" : "kesto_security");
        SetupServer s(legacy ? "legacy_security" : "kesto_security", installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        const std::vector<std::string> firstStart = changeLines(s);
        ASSERT_FALSE(firstStart.empty());
        EXPECT_EQ(std::string("Account \"admin\" created with the role \"administrator\"") +
                      (legacy ? "" : ", its password never to expire") + ", by the server itself",
                  firstStart.back());

        Call api;
        api.credentials = admin(s);
        api.extra = "--interface 127.0.0.2";
        api.data = "Username=chg.api&Password=Chg-e2e-Pass-1234&Role=monitor&PasswordNeverExpires=true";
        ASSERT_EQ(200, send(s, "/management/addUser", api).status);

        wxn_test::ScratchDir jars;
        Call page;
        page.credentials = admin(s);
        page.jar = jars.path() + "/admin";
        page.extra = "--interface 127.0.0.3";
        std::string value = pageSession(s, page, "admin", s.adminPassword, "/QumoConfig/AddUserPage");
        ASSERT_FALSE(value.empty());
        page.data = "Username=chg.page&Password=Chg-e2e-Pass-1234&ReEnterPassword=Chg-e2e-Pass-1234&Role=manager"
                    "&Scope=1&PasswordNeverExpires=false&SecurityToken=" + value;
        ASSERT_TRUE(contains(send(s, "/QumoConfig/AddUser", page).body, "User \"chg.page\" added to Qumo User List"));
        page.data.clear();
        value = setuptest::formToken(send(s, "/QumoConfig/LoggingOptions", page).body);
        page.data = "LogID=CIMOMLOG&LogSeverity=WEXA_WARNING&SecurityToken=" + value;
        ASSERT_TRUE(contains(send(s, "/QumoConfig/LogOptions", page).body, "Log settings applied successfully"));

        EXPECT_EQ("127.0.0.1:" + std::to_string(s.httpPort) + "/root/kestotest:KTU_Admin.Id=\"users\" CreateUser: 0\n",
                  ktu(s, admin(s), "KTU_Admin.Id=\"users\"", "CreateUser.Name=chg.cim,Password=Chg-e2e-Pass-1234,Role=monitor"));
        api.data = "Username=chg.api";
        ASSERT_EQ(200, send(s, "/management/deleteUser", api).status);

        std::vector<std::string> changes = changeLines(s);
        changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(firstStart.size()));
        // The first HTTPS connection made the server's certificate.
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ("The server's first TLS key and certificate made, a self-signed pair for \"localhost\", by the "
                  "server itself",
                  changes.front());
        changes.erase(changes.begin());
        const std::string never = legacy ? "" : ", its password never to expire";
        EXPECT_EQ((std::vector<std::string>{
                      "Account \"chg.api\" created with the role \"monitor\"" + never +
                          ", by user \"admin\" from client 127.0.0.2",
                      "Account \"chg.page\" created with the role \"manager\", by user \"admin\" from client 127.0.0.3",
                      "Severity of the server log changed from \"WEXA_INFORMATION\" to \"WEXA_WARNING\", by user "
                      "\"admin\" from client 127.0.0.3",
                      "Account \"chg.cim\" created with the role \"monitor\", by user \"admin\" from client 127.0.0.1",
                      "Account \"chg.api\" deleted, by user \"admin\" from client 127.0.0.2"}),
                  changes);
    }
}
