// What a client holds for an account ends with the account, under either
// security manager, against the real server on the shipped configuration
// (the toolkit manager's test provider carrying the CIM-XML road to the
// user methods), driven with curl:
// - the sessions of an account, its cookie session on CIM-XML,
//   WS-Management, the REST protocol and the management calls, and its
//   administration pages' session, end when the account is deleted, made
//   again (a monitor's sessions then serve no later administrator of its
//   name), has its password changed or reset, or its role changed, by any
//   road; a login after the change is let in;
// - a login device token taken before the account's password changed, or
//   before it was deleted and made again, no longer holds the account's
//   budget of logins apart from the guessers'; one taken after does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using setuptest::SetupServer;

const char* const Managers[] = {"legacy_security", "kesto_security"};

struct Answer {
    int status = 0;
    std::string head;
    std::string body;
};

// One request over TLS; options are curl's (credentials, cookie files,
// data, header fields).
Answer send(const SetupServer& s, const std::string& path, const std::string& options)
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    const std::string body = scratch.path() + "/body";
    Answer a;
    a.status = std::atoi(servertest::run("curl -s -k --max-time 60 -D " + servertest::quoted(head) + " -o " + servertest::quoted(body) +
                                         " -w '%{http_code}' " + options + " " + servertest::quoted(s.base() + path) +
                                         " 2>/dev/null")
                             .c_str());
    a.head = wxn_test::readFile(head);
    a.body = wxn_test::readFile(body);
    return a;
}

std::string basic(const std::string& user, const std::string& password)
{
    return "-u " + servertest::quoted(user + ":" + password) + " ";
}

std::string admin(const SetupServer& s)
{
    return basic("admin", s.adminPassword);
}

// A management call by the administrator: its answer's text.
std::string manage(const SetupServer& s, const std::string& call, const std::string& fields)
{
    return send(s, "/management/" + call, admin(s) + "--data-raw " + servertest::quoted(fields)).body;
}

// A method of the test provider's KTU_Admin by the administrator, over
// CIM-XML with wbemcli.
std::string ktu(const SetupServer& s, const std::string& method)
{
    return servertest::run("timeout 30 wbemcli cm " +
                           servertest::quoted("http://admin:" + s.adminPassword + "@127.0.0.1:" + std::to_string(s.httpPort) +
                                  "/root/kestotest:KTU_Admin.Id=\"users\"") +
                           " " + servertest::quoted(method) + " 2>&1");
}

std::string ktuDone(const SetupServer& s, const std::string& method)
{
    return "127.0.0.1:" + std::to_string(s.httpPort) + "/root/kestotest:KTU_Admin.Id=\"users\" " + method + ": 0\n";
}

void installUserProvider(const std::string& conf)
{
    const std::string dir = servertest::buildDir() + "/source/qumo-addons/SecurityPlugins/Kesto/test/provider/";
    for (const char* file : {"KestoTestUserProvider_prg.xml", "KestoTestUserProvider_Roles.xml"})
        servertest::writeFile(conf + "/../providers/" + file, wxn_test::readFile(dir + file));
}

// The roads a cookie session is used on: a read each, which any role may
// make.
struct Road {
    const char* name;
    std::string path;
    std::string options;
};

std::vector<Road> roads(const std::string& scratch)
{
    const std::string cim = scratch + "/cim.xml";
    servertest::writeFile(cim,
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                          "<MESSAGE ID=\"87\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL "
                          "NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE "
                          "NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH><IPARAMVALUE "
                          "NAME=\"ClassName\"><CLASSNAME NAME=\"QUMO_Repository\"/></IPARAMVALUE></IMETHODCALL>"
                          "</SIMPLEREQ></MESSAGE></CIM>");
    const std::string wsman = scratch + "/identify.xml";
    servertest::writeFile(wsman,
                          "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                          "xmlns:wsmid=\"http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd\">"
                          "<s:Header/><s:Body><wsmid:Identify/></s:Body></s:Envelope>");
    return {
        {"CIM-XML", "/cimom",
         "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H 'CIMMethod: "
         "EnumerateInstanceNames' -H 'CIMObject: root%2Fvantor%2Fqumo' --data-binary @" + servertest::quoted(cim) + " "},
        {"WS-Management", "/wsman", "-H 'Content-Type: application/soap+xml;charset=UTF-8' --data-binary @" +
                                        servertest::quoted(wsman) + " "},
        {"REST", "/qumo/tavra/root/vantor/qumo/types/QUMO_Repository/instances", "-H 'Accept: application/json' "},
        {"management", "/management/listUsers", ""},
    };
}

