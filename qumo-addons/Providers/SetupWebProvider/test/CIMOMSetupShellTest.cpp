// The frame of the setup pages: head and foot, the complete page with its
// length, the error and status pages, the help link and the widgets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "ConfigInMemoryMap.h"
#include "QumoConfigManager.h"
#include "HTTPTestStreams.h"
#include "IWexaObject.h"
#include "SetupWebForm.h"
#include "SetupSiteTestLog.h"
#include "WXNHTTPRequest.h"
#include "wxn_child_process.h"

namespace {

::testing::Environment* const g_log = ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());

using qumo::CIMOMSetup;
using qumo::CIMOMSetupHtmlHelper;

const std::string DOCTYPE = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n";
const std::string META =
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";

struct Answer {
    std::string head;
    std::string body;
};

// Splits what a page wrote into its head and its body, and checks that
// the head's Content-Length is the body's size.
Answer answerOf(const std::string& text)
{
    Answer a;
    const size_t end = text.find("\r\n\r\n");
    EXPECT_NE(std::string::npos, end) << text;
    if (end == std::string::npos)
        return a;
    a.head = text.substr(0, end + 2);
    a.body = text.substr(end + 4);
    const size_t at = a.head.find("Content-Length: ");
    EXPECT_NE(std::string::npos, at) << a.head;
    if (at != std::string::npos) {
        EXPECT_EQ(std::to_string(a.body.size()),
                  a.head.substr(at + 16, a.head.find("\r\n", at) - at - 16));
    }
    return a;
}

std::string footer(const std::string& action, const std::string& token,
                   const std::string& language)
{
    return "<br>\n<form method=\"POST\" action=\"" + action +
           "\">\n<div align=\"Center\"><input type=\"submit\" value=\"Back\"></div>\n"
           "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + token +
           "\">\n<input type=\"hidden\" name=\"Language\" value=\"" + language +
           "\">\n</form>\n</div>\n</body>\n</html>\n";
}

const std::string HELP_EN =
    "<script language=\"Javascript\" type=\"text/javascript\">\n"
    "function openwindowlink() {\n"
    "  window.open(\"/Help/HelpSetupPage_EN_US.html\", \"Help\", \"scrollbars,resizable\");\n"
    "}\n"
    "</script>\n"
    "<br>\n"
    "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">Help</a>"
    "&nbsp;&nbsp;&nbsp;<br><br></div>\n";

TEST(CIMOMSetupShell, HeadAndFootFrameThePage)
{
    std::ostringstream head;
    CIMOMSetup::_htmlHeader(head, "", "Network <i>Settings</i>");
    EXPECT_EQ(DOCTYPE + "<html>\n" + META +
                  "<head><title>Network <i>Settings</i></title></head>\n<body>\nNetwork <i>Settings</i>\n"
                  "<hr width=\"100%\" size=\"2\"><br>\n<div align=\"Center\">\n"
                  "<b>Network <i>Settings</i></b><br><br>\n",
              head.str());

    const struct {
        const char* back;
        const char* token;
        std::string action;
        std::string escapedToken;
    } cases[] = {
        {"", "abc", "/qumosetup", "abc"},
        {"/qumosetup/resetall", "abc", "/qumosetup/resetall", "abc"},
        {"", "a\"b<c>&'", "/qumosetup", "a&quot;b&lt;c&gt;&amp;&apos;"},
    };
    for (const auto& c : cases) {
        std::ostringstream foot;
        CIMOMSetup::_htmlFooter(foot, "", c.token, c.back);
        EXPECT_EQ(footer(c.action, c.escapedToken, ""), foot.str()) << c.back;
    }
}

TEST(CIMOMSetupShell, APageIsOneAnswerWithItsLength)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "GET");
    qumo::webform::RequestScope scope(request, false);
    wxnhttptest::MemoryOStream out;
    std::ostringstream body;
    body << "body text\n";
    CIMOMSetup::_writeHtmlPage(out, "HTTP/1.1", "", "tok", "Header", body, "");
    const Answer a = answerOf(out.text());
    EXPECT_EQ(0u, a.head.find("HTTP/1.1 200 OK\r\n")) << a.head;
    EXPECT_NE(std::string::npos, a.head.find("Cache-Control: no-cache\r\n")) << a.head;
    EXPECT_NE(std::string::npos, a.head.find("X-Frame-Options: DENY\r\n")) << a.head;
    EXPECT_EQ(std::string::npos, a.head.find("Connection: close")) << a.head;
    EXPECT_EQ(DOCTYPE + "<html>\n" + META +
                  "<head><title>Header</title></head>\n<body>\nHeader\n"
                  "<hr width=\"100%\" size=\"2\"><br>\n<div align=\"Center\">\n"
                  "<b>Header</b><br><br>\nbody text\n" + footer("/qumosetup", "tok", ""),
              a.body);
    EXPECT_TRUE(scope.answered());
}

