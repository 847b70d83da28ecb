// The real program qumo on a run directory made by make-run-config (the
// shipped configuration with the legacy security manager), driven with
// curl as a browser would (cookie jar, form posts) and as a program would
// (the management interface with Basic credentials): the login and main
// pages, the user, password, password-quality and local-IP pages, the nine
// management calls with their answers and refusals in words, a monitor refused
// everywhere, forged and cross-site posts acting on nothing, markup
// escaped, the table of bad requests each getting one complete answer, and
// no password, session token or anti-forgery value in any log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "SetupWebTestServer.h"

namespace {

using servertest::contains;

using servertest::Server;

const char MonitorUser[] = "e2emonitor";
const char MonitorPassword[] = "Mon1tor-e2e-Pass";

std::string base64(const std::string& in)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {table[v >> 18], table[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
    }
    return out;
}

struct Reply {
    int status = 0;
    std::string statusLine;
    std::map<std::string, std::string> headers;  // lower-case names, last value
    std::vector<std::string> cookies;            // every Set-Cookie value
    std::string body;
    std::string redirectedFrom;  // the address of a "303 See Other" followed
};

// The setup web provider's server: one per test program.
class SetupWebServer {
public:
    explicit SetupWebServer(const std::string& plugin = "legacy_security")
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        int status = -1;
        conf = servertest::run("QUMO_SECURITY_PLUGIN=" + plugin + " QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) + " bash " +
                                   servertest::quoted(servertest::buildDir() + "/source/scripts/make-run-config") + " " +
                                   servertest::quoted(dir()) + " " + std::to_string(httpPort) + " " +
                                   std::to_string(httpsPort) + " 2>&1",
                               &status);
        if (!conf.empty())
            conf.pop_back();
        if (status != 0)
            return;
        // The quarantine list is kept in its file.
        std::string qumo = wxn_test::readFile(conf + "/QUMO_settings.xml");
        const size_t end = qumo.rfind("</QumoSettings>");
        if (end == std::string::npos)
            return;
        qumo.insert(end, "  <QumoSetting Name=\"LocalIPFilteringPersistence\" Type=\"boolean\" Value=\"true\"/>\n");
        servertest::writeFile(conf + "/QUMO_settings.xml", qumo);
        restart({});
    }
    // Starts the server afresh on the run directory, with more environment.
    void restart(const std::vector<std::pair<std::string, std::string>>& env)
    {
        stop();
        server.reset(new Server(conf, dir(), env));
        started = cimomtest::waitUntil(
                      [&] {
                          return !server->running() ||
                                 contains(server->output(), "-I- QUMO is ready to answer requests on ");
                      },
                      120) &&
                  server->running();
        // The server writes the administrator's first password at start.
        adminPassword = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        if (!adminPassword.empty() && adminPassword.back() == '\n')
            adminPassword.pop_back();
    }
    ~SetupWebServer() { stop(); }
    // How the server ended and what its sanitizer reported are read
    // before the scratch directory goes.
    void stop()
    {
        if (server && server->running()) {
            EXPECT_EQ(qumo_test::TERMINATED_STATUS, server->terminate()) << diagnostics();
        }
        server.reset();
    }
    std::string dir() const { return _scratch.path(); }
    // The sites are served over TLS only.
    std::string base() const { return "https://127.0.0.1:" + std::to_string(httpsPort); }
    std::string admin() const { return "admin:" + adminPassword; }
    std::string diagnostics() const
    {
        return conf + "\n" + (server ? server->output() : std::string()) + servertest::serverLog(dir());
    }

    int httpPort = 0;
    int httpsPort = 0;
    std::string conf;
    std::string adminPassword;
    bool started = false;
    std::unique_ptr<Server> server;

private:
    wxn_test::ScratchDir _scratch;
};

SetupWebServer* web = nullptr;
// Every secret the run used, looked for in the logs at the end.
std::set<std::string> secrets;

Reply parseReply(const std::string& head, const std::string& body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    std::istringstream in(head);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.compare(0, 5, "HTTP/") == 0) {
            // Only the last answer's head counts (curl may show a 100).
            r.statusLine = line;
            r.headers.clear();
            r.cookies.clear();
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        if (name == "set-cookie")
            r.cookies.push_back(value);
        r.headers[name] = value;
    }
    return r;
}

// A browser: Basic credentials for the server's own check, a cookie jar.
class Browser {
public:
    explicit Browser(const std::string& credentials) : _credentials(credentials) {}

    Reply get(const std::string& path, const std::string& extra = "") { return send("GET", path, "", extra); }
    // As a browser posts: a "303 See Other" is followed by a GET of its
    // address.
    Reply post(const std::string& path, const std::string& body, const std::string& extra = "")
    {
        const Reply posted = send("POST", path, body, extra);
        const auto location = posted.headers.find("location");
        if (posted.status != 303 || location == posted.headers.end())
            return posted;
        Reply shown = get(location->second, extra);
        shown.redirectedFrom = location->second;
        return shown;
    }
    Reply send(const std::string& method, const std::string& path, const std::string& body,
               const std::string& extra)
    {
        const std::string head = _scratch.path() + "/head";
        const std::string out = _scratch.path() + "/body";
        const std::string jar = _scratch.path() + "/jar";
        std::string command = "curl -s -k --max-time 30 -X " + method + " -D " + servertest::quoted(head) + " -o " + servertest::quoted(out) +
                              " -b " + servertest::quoted(jar) + " -c " + servertest::quoted(jar) + " -w '%{http_code}' -u " +
                              servertest::quoted(_credentials) + " " + extra;
        if (method == "POST") {
            const std::string bodyFile = _scratch.path() + "/post";
            servertest::writeFile(bodyFile, body);
            command += " -H 'Content-Type: application/x-www-form-urlencoded' --data-binary @" + servertest::quoted(bodyFile);
        }
        const int status = atoi(servertest::run(command + " " + servertest::quoted(web->base() + path) + " 2>/dev/null").c_str());
        Reply r = parseReply(wxn_test::readFile(head), wxn_test::readFile(out), status);
        for (const std::string& c : r.cookies) {
            const size_t eq = c.find('=');
            const std::string value = c.substr(eq + 1, c.find(';') - eq - 1);
            if (!value.empty())
                secrets.insert(value);
        }
        return r;
    }
    // The anti-forgery value of the page's form.
    static std::string formValue(const Reply& page)
    {
        static const std::regex field("<input type=\"hidden\" name=\"SecurityToken\" value=\"([0-9a-f]{32})\">");
        std::smatch m;
        if (!std::regex_search(page.body, m, field))
            return "";
        secrets.insert(m[1].str());
        return m[1].str();
    }
    Reply login(const std::string& user, const std::string& password)
    {
        secrets.insert(password);
        return post("/QumoConfig/WebLogin", "Username=" + user + "&Password=" + password + "&Language=");
    }

private:
    std::string _credentials;
    wxn_test::ScratchDir _scratch;
};

// A management call with Basic credentials.
Reply manage(const std::string& credentials, const std::string& call, const std::string& body,
             const std::string& method = "POST")
{
    // Calls without fields go by GET.
    Browser b(credentials);
    return b.send(body.empty() ? "GET" : method, "/management/" + call, body, "");
}

// The refusal of a call the caller's role does not hold.
std::string lacksRight(const std::string& user, const std::string& call, const std::string& member)
{
    return "The role of the account \"" + user + "\" does not hold the right QumoConfig." + member + ", which /management/" +
           call + " needs. GET /management lists the calls this account may make.\n";
}

class SetupWebEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        web = new SetupWebServer();
        if (web->started)
            manage(web->admin(), "addUser",
                   std::string("Username=") + MonitorUser + "&Password=" + MonitorPassword +
                       "&Role=monitor&PasswordNeverExpires=true");
        secrets.insert(web->adminPassword);
        secrets.insert(MonitorPassword);
    }
    static void TearDownTestSuite()
    {
        delete web;
        web = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(web != nullptr && web->started) << (web ? web->diagnostics() : ""); }
};