// What one client of the account holds: its cookie session (from a login
// on CIM-XML) and its pages' session, each in a file of its own that later
// requests read but never change.
struct Held {
    std::string cookie;
    std::string page;
};

Held logIn(const SetupServer& s, const std::string& dir, const std::string& user, const std::string& password,
           const std::vector<Road>& all)
{
    Held held{dir + "/cookie", dir + "/page"};
    EXPECT_EQ(200, send(s, all[0].path, all[0].options + basic(user, password) + "-c " + servertest::quoted(held.cookie)).status);
    EXPECT_TRUE(contains(wxn_test::readFile(held.cookie), "QumoSecurity")) << wxn_test::readFile(held.cookie);
    // A monitor is shown why the site is not for it, in a session of its
    // own too.
    const int page = send(s, "/QumoConfig/WebLogin",
                          basic(user, password) + "-c " + servertest::quoted(held.page) + " --data-raw " +
                              servertest::quoted("Username=" + user + "&Password=" + password))
                         .status;
    EXPECT_TRUE(page == 200 || page == 403) << page;
    EXPECT_TRUE(contains(wxn_test::readFile(held.page), "SecurityToken")) << wxn_test::readFile(held.page);
    return held;
}

// The page the client's page session shows, its credentials given.
Answer mainPage(const SetupServer& s, const std::string& credentials, const std::string& page)
{
    return send(s, "/QumoConfig/Main", credentials + (page.empty() ? std::string() : "-b " + servertest::quoted(page)));
}

// Whether a page shows the administration site's login form, as it does
// to the same credentials without a session.
void expectLoginForm(const SetupServer& s, const std::string& credentials, const std::string& page,
                     const std::string& context)
{
    const Answer without = mainPage(s, credentials, "");
    ASSERT_TRUE(contains(without.body, "action=\"/QumoConfig/WebLogin\"")) << without.body;
    const Answer with = mainPage(s, credentials, page);
    EXPECT_EQ(200, with.status) << context;
    EXPECT_EQ(without.body, with.body) << context;
}

struct Change {
    const char* name;
    // Only the toolkit manager changes roles and resets passwords.
    bool toolkitOnly;
    const char* roleBefore;
    // Makes the change; the credentials the account then has ("" when it
    // has none).
    std::function<std::string(const SetupServer&)> make;
};

const char Eve[] = "eve";
const char EvePassword[] = "Eve-e2e-Pass-1234";
const char EveNewPassword[] = "Eve-e2e-Pass-5678";

// The account's own page changes its password, in its page session.
std::string ownPageChange(const SetupServer& s)
{
    const std::string credentials = basic(Eve, EvePassword);
    // A client of its own, so that the held client's page session is not
    // the one the change is made in.
    wxn_test::ScratchDir own;
    const std::string page = own.path() + "/page";
    send(s, "/QumoConfig/WebLogin",
         credentials + "-c " + servertest::quoted(page) + " --data-raw " +
             servertest::quoted(std::string("Username=") + Eve + "&Password=" + EvePassword));
    const std::string value =
        setuptest::formToken(send(s, "/QumoConfig/ChangePasswordPage", credentials + "-b " + servertest::quoted(page)).body);
    EXPECT_FALSE(value.empty());
    const Answer done = send(s, "/QumoConfig/ChangePassword",
                             credentials + "-b " + servertest::quoted(page) + " -L --data-raw " +
                                 servertest::quoted(std::string("Username=") + Eve + "&CurrentPassword=" + EvePassword +
                                        "&NewPassword=" + EveNewPassword + "&ConfirmNewPassword=" + EveNewPassword +
                                        "&SecurityToken=" + value));
    EXPECT_TRUE(contains(done.body, "Password changed for user \"eve\"")) << done.body;
    return basic(Eve, EveNewPassword);
}