TEST(CIMOMSetupShell, ClosingThePageAsksToCloseTheConnectionOnHttp11Only)
{
    for (const char* protocol : {"HTTP/1.1", "HTTP/1.0"}) {
        WXNHTTPRequest request(protocol, "/qumosetup", "POST");
        qumo::webform::RequestScope scope(request, false);
        wxnhttptest::MemoryOStream out;
        CIMOMSetup::_sendPage(out, protocol, "x", true);
        const Answer a = answerOf(out.text());
        EXPECT_EQ(std::string(protocol) == "HTTP/1.1",
                  a.head.find("Connection: close\r\n") != std::string::npos)
            << protocol << "\n" << a.head;
        EXPECT_EQ("x", a.body);
    }
}

TEST(CIMOMSetupShell, HeadGetsTheHeadAlone)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "HEAD");
    qumo::webform::RequestScope scope(request, false);
    wxnhttptest::MemoryOStream out;
    CIMOMSetup::_sendPage(out, "HTTP/1.1", "0123456789");
    const std::string text = out.text();
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ("\r\n\r\n", text.substr(text.size() - 4)) << text;
    EXPECT_NE(std::string::npos, text.find("Content-Length: 10\r\n")) << text;
}

TEST(CIMOMSetupShell, TheErrorPageNamesTheFailure)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "POST");
    qumo::webform::RequestScope scope(request, false);
    wxnhttptest::MemoryOStream out;
    CIMOMSetup::_returnErrorString(out, request, "Page", "Error header", "Error text", "",
                                   CIMOMSetup::getStringTable(), true);
    const Answer a = answerOf(out.text());
    EXPECT_EQ(0u, a.head.find("HTTP/1.1 200 OK\r\n")) << a.head;
    EXPECT_EQ(DOCTYPE + "<html>\n" + META + "<head><title>Page</title></head>\n<body>\nPage\n" +
                  "<hr width=\"100%\" size=\"2\"><br>\n" + HELP_EN +
                  "<b>Error header:</b><br>\nError text<br>\n</body>\n</html>\n",
              a.body);
}

TEST(CIMOMSetupShell, TheStatusPagePostsBackToItsReturnPage)
{
    const WXNString page = CIMOMSetup::_buildStatusPage(
        "Title", "Done.", "/qumosetup/resetall", "t<k", "", CIMOMSetup::getStringTable(), true);
    EXPECT_EQ(DOCTYPE + "<html>\n" + META + "<head><title>Status</title></head>\n<body>\n" +
                  "<form method=\"POST\" action=\"/qumosetup/resetall\">\nTitle\n"
                  "<hr width=\"100%\" size=\"2\"><br>\nDone.<br><br>\n"
                  "<input type=\"submit\" value=\"Back\">\n"
                  "<input type=\"hidden\" name=\"SecurityToken\" value=\"t&lt;k\">\n"
                  "<input type=\"hidden\" name=\"Language\" value=\"\">\n"
                  "</form>\n</body>\n</html>\n",
              std::string(page.buffer()));
}

