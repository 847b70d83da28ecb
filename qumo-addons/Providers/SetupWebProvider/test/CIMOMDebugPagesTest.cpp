// The support pages without a server: the digest hiding, the log page
// (304, 404, escaping and length), the report pages and their log lines,
// the level file byte for byte, the query form and the error document, the
// counter, domain-node and subscription pages, the menu, the refusals
// without a session, and the resource-usage and utility-log pages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "CIMOMDebug.h"
#include "CIMOMDebugDigestHider.h"
#include "CIMOMMemUsage.h"
#include "CIMOMSetup.h"
#include "CIMOMUtilityLog.h"
#include "CIndicationNotifier.h"
#include "HTTPTestStreams.h"
#include "QumoConfigManager.h"
#include "SetupSiteTestLog.h"
#include "SetupWebForm.h"
#include "SetupWebProvider.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "wxn_child_process.h"

namespace {

::testing::Environment* const g_log = ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());

using qumo::CIMOMDebug;
using wxnhttptest::MemoryOStream;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

struct Answer {
    std::string status;
    std::map<std::string, std::string> headers;
    std::string body;
};

// One answer; its Content-Length, when it has one, is the body's size.
Answer answerOf(const std::string& text)
{
    Answer a;
    const size_t end = text.find("\r\n\r\n");
    EXPECT_NE(std::string::npos, end) << text;
    if (end == std::string::npos)
        return a;
    const std::string head = text.substr(0, end + 2);
    a.body = text.substr(end + 4);
    size_t at = head.find("\r\n");
    a.status = head.substr(0, at);
    while (at + 2 < head.size()) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next - at - 2);
        const size_t colon = line.find(": ");
        a.headers[line.substr(0, colon)] = line.substr(colon + 2);
        at = next;
    }
    if (a.headers.count("Content-Length")) {
        EXPECT_EQ(std::to_string(a.body.size()), a.headers["Content-Length"]) << text;
    }
    return a;
}

// A page called directly, within a request of its own.
template <class F>
Answer page(const char* method, const char* uri, F call, const char* protocol = "HTTP/1.1")
{
    WXNHTTPRequest request(protocol, uri, method);
    qumo::webform::RequestScope scope(request, true);
    MemoryOStream out;
    call(out, request);
    EXPECT_TRUE(scope.answered()) << uri;
    return answerOf(out.text());
}

const std::string Back = "<A href=\"/QumoDebug\">Back to debug menu</A>";

class InScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        _old = getcwd(nullptr, 0);
        ASSERT_EQ(0, chdir(_dir.path().c_str()));
        setuptest::takeLog();
    }
    void TearDown() override
    {
        EXPECT_EQ(0, chdir(_old));
        free(_old);
    }
    std::string path(const std::string& name) const { return _dir.path() + "/" + name; }

    wxn_test::ScratchDir _dir;
    char* _old = nullptr;
};

// ---- digest hiding -------------------------------------------------------------------

std::string account(const std::string& user, const std::string& digest, const std::string& role)
{
    return "<AccountInformation><AccountParam Name=\"username\"><Value>" + user +
           "</Value></AccountParam><AccountParam Name=\"digest\"><Value>" + digest +
           "</Value></AccountParam><AccountParam Name=\"role\"><Value>" + role +
           "</Value></AccountParam></AccountInformation>";
}