TEST_F(SetupWebEndToEnd, LoginOpensASessionInAStrictCookie)
{
    Browser b(web->admin());
    Reply form = b.get("/QumoConfig");
    EXPECT_EQ(200, form.status) << form.body;
    EXPECT_TRUE(contains(form.body, "<form method=POST action=\"/QumoConfig/WebLogin\">"));
    EXPECT_EQ("DENY", form.headers["x-frame-options"]);

    const Reply refused = b.login("admin", "wrong-password");
    EXPECT_EQ(200, refused.status);
    EXPECT_TRUE(refused.cookies.empty());
    EXPECT_TRUE(contains(refused.body, "Please log in."));

    const Reply main = b.login("admin", web->adminPassword);
    ASSERT_EQ(200, main.status) << main.body;
    ASSERT_EQ(1u, main.cookies.size());
    EXPECT_TRUE(std::regex_match(main.cookies[0],
                                 std::regex("SecurityToken=[0-9A-Za-z]{16}; path=/; secure; HttpOnly; SameSite=Strict")))
        << main.cookies[0];
    EXPECT_TRUE(contains(main.body, "Logged in as admin<br />"));
    EXPECT_TRUE(contains(main.body, "QUMO Version 2.7.3.1.0.5D (Build Date &amp; Time: "));
    static const std::regex link("<a href=\"([^\"]*)\">");
    std::vector<std::string> links;
    for (std::sregex_iterator it(main.body.begin(), main.body.end(), link), end; it != end; ++it)
        links.push_back((*it)[1].str());
    // The legacy manager neither modifies accounts nor keeps password
    // rules, LDAP servers or OS-login mappings: their pages are not offered.
    const std::vector<std::string> expected = {
        "/QumoConfig/log",           "/QumoConfig/LoggingOptions",
        "/QumoConfig/AddUserPage",   "/QumoConfig/ChangePasswordPage",
        "/QumoConfig/DeleteUserPage", "/QumoConfig/ListUsers",
        "/QumoConfig/SecurityLog",   "/QumoConfig/IPFilteringPage",
        "/QumoConfig/LocalIPFilteringPage", "/QumoConfig/manageCertificates",
        "/QumoConfig/DynamicSettings", "/QumoConfig/Logout"};
    EXPECT_EQ(expected, links);
    EXPECT_FALSE(contains(main.body, "SecurityToken="));

    // Later pages come with the cookie, which each renewal replaces.
    const Reply again = b.get("/qumoconfig/main");
    EXPECT_EQ(200, again.status);
    EXPECT_TRUE(contains(again.body, "Logged in as admin<br />"));
    EXPECT_EQ(1u, again.cookies.size());
    EXPECT_EQ(404, b.get("/QumoConfig/Main/").status);

    // The reduced site's one page is the certificate store's, which the
    // legacy manager does not keep, and it says so.
    const size_t from = main.body.find("QUMO Version ");
    const std::string version = main.body.substr(from, main.body.find("<br />", from) - from);
    const Reply reduced = b.get("/QEQumoConfig/Main");
    EXPECT_EQ("<html><head><title>QE QUMO Administration Page</title></head><body><h2>QE QUMO Administration</h2>" +
                  version + "<br />Logged in as admin<br /><br /><br /><a href=\"/QEQumoConfig/Logout\">Logout</a>"
                  "<br /><p>The configured security manager keeps no certificate store: the store pages need the "
                  "toolkit security manager (setting PluginName of the category Security: kesto_security).</p>"
                  "</body></html>",
              reduced.body);

    // Over TLS the cookie is also marked secure.
    const std::string tls = servertest::run(
        "curl -s -k --max-time 30 -o /dev/null -D - -u " + servertest::quoted(web->admin()) + " --data-binary " +
        servertest::quoted("Username=admin&Password=" + web->adminPassword) + " https://127.0.0.1:" +
        std::to_string(web->httpsPort) + "/QumoConfig/WebLogin 2>&1");
    std::smatch secure;
    EXPECT_TRUE(std::regex_search(tls, secure, std::regex("Set-Cookie: SecurityToken=([0-9A-Za-z]{16}); path=/; "
                                                          "secure; HttpOnly; SameSite=Strict\r\n")))
        << tls;
    if (!secure.empty())
        secrets.insert(secure[1].str());

    // Logout ends the session and the cookie.
    const Reply out = b.get("/QumoConfig/Logout");
    EXPECT_EQ(200, out.status);
    ASSERT_EQ(1u, out.cookies.size());
    EXPECT_EQ("SecurityToken=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT; secure; HttpOnly; SameSite=Strict", out.cookies[0]);
    // After it every page of either site, shown or posted to, is that
    // site's login form, as a fresh browser gets it.
    Browser fresh(web->admin());
    const Reply loginForm = fresh.get("/QumoConfig");
    const Reply reducedLoginForm = fresh.get("/QEQumoConfig");
    ASSERT_EQ(200, loginForm.status);
    EXPECT_TRUE(contains(loginForm.body, "<form method=POST action=\"/QumoConfig/WebLogin\">Login<hr")) << loginForm.body;
    EXPECT_TRUE(contains(reducedLoginForm.body, "<form method=POST action=\"/QEQumoConfig/WebLogin\">Login<hr"))
        << reducedLoginForm.body;
    const struct {
        const char* method;
        const char* path;
        const Reply& expected;
    } afterLogout[] = {
        {"GET", "/QumoConfig/Main", loginForm},
        {"GET", "/QumoConfig/DynamicSettings", loginForm},
        {"GET", "/QumoConfig/AddUserPage", loginForm},
        {"POST", "/QumoConfig/ApplyDynamicSettings", loginForm},
        {"GET", "/qumoconfig/ListUsers", loginForm},
        {"GET", "/QEQumoConfig/Main", reducedLoginForm},
        {"GET", "/QEQumoConfig/manageCertificates", reducedLoginForm},
    };
    for (const auto& a : afterLogout) {
        const Reply r = b.send(a.method, a.path, "Category=QUMO&CimTransactionTimeout=5", "");
        EXPECT_EQ(200, r.status) << a.path;
        EXPECT_EQ(a.expected.body, r.body) << a.path;
    }
}

TEST_F(SetupWebEndToEnd, ManagementCallsAnswerInPlainText)
{
    const std::string admin = web->admin();
    secrets.insert("E2e-User-Pass1");
    secrets.insert("E2e-User-Pass2");
    Reply r = manage(admin, "addUser", "Username=e2euser&Password=E2e-User-Pass1&Role=Monitor&PasswordNeverExpires=TRUE");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("User \"e2euser\" added to Qumo User List", r.body);
    EXPECT_EQ("text/plain; charset=utf-8", r.headers["content-type"]);

    const std::string unsupported = "\n\nReason: Not supported by the configured security manager\n";
    // The legacy manager keeps no role lists of its own.
    r = manage(admin, "listUserRoles", "Username=e2euser");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Get User Roles Operation Failed" + unsupported, r.body);
    r = manage(admin, "LISTUSERS", "");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "e2euser\n")) << r.body;
    EXPECT_TRUE(contains(r.body, "admin\n")) << r.body;
    r = manage(admin, "listQumoRoles", "", "GET");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("administrator\nmanager\nmonitor\nsecurityadministrator\n", r.body);

    r = manage(admin, "changeUserRole", "Username=e2euser&NewRole=Manager");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Change User Role Operation Failed" + unsupported, r.body);
    r = manage(admin, "getPasswordExpiration", "Username=e2euser");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Get Password Expiration Option Failed" + unsupported, r.body);
    r = manage(admin, "modifyUser", "Username=e2euser&PasswordNeverExpires=false");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Modify User Operation Failed" + unsupported, r.body);

    r = manage(admin, "modifyUser", "Username=e2euser&PasswordNeverExpires=maybe");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Modify User Operation Failed\n\nReason: Invalid Password Expiration Option\n", r.body);
    r = manage(admin, "addUser", "Username=e2euser&Password=x&Role=monitor");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: /management/addUser was not made\n\nReason: it needs the fields Username, Password, Role, "
              "PasswordNeverExpires; missing: PasswordNeverExpires. GET /management lists the calls and their "
              "fields.\n",
              r.body);
    r = manage(admin, "addUser", "Username=e2euser&Password=E2e-User-Pass1&Role=monitor&PasswordNeverExpires=true");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ("Error: Add User Operation Failed\n\nReason: The specified user already exists. The user \"e2euser\" "
              "exists: choose another name.\n",
              r.body);

    r = manage(admin, "changePassword", "Username=e2euser&CurrentPassword=E2e-User-Pass1&NewPassword=E2e-User-Pass2");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("Password changed for user \"e2euser\"", r.body);
    // The new password is let in (and refused the call: a monitor), the
    // old one is not.
    EXPECT_EQ(403, manage("e2euser:E2e-User-Pass2", "listQumoRoles", "").status);
    EXPECT_EQ(401, manage("e2euser:E2e-User-Pass1", "listQumoRoles", "").status);

    // Changes take POST only.
    r = manage(admin, "deleteUser?Username=e2euser", "", "GET");
    EXPECT_EQ(405, r.status);
    EXPECT_EQ("POST", r.headers["allow"]);
    EXPECT_EQ("/management/deleteUser changes what the server keeps: send it as a POST with its fields as a form body.\n",
              r.body);
    r = manage(admin, "deleteUser", "Username=e2euser");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("\"e2euser\" deleted from QUMO User List", r.body);
    r = manage(admin, "deleteUser", "Username=e2euser");
    EXPECT_EQ(400, r.status);
    EXPECT_EQ(0u, r.body.find("Error: Delete User Operation Failed\n\nReason: ")) << r.body;
}