TEST(CIMOMSetupShell, WidgetsEscapeRequestValuesOnly)
{
    CIMOMSetupHtmlHelper helper("\"><script>", "");
    std::ostringstream out;
    helper.menuItem(out, "/qumosetup/resetall", "Reset <b>all</b>", "Reset");
    EXPECT_EQ("  <hr>\n  Reset <b>all</b><br><br>\n"
              "  <form method=\"POST\" action=\"/qumosetup/resetall\">\n"
              "    <input type=\"submit\" value=\"Reset\">\n"
              "    <input type=\"hidden\" name=\"SecurityToken\" value=\"&quot;&gt;&lt;script&gt;\">\n"
              "    <input type=\"hidden\" name=\"Language\" value=\"\">\n"
              "  </form>\n",
              out.str());

    std::ostringstream disabled;
    helper.postForm(disabled, "/x", "Go", "disabled=\"true\"");
    EXPECT_NE(std::string::npos,
              disabled.str().find("<input type=\"submit\" value=\"Go\" disabled=\"true\">"));

    const struct {
        uint32_t size, maxLength;
        const char* attributes;
    } inputs[] = {{0, 0, ""}, {20, 0, " size=\"20\""}, {0, 64, " maxlength=\"64\""},
                  {20, 64, " size=\"20\" maxlength=\"64\""}};
    for (const auto& c : inputs) {
        std::ostringstream row;
        helper._trInput(row, "Name:", "Name", "a&b", c.size, c.maxLength);
        EXPECT_EQ(std::string("  <tr>\n    <td align=\"right\" valign=\"top\">Name:</td>\n"
                              "    <td align=\"left\"><input type=\"text\" name=\"Name\" "
                              "value=\"a&amp;b\"") +
                      c.attributes + "></td>\n  </tr>\n",
                  row.str());
    }

    std::ostringstream message, error;
    helper.displayMessage(message, "<b>ok</b>");
    helper.displayError(error, "<b>ok</b>");
    EXPECT_EQ("  <br><i><b>ok</b></i><br>\n", message.str());
    EXPECT_EQ(message.str(), error.str());

    EXPECT_EQ(WXNString("See Wikipedia for more information about <a href=\"http://w/x\" "
                        "target=\"_blank\">X</a>."),
              helper._wikiLink("X", "http://w/x"));

    std::ostringstream area;
    const std::string data = "-----BEGIN-----\n<&>\n";
    helper.textArea(area, "Cert", WXNSecureBuffer(data.data(), static_cast<uint32_t>(data.size())));
    EXPECT_EQ("  <textarea name=\"Cert\" cols=\"65\" rows=\"22\">-----BEGIN-----&#10;&lt;&amp;&gt;"
              "&#10;</textarea><br>\n",
              area.str());
}

TEST(CIMOMSetupShell, TheLoginFailureCountOnlyGrows)
{
    const int before = CIMOMSetup::_getFailureCount();
    CIMOMSetup::_incrementFailureCount();
    CIMOMSetup::_incrementFailureCount();
    EXPECT_EQ(before + 2, CIMOMSetup::_getFailureCount());
}

TEST(CIMOMSetupShell, StorageQueriesFindNothing)
{
    WXNSmrPtr<IWexaObject> a, b;
    EXPECT_FALSE(CIMOMSetup::_getLocalObjects(a, b));
    EXPECT_TRUE(a.IsNull());
    EXPECT_TRUE(b.IsNull());
    EXPECT_FALSE(CIMOMSetup::_getLocalAttachedServer(a));
    EXPECT_FALSE(CIMOMSetup::_getPSMRAIDGroup(a, b));
    EXPECT_TRUE(b.IsNull());
    WXNString message;
    EXPECT_FALSE(CIMOMSetup::_update(a, message));
    EXPECT_FALSE(CIMOMSetup::_doesPSMExist(a));
    EXPECT_EQ(WXNString("No privileged user is added here: this system runs no storage-system agent, so there is "
                        "no agent configuration file to add one to."),
              CIMOMSetup::_setPrivilegedUser("u", "", CIMOMSetup::getStringTable(), true));
}

void setSecurePort(const char* port)
{
    WXNSmrPtr<IConfigMap> map(new ConfigInMemoryMap("NetworkPort"));
    QumoConfigManager::getInstance()->add("NetworkPort", map);
    if (port != nullptr)
        QumoConfigManager::getInstance()->setUint32("NetworkPort", "ActiveSecurePort", atoi(port));
}

std::string secureScript(const std::string& target)
{
    return "<script language=\"Javascript\" type=\"text/javascript\">\n"
           "if (top.frames.length > 0)\n{\n  top.location.href = self.location;\n}\n"
           "var address = document.location.toString();\n"
           "var colon = address.indexOf(\":\");\n"
           "if (colon == 4)\n{\n"
           "  var secureUrl = \"" + target + "\";\n"
           "  location.replace(secureUrl);\n  location.href = secureUrl;\n}\n</script>\n";
}

TEST(CIMOMSetupShell, TheSecureAddressScriptLeadsToTheSecurePort)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup?a=\"b\\c<d", "GET");
    request.setHeaderField("Host", "host.example:5988");
    setSecurePort("5989");
    setuptest::takeLog();
    std::ostringstream out;
    CIMOMSetup::_writeSecureAddressScript(out, request, false);
    EXPECT_EQ(secureScript("https://host.example:5989/qumosetup?a=\\\"b\\\\c\\x3Cd"), out.str());
    EXPECT_EQ("", setuptest::takeLog());

    // Without the setting: port 443 and one log line.
    WXNHTTPRequest plain("HTTP/1.1", "/qumosetup", "GET");
    plain.setHeaderField("Host", "10.1.2.3");
    setSecurePort(nullptr);
    std::ostringstream fallback;
    CIMOMSetup::_writeSecureAddressScript(fallback, plain, false);
    EXPECT_EQ(secureScript("https://10.1.2.3:443/qumosetup"), fallback.str());
    EXPECT_EQ("qumo::CIMOMSetup::_getCurrentNetworkPortSettings|1|Could not retrieve the current "
              "Active SecurePort \n",
              setuptest::takeLog());
}