TEST(CIMOMDebugDigests, EachDigestIsHiddenWhereItStands)
{
    const std::string H = "( value hidden )";
    const struct {
        const char* what;
        std::string input;
        std::string hidden;
    } cases[] = {
        {"two accounts",
         "<SecurityLocalAccounts>" + account("admin", "Zm9vYmFy", "administrator") +
             account("mon", "YmF6cXV4", "monitor") + "</SecurityLocalAccounts>\n",
         "<SecurityLocalAccounts>" + account("admin", H, "administrator") + account("mon", H, "monitor") +
             "</SecurityLocalAccounts>\n"},
        {"the same digest twice",
         "<SecurityLocalAccounts>" + account("a", "c2FtZQ", "monitor") + account("b", "c2FtZQ", "monitor") +
             "</SecurityLocalAccounts>",
         "<SecurityLocalAccounts>" + account("a", H, "monitor") + account("b", H, "monitor") +
             "</SecurityLocalAccounts>"},
        // The text of a digest also stands earlier, as a user name and in a
        // comment: those stay, the digest goes.
        {"a digest's text earlier in the file",
         "<SecurityLocalAccounts><!-- administrator -->" + account("administrator", "administrator", "monitor") +
             "</SecurityLocalAccounts>",
         "<SecurityLocalAccounts><!-- administrator -->" + account("administrator", H, "monitor") +
             "</SecurityLocalAccounts>"},
        {"global accounts",
         "<SecurityGlobalAccounts>" + account("g", "Z2xvYmFs", "monitor") + "</SecurityGlobalAccounts>",
         "<SecurityGlobalAccounts>" + account("g", H, "monitor") + "</SecurityGlobalAccounts>"},
        {"text before the document",
         "junk<SecurityLocalAccounts>" + account("u", "anVuaw", "monitor") + "</SecurityLocalAccounts>\n",
         "junk<SecurityLocalAccounts>" + account("u", H, "monitor") + "</SecurityLocalAccounts>\n"},
        {"another shape, unchanged", "<Other><AccountParam Name=\"digest\"><Value>x</Value></AccountParam></Other>",
         "<Other><AccountParam Name=\"digest\"><Value>x</Value></AccountParam></Other>"},
        {"bytes above 127", "<SecurityLocalAccounts>" + account("J\xc3\xb6rg", "w7Y", "monitor") +
                                "</SecurityLocalAccounts>",
         "<SecurityLocalAccounts>" + account("J\xc3\xb6rg", H, "monitor") + "</SecurityLocalAccounts>"},
    };
    for (const auto& c : cases) {
        WXNString out("untouched");
        CIMOMDebugDigestHider hider;
        ASSERT_TRUE(hider.HideDigests(out, WXNString(c.input.data(), c.input.size()))) << c.what;
        EXPECT_EQ(c.hidden, str(out)) << c.what;
    }
}

TEST(CIMOMDebugDigests, ABrokenDocumentShowsNothingAndIsLogged)
{
    setuptest::takeLog();
    for (const std::string& input : {std::string("<SecurityLocalAccounts>") + account("a", "ZGln", "monitor"),
                                    std::string(""), std::string("not xml at all")}) {
        WXNString out("untouched");
        CIMOMDebugDigestHider hider;
        EXPECT_FALSE(hider.HideDigests(out, WXNString(input.data(), input.size()))) << input;
        EXPECT_EQ("untouched", str(out));
        EXPECT_NE(std::string::npos,
                  setuptest::takeLog().find(
                      "CIMOMDebugDigestHider|1|XML formatting error when parsing the security file:"))
            << input;
    }
}

// ---- the log page --------------------------------------------------------------------

TEST_F(InScratch, LogPageShowsTheTextEscapedWithItsExactLength)
{
    const std::string text = std::string("line <b>one</b> & \"two\"\n") + '\0' + "after zero \xc3\xa9\n";
    std::ofstream(path("cimomlog.txt"), std::ios::binary) << text;
    struct stat status;
    ASSERT_EQ(0, stat(path("cimomlog.txt").c_str(), &status));
    const std::string modified = str(WXNHTTPDate(status.st_mtime).getString());

    const Answer a = page("GET", "/QumoDebug/log", [&](MemoryOStream& out, WXNHTTPRequest& r) {
        CIMOMDebug::GetCIMOMLogFile(out, r, path("cimomlog.txt").c_str(), "tok", "/QumoDebug", "Log <File>");
    });
    EXPECT_EQ("HTTP/1.1 200 OK", a.status);
    EXPECT_EQ("text/html", a.headers.at("Content-Type"));
    EXPECT_EQ("no-cache", a.headers.at("Cache-Control"));
    EXPECT_EQ(modified, a.headers.at("Last-Modified"));
    EXPECT_TRUE(WXNHTTPDate(WXNString(a.headers.at("Date").c_str())).isValid());
    EXPECT_EQ("<HTML>\n<HEAD><Title>Log &lt;File&gt;</Title></HEAD>\n\n<BODY>\n\n<p><pre>\n"
              "line &lt;b&gt;one&lt;/b&gt; &amp; &quot;two&quot;&#10;&#65533;after zero \xc3\xa9&#10;"
              "\n</pre></p>\n<BR>\n<A href=\"/QumoDebug\">Back To Main Menu</A>\n\n</BODY>\n</HTML>\n",
              a.body);

    // The same time again: not modified, nothing more.
    const Answer same = page("GET", "/QumoDebug/log", [&](MemoryOStream& out, WXNHTTPRequest& r) {
        r.setHeaderField("If-Modified-Since", modified.c_str(), false);
        CIMOMDebug::GetCIMOMLogFile(out, r, path("cimomlog.txt").c_str(), "tok", "/QumoDebug", "Log File");
    });
    EXPECT_EQ("HTTP/1.1 304 Not Modified", same.status);
    EXPECT_EQ("", same.body);
    EXPECT_EQ(0u, same.headers.count("Last-Modified"));
    // Another time: the page.
    const Answer other = page("GET", "/QumoDebug/log", [&](MemoryOStream& out, WXNHTTPRequest& r) {
        r.setHeaderField("If-Modified-Since", str(WXNHTTPDate(status.st_mtime - 60).getString()).c_str(), false);
        CIMOMDebug::GetCIMOMLogFile(out, r, path("cimomlog.txt").c_str(), "tok", "/QumoDebug", "Log File");
    });
    EXPECT_EQ("HTTP/1.1 200 OK", other.status);
}

