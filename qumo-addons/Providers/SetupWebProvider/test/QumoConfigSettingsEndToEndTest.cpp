// The logging, settings and client IP filter pages of the real qumo, made
// from the shipped configuration with the toolkit security manager and
// driven with curl as a browser would (cookie jar, form posts): every page
// reached by its path, changes by GET or with a forged form acting on
// nothing, the stored severity switches, the log views, the security log's
// severity changed in the running server, dynamic settings applied and
// persisted, the trusted-client filter refusing another loop-back address,
// a failed save of the server settings shown with the server still
// running, and a changed directory saved and the server ended with exit
// code 0.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SetupWebTestServer.h"

namespace {

using servertest::contains;

using setuptest::Reply;

// Adds a setting to a settings file of the run directory.
void addSetting(const std::string& conf, const char* category, const char* name, const char* type,
                const char* value)
{
    const std::string path = conf + "/" + category + "_settings.xml";
    std::string text = wxn_test::readFile(path);
    text.insert(text.rfind("</QumoSettings>"),
                std::string("  <QumoSetting Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\"/>\n");
    servertest::writeFile(path, text);
}

setuptest::SetupServer* web = nullptr;
wxn_test::ScratchDir* client = nullptr;

// One request of the browser: the session in its cookie jar; data, when
// given, is posted.
Reply request(const std::string& path, const std::string& data = "")
{
    return web->request(path, client->path() + "/jar", data);
}

std::string settingsPath(const char* category)
{
    return web->conf + "/" + category + "_settings.xml";
}

std::string securityLog()
{
    return wxn_test::readFile(web->run + "/logs/securitylog.txt");
}

// A page's form value, then the post with it.
Reply postFrom(const std::string& page, const std::string& action, const std::string& fields)
{
    const std::string value = setuptest::formToken(request(page).body);
    return request(action, "SecurityToken=" + value + "&" + fields);
}

std::string info(const std::string& text)
{
    return "<hr> <font size=\"3\"><b>" + text + "</b></font><br /><hr>";
}

class AdminSettingsEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        web = new setuptest::SetupServer("kesto_security", [](const std::string& conf) {
            addSetting(conf, "Security", "SecurityLoggingEnabled", "boolean", "true");
            addSetting(conf, "QUMO", "CimTransactionTimeout", "uint32", "600");
        });
        client = new wxn_test::ScratchDir();
        if (web->started)
            request("/QumoConfig/WebLogin", "Username=admin&Password=" + web->adminPassword + "&Language=");
    }
    static void TearDownTestSuite()
    {
        delete web;
        web = nullptr;
        delete client;
        client = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(web != nullptr && web->started) << (web ? web->diagnostics() : ""); }
};

const char* const LoggingTitle = "<html><head><title>Logging Options</title></head><body>";
const char* const DynamicTitle = "<html>\n<head>\n<title> Dynamic Settings </title>";
const char* const ServerTitle = "<html><head><title>QUMO Settings</title></head><body>";
const char* const FilterTitle = "<html><head><title>Client IP Filtering</title></head><body>";
const char* const MainTitle = "<html><head><title>QUMO Administration Page</title></head><body>";

