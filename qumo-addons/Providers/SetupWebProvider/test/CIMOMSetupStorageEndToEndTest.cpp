// The storage-system setup pages of the real server against the substitute
// storage-system providers (libsetupstoragesubstitutes.so, registered in
// the test's run directory only), driven with curl over HTTPS: the IP
// filter pages and their apply stage that changes nothing, the domain node
// reset with the write service's recorded call, reset-all with its wait
// and the account files it removes, the first-account page, the safe form
// (links and forged posts act on nothing) and the restart, which ends the
// server with the restart status 75; and, under either security manager,
// what the resets and the forms of what this system does not make say.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using setuptest::Reply;
using setuptest::SetupServer;
using setuptest::formToken;

const char* const FIXTURE =
    "systemName=ARRAY<1>\nproviderInfo=prov 2.0\nsystemID=OLD-SYSTEM-ID\nlocalNodeName=spa\n"
    "localNodeIP=10.1.1.1\nlocalPort=80\nlocalSecurePort=443\npeerNodeIP=\npeerNodeName=spb\n"
    "peerPort=81\npeerSecurePort=444\nfiltering=false\ndomainID=dom-1\n"
    "trusted=local,10.0.0.5\ntrusted=domain,10.0.0.6\ntrusted=none,10.0.0.7\n"
    "trusted=local,10.0.0.8\n";

std::string login(const std::string& user, const std::string& password)
{
    return "Username=" + user + "&Password=" + password + "&Language=";
}

// name -> value of every text box, in page order.
std::vector<std::pair<std::string, std::string> > boxes(const std::string& page)
{
    std::vector<std::pair<std::string, std::string> > out;
    const std::regex re("<input type=\"text\" name=\"([A-Z]+BOX_[0-9]+)\" value=\"([^\"]*)\" "
                        "size=\"20\" maxlength=\"64\">");
    for (std::sregex_iterator it(page.begin(), page.end(), re), end; it != end; ++it)
        out.emplace_back((*it)[1].str(), (*it)[2].str());
    return out;
}

std::string hiddenValue(const std::string& page, const std::string& name)
{
    std::smatch m;
    const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
    return std::regex_search(page, m, re) ? m[1].str() : std::string("<absent>");
}

std::string footer(const std::string& token)
{
    return "<br>\n<form method=\"POST\" action=\"/qumosetup\">\n"
           "<div align=\"Center\"><input type=\"submit\" value=\"Back\"></div>\n"
           "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
           "<input type=\"hidden\" name=\"Language\" value=\"\">\n</form>\n</div>\n</body>\n</html>\n";
}

const std::string HELP =
    "<script language=\"Javascript\" type=\"text/javascript\">\n"
    "function openwindowlink() {\n"
    "  window.open(\"/Help/HelpSetupPage_EN_US.html\", \"Help\", \"scrollbars,resizable\");\n"
    "}\n</script>\n<br>\n"
    "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">Help</a>"
    "&nbsp;&nbsp;&nbsp;<br><br></div>\n";

const std::string HEAD_START =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n"
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";

// The administrator's setup session in the jar: its form value, or empty.
std::string adminSession(const SetupServer& s, const std::string& jar)
{
    return formToken(s.request("/qumosetup/login", jar, login("admin", s.adminPassword)).body);
}

// The account files the resets delete, local and global.
std::vector<std::string> accountFiles(const SetupServer& s)
{
    const std::string common = s.run + "/common/Providers";
    return {common + "/SecurityProvider/SecurityLocalAccounts.xml",
            common + "/PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml"};
}

void plantAccountFiles(const SetupServer& s)
{
    const std::string common = s.run + "/common/Providers";
    for (const char* d : {"", "/SecurityProvider", "/PersistenceProvider", "/PersistenceProvider/GlobalDir"})
        mkdir((common + d).c_str(), 0700);
    for (const std::string& f : accountFiles(s))
        cimomtest::writeFile(f, "<accounts/>");
}

std::string hidden(const std::string& token)
{
    return "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
           "    <input type=\"hidden\" name=\"Language\" value=\"\">\n";
}

// What both resets say before their "Yes" of the files they delete.
std::string filesDeleted(const std::vector<std::string>& files)
{
    return "If you choose \"Yes\", the storage system's security account files are deleted: " + files[0] + " and " +
           files[1] + ".";
}