TEST_F(InScratch, LogPageOfAMissingFileOrAnEmptyPathIsNotFound)
{
    for (const std::string& file : {path("missing.txt"), std::string(""), _dir.path()}) {
        const Answer a = page("GET", "/QumoDebug/log", [&](MemoryOStream& out, WXNHTTPRequest& r) {
            CIMOMDebug::GetCIMOMLogFile(out, r, file.c_str(), "tok", "/QumoDebug", "Log File");
        });
        EXPECT_EQ("HTTP/1.1 404 File Not Found", a.status) << file;
        EXPECT_EQ("close", a.headers.at("Connection"));
        EXPECT_EQ("text/html", a.headers.at("Content-Type"));
        EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE><P>Wexaline 6.0</P></HTML>", a.body);
    }
    // A request with a body gets the page, then the end of the connection.
    WXNHTTPRequest request("HTTP/1.1", "/QumoDebug/log", "GET");
    request.setHeaderField("Content-Length", "5", false);
    qumo::webform::RequestScope scope(request, true);
    MemoryOStream out;
    try {
        CIMOMDebug::GetCIMOMLogFile(out, request, path("missing.txt").c_str(), "tok", "/QumoDebug", "Log File");
        ADD_FAILURE() << "no exception";
    } catch (const WXNHTTPException& e) {
        EXPECT_EQ(4, e.getCode());
        EXPECT_EQ("Input stream may have data remaining", str(e.getMessage()));
    }
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE><P>Wexaline 6.0</P></HTML>", answerOf(out.text()).body);
    EXPECT_TRUE(CIMOMDebug::LogFilePath("QUMO", "NoSuchDirectorySetting", "cimomlog.txt").isNull());
}

// ---- report pages ----------------------------------------------------------------------

TEST_F(InScratch, ReportPagesAndTheirLogLines)
{
    typedef void (*Report)(WXNGenericHTTPOStream&, WXNHTTPRequest&);
    const struct {
        Report report;
        const char* body;
        const char* logged;
    } cases[] = {
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::PlaceMarkerInLog(o, r, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Marker was placed in log file.<BR><A href=\"/QumoDebug\">Back to debug menu</A><BR>"
         "<A href=\"/QumoDebug/log\">Display log</A></HTML>",
         "CIMOM|1|########################################################################################\n"},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) {
             CIMOMDebug::PlaceMarkerInLog(o, r, "t", "/QumoConfig/Main");
         },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Marker was placed in log file.<BR><A href=\"/QumoConfig/Main\">Back to debug menu</A><BR>"
         "<A href=\"/QumoConfig/log\">Display log</A></HTML>",
         "CIMOM|1|########################################################################################\n"},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::ClearDirectoryFiles(o, r, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>No directory files are kept on this system: nothing was cleared.<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         "CIMOM|3|Clear out directory files by debug web request...\n"},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::GetProviderNotificationSubscriptions(o, r, "t"); },
         "<HTML><HEAD><TITLE>Provider Subscribers</TITLE></HEAD><H2>Provider Subscribers</H2><P>The legacy indication "
         "manager is off (EnableLegacyIndicationManager in QUMO_settings.xml), so it has no provider subscribers. "
         "Subscriptions of CIM clients are the instances of CIM_IndicationSubscription in the interop namespace.</P>"
         "<BR><BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         "CIMOM|3|Display Provider subscriber list.\n"},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::GetAllDomainNodes(o, r, "t"); },
         "<HTML><HEAD><TITLE>Domain Nodes</TITLE></HEAD><H2>Domain Nodes</H2><P>This server is a stand-alone node: "
         "its domain holds no other node.</P><BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         "CIMOM|3|Get all domain nodes by debug web request...\n"},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::DisplayMonitoredPerfCountersXML(o, r); },
         "<?xml version=\"1.0\"?>\n<WexaCimomCounterGroups></WexaCimomCounterGroups>", ""},
    };
    for (const auto& c : cases) {
        const Answer a = page("POST", "/QumoDebug/x", [&](MemoryOStream& out, WXNHTTPRequest& r) { c.report(out, r); });
        EXPECT_EQ("HTTP/1.1 200 OK", a.status);
        EXPECT_EQ("no-cache", a.headers.at("Cache-Control"));
        EXPECT_EQ("DENY", a.headers.at("X-Frame-Options"));
        EXPECT_EQ(c.body, a.body);
        EXPECT_EQ(c.logged, setuptest::takeLog()) << c.body;
    }
}