TEST_F(AdminSettingsEndToEnd, PagesAnswerAndChangesWaitForTheirForm)
{
    const std::string logBefore = web->settings("Log");
    const std::string qumoBefore = web->settings("QUMO");
    const struct {
        const char* path;
        const char* page;
    } routes[] = {
        {"/QumoConfig/LoggingOptions", LoggingTitle},
        {"/qumoconfig/dynamicsettings", DynamicTitle},
        {"/QumoConfig/GenSettings", ServerTitle},
        {"/QumoConfig/IPFilteringPage", FilterTitle},
        // By GET the changes show their page and act on nothing.
        {"/QumoConfig/setLogAll", LoggingTitle},
        {"/QumoConfig/setLogErrorsOnly", LoggingTitle},
        {"/QumoConfig/setLogInfo", LoggingTitle},
        {"/QumoConfig/LogOptions?LogID=CIMOMLOG&LogSeverity=WEXA_TRACE&HTTPTraceInput=on", LoggingTitle},
        {"/QumoConfig/ApplyDynamicSettings?Category=QUMO&CimTransactionTimeout=1&saveCimTransactionTimeout=on",
         DynamicTitle},
        {"/QumoConfig/ChangeSettings?CimomDir=elsewhere", ServerTitle},
        {"/QumoConfig/IPFilter?IPFilter=127.0.0.9&IPFilteringOperation=AddTrustedClient", FilterTitle},
        {"/QumoConfig/stop", MainTitle},
    };
    for (const auto& r : routes) {
        const Reply reply = request(r.path);
        EXPECT_EQ(200, reply.status) << r.path;
        EXPECT_EQ(0u, reply.body.find(r.page)) << r.path << "\n" << reply.body;
        EXPECT_FALSE(contains(reply.body, "<hr> <font size=\"3\"><b>")) << r.path << ": a result block";
        EXPECT_FALSE(setuptest::formToken(reply.body).empty() && r.page != MainTitle) << r.path;
    }
    // A post without the session's value acts on nothing either.
    Reply forged = request("/QumoConfig/setLogAll", "SecurityToken=00000000000000000000000000000000");
    EXPECT_EQ(0u, forged.body.find(LoggingTitle));
    EXPECT_TRUE(contains(forged.body, "<b>Error: QUMO Log Options Error:  </b></font><br /><br />Reason: The form was "
                                      "not sent from this session; nothing was changed <br />"))
        << forged.body;
    forged = request("/QumoConfig/IPFilter", "IPFilter=127.0.0.9&IPFilteringOperation=AddTrustedClient");
    EXPECT_TRUE(contains(forged.body, "<b>Error: QUMO IPFilter Error:  </b>")) << forged.body;
    EXPECT_EQ(logBefore, web->settings("Log"));
    EXPECT_EQ(qumoBefore, web->settings("QUMO"));
    EXPECT_FALSE(contains(wxn_test::readFile(web->run + "/IPFilterDatabase.xml"), "127.0.0.9"));
    EXPECT_TRUE(web->server().running());
}

TEST_F(AdminSettingsEndToEnd, SeveritySwitchesStoreTheSettingAndTheLogsAreShown)
{
    const struct {
        const char* path;
        const char* stored;
    } switches[] = {{"/QumoConfig/setLogAll", "WEXA_TRACE"},
                    {"/QumoConfig/setLogErrorsOnly", "WEXA_ERROR"},
                    {"/QumoConfig/setLogInfo", "WEXA_INFORMATION"}};
    for (const auto& s : switches) {
        const Reply r = postFrom("/QumoConfig/LoggingOptions", s.path, "");
        EXPECT_EQ(200, r.status) << s.path;
        EXPECT_EQ("<HTML><TITLE>QUMO Administration</TITLE>Logging parameters have been changed.<BR><A href=\"/QumoConfig/Main\">Back to Main "
                  "Menu</A></HTML>",
                  r.body)
            << s.path;
        EXPECT_TRUE(contains(web->settings("Log"),
                             std::string("Name=\"Severity\" Type=\"string\" Value=\"") + s.stored + "\""))
            << s.path << "\n" << web->settings("Log");
    }
    // The server log holds the lines of the switches; the view shows it as
    // text.
    Reply view = request("/QumoConfig/log");
    EXPECT_EQ(200, view.status);
    EXPECT_TRUE(contains(view.body, "Display QUMO Log File")) << view.body.substr(0, 2000);
    EXPECT_TRUE(contains(view.body, "Set logging by parameters Debug web request...")) << view.body.substr(0, 2000);
    view = request("/QumoConfig/SecurityLog");
    EXPECT_EQ(200, view.status);
    EXPECT_TRUE(contains(view.body, "Display Security Log File")) << view.body.substr(0, 2000);
    EXPECT_TRUE(contains(view.body, "TorvaneInstance: TORVANE VERSION: ")) << view.body.substr(0, 2000);
}

TEST_F(AdminSettingsEndToEnd, SecurityLogSeverityChangesInTheRunningServer)
{
    Reply r = postFrom("/QumoConfig/LoggingOptions", "/QumoConfig/LogOptions", "LogID=SECURITYLOG&LogSeverity=WEXA_ERROR");
    EXPECT_TRUE(contains(r.body, info("Log settings applied successfully"))) << r.body;
    size_t before = securityLog().size();
    request("/QumoConfig/Main");
    EXPECT_EQ(before, securityLog().size()) << securityLog().substr(before);

    // An accepted request's steps are trace lines.
    r = postFrom("/QumoConfig/LoggingOptions", "/QumoConfig/LogOptions",
                 "LogID=securitylog&LogSeverity=WEXA_TRACE&HTTPTraceInput=on");
    EXPECT_TRUE(contains(r.body, info("Log settings applied successfully"))) << r.body;
    // The trace box is ticked now; the settings file is as it was.
    EXPECT_TRUE(contains(r.body, "<input type=\"checkbox\" name=\"HTTPTraceInput\" checked=\"checked\"/>"));
    EXPECT_FALSE(contains(web->settings("Log"), "HTTPTraceInput"));
    before = securityLog().size();
    request("/QumoConfig/Main");
    const std::string added = securityLog().substr(before);
    EXPECT_TRUE(contains(added, "-T- QUMO: Authenticated succeeded. context = ")) << added;
    postFrom("/QumoConfig/LoggingOptions", "/QumoConfig/LogOptions", "LogID=CIMOMLOG&LogSeverity=WEXA_INFORMATION");
}