// The domain node reset's question.
std::string resetIdForm(const std::string& token, const std::vector<std::string>& files)
{
    return HEAD_START +
           "<head><title>Reset Domain Node ID</title></head>\n<body>\n<form method=\"POST\">\n"
           "Reset Domain Node ID\n<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
           "Do you really want to reset the Domain Node ID?<br><br>\n"
           "<input type=\"radio\" name=\"restart\" value=\"Yes\">Yes\n"
           "<input type=\"radio\" name=\"restart\" value=\"No\" checked>No<br><br>\n" +
           filesDeleted(files) +
           " No directory data is reset, as no directory provider serves this system. The Domain Node ID for the "
           "local system is changed only where a storage-system directory service answers; none comes with this "
           "server.  This should only be necessary to fix a misconfigured system.<br><br>\n"
           "<div align=\"Center\"><input type=\"submit\" value=\"Submit\"></div>\n" + hidden(token) +
           "</form>\n</body>\n</html>\n";
}

// The reset-all answer after the wait: the directory's line, the line of
// each file, and that the server goes on.
std::string resetAllAnswer(const std::string& token, const std::string& lines)
{
    return HEAD_START + "<head><title>Destroy Security and Domain Information</title></head>\n<body>\n" + HELP +
           "Status of Destroy Security and Domain Information: <br><br>\nCould not get directory provider! " + lines +
           "<br><br>\nThe Management Server keeps running, with its accounts, settings and sessions as they were.\n" +
           footer(token);
}

class Storage {
public:
    Storage()
    {
        dir = _scratch.path();
        cimomtest::writeFile(dir + "/storage.txt", std::string(FIXTURE) + "success=true\n");
        setenv("QUMO_SETUP_STORAGE_DIR", dir.c_str(), 1);
    }
    std::string calls() const { return wxn_test::readFile(dir + "/calls.txt"); }
    std::string dir;

private:
    wxn_test::ScratchDir _scratch;
};