// The switches switch what they name and tell the state it is in then:
// the HTTP trace settings that each connection reads after every request,
// and the notifier's logging of deliveries.
TEST_F(InScratch, TheLoggingSwitchesSetTheLoggingInForce)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    auto traced = [settings] {
        bool in = false;
        bool out = false;
        return std::make_pair(settings->getBool("Log", "HTTPTraceInput", in) && in,
                              settings->getBool("Log", "HTTPTraceOutput", out) && out);
    };
    typedef void (*Switch)(WXNGenericHTTPOStream&, WXNHTTPRequest&);
    const struct {
        Switch flip;
        const char* body;
        const char* logged;
        bool trace;       // the HTTP trace afterwards, both ways
        bool deliveries;  // the notifier's logging afterwards
    } cases[] = {
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::RequestLoggingOn(o, r, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Request logging has been turned <B>on</B>.<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         "CIMOM|3|Turn on request logging by Debug web request...\n"
         "SecurityChange|3|Setting \"Log/HTTPTraceInput\" set to \"true\", by an unknown user from an unknown client\n"
         "SecurityChange|3|Setting \"Log/HTTPTraceOutput\" set to \"true\", by an unknown user from an unknown client\n",
         true, false},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::ToggleLogIndication(o, r, true, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Indication logging is <B>On</B>.<P><BR><BR><A href=\"/QumoDebug\">Back to debug menu</A>"
         "</HTML></HTML>",
         "CIMOM|3|Toggle log indication\n", true, true},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::RequestLoggingOn(o, r, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Request logging has been turned <B>on</B>.<BR><A href=\"/QumoDebug\">Back to debug menu</A></HTML>",
         "CIMOM|3|Turn on request logging by Debug web request...\n", true, true},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::RequestLoggingOff(o, r, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Request logging has been turned <B>off</B>.<BR><A href=\"/QumoDebug\">Back to debug menu</A>"
         "</HTML>",
         "CIMOM|3|Turn off request logging by Debug web request...\n"
         "SecurityChange|3|Setting \"Log/HTTPTraceInput\" changed from \"true\" to \"false\", by an unknown user from an "
         "unknown client\n"
         "SecurityChange|3|Setting \"Log/HTTPTraceOutput\" changed from \"true\" to \"false\", by an unknown user from an "
         "unknown client\n",
         false, true},
        {[](WXNGenericHTTPOStream& o, WXNHTTPRequest& r) { CIMOMDebug::ToggleLogIndication(o, r, false, "t"); },
         "<HTML><TITLE>QUMO Support Pages</TITLE>Indication logging is <B>Off</B>.<P><BR><BR><A href=\"/QumoDebug\">Back to debug menu</A>"
         "</HTML></HTML>",
         "CIMOM|3|Toggle log indication\n", false, false},
    };
    ASSERT_FALSE(CIndicationNotifier::isLoggingIndications());
    for (const auto& c : cases) {
        const Answer a = page("POST", "/QumoDebug/x", [&](MemoryOStream& out, WXNHTTPRequest& r) { c.flip(out, r); });
        EXPECT_EQ("HTTP/1.1 200 OK", a.status);
        EXPECT_EQ(c.body, a.body);
        EXPECT_EQ(c.logged, setuptest::takeLog()) << c.body;
        EXPECT_EQ(std::make_pair(c.trace, c.trace), traced()) << c.body;
        EXPECT_EQ(c.deliveries, CIndicationNotifier::isLoggingIndications()) << c.body;
    }
}