TEST_F(SetupWebEndToEnd, AMonitorIsRefusedEverywhere)
{
    const std::string monitor = std::string(MonitorUser) + ":" + MonitorPassword;
    for (const auto& call : {std::make_pair("addUser", "addUser"), std::make_pair("modifyUser", "modifyUser"),
                             std::make_pair("deleteUser", "deleteUser"), std::make_pair("listUsers", "listUsers"),
                             std::make_pair("listQumoRoles", "listRoles"),
                             std::make_pair("listUserRoles", "listUserRoles"),
                             std::make_pair("changeUserRole", "changeUserRole"),
                             std::make_pair("getPasswordExpiration", "getPasswordExpiration")}) {
        const Reply r = manage(monitor, call.first,
                               "Username=admin&Password=x&Role=monitor&PasswordNeverExpires=true&CurrentPassword=a&"
                               "NewPassword=b&NewRole=monitor");
        EXPECT_EQ(403, r.status) << call.first;
        EXPECT_EQ(lacksRight(MonitorUser, call.first, call.second), r.body) << call.first;
    }
    // Its own password only: the user manager refuses another's.
    const Reply other = manage(monitor, "changePassword", "Username=admin&CurrentPassword=a&NewPassword=b");
    EXPECT_EQ(403, other.status);
    EXPECT_EQ(std::string("Error: Change Password Operation Failed\n\nReason: Access Denied: the role of \"") + MonitorUser +
                  "\" does not allow changing another account's password\n",
              other.body);
    Browser b(monitor);
    // The login lands on the main page, with the monitor's menu: its own
    // password and the logout. The other pages refuse the live session
    // with 403, say why and offer the logout, and the page that changes
    // its own password.
    const Reply main = b.login(MonitorUser, MonitorPassword);
    EXPECT_EQ(200, main.status) << main.body;
    EXPECT_TRUE(contains(main.body, std::string("Logged in as ") + MonitorUser + "<br /><br /><br /><b>Security:</b>"
                                    "<br /><a href=\"/QumoConfig/ChangePasswordPage\">Change Password</a><br /><br />"
                                    "<a href=\"/QumoConfig/Logout\">Logout</a><br /></body></html>"))
        << main.body;
    const std::string value = setuptest::formToken(b.get("/QumoConfig/ChangePasswordPage").body);
    ASSERT_FALSE(value.empty());
    const std::string refusal = setuptest::roleRefusal(MonitorUser, value, "/QumoConfig/Logout");
    for (const char* page : {"/QEQumoConfig/Main", "/QumoConfig/AddUserPage",
                             "/QumoConfig/ModifyUserPageList", "/QumoConfig/ModifyUserPage?Username=admin",
                             "/QumoConfig/ChangeLocalDirectorySettingsPage",
                             "/QumoConfig/DeleteUserPage", "/QumoConfig/ListUsers", "/QumoConfig/LocalIPFilteringPage",
                             "/QumoConfig/GenSettings"}) {
        const Reply r = b.get(page);
        EXPECT_EQ(403, r.status) << page;
        EXPECT_EQ(contains(page, "/QEQumoConfig") ? setuptest::roleRefusal(MonitorUser, value, "/QEQumoConfig/Logout")
                                                  : refusal,
                  r.body)
            << page;
    }
    // Its own password's page leads back to its main page.
    const Reply own = b.get("/QumoConfig/ChangePasswordPage");
    EXPECT_EQ(200, own.status);
    const std::string field = "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + value + "\">";
    EXPECT_EQ("<html><head><title>QUMO Security Change Password</title></head><body><font size=\"3\"><b>Change "
              "Password:</b></font><br /><br /><form method=\"POST\" action=\"/QumoConfig/ChangePassword\">" + field +
                  "<table border=\"0\" cellspacing=\"3\"><tr><td>User Name:</td><td><input type=\"text\" "
                  "name=\"Username\" value=\"\"></td></tr><tr><td>Current Password:</td><td><input "
                  "type=\"password\" name=\"CurrentPassword\" value=\"\"></td></tr><tr><td>New Password: "
                  "</td><td><input type=\"password\" name=\"NewPassword\" value=\"\"></td></tr><tr><td>Re-Enter "
                  "New Password: </td><td><input type=\"password\" name=\"ConfirmNewPassword\" value=\"\"></td>"
                  "</tr></table><input type=\"submit\" value=\"Change Password\"></form><br/><br/><br /><a "
                  "href=/QumoConfig/Main>Back to QUMO Config Page</a><br /><br /><hr></body></html>",
              own.body);
    const Reply del = b.post("/QumoConfig/DeleteUser", "Username=admin&SecurityToken=" + value);
    EXPECT_EQ(403, del.status);
    EXPECT_TRUE(contains(manage(web->admin(), "listUsers", "").body, "admin\n"));
    // The refusal's logout ends the session: the next page is the login.
    const Reply out = b.post("/QumoConfig/Logout", "SecurityToken=" + value);
    EXPECT_EQ(200, out.status);
    EXPECT_TRUE(contains(out.body, "action=\"/QumoConfig/WebLogin\"")) << out.body;
    const Reply after = b.get("/QumoConfig/Main");
    EXPECT_EQ(200, after.status);
    EXPECT_TRUE(contains(after.body, "action=\"/QumoConfig/WebLogin\"")) << after.body;
}

// A security administrator holds the user and password members and the
// main pages, not the others.
TEST_F(SetupWebEndToEnd, ASecurityAdministratorManagesUsersOnly)
{
    secrets.insert("Sec-Adm1n-Pass");
    ASSERT_EQ(200, manage(web->admin(), "addUser",
                          "Username=e2esecadmin&Password=Sec-Adm1n-Pass&Role=securityadministrator&"
                          "PasswordNeverExpires=true")
                       .status);
    const std::string secadmin = "e2esecadmin:Sec-Adm1n-Pass";
    EXPECT_EQ(200, manage(secadmin, "listQumoRoles", "").status);
    Browser admin(web->admin());
    ASSERT_EQ(200, admin.login("admin", web->adminPassword).status);
    Browser b(secadmin);
    const Reply main = b.login("e2esecadmin", "Sec-Adm1n-Pass");
    EXPECT_EQ(200, main.status);
    EXPECT_TRUE(contains(main.body, "Logged in as e2esecadmin<br />"));
    // Each page names the user of its own session, not the last login.
    EXPECT_TRUE(contains(admin.get("/QumoConfig/Main").body, "Logged in as admin<br />"));
    for (const char* page : {"/QumoConfig/AddUserPage", "/QumoConfig/ListUsers", "/QumoConfig/ChangePasswordPage",
                             "/QumoConfig/DeleteUserPage", "/QumoConfig/ModifyUserPageList"})
        EXPECT_EQ(200, b.get(page).status) << page;
    EXPECT_EQ(403, b.get("/QumoConfig/LocalIPFilteringPage").status);
    EXPECT_EQ(200, manage(web->admin(), "deleteUser", "Username=e2esecadmin").status);
}

// What the LDAP calls and pages of the legacy manager say: it keeps no
// LDAP servers.
const char* const NotSupported = "Not supported by the configured security manager";