// The fields a browser sends for the dynamic settings form of a category,
// as the page shows them, with the changes given.
std::string categoryForm(const std::string& page, const std::string& category,
                         const std::vector<std::pair<std::string, std::string>>& changes)
{
    const size_t start = page.find("name=\"Category\" value=\"" + category + "\"");
    const std::string form = page.substr(start, page.find("</form>", start) - start);
    std::string fields = "SecurityToken=" + setuptest::formToken(page) + "&Category=" + category;
    auto value = [&](const std::string& name, const std::string& shown) {
        for (const auto& c : changes)
            if (c.first == name)
                return c.second;
        return shown;
    };
    static const std::regex text("<input type=\"text\" name=\"(\\w+)\" value=\"([^\"]*)\"");
    for (std::sregex_iterator it(form.begin(), form.end(), text), end; it != end; ++it)
        fields += "&" + (*it)[1].str() + "=" + value((*it)[1].str(), (*it)[2].str());
    static const std::regex box("<input type=\"checkbox\" name=\"(\\w+)\" checked=\"checked\"");
    for (std::sregex_iterator it(form.begin(), form.end(), box), end; it != end; ++it)
        fields += "&" + (*it)[1].str() + "=" + value((*it)[1].str(), "on");
    static const std::regex select("<select name=\"(\\w+)\">\n(?:<option value=\"\\w+\"> \\w+ </option>\n)*"
                                   "<option value=\"(\\w+)\" selected=\"selected\">");
    for (std::sregex_iterator it(form.begin(), form.end(), select), end; it != end; ++it)
        fields += "&" + (*it)[1].str() + "=" + value((*it)[1].str(), (*it)[2].str());
    for (const auto& c : changes)
        if (c.first.compare(0, 4, "save") == 0)
            fields += "&" + c.first + "=" + c.second;
    return fields;
}

TEST_F(AdminSettingsEndToEnd, DynamicSettingsApplyAtOnceAndPersistWhatIsTicked)
{
    std::string page = request("/QumoConfig/DynamicSettings").body;
    ASSERT_TRUE(contains(page, "<input type=\"text\" name=\"CimTransactionTimeout\" value=\"600\"")) << page;
    Reply r = request("/QumoConfig/ApplyDynamicSettings",
                           categoryForm(page, "QUMO", {{"CimTransactionTimeout", "300"},
                                                       {"saveCimTransactionTimeout", "on"}}));
    const std::string applied = "Applied: CimTransactionTimeout. Saved to QUMO_settings.xml: CimTransactionTimeout.";
    EXPECT_TRUE(contains(r.body, "<h3> QUMO_settings.xml: " + applied + " </h3>\n")) << r.body;
    EXPECT_EQ(r.body.find(applied), r.body.rfind(applied)) << "the result stands once\n" << r.body;
    EXPECT_TRUE(contains(r.body, "<input type=\"text\" name=\"CimTransactionTimeout\" value=\"300\""));
    EXPECT_TRUE(contains(web->settings("QUMO"), "Name=\"CimTransactionTimeout\" Type=\"uint32\" Value=\"300\""))
        << web->settings("QUMO");

    page = r.body;
    r = request("/QumoConfig/ApplyDynamicSettings", categoryForm(page, "QUMO", {{"CimTransactionTimeout", "3OO"}}));
    EXPECT_TRUE(contains(r.body, "<h3> QUMO_settings.xml: Refused: CimTransactionTimeout (\"3OO\"): not a whole "
                                 "number from 0 to 4294967295. </h3>\n"))
        << r.body;
    EXPECT_TRUE(contains(r.body, "<input type=\"text\" name=\"CimTransactionTimeout\" value=\"300\""));
    // The page switch is never turned off from the page.
    r = request("/QumoConfig/ApplyDynamicSettings",
                     categoryForm(r.body, "QUMO", {{"QumoConfigPageEnabled", ""}, {"saveQumoConfigPageEnabled", "on"}}));
    EXPECT_TRUE(contains(r.body, "<h3> QUMO_settings.xml: Refused: QumoConfigPageEnabled: not saved, it is not set "
                                 "(its default is in force). </h3>\n"))
        << r.body;
    EXPECT_EQ(200, request("/QumoConfig/Main").status);
}