const Change Changes[] = {
    {"deleted by the management call", false, "administrator",
     [](const SetupServer& s) {
         EXPECT_EQ("\"eve\" deleted from QUMO User List", manage(s, "deleteUser", "Username=eve"));
         return std::string();
     }},
    // The issue's case: a monitor's sessions, the name made again as an
    // administrator with the same password.
    {"deleted over CIM-XML and made again an administrator", false, "monitor",
     [](const SetupServer& s) {
         EXPECT_EQ(ktuDone(s, "DeleteUser"), ktu(s, "DeleteUser.Name=eve"));
         EXPECT_EQ(200, send(s, "/management/addUser",
                             admin(s) + "--data-raw " +
                                 servertest::quoted(std::string("Username=eve&Password=") + EvePassword +
                                        "&Role=administrator&PasswordNeverExpires=true"))
                            .status);
         return basic(Eve, EvePassword);
     }},
    {"its password changed over CIM-XML", false, "administrator",
     [](const SetupServer& s) {
         EXPECT_EQ(ktuDone(s, "ChangePassword"),
                   ktu(s, std::string("ChangePassword.Name=eve,Old=") + EvePassword + ",New=" + EveNewPassword));
         return basic(Eve, EveNewPassword);
     }},
    {"its password changed on its own page", false, "administrator", ownPageChange},
    {"its password reset over CIM-XML", true, "administrator",
     [](const SetupServer& s) {
         EXPECT_EQ(ktuDone(s, "ResetPassword"), ktu(s, std::string("ResetPassword.Name=eve,New=") + EveNewPassword));
         return basic(Eve, EveNewPassword);
     }},
    {"its role changed by the management call", true, "administrator",
     [](const SetupServer& s) {
         EXPECT_EQ("User \"eve\" added to QUMO Role \"monitor\"",
                   manage(s, "changeUserRole", "Username=eve&NewRole=monitor"));
         return basic(Eve, EvePassword);
     }},
    {"its role changed over CIM-XML", true, "monitor",
     [](const SetupServer& s) {
         EXPECT_EQ(ktuDone(s, "ChangeUserRole"), ktu(s, "ChangeUserRole.Name=eve,Role=administrator"));
         return basic(Eve, EvePassword);
     }},
};

}  // namespace