// The LDAP, certificate-store, OS-login and GSS pages and calls with the
// legacy manager, which offers no OS-login or GSS manager and no
// certificate store, and whose LDAP manager has no directory behind it:
// every LDAP call is refused as not supported, before the rights of the
// role it maps are weighed, and none says it did what it did not; and a
// monitor refused on all of them.
TEST_F(SetupWebEndToEnd, SecurityPagesUnderTheLegacyManager)
{
    const std::string admin = web->admin();
    const std::string unsupported = "\n\nReason: " + std::string(NotSupported) + "\n";
    const std::string nullManager = "\n\nReason: The configured security manager keeps no such role mappings: they need the toolkit security manager (setting PluginName of the category Security: kesto_security)\n";
    const struct {
        const char* call;
        const char* body;
        int status;
        std::string answer;
    } calls[] = {
        {"addOSLoginRoleMapping", "Type=user&Value=bob&Role=Monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"bob\": " + nullManager},
        {"updateOSLoginRoleMapping", "Type=users&Value=bob&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"bob\": " + nullManager},
        {"deleteOSLoginRoleMapping", "Type=group&Value=staff&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"staff\": " + nullManager},
        {"listOSLoginRoleMapping", "Type=user&Value=bob", 400,
         "Error: QUMO listing roles associated to account: " + nullManager},
        {"addGSSRoleMapping", "Type=user&Value=D%5Cbob&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"D\\bob\": " + nullManager},
        {"deleteGSSRoleMapping", "Type=user&Value=D%5Cbob&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"D\\bob\": " + nullManager},
        {"listGSSRoleMapping", "Type=user&Value=D%5Cbob", 400,
         "Error: QUMO listing roles associated to account: " + nullManager},
        {"listLDAPServers", "", 400, "Error: QUMO LDAP Servers List Error: " + unsupported},
        {"addLDAPServerRoleMapping", "Type=user&Value=bob&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Add Error: " + unsupported},
        {"updateLDAPServerRoleMapping", "Type=user&Value=bob&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Update Error: " + unsupported},
        {"deleteLDAPServerRoleMapping", "Type=user&Value=bob&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Delete Error: " + unsupported},
        {"listLDAPServerRoleMapping", "Type=user&Value=bob&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity List Error: " + unsupported},
        // The administrator's own account, whose role no call changes.
        {"addLDAPServerRoleMapping", "Type=user&Value=admin&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Add Error: " + unsupported},
        // Authority must still be given.
        {"listLDAPServerRoleMapping", "Type=user&Value=bob", 400,
         "Error: /management/listLDAPServerRoleMapping was not made\n\nReason: it needs the fields Type, Value, "
         "Authority; missing: Authority. GET /management lists the calls and their fields.\n"},
        {"addOSLoginRoleMapping", "Type=user&Value=bob", 400,
         "Error: /management/addOSLoginRoleMapping was not made\n\nReason: it needs the fields Type, Value, Role; "
         "missing: Role. GET /management lists the calls and their fields.\n"},
    };
    for (const auto& c : calls) {
        const Reply r = manage(admin, c.call, c.body);
        EXPECT_EQ(c.status, r.status) << c.call;
        EXPECT_EQ(c.answer, r.body) << c.call;
    }
    // A security administrator, who may not give a monitor's rights, is
    // told the same.
    ASSERT_EQ(200, manage(admin, "addUser",
                          "Username=e2eldapsec&Password=Sec-Ldap-e2e-Pass1&Role=securityadministrator&"
                          "PasswordNeverExpires=true")
                       .status);
    secrets.insert("Sec-Ldap-e2e-Pass1");
    for (const char* role : {"monitor", "administrator"}) {
        const Reply r = manage("e2eldapsec:Sec-Ldap-e2e-Pass1", "addLDAPServerRoleMapping",
                               std::string("Type=user&Value=bob&Role=") + role + "&Authority=corp");
        EXPECT_EQ(400, r.status) << role;
        EXPECT_EQ("Error: QUMO LDAP RoleMapping Entity Add Error: " + unsupported, r.body) << role;
    }
    ASSERT_EQ(200, manage(admin, "deleteUser", "Username=e2eldapsec").status);

    Browser b(admin);
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    const std::string value = Browser::formValue(b.get("/QumoConfig/AddLDAPServerPage"));
    ASSERT_FALSE(value.empty());
    const std::string hidden = "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + value + "\">";
    Reply r = b.post("/QumoConfig/AddLDAPServer", "authorityName=corp&ServerType=ldap&IP=127.0.0.1&Port=389&"
                                                  "bindPassword=Bind-Pass-1&SecurityToken=" + value);
    secrets.insert("Bind-Pass-1");
    EXPECT_TRUE(contains(r.body, std::string("<b>Error: QUMO LDAP Server Add Error:  </b></font><br /><br />Reason: ") +
                                     NotSupported + " <br />"))
        << r.body;
    const std::string back = "<br /><a href=/QumoConfig/LDAPConfigPage>Back to QUMO LDAP Config Page</a><br /><hr>";
    r = b.get("/QumoConfig/UpdateLDAPServerPage");
    EXPECT_EQ("<!DOCTYPE html><html><head><title>OpenLDAP Update Server</title></head><body><hr> <font size=\"3\"> "
              "<b>Error: QUMO LDAP Error:  </b></font><br /><br />Reason: " + std::string(NotSupported) + " <br />\n" +
                  back + "</body></html>",
              r.body);
    // Outside toolkit mode the mapping form has no authority, and the
    // action goes to the manager.
    r = b.post("/QumoConfig/AddLDAPServerRoleMapping", "Type=1&Value=bob&Role=monitor&Authority=corp&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<th>LDAP field</th><th>LDAP value</th><th>QUMO Role</th></tr>")) << r.body;
    EXPECT_TRUE(contains(r.body, std::string("<b>Error: QUMO LDAP RoleMapping Entity Add Error:  </b></font><br /><br />"
                                             "Reason: ") + NotSupported + " <br />" + back))
        << r.body;

    const std::string notSupported = "Reason: Not supported by the configured security manager <br /> <hr>";
    for (const char* page : {"/QumoConfig/RemoveCertificatePage", "/QumoConfig/MarkCertificateTrustedPage",
                             "/QumoConfig/AssignCertificatePurposePage"}) {
        r = b.get(page);
        EXPECT_EQ(200, r.status) << page;
        EXPECT_TRUE(contains(r.body, notSupported)) << page << r.body;
        EXPECT_FALSE(contains(r.body, "<form")) << page;
    }
    // Adding says so before its form: there is none.
    r = b.get("/QumoConfig/AddCertificatePage");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Error: Add Certificate </b></font><br /><br />Reason: The configured security "
                                 "manager keeps no certificate store: the store pages need the toolkit security "
                                 "manager (setting PluginName of the category Security: kesto_security). <br />"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "<form")) << r.body;
    r = b.post("/QumoConfig/AddCertificate", "CertificateFile=x.pem&CertificateFileType=3&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<b>Error: Add Certificate Operation Failed </b></font><br /><br />" + notSupported))
        << r.body;
    r = b.post("/QumoConfig/AddOSLoginRoleMapping", "Type=0&Value=staff&Role=monitor&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<th>OSLogin type</th><th>OSLogin value</th><th>QUMO Role</th></tr>")) << r.body;
    EXPECT_TRUE(contains(r.body, "<hr> <font size=\"3\"> <b>Error: Error mapping role \"monitor\" to account \"staff\":  "
                                 "</b></font><br /><br />Reason: The configured security manager keeps no such role "
                                 "mappings: they need the toolkit security manager (setting PluginName of the category Security: kesto_security) <br />"
                                 "<br /><a href=/QumoConfig/OSLoginConfigPage>"))
        << r.body;
    r = b.post("/QumoConfig/ListGSSRoleMapping", "Type=0&Value=D%5Cstaff&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<b>Error: QUMO listing roles associated to account:  </b></font><br /><br />Reason: "
                                 "The configured security manager keeps no such role mappings: they need the toolkit "
                                 "security manager (setting PluginName of the category Security: kesto_security) <br />"))
        << r.body;

    // A monitor reaches none of them.
    const std::string monitor = std::string(MonitorUser) + ":" + MonitorPassword;
    for (const char* call : {"listLDAPServers", "listGSSRoleMapping", "listOSLoginRoleMapping"})
        EXPECT_EQ(lacksRight(MonitorUser, call, call), manage(monitor, call, "Type=user&Value=x&Authority=1").body)
            << call;
    Browser m(monitor);
    m.login(MonitorUser, MonitorPassword);
    for (const char* page : {"/QumoConfig/LDAPConfigPage", "/QumoConfig/AddLDAPServerPage",
                             "/QumoConfig/DeleteLDAPServerPage", "/QumoConfig/AddLDAPServerRoleMappingPage",
                             "/QumoConfig/AddCertificatePage", "/QumoConfig/RemoveCertificatePage",
                             "/QumoConfig/OSLoginConfigPage", "/QumoConfig/AddOSLoginRoleMappingPage",
                             "/QumoConfig/GSSConfigPage", "/QumoConfig/ListGSSRoleMappingPage"})
        EXPECT_EQ(403, m.get(page).status) << page;
}

TEST_F(SetupWebEndToEnd, ForgedAndCrossSitePostsChangeNothing)
{
    Browser b(web->admin());
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    const Reply page = b.get("/QumoConfig/AddUserPage");
    ASSERT_EQ(200, page.status);
    const std::string value = Browser::formValue(page);
    ASSERT_EQ(32u, value.size()) << page.body;
    secrets.insert("F0rged-Pass");
    const std::string fields = "Username=forged&Password=F0rged-Pass&ReEnterPassword=F0rged-Pass&Role=monitor&"
                               "Scope=1&PasswordNeverExpires=true";
    const Reply missing = b.post("/QumoConfig/AddUser", fields);
    EXPECT_EQ(200, missing.status);
    EXPECT_TRUE(contains(missing.body, "Error: Add User Operation Failed </b></font><br /><br />Reason: The form was "
                                       "not sent from this session; nothing was changed <br /> <hr>"));
    const Reply wrong = b.post("/QumoConfig/AddUser", fields + "&SecurityToken=" + std::string(32, '0'));
    EXPECT_TRUE(contains(wrong.body, "nothing was changed"));
    const Reply byGet = b.get("/QumoConfig/AddUser?Username=forged&Role=monitor&PasswordNeverExpires=true&SecurityToken=" +
                              value);
    EXPECT_EQ(200, byGet.status);
    EXPECT_TRUE(contains(byGet.body, "<title>QUMO Security Admin Add User</title>"));
    EXPECT_FALSE(contains(byGet.body, "added to Qumo User List"));
    const std::string otherOrigin = "-H " + servertest::quoted("Origin: https://127.0.0.2:" + std::to_string(web->httpsPort));
    EXPECT_EQ(403, b.post("/QumoConfig/AddUser", fields + "&SecurityToken=" + value, otherOrigin).status);
    EXPECT_EQ(403, b.post("/QumoConfig/AddUser", fields + "&SecurityToken=" + value, "-H 'Sec-Fetch-Site: cross-site'")
                       .status);
    Browser program(web->admin());
    EXPECT_EQ(403, program.post("/management/addUser",
                                "Username=forged&Password=F0rged-Pass&Role=monitor&PasswordNeverExpires=true", otherOrigin)
                       .status);
    EXPECT_FALSE(contains(manage(web->admin(), "listUsers", "").body, "forged\n"));

    const Reply added = b.post("/QumoConfig/AddUser", fields + "&SecurityToken=" + value,
                               "-H " + servertest::quoted("Origin: https://127.0.0.1:" + std::to_string(web->httpsPort)));
    EXPECT_EQ(200, added.status);
    EXPECT_TRUE(contains(added.body, "User \"forged\" added to Qumo User List")) << added.body;
    EXPECT_TRUE(contains(manage(web->admin(), "listUsers", "").body, "forged\n"));
    EXPECT_EQ(200, manage(web->admin(), "deleteUser", "Username=forged").status);
}