TEST_F(InScratch, TheAccountResetSaysWhatItRemoved)
{
    const std::string common = path("common");
    for (const char* dir : {"", "/Providers", "/Providers/SecurityProvider", "/Providers/PersistenceProvider",
                            "/Providers/PersistenceProvider/GlobalDir"})
        ASSERT_EQ(0, mkdir((common + dir).c_str(), 0700)) << dir;
    ASSERT_TRUE(QumoConfigManager::getInstance()->setString("QUMO", "CommonDir", common.c_str()));
    const std::string local = common + "/Providers/SecurityProvider/SecurityLocalAccounts.xml";
    const std::string global = common + "/Providers/PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml";
    std::ofstream(local) << "x";
    std::ofstream(global) << "y";
    const std::string head = "<HTML><TITLE>QUMO Support Pages</TITLE>No directory files are kept on this system: nothing was cleared.<BR>";
    const std::string note = "The server keeps running: nothing it runs reads these files.<BR>";
    const std::string expected[] = {
        head + "Removed " + local + ". <BR>Removed " + global + ". <BR>" + note + Back + "</HTML>",
        // Nothing left: each file said to be gone already.
        head + "There was no file to remove at " + local + ". <BR>There was no file to remove at " + global + ". <BR>" +
            note + Back + "</HTML>"};
    for (const std::string& body : expected) {
        const Answer a = page("POST", "/QumoDebug/reset", [](MemoryOStream& out, WXNHTTPRequest& r) {
            CIMOMDebug::ResetConfigFiles(out, r, "t");
        });
        EXPECT_EQ(body, a.body);
        EXPECT_EQ("CIMOM|3|Resetting CIMOM state by Debug web request...\n", setuptest::takeLog());
    }
    EXPECT_NE(0, access(local.c_str(), F_OK));
    EXPECT_NE(0, access(global.c_str(), F_OK));
    QumoConfigManager::getInstance()->setString("QUMO", "CommonDir", "");
}

// The server log's file is not emptied: the page says it failed.
TEST_F(InScratch, AFailedLogDeletionShowsItsFailure)
{
    // The recording log of this program keeps no file; one stands where
    // its name points and stays as it is.
    std::ofstream(path("cimomlog.txt")) << "old lines\n";
    const Answer a = page("POST", "/QumoDebug/deleteLog", [](MemoryOStream& out, WXNHTTPRequest& r) {
        CIMOMDebug::DeleteLogFile(out, r, "t");
    });
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Deleting CIMOM log file:  Failed (5)<BR>" + Back + "</HTML>", a.body);
    unlink(path("cimomlog.txt").c_str());
    const Answer b = page("POST", "/QumoDebug/deleteLog", [](MemoryOStream& out, WXNHTTPRequest& r) {
        CIMOMDebug::DeleteLogFile(out, r, "t");
    });
    EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Deleting CIMOM log file:  Success.<BR>" + Back + "</HTML>", b.body);
    EXPECT_EQ("CIMOM|3|Reset cimom log file by Debug web request...\n"
              "CIMOM|3|Reset cimom log file by Debug web request...\n",
              setuptest::takeLog());
}

TEST_F(InScratch, TheLevelFileHoldsTheSeverityAloneByteForByte)
{
    std::ofstream(path("cimomlog.xml")) << std::string(500, 'x');
    for (const char* severity : {"WEXA_ERROR", "WEXA_TRACE", "WEXA_INFORMATION"}) {
        const Answer a = page("POST", "/QumoDebug/setLogAll", [&](MemoryOStream& out, WXNHTTPRequest& r) {
            CIMOMDebug::SetLoggingParameters(out, r, severity, "t", "/QumoDebug");
        });
        EXPECT_EQ("<HTML><TITLE>QUMO Support Pages</TITLE>Logging parameters have been changed.<BR><A href=\"/QumoDebug\">Back to Main Menu</A></HTML>",
                  a.body);
        EXPECT_EQ(std::string("<WexaTRACE><MODE>ENABLED</MODE><LOGGING_FACILITY>TRACE_FILE</LOGGING_FACILITY>"
                              "<SEVERITY>") +
                      severity + "</SEVERITY><VERBOSITY>WEXA_DEBUG_LOW</VERBOSITY></WexaTRACE>",
                  wxn_test::readFile(path("cimomlog.xml")));
        EXPECT_EQ("CIMOM|3|Set logging by parameters Debug web request...\n", setuptest::takeLog());
    }
    // A file that cannot be replaced: the failure, never the success text.
    unlink(path("cimomlog.xml").c_str());
    ASSERT_EQ(0, mkdir(path("cimomlog.xml").c_str(), 0700));
    std::ofstream(path("cimomlog.xml/keep")) << "k";
    const Answer failed = page("POST", "/QumoDebug/setLogAll", [](MemoryOStream& out, WXNHTTPRequest& r) {
        CIMOMDebug::SetLoggingParameters(out, r, "WEXA_TRACE", "t", "/QumoDebug");
    });
    EXPECT_EQ(0u, failed.body.find("<HTML><TITLE>QUMO Support Pages</TITLE>Logging parameters could not be changed: cimomlog.xml: ")) << failed.body;
    EXPECT_EQ(std::string::npos, failed.body.find("have been changed"));
    EXPECT_NE(std::string::npos, setuptest::takeLog().find("CIMOM|1|Logging parameters could not be changed"));
    EXPECT_NE(0, access(path("cimomlog.xml.new").c_str(), F_OK));
}