TEST(AccountSessionsEndToEnd, AnAccountsChangeEndsItsSessionsOnEveryRoad)
{
    for (const char* manager : Managers) {
        SCOPED_TRACE(manager);
        const bool legacy = std::string(manager) == "legacy_security";
        SetupServer s(manager, installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        wxn_test::ScratchDir scratch;
        const std::vector<Road> all = roads(scratch.path());
        // What a client without credentials is answered on each road.
        std::vector<Answer> challenged;
        for (const Road& road : all)
            challenged.push_back(send(s, road.path, road.options));
        for (const Answer& a : challenged)
            ASSERT_EQ(401, a.status) << a.head;

        for (const Change& change : Changes) {
            if (change.toolkitOnly && legacy)
                continue;
            SCOPED_TRACE(change.name);
            ASSERT_EQ("User \"eve\" added to Qumo User List",
                      manage(s, "addUser",
                             std::string("Username=eve&Password=") + EvePassword + "&Role=" + change.roleBefore +
                                 "&PasswordNeverExpires=true"));
            wxn_test::ScratchDir client;
            const Held held = logIn(s, client.path(), Eve, EvePassword, all);
            for (const Road& road : all)
                EXPECT_NE(401, send(s, road.path, road.options + "-b " + servertest::quoted(held.cookie)).status) << road.name;
            const Answer before = mainPage(s, basic(Eve, EvePassword), held.page);
            EXPECT_FALSE(contains(before.body, "action=\"/QumoConfig/WebLogin\"")) << before.body;

            const std::string now = change.make(s);

            // Every road of the cookie session is challenged as a client
            // without credentials is: the session is gone.
            for (size_t i = 0; i < all.size(); ++i) {
                const Answer after = send(s, all[i].path, all[i].options + "-b " + servertest::quoted(held.cookie));
                EXPECT_EQ(challenged[i].status, after.status) << all[i].name;
                EXPECT_EQ(challenged[i].body, after.body) << all[i].name;
                EXPECT_TRUE(contains(after.head, "WWW-Authenticate: Basic realm=")) << all[i].name << after.head;
            }
            // A monitor's session does not make accounts for the later
            // administrator of its name.
            const Answer made = send(s, "/management/addUser",
                                     "-b " + servertest::quoted(held.cookie) +
                                         " --data-raw 'Username=made&Password=Made-e2e-Pass-1&Role=monitor'");
            EXPECT_EQ(401, made.status) << made.body;
            if (!now.empty()) {
                // The pages' session is gone: with the account's present
                // credentials, the login form; a login after the change
                // is let in.
                expectLoginForm(s, now, held.page, "pages");
                EXPECT_EQ(200, send(s, all[0].path, all[0].options + now).status);
            }
            // Gone already after a deletion.
            manage(s, "deleteUser", "Username=eve");
            EXPECT_EQ("admin\n", manage(s, "listUsers", ""));
        }
        EXPECT_EQ(4, s.server().terminate()) << s.diagnostics();
    }
}

namespace {

const char Dora[] = "dora";
const char DoraPassword[] = "Dora-e2e-Pass-1234";
const char DoraNewPassword[] = "Dora-e2e-Pass-5678";

// A CIM-XML login of dora from a new address each time, sending the
// device token of the file (only that: no session lets it in unchecked):
// its status and the device token it was given ("" for none).
std::pair<int, std::string> doraLogin(const SetupServer& s, const std::string& password, const std::string& token)
{
    static int address = 1;
    wxn_test::ScratchDir scratch;
    const Road cim = roads(scratch.path())[0];
    std::string options = cim.options + basic(Dora, password) + "--interface 127.0.5." + std::to_string(address++) + " ";
    if (!token.empty())
        options += "-H " + servertest::quoted("Cookie: QumoDevice=" + token) + " ";
    const Answer a = send(s, cim.path, options);
    const std::string mark = "\r\nSet-Cookie: QumoDevice=";
    const size_t at = a.head.find(mark);
    return {a.status, at == std::string::npos
                          ? std::string()
                          : a.head.substr(at + mark.size(), a.head.find(';', at) - at - mark.size())};
}

}  // namespace

// A device token (the throttle's proof that a login comes from a client
// of the account, LoginDeviceToken.h) holds only for the account's
// generation: one taken before the account's password was changed, or
// before the account was deleted and made again with the same password,
// proves nothing, and the login that brings it is given a new one, as a
// client without one is; a valid one is not replaced.
TEST(AccountSessionsEndToEnd, ADeviceTokenEndsWithItsAccountsPasswordAndMaking)
{
    for (const char* manager : Managers) {
        SCOPED_TRACE(manager);
        SetupServer s(manager, installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        ASSERT_EQ("User \"dora\" added to Qumo User List",
                  manage(s, "addUser",
                         std::string("Username=dora&Password=") + DoraPassword +
                             "&Role=monitor&PasswordNeverExpires=true"));
        // A client that sends back a cookie of this server is given one.
        const std::pair<int, std::string> first = doraLogin(s, DoraPassword, "not-a-token");
        ASSERT_EQ(200, first.first);
        ASSERT_EQ(110u, first.second.size()) << first.second;
        EXPECT_EQ((std::pair<int, std::string>(200, "")), doraLogin(s, DoraPassword, first.second))
            << "a valid token is kept";

        EXPECT_EQ(ktuDone(s, "ChangePassword"),
                  ktu(s, std::string("ChangePassword.Name=dora,Old=") + DoraPassword + ",New=" + DoraNewPassword));
        const std::pair<int, std::string> second = doraLogin(s, DoraNewPassword, first.second);
        EXPECT_EQ(200, second.first);
        EXPECT_EQ(110u, second.second.size()) << "the token of the old password proves nothing";
        EXPECT_EQ((std::pair<int, std::string>(200, "")), doraLogin(s, DoraNewPassword, second.second));

        EXPECT_EQ("\"dora\" deleted from QUMO User List", manage(s, "deleteUser", "Username=dora"));
        ASSERT_EQ("User \"dora\" added to Qumo User List",
                  manage(s, "addUser",
                         std::string("Username=dora&Password=") + DoraNewPassword +
                             "&Role=monitor&PasswordNeverExpires=true"));
        const std::pair<int, std::string> third = doraLogin(s, DoraNewPassword, second.second);
        EXPECT_EQ(200, third.first);
        EXPECT_EQ(110u, third.second.size()) << "the token of the account before proves nothing";
        EXPECT_EQ((std::pair<int, std::string>(200, "")), doraLogin(s, DoraNewPassword, third.second));
        EXPECT_EQ(4, s.server().terminate()) << s.diagnostics();
    }
}