TEST_F(SetupWebEndToEnd, UserAndPasswordPages)
{
    Browser b(web->admin());
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    Reply page = b.get("/QumoConfig/AddUserPage");
    std::string value = Browser::formValue(page);
    EXPECT_TRUE(contains(page.body, "<option value=\"monitor\">monitor</option>"));
    EXPECT_TRUE(contains(page.body, "<input type=\"password\" name=\"ReEnterPassword\" value=\"\">"));
    secrets.insert("Pages-Pass1");
    secrets.insert("Pages-Pass2");
    Reply r = b.post("/QumoConfig/AddUser", "Username=pageuser&Password=Pages-Pass1&ReEnterPassword=pages-pass1&"
                                            "Role=monitor&PasswordNeverExpires=true&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "Reason: Password mismatch, please re-enter and reconfirm password <br /> <hr>"));
    r = b.post("/QumoConfig/AddUser", "Username=pageuser&Password=Pages-Pass1&ReEnterPassword=Pages-Pass1&"
                                      "Role=Monitor&PasswordNeverExpires=True&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "User \"pageuser\" added to Qumo User List")) << r.body;
    EXPECT_FALSE(contains(r.body, "Pages-Pass1"));

    r = b.get("/QumoConfig/ListUsers");
    EXPECT_TRUE(contains(r.body, "<tr><td>pageuser</td></tr>"));
    EXPECT_TRUE(contains(r.body, "<title>Users List</title>"));
    r = b.get("/QumoConfig/ModifyUserPageList");
    EXPECT_TRUE(contains(r.body, "<option value=\"pageuser\">pageuser</option>"));
    r = b.post("/QumoConfig/ModifyUserPage", "Username=pageuser&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<title>QUMO Security Admin Modify User</title>"));
    EXPECT_TRUE(contains(r.body, "Error: Modify user page Failed </b></font><br /><br />Reason: Not supported by the "
                                 "configured security manager"));
    // Password quality without its values: its own page with the reason,
    // no other page's form.
    r = b.get("/QumoConfig/ChangeLocalDirectorySettingsPage");
    EXPECT_EQ("<html><head><title>QUMO Security Change Password Quality</title></head><body><font size=\"3\"><b>"
              "Change Password Quality:</b></font><br /><br /><hr> <font size=\"3\"> <b>Error: Display security "
              "admin change password quality page Failed </b></font><br /><br />Reason: Not supported by the "
              "configured security manager <br /> <hr><br /><a href=/QumoConfig/Main>"
              "Back to QUMO Config Page</a><br /><br /><hr></body></html>",
              r.body);

    // Another user's password, changed with that user's current one: the
    // browser goes on in its own session, and is given none of that user.
    page = b.get("/QumoConfig/ChangePasswordPage");
    value = Browser::formValue(page);
    r = b.post("/QumoConfig/ChangePassword", "Username=pageuser&CurrentPassword=Pages-Pass1&NewPassword=Pages-Pass2&"
                                             "ConfirmNewPassword=Pages-Pass2&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "Password changed for user \"pageuser\"")) << r.body;
    EXPECT_TRUE(contains(b.get("/QumoConfig/Main").body, "Logged in as admin<br />"));
    EXPECT_EQ(403, manage("pageuser:Pages-Pass2", "listQumoRoles", "").status);
    EXPECT_EQ(401, manage("pageuser:Pages-Pass1", "listQumoRoles", "").status);

    Browser admin(web->admin());
    ASSERT_EQ(200, admin.login("admin", web->adminPassword).status);
    page = admin.get("/QumoConfig/DeleteUserPage");
    value = Browser::formValue(page);
    r = admin.send("POST", "/QumoConfig/DeleteUser", "Username=pageuser&Scope=1&SecurityToken=" + value, "");
    // Post, redirect, get: the answer is a redirect to the page that shows
    // the outcome, as often as it is loaded.
    EXPECT_EQ(303, r.status);
    EXPECT_EQ("", r.body);
    ASSERT_EQ(1u, r.headers.count("location")) << r.statusLine;
    const std::string location = r.headers.at("location");
    EXPECT_EQ(0u, location.find("/QumoConfig/DeleteUserPage?Outcome=")) << location;
    for (int load = 0; load < 2; ++load) {
        r = admin.get(location);
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, "\"pageuser\" deleted from QUMO User List")) << r.body;
    }
    EXPECT_FALSE(contains(manage(web->admin(), "listUsers", "").body, "pageuser"));
    // The first browser's session is the administrator's own, and goes on.
    r = b.get("/QumoConfig/ChangePasswordPage");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/QumoConfig/ChangePassword\"")) << r.body;
}

// Post, redirect, get for every kind of changing form: the post is
// answered by "303 See Other" to the page that shows its outcome; that page
// loaded again shows the same and changes nothing, as the stored files and
// the accounts, read by another road, show.
TEST_F(SetupWebEndToEnd, ChangingFormsAnswerByARedirectToTheirOutcome)
{
    Browser b(web->admin());
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    const std::string value = Browser::formValue(b.get("/QumoConfig/AddUserPage"));
    ASSERT_FALSE(value.empty());
    const auto users = [] { return manage(web->admin(), "listUsers", "").body; };
    const auto file = [](const std::string& name) {
        return [name] {
            return servertest::run("find " + servertest::quoted(web->dir()) + " -name " + name + " -exec cat {} +");
        };
    };
    const auto signsIn = [](const std::string& password) {
        return [password] { return std::to_string(manage("prguser:" + password, "listQumoRoles", "").status); };
    };
    const struct {
        const char* action;
        std::string fields;
        const char* page;
        std::string outcome;
        std::function<std::string()> stored;
        std::string storedAfter;  // contained in what is stored after the change
    } forms[] = {
        {"/QumoConfig/AddUser",
         "Username=prguser&Password=Prg-Pass-123&ReEnterPassword=Prg-Pass-123&Role=monitor&Scope=1&"
         "PasswordNeverExpires=true",
         "/QumoConfig/AddUserPage", "User \"prguser\" added to Qumo User List", users, "\nprguser\n"},
        {"/QumoConfig/ChangePassword",
         "Username=prguser&CurrentPassword=Prg-Pass-123&NewPassword=Prg-Pass-456&ConfirmNewPassword=Prg-Pass-456",
         "/QumoConfig/ChangePasswordPage", "Password changed for user \"prguser\"", signsIn("Prg-Pass-456"),
         "403"},
        {"/QumoConfig/LocalIPFilter", "IPQuarantine=127.0.0.7&LocalIPFilteringOperation=QuarantineIP",
         "/QumoConfig/LocalIPFilteringPage", "QUMO LocalIPFilter: Added 127.0.0.7 to QUMO's IP Quarantine List",
         file("LocalIPFilterDatabase.xml"), "127.0.0.7"},
        {"/QumoConfig/LocalIPFilter", "IPQuarantine=127.0.0.7&LocalIPFilteringOperation=RemoveQuarantineIP",
         "/QumoConfig/LocalIPFilteringPage",
         "QUMO LocalIPFilter: Removed 127.0.0.7 from QUMO's Local IP Quarantine list",
         file("LocalIPFilterDatabase.xml"), ""},
        {"/QumoConfig/setLogAll", "", "/QumoConfig/LogLevel",
         "Logging parameters have been changed.<BR><A href=\"/QumoConfig/Main\">Back to Main Menu</A>",
         file("Log_settings.xml"), "Value=\"WEXA_TRACE\""},
        {"/QumoConfig/setLogInfo", "", "/QumoConfig/LogLevel",
         "Logging parameters have been changed.<BR><A href=\"/QumoConfig/Main\">Back to Main Menu</A>",
         file("Log_settings.xml"), "Value=\"WEXA_INFORMATION\""},
        {"/QumoConfig/DeleteUser", "Username=prguser&Scope=1", "/QumoConfig/DeleteUserPage",
         "\"prguser\" deleted from QUMO User List", users, "admin\n"},
    };
    for (const auto& f : forms) {
        const Reply posted =
            b.send("POST", f.action, f.fields + (f.fields.empty() ? "" : "&") + "SecurityToken=" + value, "");
        EXPECT_EQ(303, posted.status) << f.action << "\n" << posted.body;
        EXPECT_EQ("", posted.body) << f.action;
        const auto location = posted.headers.find("location");
        ASSERT_NE(posted.headers.end(), location) << f.action;
        const std::string page = f.page;
        const std::string prefix = page + (page.find('?') == std::string::npos ? "?" : "&") + "Outcome=";
        EXPECT_EQ(0u, location->second.find(prefix)) << f.action << ": " << location->second;
        const std::string stored = f.stored();
        EXPECT_TRUE(contains(stored, f.storedAfter)) << f.action << ": " << stored;
        const Reply shown = b.get(location->second);
        EXPECT_EQ(200, shown.status) << f.action;
        EXPECT_TRUE(contains(shown.body, f.outcome)) << f.action << "\n" << shown.body;
        const Reply reloaded = b.get(location->second);
        EXPECT_EQ(200, reloaded.status) << f.action;
        EXPECT_EQ(shown.body, reloaded.body) << f.action;
        EXPECT_EQ(stored, f.stored()) << f.action << ": the reload changed what is stored";
    }
    EXPECT_FALSE(contains(users(), "prguser"));
}

TEST_F(SetupWebEndToEnd, LocalIPQuarantine)
{
    Browser b(web->admin());
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    Reply page = b.get("/QumoConfig/LocalIPFilteringPage");
    EXPECT_TRUE(contains(page.body, "<title>Local IP Filtering</title>"));
    const std::string value = Browser::formValue(page);
    auto act = [&](const std::string& op, const std::string& address) {
        return b.post("/QumoConfig/LocalIPFilter",
                      "IPQuarantine=" + address + "&LocalIPFilteringOperation=" + op + "&SecurityToken=" + value);
    };
    Reply r = act("QuarantineIP", "127.0.0.2");
    EXPECT_TRUE(contains(r.body, "QUMO LocalIPFilter: Added 127.0.0.2 to QUMO's IP Quarantine List")) << r.body;
    r = act("listquarantineips", "");
    EXPECT_TRUE(contains(r.body, "QUMO LocalIPFilter: List of Quarantined IPs: <br/>127.0.0.2<br/>")) << r.body;
    const std::string database = servertest::run("find " + servertest::quoted(web->dir()) +
                                                 " -name LocalIPFilterDatabase.xml -exec cat {} +");
    EXPECT_TRUE(contains(database, "127.0.0.2")) << database;
    r = act("RemoveQuarantineIP", "127.0.0.2");
    EXPECT_TRUE(contains(r.body, "QUMO LocalIPFilter: Removed 127.0.0.2 from QUMO's Local IP Quarantine list"));
    r = act("ListQuarantineIPs", "");
    EXPECT_TRUE(contains(r.body, "<b>QUMO LocalIPFilter: List of Quarantined IPs: <br/></b>")) << r.body;
    r = act("", "");
    EXPECT_TRUE(contains(r.body, "Error: QUMO LocalIPFilter Error:  </b></font><br /><br />Reason: Check the parameters"));

    // The mode: on, then off; a mode that cannot be saved is not reported
    // as set (its settings file is kept from being replaced).
    r = act("LocalFilteringEnabled", "");
    EXPECT_TRUE(contains(r.body, "<b>QUMO LocalIPFilter: Enabled Local IP Filtering</b>")) << r.body;
    EXPECT_TRUE(contains(r.body, "value=\"LocalFilteringEnabled\" checked>Enabled"));
    r = act("LocalFilteringDisabled", "");
    EXPECT_TRUE(contains(r.body, "<b>QUMO LocalIPFilter: Disabled Local IP Filtering</b>")) << r.body;
    const std::string settings = web->conf + "/QUMO_settings.xml";
    ASSERT_EQ(0, rename(settings.c_str(), (settings + ".kept").c_str()));
    ASSERT_EQ(0, mkdir(settings.c_str(), 0700));
    servertest::writeFile(settings + "/blocker", "x");
    r = act("LocalFilteringEnabled", "");
    unlink((settings + "/blocker").c_str());
    rmdir(settings.c_str());
    ASSERT_EQ(0, rename((settings + ".kept").c_str(), settings.c_str()));
    EXPECT_TRUE(contains(r.body, "Error: QUMO LocalIPFilter Error:  </b></font><br /><br />Reason: The new Local IP "
                                 "Filtering mode could not be saved <br /> <hr>"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "Enabled Local IP Filtering</b>"));
    EXPECT_TRUE(contains(r.body, "value=\"LocalFilteringDisabled\" checked>Disabled"));
    r = act("QuarantineIP", "%3Cscript%3Ealert(1)%3C/script%3E");
    EXPECT_TRUE(contains(r.body, "Reason: Invalid IP address: &lt;script&gt;alert(1)&lt;/script&gt;")) << r.body;
    EXPECT_FALSE(contains(r.body, "<script>"));
}