// ---- the query page ------------------------------------------------------------------

TEST(CIMOMDebugQuery, TheFormShowsTheDefaultOrThePreviousStatementEscaped)
{
    const struct {
        const char* target;
        const char* shown;
        const char* nameSpace;
    } cases[] = {
        {"/QumoDebug/query",
         "SELECT CIM_ObjectManager.Name,CIM_ObjectManager.ElementName,CIM_ObjectManager.Started FROM "
         "CIM_ObjectManager",
         "interop"},
        {"/QumoDebug/query?PreviousQuery=%3C%2Ftextarea%3E%3Cb%3E&Namespace=root%2Fa%22b", "&lt;/textarea&gt;&lt;b&gt;",
         "root/a&quot;b"},
    };
    for (const auto& c : cases) {
        setuptest::takeLog();
        const Answer a = page("GET", c.target, [&](MemoryOStream& out, WXNHTTPRequest& r) {
            CIMOMDebug::QueryDatabase(out, r, c.target, "no-session");
        });
        EXPECT_EQ(std::string("<HTML><HEAD><TITLE>Test CIM Query</TITLE></HEAD>Perform query: <HR>"
                              "<FORM method=post action=/QumoDebug/query>"
                              "<input type=\"hidden\" name=\"SecurityToken\" value=\"\">"
                              "Namespace: <INPUT type=\"text\" name=\"Namespace\" size=40 value=\"") +
                      c.nameSpace + "\"><P><TEXTAREA name=\"Query\" cols=80 rows=25>" + c.shown + "</TEXTAREA><P><INPUT type=submit></FORM><P><BR>" + Back + "</HTML>",
                  a.body);
        EXPECT_EQ("CIMOM|3|Display query form by Debug web request...\n", setuptest::takeLog());
    }
}