TEST(CIMOMSetupStorageEndToEnd, StoragePagesAgainstTheSubstituteProviders)
{
    Storage storage;
    SetupServer s("legacy_security", [](const std::string& conf) {
        cimomtest::writeFile(conf + "/../providers/SetupStorageSubstitutes_prg.xml",
                             wxn_test::readFile(SetupServer::source() +
                                                "/qumo-addons/Providers/SetupWebProvider/test/"
                                                "storage/SetupStorageSubstitutes_prg.xml"));
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string admin = jars.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;

    // ---- IP filter: the change page shows both lists and the state.
    r = s.request("/qumosetup/changeIPFilterParameters", admin);
    ASSERT_EQ(200, r.status);
    std::vector<std::pair<std::string, std::string> > want;
    for (int k = 0; k < 20; ++k)
        want.emplace_back("LOCALBOX_" + std::to_string(k),
                          k == 0 ? "10.0.0.5" : k == 1 ? "10.0.0.8" : "");
    for (int k = 0; k < 20; ++k)
        want.emplace_back("DOMAINBOX_" + std::to_string(k), k == 0 ? "10.0.0.6" : "");
    EXPECT_EQ(want, boxes(r.body));
    EXPECT_TRUE(contains(r.body, "<form method=\"POST\" action=\"/qumosetup/confirmIPFilterParameters\">"));
    EXPECT_TRUE(contains(r.body, "value=\"Enable\">Enable\n  <input type=\"radio\" name=\"FilteringState\" "
                                 "value=\"Disable\" checked>Disable"))
        << r.body;
    EXPECT_EQ("20", hiddenValue(r.body, "NumOfLocBoxes"));
    EXPECT_EQ("20", hiddenValue(r.body, "NumOfDomBoxes"));
    EXPECT_EQ(token, hiddenValue(r.body, "SecurityToken"));

    // The confirmation: a table of what was posted and what it says.
    const std::string counts = "NumOfLocBoxes=20&NumOfDomBoxes=20&SecurityToken=" + token;
    const std::string current = "&LOCALBOX_0=10.0.0.8&LOCALBOX_3=10.0.0.5&DOMAINBOX_7=10.0.0.6";
    const struct {
        std::string fields;
        std::string message;
        bool button;
    } confirmations[] = {
        {"FilteringState=Disable" + current, " No changes entered.", false},
        {"FilteringState=Enable" + current + "&LOCALBOX_4=127.0.0.1",
         "WARNING: You are about to enable IP Filtering which may cut off access from clients. If you proceed, "
         "this client (127.0.0.1) keeps its access: it is among the trusted clients.",
         true},
        {"FilteringState=ENABLE" + current,
         "WARNING: You are about to enable IP Filtering which may cut off access from clients. If you proceed, "
         "this client (127.0.0.1) loses its access: it is not among the trusted clients, and its next "
         "connection is refused.",
         true},
        {"FilteringState=Disable&LOCALBOX_0=10.0.0.8&LOCALBOX_3=10.0.0.5&DOMAINBOX_7=10.0.0.6"
         "&DOMAINBOX_8=127.0.0.1",
         "WARNING: The trusted client changes will not take effect until IP Filtering is enabled. Once filtering "
         "is enabled, this client (127.0.0.1) keeps its access: it is among the trusted clients.",
         true},
    };
    for (const auto& c : confirmations) {
        r = s.request("/qumosetup/confirmIPFilterParameters", admin, c.fields + "&" + counts);
        EXPECT_EQ(200, r.status) << c.fields;
        EXPECT_TRUE(contains(r.body, "<b>IP Filter Configuration - Confirmation</b><br><br>\n  <br><i>" +
                                         c.message + "</i><br>\n"))
            << c.fields << "\n" << r.body;
        EXPECT_EQ(c.button, contains(r.body, "action=\"/qumosetup/applyIPFilterParameters\"")) << c.fields;
    }
    // The carried lists of the posted boxes, in index order, markup escaped.
    r = s.request("/qumosetup/confirmIPFilterParameters", admin,
                  "FilteringState=Enable&LOCALBOX_3=10.0.0.5&LOCALBOX_0=%3Cb%3Ea%3D1%3C%2Fb%3E"
                  "&LOCALBOX_25=10.9.9.9&DOMAINBOX_1=127.0.0.1&" + counts);
    EXPECT_EQ("LOCALBOX_0=&lt;b&gt;a=1&lt;/b&gt;,LOCALBOX_3=10.0.0.5,", hiddenValue(r.body, "UrlLocContent"));
    EXPECT_EQ("DOMAINBOX_1=127.0.0.1,", hiddenValue(r.body, "UrlDomContent"));
    EXPECT_EQ("Enable", hiddenValue(r.body, "FilteringState"));
    EXPECT_FALSE(contains(r.body, "<b>a")) << r.body;

    // The apply page: its page, and no change reaches the storage system.
    r = s.request("/qumosetup/applyIPFilterParameters", admin,
                  "FilteringState=Enable&NumOfLocBoxes=20&UrlLocContent=LOCALBOX_0%3D10.0.0.1%2C"
                  "&NumOfDomBoxes=20&UrlDomContent=&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(HEAD_START + "<head><title>IP Filter Configuration - Apply</title></head>\n<body>\nIP Filter Configuration - Apply\n"
                           "<hr width=\"100%\" size=\"2\"><br>\n<div align=\"Center\">\n"
                           "<b>IP Filter Configuration - Apply</b><br><br>\n  <br><i></i><br>\n" +
                  footer(token),
              r.body);
    r = s.request("/qumosetup/applyIPFilterParameters", admin,
                  "FilteringState=Enable&NumOfLocBoxes=-1&SecurityToken=" + token);
    EXPECT_EQ(500, r.status);
    EXPECT_EQ("", r.body);
    EXPECT_EQ("", storage.calls());

    // ---- The domain node reset: a link or a forged post asks again.
    const std::vector<std::string> files = accountFiles(s);
    const std::string resetForm = resetIdForm(token, files);
    for (const auto& req : {std::make_pair(std::string("/qumosetup/resetSystemID"), std::string()),
                            std::make_pair(std::string("/qumosetup/resetSystemID?restart=Yes&SecurityToken=") + token,
                                           std::string()),
                            std::make_pair(std::string("/qumosetup/resetSystemID"),
                                           std::string("restart=Yes&SecurityToken=forged"))}) {
        r = s.request(req.first, admin, req.second);
        EXPECT_EQ(resetForm, r.body) << req.first << " " << req.second;
    }
    r = s.request("/qumosetup/resetSystemID", admin, "restart=no&SecurityToken=" + token);
    EXPECT_EQ(HEAD_START + "<head><title>Reset Domain Node ID</title></head>\n<body>\n"
                           "<form method=\"POST\" action=\"/qumosetup\">\nReset Domain Node ID\n"
                           "<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
                  "The Domain Node ID was not reset.<br>\n</form>\n" + footer(token),
              r.body);
    EXPECT_EQ("", storage.calls());

    // Confirmed: the account files go after the wait, each named, and one
    // entry with a new identifier and the directory's nodes is written.
    auto plantFiles = [&]() { plantAccountFiles(s); };
    plantFiles();
    const std::string resultPage = HEAD_START +
        "<head><title>Reset Domain Node ID</title></head>\n<body>\n" + HELP +
        "<div align=\"Center\">Result of destroying the directory: Could not get directory provider! Removed " +
        files[0] + ". Removed " + files[1] + ".</div>\n";
    auto started = std::chrono::steady_clock::now();
    r = s.request("/qumosetup/resetSystemID", admin, "restart=YES&SecurityToken=" + token);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(resultPage +
                  "<div align=\"Center\">The Domain Node ID has been reset successfully.</div>\n"
                  "<div align=\"Center\">Please initialize security for the storage system at this point.</div>\n" +
                  footer(token),
              r.body);
    for (const std::string& f : files)
        EXPECT_NE(0, access(f.c_str(), F_OK)) << f;
    std::smatch m;
    const std::string call = storage.calls();
    ASSERT_TRUE(std::regex_match(call, m, std::regex(
        "addOnlyIfSystemExists=false domainID= \\| class=WexaDir_DirectoryEntry systemID=(\\S+) "
        "systemName=ARRAY<1> providerInfo=prov 2.0 versionStamp=(\\S+) "
        "nodeInfo=ipAddress=10.1.1.1,name=spa,port=80,securePort=443; reserved=0\n")))
        << call;
    EXPECT_EQ(36u, m[1].str().size()) << m[1];
    EXPECT_NE("OLD-SYSTEM-ID", m[1].str());
    EXPECT_NE(m[1].str(), m[2].str());

    // A failing write service: its reason in the log, the failure line.
    cimomtest::writeFile(storage.dir + "/storage.txt",
                         std::string(FIXTURE) + "success=false\nwhy=disk full\nwhere=dir.c:12\n");
    plantFiles();
    r = s.request("/qumosetup/resetSystemID", admin, "restart=Yes&SecurityToken=" + token);
    EXPECT_EQ(resultPage + "<div align=\"Center\">Resetting the Domain Node ID failed.</div>\n" + footer(token),
              r.body);
    EXPECT_TRUE(contains(servertest::serverLog(s.run), "error returned by Directory - dir.c:12::disk full"));

    // ---- Reset-all: a link asks; a confirmed post answers after the wait.
    r = s.request("/QUMOSETUP/RESETALL?resetall=Yes&SecurityToken=" + token, admin);
    EXPECT_TRUE(contains(r.body, "<input type=\"radio\" name=\"resetall\" value=\"No\" checked>No")) << r.body;
    EXPECT_FALSE(contains(r.head, "Connection: close")) << r.head;
    // Another site's form: refused before anything is read.
    r = s.request("/qumosetup/resetall", admin, "resetall=Yes&SecurityToken=" + token,
                  "-H 'Origin: https://elsewhere.example'");
    EXPECT_EQ(403, r.status);
    plantFiles();
    started = std::chrono::steady_clock::now();
    r = s.request("/qumosetup/resetall", admin, "RESETALL=yes&SecurityToken=" + token);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(contains(r.head, "Connection: close")) << r.head;
    EXPECT_EQ(resetAllAnswer(token, "Removed " + files[0] + ". Removed " + files[1] + "."), r.body);
    for (const std::string& f : files)
        EXPECT_NE(0, access(f.c_str(), F_OK)) << f;
    // A file that cannot be removed (here a directory in its place) is
    // named, and the global file still goes.
    plantFiles();
    ASSERT_EQ(0, unlink(files[0].c_str()));
    ASSERT_EQ(0, mkdir(files[0].c_str(), 0700));
    cimomtest::writeFile(files[0] + "/keep", "x");
    r = s.request("/qumosetup/resetall", admin, "resetall=Yes&SecurityToken=" + token);
    EXPECT_EQ(resetAllAnswer(token, "Could not remove " + files[0] + ": Is a directory. Removed " + files[1] + "."),
              r.body);
    EXPECT_EQ(0, access(files[0].c_str(), F_OK));
    EXPECT_NE(0, access(files[1].c_str(), F_OK));
    ASSERT_EQ(0, unlink((files[0] + "/keep").c_str()));
    ASSERT_EQ(0, rmdir(files[0].c_str()));
    // Over HTTP/1.0 the answer has no Connection header.
    r = s.request("/qumosetup/resetall", admin, "resetall=Yes&SecurityToken=" + token, "--http1.0");
    EXPECT_EQ(200, r.status);
    EXPECT_FALSE(contains(r.head, "Connection:")) << r.head;
    EXPECT_TRUE(contains(r.body, "Could not get directory provider!")) << r.body;
    // A language value with markup comes back escaped in the hidden field.
    r = s.request("/qumosetup/resetall", admin, "Language=%3Cx%22&SecurityToken=" + token);
    EXPECT_TRUE(contains(r.body, "name=\"Language\" value=\"&lt;x&quot;\"")) << r.body;
    EXPECT_FALSE(contains(r.body, "<x\"")) << r.body;

    // ---- The first account: the form, then the stub's answers.
    r = s.request("/qumosetup/addaccount", admin, "NewUsername=a&NewPassword=b&SecurityToken=" + token);
    EXPECT_TRUE(contains(r.body, "<input type=\"password\" name=\"ConfirmPassword\" value=\"\" size=\"20\" "
                                 "maxlength=\"15\">"))
        << r.body;
    const struct {
        const char* confirm;
        const char* account;
    } accounts[] = {{"Secret", "Password does not match password confirmation."},
                    {"secret", "No account is made here: this system keeps no domain accounts. Local accounts are added on the administration site (Add User)."}};
    for (const auto& a : accounts) {
        r = s.request("/qumosetup/addaccount", admin,
                      std::string("NewUsername=first&NewPassword=secret&ConfirmPassword=") + a.confirm +
                          "&Username=other&SecurityToken=" + token);
        EXPECT_EQ(HEAD_START + "<head><title>Add User</title></head>\n<body>\n"
                               "<form method=\"POST\" action=\"/qumosetup\">\n"
                               "Storage Processor Security Configuration\n<hr width=\"100%\" size=\"2\"><br>\n" +
                      HELP + "Result of account creation: <b>" + a.account + "</b><p>\n"
                             "Result of domain creation: <b>Could not get directory provider.</b><p>\n"
                             "</form>\n" + footer(token),
                  r.body);
    }

    // ---- Restart: a link asks; the confirmed post answers, closes and
    // the server ends through its shutdown path, to be started again.
    // Before its Yes the question says that no supervisor starts the
    // server again.
    r = s.request("/qumosetup/restartCIMOM?restart=Yes&SecurityToken=" + token, admin);
    EXPECT_EQ(HEAD_START + "<head><title>Restart Management Server</title></head>\n<body>\n<form method=\"POST\">\n"
                  "Restart Management Server\n<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
                  "Do you really want to restart the Management Server ?<br><br>\n"
                  "If you choose \"Yes\", the Management Server will stop and the connection will break. No "
                  "supervisor starts the Management Server again: it must be started again by hand.<br><br>\n"
                  "<input type=\"radio\" name=\"restart\" value=\"Yes\">Yes\n"
                  "<input type=\"radio\" name=\"restart\" value=\"No\" checked>No<br><br>\n"
                  "<div align=\"Center\"><input type=\"submit\" value=\"Submit\"></div>\n"
                  "    <input type=\"hidden\" name=\"SecurityToken\" value=\"" + token + "\">\n"
                  "    <input type=\"hidden\" name=\"Language\" value=\"\">\n</form>\n</body>\n</html>\n",
              r.body);
    EXPECT_TRUE(s.server().running());
    r = s.request("/qumosetup/restartCIMOM", admin, "restart=Yes&SecurityToken=" + token);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.head, "Connection: close")) << r.head;
    EXPECT_EQ(HEAD_START + "<head><title>Restart Management Server</title></head>\n<body>\n" + HELP +
                  "<div align=\"Center\">The Management Server has stopped. No supervisor starts it again: "
                  "it must be started again by hand.</div>\n"
                  "<hr width=\"100%\" size=\"2\"><br>\n</body>\n</html>\n",
              r.body);
    EXPECT_EQ(75, s.server().ended()) << "the restart status" << s.diagnostics();
    EXPECT_TRUE(contains(servertest::serverLog(s.run), "Shut down CIMOM per setup page request"));
    unsetenv("QUMO_SETUP_STORAGE_DIR");
}