TEST_F(SetupWebEndToEnd, MarkupComesBackEscaped)
{
    Browser b(web->admin());
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    const std::string value = Browser::formValue(b.get("/QumoConfig/AddUserPage"));
    const Reply r = b.post("/QumoConfig/AddUser", "Username=%3Cimg+src%3Dx%3E&Password=Mk-Pass1&ReEnterPassword=Mk-Pass1&"
                                                  "Role=%3Cscript%3Ex%3C/script%3E&PasswordNeverExpires=true&"
                                                  "SecurityToken=" + value);
    EXPECT_EQ(200, r.status);
    EXPECT_FALSE(contains(r.body, "<script>x")) << r.body;
    EXPECT_FALSE(contains(r.body, "<img src=x>")) << r.body;
    Reply m = manage(web->admin(), "addUser", "Username=%3Cb%3E&Password=Mk-Pass1&Role=monitor&PasswordNeverExpires=x");
    EXPECT_EQ("text/plain; charset=utf-8", m.headers["content-type"]);
    EXPECT_EQ("nosniff", m.headers["x-content-type-options"]);
}

// A request written byte for byte over TLS (openssl s_client, which ends
// when the server closes the connection), and the whole answer.
rawclient::Exchange tlsExchange(int port, const std::string& request, int seconds)
{
    wxn_test::ScratchDir scratch;
    const std::string in = scratch.path() + "/request";
    servertest::writeFile(in, request);
    int status = -1;
    rawclient::Exchange e;
    e.received = servertest::run("timeout " + std::to_string(seconds) +
                                     " openssl s_client -quiet -ign_eof -connect 127.0.0.1:" + std::to_string(port) +
                                     " < " + servertest::quoted(in) + " 2>/dev/null",
                                 &status);
    e.connected = !e.received.empty();
    e.ended = status != 124;
    return e;
}

// Requests written byte for byte: each gets exactly one complete answer,
// and the connection is closed after it.
TEST_F(SetupWebEndToEnd, BadRequestsGetOneCompleteAnswer)
{
    const std::string auth = "Authorization: Basic " + base64(web->admin()) + "\r\nHost: 127.0.0.1\r\n";
    const std::string big(100000, 'a');
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"no length", "POST /QumoConfig/WebLogin HTTP/1.1\r\n" + auth + "Connection: close\r\n\r\nUsername=a",
         "HTTP/1.1 400 Bad Request"},
        {"negative chunk", "POST /management/listUsers HTTP/1.1\r\n" + auth +
                               "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n-4\r\nabcd\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"malformed chunk", "POST /management/listUsers HTTP/1.1\r\n" + auth +
                                "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\nxyz\r\nabcd\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"short body", "POST /QumoConfig/WebLogin HTTP/1.1\r\n" + auth +
                           "Content-Length: 50\r\nConnection: close\r\n\r\nUsername=a",
         "HTTP/1.1 400 Bad Request"},
        {"past the budget", "POST /QumoConfig/WebLogin HTTP/1.1\r\n" + auth +
                                "Content-Length: 100000\r\nConnection: close\r\n\r\n" + big,
         nullptr},
        // Without a session any page of the site is its login form.
        {"unknown path", "GET /QumoConfig/NoSuchPage HTTP/1.1\r\n" + auth + "Connection: close\r\n\r\n",
         "HTTP/1.1 200 OK"},
        {"support page", "GET /QumoDebug/menu HTTP/1.1\r\n" + auth + "Connection: close\r\n\r\n",
         "HTTP/1.1 200 OK"},
        // Its own login, which admits nobody.
        {"resource page", "GET /ResourceUsage HTTP/1.1\r\n" + auth + "Connection: close\r\n\r\n",
         "HTTP/1.1 200 OK"},
        {"setup page", "GET /qumosetup/nothing HTTP/1.1\r\n" + auth + "Connection: close\r\n\r\n", nullptr},
        {"PUT", "PUT /QumoConfig/Main HTTP/1.1\r\n" + auth + "Content-Length: 0\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 404 File Not Found"},
        {"POST elsewhere", "POST /UtilityLog HTTP/1.1\r\n" + auth + "Content-Length: 3\r\nConnection: close\r\n\r\na=b",
         "HTTP/1.1 403 Forbidden"},
        {"password by GET", "GET /QumoConfig/WebLogin?Username=admin&Password=x HTTP/1.1\r\n" + auth +
                                "Connection: close\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
    };
    for (const auto& c : cases) {
        // Longer than the server's own 30 s wait for a body that never comes.
        const rawclient::Exchange e = tlsExchange(web->httpsPort, c.request, 45);
        ASSERT_TRUE(e.connected) << c.name;
        EXPECT_TRUE(e.ended) << c.name << ": the connection was left waiting";
        if (c.status != nullptr)
            EXPECT_EQ(c.status, e.statusLine()) << c.name;
        else
            EXPECT_EQ(0u, e.received.find("HTTP/1.1 ")) << c.name << ": " << e.statusLine();
        // One answer, whole: its length is what it says.
        const size_t headEnd = e.received.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, headEnd) << c.name;
        std::smatch m;
        const std::string head = e.received.substr(0, headEnd);
        ASSERT_TRUE(std::regex_search(head, m, std::regex("Content-Length: ([0-9]+)", std::regex::icase))) << c.name;
        EXPECT_EQ(std::stoul(m[1].str()), e.received.size() - headEnd - 4) << c.name;
    }
}

void expectNoSecretInTheLogs()
{
    std::string logs;
    for (const char* file : {"/logs/cimomlog.txt", "/logs/securitylog.txt", "/logs/httptrace.txt"})
        logs += wxn_test::readFile(web->dir() + file);
    ASSERT_FALSE(logs.empty());
    for (const std::string& s : secrets)
        EXPECT_FALSE(contains(logs, s)) << "in the logs: " << s;
}

// With the toolkit plug-in: password quality, password ages and role
// changes, which the legacy manager does not offer.
class SetupWebKestoEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { web = new SetupWebServer("kesto_security"); }
    static void TearDownTestSuite()
    {
        delete web;
        web = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(web != nullptr && web->started) << (web ? web->diagnostics() : ""); }
};