TEST(CIMOMSetupShell, TheNotInitializedPageNamesTheState)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "GET");
    qumo::webform::RequestScope scope(request, false);
    wxnhttptest::MemoryOStream out;
    setuptest::takeLog();
    CIMOMSetup::DisplayCIMOMNotInitialized(true, out, request, "", CIMOMSetup::getStringTable());
    const Answer a = answerOf(out.text());
    EXPECT_EQ(DOCTYPE + "<html>\n" + META +
                  "<head><title>Management Server Configuration</title></head>\n<body>\nManagement Server Configuration\n"
                  "<hr width=\"100%\" size=\"2\"><br>\n" + HELP_EN +
                  "<b>Storage Processor Setup:</b><br>\nThe Management Server is not fully "
                  "initialized.<br>\n</body>\n</html>\n",
              a.body);
    EXPECT_EQ("qumo::CIMOMSetup::DisplaySetupPage|4|The CIMOM is not fully initialized, setup page "
              "not displayed yet.\n",
              setuptest::takeLog());
}

// No language is loaded here: a Language field is ignored and the pages
// speak English; a refused login answers the login page and counts.
TEST(CIMOMSetupShell, ARefusedLoginShowsTheEnglishLoginPageAndCounts)
{
    for (const char* method : {"GET", "POST"}) {
        WXNHTTPRequest request("HTTP/1.1", "/qumosetup/login", method);
        qumo::webform::RequestScope scope(request, true);
        wxnhttptest::MemoryOStream out;
        const int before = CIMOMSetup::_getFailureCount();
        CIMOMSetup::DisplaySetupPage(out, request,
                                     "/qumosetup/login?Username=admin&Password=x&Language=1",
                                     false);
        const Answer a = answerOf(out.text());
        EXPECT_EQ(0u, a.head.find("HTTP/1.1 200 OK\r\n")) << a.head;
        EXPECT_NE(std::string::npos, a.body.find("<title>QUMO Administration Login Page</title>"))
            << a.body;
        EXPECT_NE(std::string::npos, a.body.find("action=\"/qumosetup/login\"")) << a.body;
        EXPECT_NE(std::string::npos, a.body.find("name=\"Language\" value=\"\"")) << a.body;
        EXPECT_EQ(std::string::npos, a.head.find("Set-Cookie")) << a.head;
        EXPECT_EQ(before + 1, CIMOMSetup::_getFailureCount()) << method;
    }
    // The posted one was a password tried: traced in the security log.
    EXPECT_EQ("QUMO|4|Setup page login: login failed. User \"admin\" from client unknown\n",
              setuptest::securityLog()->takeText());
}

// Without a session (never opened, or logged out) every path of the site
// answers with the login page.
TEST(CIMOMSetupShell, WithoutASessionEveryPathAnswersWithTheLogin)
{
    const struct {
        const char* url;
        bool loginPage;
    } cases[] = {{"/qumosetup", true},          {"/QumoSetup/", true},
                 {"/qumosetup?x=1", true},      {"/qumosetup/logout", true},
                 {"/qumosetup/resetall", true}, {"/qumosetup/unknown", true}};
    for (const auto& c : cases) {
        WXNHTTPRequest request("HTTP/1.1", c.url, "GET");
        qumo::webform::RequestScope scope(request, true);
        wxnhttptest::MemoryOStream out;
        CIMOMSetup::DisplaySetupPage(out, request, c.url, false);
        EXPECT_EQ(c.loginPage, scope.answered()) << c.url;
        EXPECT_EQ(c.loginPage, out.text().find("action=\"/qumosetup/login\"") != std::string::npos)
            << c.url << "\n" << out.text();
    }
}