TEST(CIMOMDebugQuery, AStatementThatDoesNotParseGetsAnErrorOnThePage)
{
    setuptest::takeLog();
    WXNHTTPRequest request("HTTP/1.1", "/QumoDebug/query", "POST");
    qumo::webform::RequestScope scope(request, true);
    MemoryOStream out;
    CIMOMDebug::QueryDatabase(out, request, "/QumoDebug/query?Query=SELEC+Name+FRM+X", "no-session");
    const std::string text = out.text();
    const size_t at = text.find("<!DOCTYPE");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_EQ("<!DOCTYPE html>\n<html><head><title>CIM Query Results</title></head><body>\n"
              "<b>CIM Query Results</b>\n<hr/>\n"
              "<p id=\"error\">The query does not read as CQL: 'SELECT' "
              "expected.</p>\n<br/>\n<a href=\"/QumoDebug/query\">Perform another query</a>\n<br/>\n"
              "<a href=\"/QumoDebug\">Back to debug menu</a>\n</body></html>\n",
              text.substr(at, text.rfind("</html>\n") + 8 - at));
    EXPECT_NE(std::string::npos, text.find("Content-Type: text/html; charset=utf-8\r\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("xml-stylesheet")) << text;
    const std::string logged = setuptest::takeLog();
    EXPECT_EQ("CIMOM|3|Display query results...\nCQL|1|The query does not read as CQL: 'SELECT' expected.\n",
              logged);
}

// ---- the menu and the refusals -----------------------------------------------------------

TEST(CIMOMDebugMenu, TwelveGroupsWithTheLevelsOnOneLine)
{
    QumoConfigManager::getInstance()->setUint32("NetworkPort", "ActiveSecurePort", 5989);
    const Answer a = page("GET", "/QumoDebug", [](MemoryOStream& out, WXNHTTPRequest& r) {
        r.setHeaderField("Host", "127.0.0.1:5988", false);
        CIMOMDebug::DebugMenu(out, r, "no-session");
    });
    const std::string field = "<input type=\"hidden\" name=\"SecurityToken\" value=\"\">";
    auto link = [](const char* path, const char* text) {
        return std::string("<A href=\"/QumoDebug") + path + "\">" + text + "</A>";
    };
    auto button = [&](const char* path, const char* text, const char* confirm = nullptr) {
        return std::string("<FORM method=\"POST\" action=\"/QumoDebug") + path + "\" style=\"display:inline\"" +
               (confirm != nullptr ? std::string(" onsubmit=\"return confirm('") + confirm + "')\"" : "") + ">" +
               field + "<BUTTON type=\"submit\">" + text + "</BUTTON></FORM>";
    };
    const std::string script =
        "<script language=\"Javascript\" type=\"text/javascript\">\nif (top.frames.length > 0)\n{\n"
        "  top.location.href = self.location;\n}\nvar address = document.location.toString();\n"
        "var colon = address.indexOf(\":\");\nif (colon == 4)\n{\n"
        "  var secureUrl = \"https://127.0.0.1:5989/QumoDebug\";\n  location.replace(secureUrl);\n"
        "  location.href = secureUrl;\n}\n</script>\n";
    const std::string expected =
        script + "<HTML><TITLE>QUMO Support Pages</TITLE><B>Wexaline Management Server Debugging Facility</B><BR>\nManagement Server (\"CIMOM\") version " +
        str(qumo::webform::escape(qumo::webform::versionText())) +
        "<HR>\n<EM>This page is intended for use only by trained Wexaline development and support personnel.</EM>"
        "<BR>\n<EM>Misuse may result in serious configuration or management problems on your system.</EM><HR>\n"
        "<DIV align=\"right\"><FORM method=\"POST\" action=\"/QumoDebug/logout\"><INPUT type=\"submit\" "
        "value=\"Logout\">" + field + "</FORM></DIV>\n" +
        link("/log", "CIMOM Log File") + "<BR>\n" + button("/logmarker", "Place Marker into the Log File") +
        "<BR>\n" + button("/deleteLog", "Delete the CIMOM Log File", "Delete the CIMOM log file?") + "<BR>\n" +
        button("/setLogErrorsOnly", "Set Log Level to 'Errors only'") + " " +
        button("/setLogInfo", "Set Log Level to 'Information'") + " " + button("/setLogAll", "Set Log Level to 'All'") +
        "<P>\n" + button("/placeMarkerInIndicationsLog", "Place Marker in Indications Log File") + "<BR>\n" +
        button("/deleteIndicationsLog", "Clear Indications Log File", "Clear the indications log file?") + "<BR>\n" +
        button("/indicationloggingon", "Turn indication logging ON") + "<BR>\n" +
        button("/indicationloggingoff", "Turn indication logging OFF") + "<P>\n" +
        // No accounts file is there: neither is offered.
        link("/getdomainnodes", "Display all domain nodes") + "<P>\n" +
        button("/stop", "Stop CIMOM: clean shutdown (the CIMOM must then be started again by hand)",
               "Stop the CIMOM? It must then be started again by hand.") +
        "<BR>\n" +
        button("/terminate", "Terminate CIMOM: hard shutdown (the CIMOM must then be started again by hand)",
               "Terminate the CIMOM at once? It must then be started again by hand.") +
        "<P>\n" + button("/logrequestson", "Turn <EM>on</EM> request logging to the HTTP trace log") + " " +
        button("/logrequestsoff", "Turn <EM>off</EM> request logging to the HTTP trace log") + "<P>\n" +
        link("/query", "Test CIM Query...") + "<P>\n" +
        button("/resetall", "Reset CIMOM state and restart CIMOM",
               "Delete the directory and account files and end the CIMOM? Only a supervisor starts it again.") +
        "<BR>\n" + button("/resetdirectory", "Reset all files for directory", "Delete the directory files?") +
        "<BR>\n" +
        button("/reset", "Reset all configuration files for global security, directory, etc.",
               "Delete the directory and account files?") +
        "<P>\n" +
        link("/cimomsubscriptions", "Display notification subscribers") + "<BR>\n" +
        link("/provider0", "Display provider debug information 0 (Subscribers)") + "<P>\n" +
        link("/clientsubscriptions", "Display client notification subscriptions") + "<P>\n" +
        link("/displayperfcounters",
             "Display all of the performance counters and values the CIMOM is monitoring.") + "<P>\n</HTML>";
    EXPECT_EQ("HTTP/1.1 200 OK", a.status);
    EXPECT_EQ("no-cache", a.headers.at("Cache-Control"));
    EXPECT_EQ(expected, a.body);
}

// Without a session (never opened, or logged out): every page of the site
// answers with its login form.
TEST(CIMOMDebugMenu, WithoutASessionEveryPageAnswersWithTheLogin)
{
    for (const char* uri : {"/QumoDebug", "/qumodebug/", "/QumoDebug/log", "/QumoDebug/stop", "/QumoDebug/forward"}) {
        WXNHTTPRequest request("HTTP/1.1", uri, "GET");
        qumo::webform::RequestScope scope(request, true);
        MemoryOStream out;
        WXNString path(uri);
        WXNString file;
        EXPECT_FALSE(CIMOMDebug::SwitchDebug(out, request, false, path, file)) << uri;
        EXPECT_TRUE(file.isNull());
        EXPECT_TRUE(scope.answered()) << uri;
        const Answer a = answerOf(out.text());
        EXPECT_NE(std::string::npos, a.body.find("<form method=POST action=\"/QumoDebug/webLogin\">Login<hr"))
            << uri << "\n"
            << a.body;
    }
}

// ---- resource usage and utility logs --------------------------------------------------------

TEST(CIMOMDebugOtherPages, ResourceUsageOnAServiceConnectionAndItsLogout)
{
    CIMOMMemUsage* usage = CIMOMMemUsage::GetInstance();
    EXPECT_EQ(usage, CIMOMMemUsage::GetInstance());
    const Answer counters = page("GET", "/ResourceUsage", [&](MemoryOStream& out, WXNHTTPRequest& r) {
        usage->displayMemUsage(out, r, "/ResourceUsage", true);
    });
    EXPECT_EQ("<HTML><TITLE>Performance Counters</TITLE><H1>Performance Counters</H1>"
              "<P>CIMOM VMSize (bytes): <P>CIMOM PrivateBytes (bytes): <P>CIMOM Handles (handles): "
              "<P>CIMOM UPTime (seconds): <P>CIMOM CPUTime (percent of UPTime): "
              "<P>Hard Page Faults (hard page faults/sec): <P>\n <HR>\n <P>\n "
              "<A HREF=\"/ResourceUsage/logout\"><EM>Log out</EM></A><BR></HTML>",
              counters.body);
    EXPECT_EQ("no-cache", counters.headers.at("Cache-Control"));
    setuptest::takeLog();
    const Answer logout = page("GET", "/ResourceUsage/logout", [&](MemoryOStream& out, WXNHTTPRequest& r) {
        usage->displayMemUsage(out, r, "/ResourceUsage/logout", true);
    });
    EXPECT_EQ("<HTML><TITLE>QUMO Management Server</TITLE><P>Resource Usage<HR><P>Logout successful.</HTML>", logout.body);
    EXPECT_EQ("CIMOM|3|Resource Usage page logged out.\n", setuptest::takeLog());
    // Over a normal connection nobody gets in, the logout path included.
    for (const char* target : {"/ResourceUsage?Username=admin&Password=x", "/ResourceUsage/logout"}) {
        const Answer login = page("GET", "/ResourceUsage", [&](MemoryOStream& out, WXNHTTPRequest& r) {
            usage->displayMemUsage(out, r, target, false);
        });
        EXPECT_NE(std::string::npos, login.body.find("</head><body><form method=POST action=\"\">Resource Usage<hr"))
            << login.body;
    }
}

TEST(CIMOMDebugOtherPages, UtilityLogsAreNotFound)
{
    for (const char* uri : {"/UtilityLog/capture", "/UtilityLog/CAPTURE", "/UtilityLog/duplication"}) {
        bool handled = false;
        const Answer a = page("GET", uri, [&](MemoryOStream& out, WXNHTTPRequest& r) {
            WXNString path(uri);
            WXNString second;
            handled = !CIMOMUtilityLog::SwitchDebug(out, r, false, path, second);
        });
        EXPECT_TRUE(handled) << uri;
        EXPECT_EQ("HTTP/1.1 404 File Not Found", a.status);
        EXPECT_EQ("close", a.headers.at("Connection"));
        EXPECT_EQ("<HTML><TITLE>QUMO Management Server</TITLE><P>Wexaline 6.0</P></HTML>", a.body);
    }
    // A GET with a body: the answer, then the end of the connection.
    {
        WXNHTTPRequest request("HTTP/1.1", "/UtilityLog/capture", "GET");
        request.setHeaderField("Content-Length", "4", false);
        qumo::webform::RequestScope scope(request, true);
        MemoryOStream out;
        WXNString path("/UtilityLog/capture");
        WXNString second;
        try {
            CIMOMUtilityLog::SwitchDebug(out, request, false, path, second);
            ADD_FAILURE() << "no exception";
        } catch (const WXNHTTPException& e) {
            EXPECT_EQ(4, e.getCode());
            EXPECT_EQ("RequestHandler::_processGETOrHEAD", str(e.getWhere()));
        }
        EXPECT_EQ("<HTML><TITLE>QUMO Management Server</TITLE><P>Wexaline 6.0</P></HTML>", answerOf(out.text()).body);
    }
    for (const char* uri : {"/UtilityLog", "/UtilityLog/other"}) {
        WXNHTTPRequest request("HTTP/1.1", uri, "GET");
        MemoryOStream out;
        WXNString path(uri);
        WXNString second;
        EXPECT_TRUE(CIMOMUtilityLog::SwitchDebug(out, request, false, path, second)) << uri;
        EXPECT_EQ("", out.text());
    }
}

}  // namespace