TEST_F(SetupWebKestoEndToEnd, PasswordQualityAgesAndRoles)
{
    const std::string admin = web->admin();
    secrets.insert("Kesto-User-Pass1");
    Reply r = manage(admin, "addUser", "Username=kuser&Password=Kesto-User-Pass1&Role=monitor&PasswordNeverExpires=true");
    ASSERT_EQ(200, r.status) << r.body;
    r = manage(admin, "getPasswordExpiration", "Username=kuser");
    EXPECT_EQ(200, r.status) << r.body;
    EXPECT_EQ("Password never expires\n", r.body);
    r = manage(admin, "changeUserRole", "Username=kuser&NewRole=Manager");
    EXPECT_EQ(200, r.status) << r.body;
    EXPECT_EQ("User \"kuser\" added to QUMO Role \"manager\"", r.body);
    r = manage(admin, "listUserRoles", "Username=kuser");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("manager\n", r.body);

    Browser b(admin);
    ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
    Reply page = b.get("/QumoConfig/ChangeLocalDirectorySettingsPage");
    ASSERT_TRUE(contains(page.body, "<title>QUMO Security Change Password Quality</title>")) << page.body;
    const std::string value = Browser::formValue(page);
    r = b.post("/QumoConfig/ChangeLocalDirectorySettings",
               "PasswordExpiresAfter=30&MinPasswordLength=12abc&MaxPasswordLength=40&PasswordCount=2&"
               "SpecCharsRequired=true&AlphaNumMixRequired=true&MixedCaseRequired=True&SecurityToken=" + value);
    EXPECT_TRUE(contains(r.body, "<b>Password quality changed.</b>")) << r.body;
    EXPECT_TRUE(contains(r.body, "name=\"MinPasswordLength\" value=12>"));
    EXPECT_TRUE(contains(r.body, "name=\"PasswordExpiresAfter\" value=30>"));
    EXPECT_TRUE(contains(r.body, "name=\"MixedCaseRequired\" value=\"false\" checked>"));

    r = manage(admin, "modifyUser", "Username=kuser&PasswordNeverExpires=false");
    EXPECT_EQ(200, r.status) << r.body;
    EXPECT_EQ("\"kuser\" successfully modified", r.body);
    r = manage(admin, "getPasswordExpiration", "Username=kuser");
    EXPECT_EQ("Password expiry set to 30 days\n", r.body);
    // The Modify User page as a whole: the account and the quality's days
    // are shown, not fields to type in; the form posts as forms do.
    const auto modifyPage = [&value](bool neverExpires, const std::string& message) {
        return "<html><head><title>QUMO Security Admin Modify User</title></head><body><font size=\"3\"><b>"
               "Modify User:</b></font><br /><br /><form method=\"POST\" action=\"/QumoConfig/ModifyUser\">"
               "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + value + "\"><table border=\"0\" "
               "cellspacing=\"3\"><tr><td>User Name:</td><td>kuser<input type=\"hidden\" name=\"Username\" "
               "value=\"kuser\"></td></tr><tr><td>Scope:</td><td><select name=\"Scope\"><option value=\"1\" "
               "selected>Local</option></select></td></tr><tr><td><br />Password expiration option</td><td><br />"
               "<input type=\"radio\" name=\"PasswordNeverExpires\" value=\"true\"" +
               std::string(neverExpires ? " checked" : "") + ">Password never expires<br /><input type=\"radio\" "
               "name=\"PasswordNeverExpires\" value=\"false\"" + std::string(neverExpires ? "" : " checked") +
               ">Password expires after 30 days (the days are set by Set Password quality, for every account)"
               "</td></tr></table><input type=\"submit\" value=\"Modify User\"></form><br/><br/>" + message +
               "<br /><a href=/QumoConfig/ModifyUserPageList>Back to Modify User List Page</a><br /><a "
               "href=/QumoConfig/Main>Back to QUMO Config Page</a><br /><br /><hr></body></html>";
    };
    r = b.post("/QumoConfig/ModifyUserPage", "Username=kuser&SecurityToken=" + value);
    EXPECT_EQ(modifyPage(false, ""), r.body);
    // Sent as the page's form sends it, by hand.
    r = b.post("/QumoConfig/ModifyUser", "SecurityToken=" + value + "&Username=kuser&Scope=1&PasswordNeverExpires=true");
    EXPECT_EQ(modifyPage(true, "<hr> <font size=\"3\"><b>\"kuser\" successfully modified</b></font><br /><hr>"),
              r.body);
    EXPECT_EQ("Password never expires\n", manage(admin, "getPasswordExpiration", "Username=kuser").body);

    // A short password is refused on Add User with the plug-in's message.
    page = b.get("/QumoConfig/AddUserPage");
    r = b.post("/QumoConfig/AddUser", "Username=kshort&Password=aB1!&ReEnterPassword=aB1!&Role=monitor&"
                                      "PasswordNeverExpires=true&SecurityToken=" + Browser::formValue(page));
    EXPECT_TRUE(contains(r.body, "Error: Add User Operation Failed </b></font><br /><br />Reason: ")) << r.body;
    EXPECT_FALSE(contains(manage(admin, "listUsers", "").body, "kshort\n"));
    EXPECT_EQ(200, manage(admin, "deleteUser", "Username=kuser").status);
    secrets.insert(web->adminPassword);
    expectNoSecretInTheLogs();
}

// Two days on, a password past its one day: the login answers the
// expired-password form, which changes it and opens the session.
TEST_F(SetupWebKestoEndToEnd, AnExpiredPasswordIsChangedOnTheLoginForm)
{
    const char FakeTime[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (::access(FakeTime, R_OK) != 0)
        GTEST_SKIP() << FakeTime << " is absent (package libfaketime)";
    const std::string admin = web->admin();
    secrets.insert("Kexp-Pass-One1");
    secrets.insert("Kexp-Pass-Two2");
    ASSERT_EQ(200, manage(admin, "addUser",
                          "Username=kexp&Password=Kexp-Pass-One1&Role=administrator&PasswordNeverExpires=false")
                       .status);
    {
        Browser b(admin);
        ASSERT_EQ(200, b.login("admin", web->adminPassword).status);
        const std::string value = Browser::formValue(b.get("/QumoConfig/ChangeLocalDirectorySettingsPage"));
        const Reply r = b.post("/QumoConfig/ChangeLocalDirectorySettings",
                               "PasswordExpiresAfter=1&MinPasswordLength=8&MaxPasswordLength=64&PasswordCount=0&"
                               "SpecCharsRequired=false&AlphaNumMixRequired=false&MixedCaseRequired=false&"
                               "SecurityToken=" + value);
        ASSERT_TRUE(contains(r.body, "<b>Password quality changed.</b>")) << r.body;
    }
    const char* asan = ::getenv("ASAN_OPTIONS");
    web->restart({{"LD_PRELOAD", FakeTime},
                  {"FAKETIME", "+2d"},
                  {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                  {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
                  qumo_test::threadSanitizerOff("libfaketime", "its condition waits release their lock "
                                                               "where the sanitizer cannot see it")});
    ASSERT_TRUE(web->started) << web->diagnostics();
    // The server's own check of the request goes by the administrator's
    // credentials; the form carries the expired ones.
    Browser b(admin);
    Reply r = b.login("kexp", "Kexp-Pass-One1");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<br>Your password has expired. Please reset your password.</b>")) << r.body;
    EXPECT_TRUE(contains(r.body, "<form method=POST action=\"/QumoConfig/ChangeExpiredPasswordLogin\">"));
    EXPECT_TRUE(r.cookies.empty());
    r = b.post("/QumoConfig/ChangeExpiredPasswordLogin",
               "Username=kexp&Password=Kexp-Pass-One1&NewPassword=Kexp-Pass-Two2&ConfirmNewPassword=Kexp-Pass-two2");
    EXPECT_TRUE(contains(r.body, "<b>Change Expired Password operation Failed. Password mismatch, please re-enter and "
                                 "reconfirm password</b>"));
    r = b.post("/QumoConfig/ChangeExpiredPasswordLogin",
               "Username=kexp&Password=Kexp-Pass-One1&NewPassword=Kexp-Pass-Two2&ConfirmNewPassword=Kexp-Pass-Two2");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "Logged in as kexp<br />")) << r.body;
    EXPECT_EQ(1u, r.cookies.size());
    EXPECT_EQ(200, manage("kexp:Kexp-Pass-Two2", "listQumoRoles", "").status);
    EXPECT_EQ(200, manage(admin, "deleteUser", "Username=kexp").status);
    expectNoSecretInTheLogs();
}

// Last: no secret of the whole run is in a log.
TEST_F(SetupWebEndToEnd, ZzNoSecretInTheLogs)
{
    expectNoSecretInTheLogs();
}

// The setup and support sites on a server of their own (their resets
// remove files and empty the log): the storage provider's settings file
// is there, and the account files the resets remove are made anew.
class SetupAndSupportSitesEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        web = new SetupWebServer();
        if (!web->started)
            return;
        servertest::writeFile(web->conf + "/FarlightProviderV2_settings.xml", EmptySettings);
        web->restart({});
    }
    static void TearDownTestSuite()
    {
        delete web;
        web = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(web != nullptr && web->started) << (web ? web->diagnostics() : ""); }

    static constexpr const char* EmptySettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n</QumoSettings>\n";
};

// How often a text stands in a log of the run directory.
std::string timesIn(const char* log, const std::string& text)
{
    const std::string all = wxn_test::readFile(web->dir() + "/logs/" + log);
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return std::to_string(n) + " times";
}

std::string logCount(const std::string& text)
{
    return timesIn("cimomlog.txt", text);
}