// Every regular file below dir with its text.
std::map<std::string, std::string> filesBelow(const std::string& dir)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            found[entry.path().string()] = wxn_test::readFile(entry.path().string());
    return found;
}

// Under either security manager the setup pages say what they do before
// their forms: both resets name the account files they delete and that no
// directory is reset; the reset-all's "Yes" deletes them, says so file by
// file, and the server goes on with the session, the security manager's
// files, the settings and the accounts as they were; the privileged-user,
// PSM and first-account pages say that nothing is made here.
TEST(CIMOMSetupStorageEndToEnd, TheResetsAndTheSetupFormsSayWhatTheyDoUnderEitherManager)
{
    const std::string noAgent = "No privileged user is added here: this system runs no storage-system agent, so "
                                "there is no agent configuration file to add one to.";
    for (const char* manager : {"legacy_security", "kesto_security"}) {
        SCOPED_TRACE(manager);
        SetupServer s(manager);
        ASSERT_TRUE(s.started) << s.diagnostics();
        wxn_test::ScratchDir jars;
        const std::string admin = jars.path() + "/admin";
        const std::string token = adminSession(s, admin);
        ASSERT_FALSE(token.empty()) << s.diagnostics();
        const std::vector<std::string> files = accountFiles(s);
        Reply r;

        r = s.request("/qumosetup/resetall", admin);
        EXPECT_EQ(HEAD_START +
                      "<head><title>Destroy Security and Domain Information</title></head>\n<body>\n"
                      "<form method=\"POST\">\nDestroy Security and Domain Information\n"
                      "<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
                      "<div align=\"Center\"><font color=\"red\"><b>Warning</b></font></div>\n"
                      "Are you sure you want to destroy the Management Server Security and Domain "
                      "Information?<br><br>\n"
                      "<input type=\"radio\" name=\"resetall\" value=\"Yes\">Yes\n"
                      "<input type=\"radio\" name=\"resetall\" value=\"No\" checked>No<br><br>\n"
                      "<b>Warning:</b> This option should only be used by authorized support personnel.  " +
                      filesDeleted(files) +
                      " No domain information is destroyed, as no directory provider serves this system; the "
                      "accounts of the security manager in use stay as they are, and the Management Server keeps "
                      "running.<br><br>\n<div align=\"Center\"><input type=\"submit\" value=\"Submit\"></div>\n" +
                      hidden(token) + "</form>\n</body>\n</html>\n",
                  r.body);
        EXPECT_EQ(resetIdForm(token, files), s.request("/qumosetup/resetSystemID", admin).body);

        // Confirmed: the files go, the rest stays, the server goes on.
        plantAccountFiles(s);
        const auto settings = filesBelow(s.conf);
        const auto providers = filesBelow(s.run + "/providers");
        r = s.request("/qumosetup/resetall", admin, "resetall=Yes&SecurityToken=" + token);
        EXPECT_EQ(200, r.status);
        EXPECT_EQ(resetAllAnswer(token, "Removed " + files[0] + ". Removed " + files[1] + "."), r.body);
        for (const std::string& f : files)
            EXPECT_NE(0, access(f.c_str(), F_OK)) << f;
        EXPECT_EQ(settings, filesBelow(s.conf));
        EXPECT_EQ(providers, filesBelow(s.run + "/providers"));
        ASSERT_TRUE(s.server().running());
        r = s.request("/qumosetup", admin);
        EXPECT_EQ(200, r.status);
        EXPECT_TRUE(contains(r.body, "Delete the storage system's security account files. No domain information is "
                                     "destroyed, and the Management Server keeps running.<br><br>\n"))
            << "the same session's main page\n" << r.body;
        EXPECT_EQ("admin\n", s.request("/management/listUsers", "").body);
        // Nothing left to delete: said so (once, the wait is long).
        if (std::string(manager) == "legacy_security") {
            r = s.request("/qumosetup/resetall", admin, "resetall=Yes&SecurityToken=" + token);
            EXPECT_EQ(resetAllAnswer(token, "There was no file to remove at " + files[0] +
                                                ". There was no file to remove at " + files[1] + "."),
                      r.body);
        }

        // The privileged user: none is added, before the form and after.
        r = s.request("/qumosetup/setprivilegeduser", admin);
        EXPECT_EQ(HEAD_START +
                      "<head><title>Privileged User Configuration</title></head>\n<body>\n"
                      "<form method=\"POST\" action=\"/qumosetup/setprivilegeduser\">\n"
                      "Privileged User Configuration\n<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
                      "<div align=\"Center\"><b>Privileged User Configuration</b></div>\n"
                      "<div align=\"Center\">" + noAgent + "</div>\n<table align=\"Center\">\n"
                      "  <tr><td align=\"right\">Username@Host</td><td><input type=\"text\" name=\"NewUsername\" "
                      "value=\"\" size=\"20\" maxlength=\"64\"></td></tr>\n</table>\n"
                      "<div align=\"Center\"><input type=\"submit\" value=\"Apply Settings\"></div>\n" +
                      hidden(token) + "</form>\n" + footer(token),
                  r.body);
        r = s.request("/qumosetup/setprivilegeduser", admin, "NewUsername=agent%40host&SecurityToken=" + token);
        EXPECT_EQ(HEAD_START + "<head><title>Add Privileged User</title></head>\n<body>\n" + HELP +
                      "<form method=\"POST\" action=\"/qumosetup\">\nPrivileged User Configuration\n"
                      "<hr width=\"100%\" size=\"2\"><br>\nResult of adding privileged user: <b>" + noAgent +
                      "</b><p>\n<input type=\"submit\" value=\"Back\">\n" + hidden(token) +
                      "</form>\n</body>\n</html>\n",
                  r.body);

        // The PSM LUN: none is created here.
        std::string disks;
        for (int d = 0; d < 10; ++d)
            disks += "  <td><input type=\"checkbox\" name=\"Disk" + std::to_string(d) + "\" value=\"true\">Disk " +
                     std::to_string(d) + "</td>\n";
        r = s.request("/qumosetup/createpsm", admin);
        EXPECT_EQ(HEAD_START +
                      "<head><title>PSM Creation</title></head>\n<body>\n"
                      "<form method=\"POST\" action=\"/qumosetup/createpsm\">\nStorage Processor PSM Creation\n"
                      "<hr width=\"100%\" size=\"2\"><br>\n" + HELP +
                      "This server reaches no storage system's objects, so no PSM LUN is created here: Create PSM "
                      "answers \"Could not get local storage system objects.\" and changes nothing.<br><br>\n"
                      "Enter the following data for the PSM LUN:<br><br>\n"
                      "RAID Type for the PSM LUN <select name=\"RaidType\">\n"
                      "  <option value=\"RAID1\">RAID 1</option>\n  <option value=\"RAID3\">RAID 3</option>\n"
                      "  <option value=\"RAID5\" selected>RAID 5</option>\n"
                      "  <option value=\"RAID10\">RAID 1/0</option>\n</select><br><br>\n"
                      "Check all disks to be used for the PSM:<br>\n<table><tr>\n" + disks +
                      "</tr></table>\n<div align=\"Center\"><input type=\"submit\" value=\"Create PSM\"></div>\n" +
                      hidden(token) + "</form>\n</body>\n</html>\n",
                  r.body);

        // The first account: none is made here.
        r = s.request("/qumosetup/addaccount", admin);
        EXPECT_EQ(HEAD_START +
                      "<head><title>Domain Security Configuration</title></head>\n<body>\n<form method=\"POST\">\n"
                      "Domain Security Configuration\n<hr width=\"100%\" size=\"2\">\n"
                      "<div align=\"Center\"><b>Domain Security Configuration</b></div>\n" + HELP +
                      "No account is made here: this system keeps no domain accounts. Local accounts are added on "
                      "the administration site (Add User).<br>\n<table align=\"Center\">\n"
                      "  <tr><td align=\"right\">New Username:</td><td><input type=\"text\" name=\"NewUsername\" "
                      "value=\"\" size=\"20\" maxlength=\"32\"></td></tr>\n"
                      "  <tr><td align=\"right\">New Password:</td><td><input type=\"password\" name=\"NewPassword\" "
                      "value=\"\" size=\"20\" maxlength=\"15\"></td></tr>\n"
                      "  <tr><td align=\"right\">Confirm Password:</td><td><input type=\"password\" "
                      "name=\"ConfirmPassword\" value=\"\" size=\"20\" maxlength=\"15\"></td></tr>\n</table>\n"
                      "<div align=\"Center\"><input type=\"submit\" value=\"Apply Settings\"></div>\n" +
                      hidden(token) + "</form>\n" + footer(token),
                  r.body);
        EXPECT_TRUE(s.server().running());
    }
}

}  // namespace