// Three languages in the process-wide store, loaded once.
void loadThreeLanguages()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    wxn_test::ScratchDir scratch;
    const std::string fr = scratch.path() + "/LANG_FR.txt";
    const std::string none = scratch.path() + "/LANG_.txt";
    const std::string bare = scratch.path() + "/LANG_DE.txt";
    std::ofstream(fr.c_str()) << "ENUM_LANG_LANGUAGE=French\nENUM_LANG_HELP=Aide\n";
    std::ofstream(none.c_str()) << "ENUM_LANG_LANGUAGE=NoSuffix\nENUM_LANG_HELP=Hilfe\n";
    std::ofstream(bare.c_str()) << "ENUM_LANG_LANGUAGE=German\n";
    CIMOMI18N& table = CIMOMSetup::getStringTable();
    ASSERT_EQ(0, table.getNumberOfSupportedLanguages());
    table.readLanguageFile(fr.c_str());
    table.readLanguageFile(none.c_str());
    table.readLanguageFile(bare.c_str());
    ASSERT_EQ(3, table.getNumberOfSupportedLanguages());
}

// With more than one language every path of the site, before anything
// else, asks for a language (a suite of its own: the languages stay loaded).
TEST(CIMOMSetupLanguages, EveryPathAsksForALanguageFirst)
{
    loadThreeLanguages();
    setSecurePort("5989");
    for (const char* path : {"/qumosetup", "/qumosetup/login", "/QUMOSETUP/RESETALL",
                             "/qumosetup/logout", "/qumosetup/nothing"}) {
        WXNHTTPRequest request("HTTP/1.1", path, "GET");
        request.setHeaderField("Host", "127.0.0.1:5988");
        qumo::webform::RequestScope scope(request, true);
        wxnhttptest::MemoryOStream out;
        CIMOMSetup::DisplaySetupPage(out, request, WXNString((std::string(path) + "?Username=a").c_str()), false);
        const Answer a = answerOf(out.text());
        EXPECT_EQ(DOCTYPE + "<html>\n" + META + "<head><TITLE>QUMO Management Server Setup</TITLE></head>\n<body>\n"
                      "<script language=\"Javascript\" type=\"text/javascript\">\n"
                      "\tif (top.frames.length > 0) { top.location.href = self.location; }\n"
                      "\tvar address = document.location.toString();\n"
                      "\tif (address.indexOf(\":\") == 4) {\n"
                      "\t\tvar secureUrl = \"https://127.0.0.1:5989" + std::string(path) + "\";\n"
                      "\t\tlocation.replace(secureUrl); location.href = secureUrl;\n\t}\n"
                      "</script>\n"
                      "<form method=\"POST\" action=\"/qumosetup/login\">\n"
                      "<div align=\"Center\"><b>&nbsp;&nbsp;LANGUAGE SELECTION&nbsp;&nbsp;</b></div>\n"
                      "<hr width=\"100%\" size=\"2\"><br><br>\n"
                      "<div align=\"Center\">Language</div>\n"
                      "<div align=\"Center\"><select id=\"Select0\" name=\"Language\">\n"
                      "  <option value=\"0\" selected>French</option>\n"
                      "  <option value=\"1\">NoSuffix</option>\n"
                      "  <option value=\"2\">German</option>\n"
                      "</select></div>\n<br><br>\n"
                      "<div align=\"Center\"><input type=\"submit\" value=\"Submit\"></div>\n"
                      "</form>\n" + HELP_EN + "</body>\n</html>\n",
                  a.body)
            << path;
        EXPECT_TRUE(scope.answered());
    }
}

// The help link follows the language's file suffix.
TEST(CIMOMSetupLanguages, TheHelpLinkFollowsTheLanguage)
{
    loadThreeLanguages();
    CIMOMI18N& table = CIMOMSetup::getStringTable();

    auto link = [&](const char* language, bool defaultLanguage) {
        std::ostringstream out;
        CIMOMSetup::DisplayHelpLink(out, language, table, defaultLanguage);
        return out.str();
    };
    auto expected = [](const char* suffix, const char* label) {
        std::string s = HELP_EN;
        s.replace(s.find("EN_US"), 5, suffix);
        s.replace(s.find(">Help<") + 1, 4, label);
        return s;
    };
    EXPECT_EQ(HELP_EN, link("0", true));
    EXPECT_EQ(HELP_EN, link("", false));
    EXPECT_EQ(HELP_EN, link("7", false));
    EXPECT_EQ(HELP_EN, link("-1", false));
    EXPECT_EQ(expected("FR", "Aide"), link("0", false));
    EXPECT_EQ(HELP_EN, link("1", false)) << "an empty suffix links the English page";
    EXPECT_EQ(expected("DE", "Help"), link("2", false)) << "no ENUM_LANG_HELP: Help";
}

}  // namespace