// On the shipped configuration and manager: a setting its file does not
// hold yet, persisted, is in the file and in force after a restart; an
// apply that changes nothing says so; a refused value is named with why.
TEST(AdminSettingsShippedEndToEnd, APersistedSettingIsInItsFileAfterARestart)
{
    setuptest::SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir jars;
    const std::string jar = jars.path() + "/jar";
    auto login = [&] {
        return s.request("/QumoConfig/WebLogin", jar, "Username=admin&Password=" + s.adminPassword);
    };
    ASSERT_EQ(200, login().status);
    std::string page = s.request("/QumoConfig/DynamicSettings", jar).body;
    const std::string unset = "<input type=\"text\" name=\"WebTransactionTimeout\" value=\"\" maxlength=\"1024\" "
                              "size=\"64\"/> (uint32, not set)";
    ASSERT_TRUE(contains(page, unset)) << page;
    ASSERT_FALSE(contains(s.settings("QUMO"), "WebTransactionTimeout"));

    Reply r = s.request("/QumoConfig/ApplyDynamicSettings", jar, categoryForm(page, "QUMO", {}));
    EXPECT_TRUE(contains(r.body, "<h3> QUMO_settings.xml: Nothing was changed: no value differs from the one in "
                                 "force and no setting was ticked to persist. </h3>\n"))
        << r.body;
    const std::string before = s.settings("QUMO");
    r = s.request("/QumoConfig/ApplyDynamicSettings", jar,
                  categoryForm(page, "QUMO", {{"WebTransactionTimeout", "45"}, {"saveWebTransactionTimeout", "on"},
                                              {"CimTransactionTimeout", "x1"}}));
    EXPECT_TRUE(contains(r.body, "<h3> QUMO_settings.xml: Applied: WebTransactionTimeout. Refused: "
                                 "CimTransactionTimeout (\"x1\"): not a whole number from -2147483648 to "
                                 "2147483647. Saved to QUMO_settings.xml: WebTransactionTimeout. </h3>\n"))
        << r.body;
    const size_t end = before.rfind("</QumoSettings>");
    EXPECT_EQ(before.substr(0, end) + "  <QumoSetting Name=\"WebTransactionTimeout\" Type=\"uint32\" Value=\"45\"/>\n" +
                  before.substr(end),
              s.settings("QUMO"));

    // The next start reads it.
    s.server().terminate();
    unlink((s.run + "/logs/cimomlog.txt").c_str());
    servertest::Server again(s.conf, s.run);
    ASSERT_TRUE(servertest::startedUp(again, s.run)) << again.output();
    unlink(jar.c_str());
    ASSERT_EQ(200, login().status);
    page = s.request("/QumoConfig/DynamicSettings", jar).body;
    EXPECT_TRUE(contains(page, "<input type=\"text\" name=\"WebTransactionTimeout\" value=\"45\" maxlength=\"1024\" "
                               "size=\"64\"/> (uint32)"))
        << page;
    again.terminate();
}