// Every changing form of the setup and support sites answers "303 See
// Other" with an empty body to a page of its own address, which shows the
// page the form's action wrote; reloading that page shows it again and
// changes nothing: what the change stored, read from the files and the
// log, is changed once. Where a second change would store the same, the
// test undoes the first one before the reload.
TEST_F(SetupAndSupportSitesEndToEnd, ChangingFormsAnswerByARedirectToTheirOutcome)
{
    Browser setup(web->admin());
    Reply r = setup.post("/qumosetup/login", "Username=admin&Password=" + web->adminPassword + "&Language=");
    ASSERT_EQ(200, r.status) << r.body;
    const std::string setupValue = Browser::formValue(r);
    ASSERT_FALSE(setupValue.empty()) << r.body;
    Browser support(web->admin());
    r = support.post("/QumoDebug/webLogin", "Username=admin&Password=" + web->adminPassword);
    ASSERT_EQ(200, r.status) << r.body;
    const std::string supportValue = Browser::formValue(r);
    ASSERT_FALSE(supportValue.empty()) << r.body;

    const std::string farlight = web->conf + "/FarlightProviderV2_settings.xml";
    const auto setting = [farlight](const std::string& name) {
        return [farlight, name] {
            std::smatch m;
            const std::string text = wxn_test::readFile(farlight);
            return std::regex_search(text, m, std::regex("Name=\"" + name + "\" Type=\"[a-z0-9]+\" Value=\"([^\"]*)\""))
                       ? m[1].str()
                       : std::string("(none)");
        };
    };
    const auto emptySettings = [farlight] { servertest::writeFile(farlight, SetupAndSupportSitesEndToEnd::EmptySettings); };
    const std::string accounts = web->dir() + "/common/Providers/SecurityProvider/SecurityLocalAccounts.xml";
    const std::string globalAccounts =
        web->dir() + "/common/Providers/PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml";
    const auto accountsFile = [accounts] { return std::string(::access(accounts.c_str(), F_OK) == 0 ? "there" : "gone"); };
    const auto remakeAccounts = [accounts] {
        servertest::run("mkdir -p " + servertest::quoted(accounts.substr(0, accounts.rfind('/'))));
        servertest::writeFile(accounts, "<SecurityLocalAccounts/>\n");
    };
    const auto count = [](const std::string& text) { return [text] { return logCount(text); }; };
    const std::string levelFile = web->dir() + "/logs/cimomlog.xml";
    const auto level = [levelFile] {
        std::smatch m;
        const std::string text = wxn_test::readFile(levelFile);
        return std::regex_search(text, m, std::regex("<SEVERITY>([A-Z_]+)</SEVERITY>")) ? m[1].str() : std::string("(none)");
    };
    const auto removeLevelFile = [levelFile] { ::unlink(levelFile.c_str()); };
    const auto trusted = [] {
        const std::string text =
            servertest::run("find " + servertest::quoted(web->dir()) + " -name IPFilterDatabase.xml -exec cat {} +");
        return std::string(contains(text, "10.9.8.7") ? "listed" : "not listed");
    };
    // Each generation of a certificate is audited in the security log.
    const auto generated = [] {
        return timesIn("securitylog.txt", "A new self-signed certificate has been successfully generated by 'admin'");
    };
    const std::string back = "<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>";
    const std::string supportTitle = "<HTML><TITLE>QUMO Support Pages</TITLE>";
    remakeAccounts();

    const struct {
        Browser& b;
        const std::string& value;
        const char* action;
        std::string fields;
        std::string outcome;  // the support site's pages whole, a line of the others
        std::function<std::string()> stored;
        std::string storedAfter;
        std::function<void()> undo;  // a second change would store the same: undone first
    } forms[] = {
        {setup, setupValue, "/qumosetup/setAutomanage", "AutoManage=Disable",
         "Result of setting automatic server discovery: <em>Success [Disable] </em>", setting("AutoManage"), "Disable",
         emptySettings},
        {setup, setupValue, "/qumosetup/changeUpdateParameters", "updateInterval=90&timeout=200",
         "Result of changing update parameters: <em>Success</em>", setting("PollingInterval"), "90", emptySettings},
        {setup, setupValue, "/qumosetup/changeUpdateParameters", "updateInterval=30&timeout=200",
         "INVALID INPUT: the update parameters must be valid integers greater than or equal to 60 and less than or "
         "equal to 300.",
         setting("PollingInterval"), "(none)", nullptr},
        {setup, setupValue, "/qumosetup/applyIPFilterParameters",
         "FilteringState=Disable&NumOfLocBoxes=1&UrlLocContent=LOCALBOX_0%3D10.9.8.7%2C&NumOfDomBoxes=0&UrlDomContent=",
         "IP Filter Configuration - Apply", trusted, "listed", nullptr},
        {setup, setupValue, "/qumosetup/applyIPFilterParameters",
         "FilteringState=Disable&NumOfLocBoxes=0&UrlLocContent=&NumOfDomBoxes=0&UrlDomContent=",
         "IP Filter Configuration - Apply", trusted, "not listed", nullptr},
        {setup, setupValue, "/qumosetup/resetSystemID", "restart=Yes",
         "Result of destroying the directory: Could not get directory provider!", accountsFile, "gone",
         remakeAccounts},
        {setup, setupValue, "/qumosetup/resetall", "resetall=Yes",
         "Status of Destroy Security and Domain Information: <br><br>\nCould not get directory provider!",
         accountsFile, "gone", remakeAccounts},
        {setup, setupValue, "/qumosetup/selfSignedCertificate",
         "CN=prg.example&C=&ST=&L=&O=Once&OU=&E=&Serial+Number=4660",
         "<textarea name=\"CRT\" cols=\"65\" rows=\"22\">-----BEGIN CERTIFICATE-----", generated, "1 times", nullptr},
        // The same page reached from the administration site.
        {setup, setupValue, "/QumoConfig/selfSignedCertificate",
         "CN=prg.example&C=&ST=&L=&O=Twice&OU=&E=&Serial+Number=4661",
         "<textarea name=\"CRT\" cols=\"65\" rows=\"22\">-----BEGIN CERTIFICATE-----", generated, "2 times", nullptr},
        {setup, setupValue, "/qumosetup", "IPAddress=255.255.255.255&Ports=",
         "<b>Please enter valid addresses in the IP address fields:</b><br>\nCould not save the settings to disk<br>",
         [] { return wxn_test::readFile(web->conf + "/QUMO_settings.xml"); },
         wxn_test::readFile(web->conf + "/QUMO_settings.xml"), nullptr},
        // These store nothing in this system: their answers are checked.
        {setup, setupValue, "/qumosetup/addaccount", "NewUsername=prgnew&NewPassword=Prg-New-1&ConfirmPassword=Prg-New-1",
         "Result of domain creation: <b>Could not get directory provider.</b>", nullptr, "", nullptr},
        {setup, setupValue, "/qumosetup/setprivilegeduser", "NewUsername=agent%40host",
         "Result of adding privileged user: <b>No privileged user is added here: this system runs no "
         "storage-system agent, so there is no agent configuration file to add one to.</b>",
         nullptr, "", nullptr},
        {setup, setupValue, "/qumosetup/createpsm", "RaidType=RAID5&Disk0=true",
         "Disks: <B>Disk 0 </B><BR><BR>Could not get local storage system objects.", nullptr, "", nullptr},

        {support, supportValue, "/QumoDebug/logmarker", "",
         supportTitle + "Marker was placed in log file.<BR><A href=\"/QumoDebug\">Back to debug menu</A><BR><A "
                        "href=\"/QumoDebug/log\">Display log</A></HTML>",
         count(std::string(88, '#')), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/placeMarkerInIndicationsLog", "",
         supportTitle + "Placing Marker in indications log file:  Success." + back,
         count("Place Marker in indications log file by Debug web request..."), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/deleteIndicationsLog", "",
         supportTitle + "resetting indications log file:  Success." + back,
         count("Reset indications log file by Debug web request..."), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/indicationloggingon", "",
         supportTitle + "Indication logging is <B>On</B>.<P><BR><BR><A href=\"/QumoDebug\">Back to debug "
                        "menu</A></HTML></HTML>",
         count("Toggle log indication"), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/indicationloggingoff", "",
         supportTitle + "Indication logging is <B>Off</B>.<P><BR><BR><A href=\"/QumoDebug\">Back to debug "
                        "menu</A></HTML></HTML>",
         count("Toggle log indication"), "2 times", nullptr},
        {support, supportValue, "/QumoDebug/logrequestsoff", "",
         supportTitle + "Request logging has been turned <B>off</B>." + back,
         count("Turn off request logging by Debug web request..."), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/setLogErrorsOnly", "",
         supportTitle + "Logging parameters have been changed.<BR><A href=\"/QumoDebug\">Back to Main Menu</A></HTML>",
         level, "WEXA_ERROR", removeLevelFile},
        {support, supportValue, "/QumoDebug/setLogAll", "",
         supportTitle + "Logging parameters have been changed.<BR><A href=\"/QumoDebug\">Back to Main Menu</A></HTML>",
         level, "WEXA_TRACE", removeLevelFile},
        {support, supportValue, "/QumoDebug/resetdirectory", "",
         supportTitle + "No directory files are kept on this system: nothing was cleared." + back,
         count("Clear out directory files by debug web request..."), "1 times", nullptr},
        {support, supportValue, "/QumoDebug/reset", "",
         supportTitle + "No directory files are kept on this system: nothing was cleared.<BR>Removed " + accounts +
             ". <BR>There was no file to remove at " + globalAccounts +
             ". <BR>The server keeps running: nothing it runs reads these files.<BR>"
             "<A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         accountsFile, "gone", remakeAccounts},
        // Last: it empties the log the rows above count in.
        {support, supportValue, "/QumoDebug/deleteLog", "",
         supportTitle + "Deleting CIMOM log file:  Success." + back,
         [] { return logCount("prg-after-the-deletion"); }, "0 times",
         [] { servertest::run("echo prg-after-the-deletion >> " + servertest::quoted(web->dir() + "/logs/cimomlog.txt")); }},
    };
    for (const auto& f : forms) {
        const std::string before = f.stored ? f.stored() : "";
        const Reply posted = f.b.send("POST", f.action,
                                      f.fields + (f.fields.empty() ? "" : "&") + "SecurityToken=" + f.value + "&Language=", "");
        EXPECT_EQ(303, posted.status) << f.action << "\n" << posted.body;
        EXPECT_EQ("", posted.body) << f.action;
        const auto location = posted.headers.find("location");
        if (location == posted.headers.end()) {
            ADD_FAILURE() << f.action << ": no redirect";
            continue;
        }
        EXPECT_EQ(0u, location->second.find(std::string(f.action) + "?Outcome=")) << f.action << ": " << location->second;
        if (f.stored) {
            EXPECT_EQ(f.storedAfter, f.stored()) << f.action << " (before: " << before << ")";
            if (f.undo)
                f.undo();
        }
        const std::string kept = f.stored ? f.stored() : "";
        const Reply shown = f.b.get(location->second);
        EXPECT_EQ(200, shown.status) << f.action;
        if (&f.b == &support) {
            EXPECT_EQ(f.outcome, shown.body) << f.action;
        } else {
            EXPECT_TRUE(contains(shown.body, f.outcome)) << f.action << "\n" << shown.body;
        }
        const Reply reloaded = f.b.get(location->second);
        EXPECT_EQ(200, reloaded.status) << f.action;
        EXPECT_EQ(shown.body, reloaded.body) << f.action;
        if (f.stored) {
            EXPECT_EQ(kept, f.stored()) << f.action << ": the reload changed what is stored";
        }
    }
    // The one destructive form of the setup site without a question of
    // its own asks before it posts.
    r = setup.post("/qumosetup/selfSignedCertificate", "SecurityToken=" + setupValue);
    EXPECT_TRUE(contains(r.body, "<form method=\"POST\" action=\"/qumosetup/selfSignedCertificate\" onsubmit=\"return "
                                 "confirm('Replace the certificate and the key in use by a new self-signed "
                                 "certificate?')\">"))
        << r.body;
}

}  // namespace