TEST_F(AdminSettingsEndToEnd, TrustedClientsAloneAreServedWhileFilteringIsOn)
{
    auto filter = [](const std::string& fields) {
        return postFrom("/QumoConfig/IPFilteringPage", "/QumoConfig/IPFilter", fields).body;
    };
    auto from = [](const char* address) {
        return atoi(servertest::run("curl -s -o /dev/null -w '%{http_code}' --max-time 20 --interface " +
                                    std::string(address) + " -k -u " + servertest::quoted("admin:" + web->adminPassword) + " " +
                                    servertest::quoted(web->base() + "/index.html") + " 2>/dev/null")
                        .c_str());
    };
    EXPECT_TRUE(contains(filter("IPFilter=127.0.0.1&IPFilteringOperation=AddTrustedClient"),
                         info("QUMO IPFilter: Added trusted client's IP 127.0.0.1 to QUMO's IP Filter list")));
    EXPECT_TRUE(contains(wxn_test::readFile(web->run + "/IPFilterDatabase.xml"), "<ipaddress>127.0.0.1</ipaddress>"));
    EXPECT_TRUE(contains(filter("IPFilteringOperation=FilteringEnabled"), info("QUMO IPFilter: Enabled IP Filtering")));
    EXPECT_TRUE(contains(web->settings("QUMO"), "Name=\"EnableIPFiltering\" Type=\"boolean\" Value=\"true\""));
    // The toolkit manager asks the trusted list of a loop-back client only
    // while the local filter is on as well.
    EXPECT_TRUE(contains(postFrom("/QumoConfig/LocalIPFilteringPage", "/QumoConfig/LocalIPFilter",
                                  "LocalIPFilteringOperation=LocalFilteringEnabled")
                             .body,
                         info("QUMO LocalIPFilter: Enabled Local IP Filtering")));
    EXPECT_EQ(0, from("127.0.0.2"));
    EXPECT_EQ(200, from("127.0.0.1"));
    EXPECT_TRUE(contains(filter("IPFilteringOperation=ListTrustedClients"),
                         info("QUMO IPFilter: List of trusted clients: <br/>127.0.0.1<br/>")));
    postFrom("/QumoConfig/LocalIPFilteringPage", "/QumoConfig/LocalIPFilter",
             "LocalIPFilteringOperation=LocalFilteringDisabled");
    EXPECT_TRUE(contains(filter("IPFilteringOperation=FilteringDisabled"), info("QUMO IPFilter: Disabled IP Filtering")));
    EXPECT_TRUE(contains(filter("IPFilter=127.0.0.1&IPFilteringOperation=DeleteTrustedClient"),
                         info("QUMO IPFilter: Removed trusted client's IP 127.0.0.1 to QUMO's IP Filter list")));
    EXPECT_EQ(200, from("127.0.0.2"));
}

// Last: ends the server.
TEST_F(AdminSettingsEndToEnd, AChangedDirectoryIsSavedAndEndsTheServer)
{
    const std::string qumo = settingsPath("QUMO");
    // The form as the page shows it.
    const std::string page = request("/QumoConfig/GenSettings").body;
    auto shown = [&](const char* name) {
        std::smatch m;
        const std::regex input(std::string("name=\"") + name + "\" value=\"([^\"]*)\"");
        return std::regex_search(page, m, input) ? m[1].str() : std::string("?");
    };
    const std::string cimomDir = shown("CimomDir");
    const std::string fields = "BaseDir=" + shown("BaseDir") + "&CommonDir=" + shown("CommonDir") + "&CimomDir=";
    // Saving fails while the file cannot be replaced: the error block, and
    // the server goes on with what it had.
    ASSERT_EQ(0, ::rename(qumo.c_str(), (qumo + ".aside").c_str()));
    ::mkdir(qumo.c_str(), 0700);
    servertest::writeFile(qumo + "/keep", "x");
    Reply r = postFrom("/QumoConfig/GenSettings", "/QumoConfig/ChangeSettings", fields + "logs2");
    ::unlink((qumo + "/keep").c_str());
    ::rmdir(qumo.c_str());
    ::rename((qumo + ".aside").c_str(), qumo.c_str());
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Error: QUMO Settings Error:  </b></font><br /><br />Reason: The settings could "
                                 "not be saved to QUMO_settings.xml; nothing was changed and the server goes on "
                                 "running <br /> <hr>"))
        << r.body;
    EXPECT_TRUE(contains(r.body, "name=\"CimomDir\" value=\"" + cimomDir + "\"")) << r.body;
    sleep(1);
    EXPECT_TRUE(web->server().running());

    r = postFrom("/QumoConfig/GenSettings", "/QumoConfig/ChangeSettings", fields + cimomDir);
    EXPECT_TRUE(contains(r.body, info("No QUMO Settings changed - use link below to return to main menu"))) << r.body;

    r = postFrom("/QumoConfig/GenSettings", "/QumoConfig/ChangeSettings", fields + "logs2");
    EXPECT_EQ(200, r.status) << r.body;
    EXPECT_EQ(0, web->server().ended()) << web->diagnostics();
    EXPECT_TRUE(contains(web->settings("QUMO"), "Name=\"CimomDir\" Type=\"string\" Value=\"logs2\""))
        << web->settings("QUMO");
}

}  // namespace
