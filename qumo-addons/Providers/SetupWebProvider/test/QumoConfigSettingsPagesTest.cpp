// The logging, settings and client IP filter pages of the administration
// site written directly over in-memory streams, whole: the logging options
// page and its action, the stored severity switch, the dynamic settings
// forms (choice lists, the disabled page switch, types) with their result
// texts, the server settings page with an unchanged and a failed save, the
// IP filter page with each operation and a switch that cannot be saved,
// and the IPv6 text normalisation. The settings live in files of a
// temporary base directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWebSessionManager.h"
#include "HTTPTestStreams.h"
#include "IPFilterTestSupport.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoConfigShownPages.h"
#include "SetupWebForm.h"
#include "WXNHTTPRequest.h"

namespace {

using wxnhttptest::MemoryOStream;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// A log whose severity the pages can change and read back.
class SeverityLog : public sectest::RecordingLog {
public:
    explicit SeverityLog(Severity s) : _severity(s) {}
    Severity getSeverity() const override { return _severity; }
    void setSeverity(Severity s) override { _severity = s; }

private:
    Severity _severity;
};

SeverityLog* serverLog = nullptr;
SeverityLog* securityLog = nullptr;
wxntest::TempDir* base = nullptr;

std::string settingsDir()
{
    return *base / "settings";
}

std::string settingsFile(const char* category)
{
    return settingsDir() + "/" + category + "_settings.xml";
}

const char* const QumoExtra =
    "  <QumoSetting Name=\"CommonDir\" Type=\"string\" Value=\"common\"/>\n"
    "  <QumoSetting Name=\"CimomDir\" Type=\"string\" Value=\"logs&lt;1&gt;\"/>\n"
    "  <QumoSetting Name=\"CimTransactionTimeout\" Type=\"uint32\" Value=\"120\"/>\n"
    "  <QumoSetting Name=\"HTTPTransferEncoding\" Type=\"string\" Value=\"Chunked\"/>\n"
    "  <QumoSetting Name=\"QumoConfigPageEnabled\" Type=\"boolean\" Value=\"true\"/>\n"
    "  <QumoSetting Name=\"AuthorizeLeafClass\" Type=\"boolean\" Value=\"true\"/>\n"
    "  <QumoSetting Name=\"MaxPulledEnumSessions\" Type=\"uint32\" Value=\"1000\"/>\n";

const char* const LogSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n"
    "  <QumoSetting Name=\"Severity\" Type=\"string\" Value=\"WEXA_INFORMATION\"/>\n"
    "  <QumoSetting Name=\"HTTPTraceInput\" Type=\"boolean\" Value=\"true\"/>\n"
    "</QumoSettings>\n";

// The base directory, its settings and the two logs, once for the program:
// the IP filter reads its database once.
class SettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        serverLog = new SeverityLog(qumo::log::ILogDestination::LOGSEV_INFORMATION);
        securityLog = new SeverityLog(qumo::log::ILogDestination::LOGSEV_ERROR);
        WXNLog::Initialize(WXNLog::CIMOMLOG, serverLog, "cimomlog.txt");
        WXNLog::Initialize(WXNLog::SECURITYLOG, securityLog, "securitylog.txt");
        base = new wxntest::TempDir();
        ::mkdir(settingsDir().c_str(), 0700);
        wxntest::writeFile(settingsFile("Log"), LogSettings);
        wxntest::writeFile(settingsFile("QUMO"), iptest::qumoSettings(base->path(), QumoExtra));
        ASSERT_TRUE(iptest::loadSettings(settingsDir()));
    }
    void TearDown() override
    {
        delete base;
        base = nullptr;
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment());

struct Page {
    std::string statusLine;
    std::string body;
};

class SettingsPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        token = qumo::CWebSessionManager::getInstance()->login("pageadmin", "p", "id",
                                                              WXNSmrPtr<qumo::security::ISecurityToken>(), "h",
                                                              AccountSessions::mark());
        formValue = str(qumo::webform::antiForgeryValue(token));
        field = "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + formValue + "\">";
        serverLog->take();
    }
    void TearDown() override { qumo::CWebSessionManager::getInstance()->logout(token); }

    template <class Write>
    Page write(Write page)
    {
        MemoryOStream out;
        WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/QumoConfig/x"), WXNString("POST"));
        qumo::webform::RequestScope scope(request, false);
        page(*qumo::QumoConfig::getInstance(), out, request);
        // A changing form's answer is a redirect: its page.
        const std::string text = shownpages::followed(out.text(), token);
        Page p;
        const size_t end = text.find("\r\n\r\n");
        EXPECT_NE(std::string::npos, end) << text;
        if (end == std::string::npos)
            return p;
        p.statusLine = text.substr(0, text.find("\r\n"));
        p.body = text.substr(end + 4);
        EXPECT_NE(std::string::npos, text.find("Content-Length: " + std::to_string(p.body.size()) + "\r\n")) << text;
        return p;
    }
    std::string setting(const char* category, const char* name)
    {
        WXNString value;
        QumoConfigManager::getInstance()->getString(category, name, value);
        return str(value);
    }

    WXNString token;
    std::string formValue;
    std::string field;
};

const char* const Open = "<form method=\"POST\" action=\"/QumoConfig/";
const char* const Back =
    "<br /><a href=/QumoConfig/Main>Back to QUMO Config Page</a><br /><br /><hr></body></html>";

std::string info(const std::string& text)
{
    return "<hr> <font size=\"3\"><b>" + text + "</b></font><br /><hr>";
}

std::string error(const std::string& header, const std::string& reason, const std::string& code)
{
    return "<hr> <font size=\"3\"> <b>Error: " + header + " </b></font><br /><br />Reason: " + reason + " <br />" +
           (code == "-1" ? std::string() : "Internal Error Code: " + code + "<br />") + " <hr>";
}

// ---- logging ------------------------------------------------------------------------

std::string loggingPage(const std::string& field, const char* selected, bool in, bool outTrace, bool indications,
                        const std::string& message)
{
    std::string severities;
    for (const char* name : {"WEXA_NO_SEVERITY", "WEXA_CRITICAL", "WEXA_ERROR", "WEXA_WARNING", "WEXA_INFORMATION",
                             "WEXA_TRACE"})
        severities += std::string("<option") + (std::string(name) == selected ? " selected" : "") + "> " + name;
    auto box = [](const char* name, bool on, const char* label) {
        return std::string("<tr><td colspan=\"4\"><input type=\"checkbox\" name=\"") + name + "\"" +
               (on ? " checked=\"checked\"" : "") + "/> " + label + "</td></tr>";
    };
    return std::string("<html><head><title>Logging Options</title></head><body><br/><br/>") + Open + "LogOptions\">" +
           field +
           "<table border=\"0\" cellspacing=\"3\"><tr><td><h3>Log Level:</h3> </td></tr><tr><td>Log file: </td><td>"
           "<select name=\"LogID\"><option selected> CIMOMLOG<option> SECURITYLOG</select></td><td>Log Severity: "
           "</td><td><select name=\"LogSeverity\">" +
           severities +
           "</select></td></tr><tr><td colspan=\"4\"> &nbsp; </td></tr><tr><td colspan=\"4\"><h3>Trace Settings:"
           "</h3></td></tr>" +
           box("HTTPTraceInput", in, "Enable HTTP input trace") +
           box("HTTPTraceOutput", outTrace, "Enable HTTP output trace") +
           box("TraceIndications", indications, "Enable indications trace") +
           "</table><br/><input type=\"submit\" value=\"Save Log Settings\"></form><br/><br/>" + message + Back;
}

TEST_F(SettingsPages, LoggingOptionsPageWhole)
{
    const Page p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayLoggingOptions(out, r, token, WXNString("<hr>m"));
    });
    EXPECT_EQ("HTTP/1.1 200 OK", p.statusLine);
    // The server log's severity is preselected; only the stored trace ticked.
    EXPECT_EQ(loggingPage(field, "WEXA_INFORMATION", true, false, false, "<hr>m"), p.body);
    EXPECT_EQ("CIMOM|3|Displaying logging options web page\n", serverLog->takeText());
}

TEST_F(SettingsPages, LogOptionsChangeTheRunningLogsAndTheTracesInMemory)
{
    const std::string fileBefore = wxntest::readFile(settingsFile("Log"));
    const std::string header = "QUMO Log Options Error: ";
    struct Case {
        const char* fields;
        std::string message;
        int server;    // the severities afterwards
        int security;
        const char* traces;  // HTTPTraceInput, HTTPTraceOutput, TraceIndications
    } cases[] = {
        {"LogID=NOLOG&LogSeverity=WEXA_TRACE&HTTPTraceOutput=on", error(header, "Check the Log File parameters", "-1"), 3,
         1, "true false false"},
        {"LogID=CIMOMLOG&LogSeverity=WEXA_LOUD&HTTPTraceOutput=on",
         error(header, "Check the Log Severity parameters", "-1"), 3, 1, "true false false"},
        {"LogID=securitylog&LogSeverity=wexa_trace&HTTPTraceOutput=on&TraceIndications=on",
         info("Log settings applied successfully"), 3, 4, "false true true"},
        {"LogID=CIMOMLOG&LogSeverity=WEXA_WARNING&HTTPTraceInput=yes", info("Log settings applied successfully"), 2, 4,
         "false false false"},
        {"LogID=CIMOMLOG&LogSeverity=WEXA_INFORMATION&HTTPTraceInput=on", info("Log settings applied successfully"), 3,
         4, "true false false"},
    };
    for (const Case& c : cases) {
        WXNString url = WXNString("/QumoConfig/LogOptions?SecurityToken=x&") + c.fields;
        const Page p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.setLogOptions(out, r, token, url);
        });
        bool in = false, outTrace = false, ind = false;
        QumoConfigManager::getInstance()->getBool("Log", "HTTPTraceInput", in);
        QumoConfigManager::getInstance()->getBool("Log", "HTTPTraceOutput", outTrace);
        QumoConfigManager::getInstance()->getBool("Log", "TraceIndications", ind);
        EXPECT_EQ(c.traces, std::string(in ? "true" : "false") + (outTrace ? " true" : " false") +
                                (ind ? " true" : " false"))
            << c.fields;
        static const char* const Names[] = {"WEXA_CRITICAL", "WEXA_ERROR", "WEXA_WARNING", "WEXA_INFORMATION",
                                            "WEXA_TRACE"};
        EXPECT_EQ(loggingPage(field, Names[c.server], in, outTrace, ind, c.message), p.body) << c.fields;
        EXPECT_EQ(c.server, WXNLog::getSeverity(WXNLog::CIMOMLOG)) << c.fields;
        EXPECT_EQ(c.security, WXNLog::getSeverity(WXNLog::SECURITYLOG)) << c.fields;
    }
    // Nothing of it reaches the file.
    EXPECT_EQ(fileBefore, wxntest::readFile(settingsFile("Log")));
}

TEST_F(SettingsPages, SeveritySwitchStoresTheSettingOnly)
{
    Page p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        WXNString url;
        c._setLogAll(out, r, token, url);
    });
    EXPECT_EQ("HTTP/1.1 200 OK", p.statusLine);
    EXPECT_EQ("<HTML><TITLE>QUMO Administration</TITLE>Logging parameters have been changed.<BR><A href=\"/QumoConfig/Main\">Back to Main Menu</A></HTML>",
              p.body);
    EXPECT_NE(std::string::npos,
              wxntest::readFile(settingsFile("Log")).find("Name=\"Severity\" Type=\"string\" Value=\"WEXA_TRACE\""));
    EXPECT_EQ("CIMOM|3|Set logging by parameters Debug web request...\nSecurityChange|3|Setting \"Log/Severity\" "
              "changed from \"WEXA_INFORMATION\" to \"WEXA_TRACE\", by an unknown user from an unknown client\nCIMOM|4|Log "
              "severity successfully changed to WEXA_TRACE\n",
              serverLog->takeText());
    // The running server log keeps its severity.
    EXPECT_EQ(3, WXNLog::getSeverity(WXNLog::CIMOMLOG));
    {
        iptest::Unreplaceable blocked(settingsFile("Log"));
        p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
            WXNString url;
            c._setLogErrorsOnly(out, r, token, url);
        });
    }
    EXPECT_EQ("<HTML><TITLE>QUMO Administration</TITLE>Error saving the Log_settings.xml configuration file<BR><A href=\"/QumoConfig/Main\">Back to Main "
              "Menu</A></HTML>",
              p.body);
    // The running value changed, though it was not saved.
    EXPECT_EQ("CIMOM|3|Set logging by parameters Debug web request...\nSecurityChange|3|Setting \"Log/Severity\" "
              "changed from \"WEXA_TRACE\" to \"WEXA_ERROR\", by an unknown user from an unknown client\nCIMOM|1|Error "
              "saving the Log_settings.xml configuration file\n",
              serverLog->takeText());
    p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        WXNString url;
        c._setLogInfo(out, r, token, url);
    });
    EXPECT_NE(std::string::npos, wxntest::readFile(settingsFile("Log"))
                                     .find("Name=\"Severity\" Type=\"string\" Value=\"WEXA_INFORMATION\""));
}

// ---- dynamic settings ----------------------------------------------------------------

std::string textRow(const std::string& name, const std::string& value, const std::string& type)
{
    return "<tr>\n<td align=\"center\"><input type=\"checkbox\" name=\"save" + name + "\"/></td>\n<td>" + name +
           "</td>\n<td>\n<input type=\"text\" name=\"" + name + "\" value=\"" + value +
           "\" maxlength=\"1024\" size=\"64\"/> (" + type + ")\n</td>\n</tr>\n";
}

std::string rowOf(const std::string& name, const std::string& control)
{
    return "<tr>\n<td align=\"center\"><input type=\"checkbox\" name=\"save" + name + "\"/></td>\n<td>" + name +
           "</td>\n<td>\n" + control + "</td>\n</tr>\n";
}

std::string formOf(const std::string& formValue, const std::string& category, const std::string& rows)
{
    return "<form method=\"POST\" action=\"/QumoConfig/ApplyDynamicSettings\">\n<input type=\"hidden\" "
           "name=\"SecurityToken\" value=\"" + formValue + "\"/>\n<input type=\"hidden\" name=\"Category\" value=\"" +
           category + "\"/>\n<table cellspacing=\"10\">\n<tr><td colspan=\"3\"><font size=\"4\"><b> " + category +
           "_settings.xml </b></font></td></tr>\n<tr><td><b>Persist</b></td><td><b>Name</b></td><td><b>Value</b></td>"
           "</tr>\n" + rows + "<tr><td colspan=\"3\"><input type=\"submit\" value=\"Apply\"/></td></tr>\n</table>\n"
           "</form>\n";
}

// The whole page for the state the QUMO file holds, with the QUMO
// settings' values as given.
std::string dynamicPage(const std::string& formValue, const std::string& timeout, const std::string& encoding,
                        bool leaf, const std::string& result)
{
    std::string choices;
    for (const char* c : {"Auto", "Chunked", "ConditionalChunked", "NonChunked"})
        choices += std::string("<option value=\"") + c + "\"" + (encoding == c ? " selected=\"selected\"" : "") + "> " +
                   c + " </option>\n";
    const std::string qumo =
        textRow("CimTransactionTimeout", timeout, "uint32") + textRow("WebTransactionTimeout", "", "uint32, not set") +
        rowOf("HTTPTransferEncoding", "<select name=\"HTTPTransferEncoding\">\n" + choices + "</select>\n") +
        rowOf("QumoConfigPageEnabled", "<input type=\"checkbox\" checked=\"checked\" disabled=\"disabled\"/>\n"
                                       "<input type=\"hidden\" name=\"QumoConfigPageEnabled\" value=\"on\"/>\n") +
        rowOf("AuthorizeLeafClass", std::string("<select name=\"AuthorizeLeafClass\">\n<option value=\"true\"") +
                                        (leaf ? " selected=\"selected\"" : "") +
                                        "> true </option>\n<option value=\"false\"" +
                                        (leaf ? "" : " selected=\"selected\"") + "> false </option>\n</select>\n") +
        textRow("DefaultPulledEnumOperationTimeout", "", "uint32, not set") +
        textRow("PullOpsMaxProviderBlockTimeout", "", "uint32, not set") + textRow("MaxPulledEnumSessions", "1000", "uint32");
    std::string security;
    for (const char* name : {"CIMRequest_AuthenticationEnabled", "NonCIMRequest_AuthenticationEnabled",
                             "SecurityLoggingEnabled"})
        security += textRow(name, "", "boolean, not set");
    security += rowOf("SSLClientAuthentication",
                      "<select name=\"SSLClientAuthentication\">\n<option value=\"\" selected=\"selected\"> (not set) "
                      "</option>\n<option value=\"None\"> None </option>\n"
                      "<option value=\"Optional\"> Optional </option>\n<option value=\"Required\"> Required "
                      "</option>\n</select>\n");
    for (const auto& unset : {std::make_pair("SendSSLClientCertificate", "boolean"),
                              std::make_pair("HTTPRealmIdentifier", "string"),
                              std::make_pair("GenerateCertificate", "boolean"),
                              std::make_pair("WSTrustSessionTimeout", "uint32")})
        security += textRow(unset.first, "", std::string(unset.second) + ", not set");
    return "<html>\n<head>\n<title> Dynamic Settings </title>\n</head>\n<body>\n<h2> Dynamic Settings </h2>\n" +
           (result.empty() ? "" : "<h3> QUMO_settings.xml: " + result + " </h3>\n") +
           formOf(formValue, "QUMO", qumo) +
           formOf(formValue, "Indication",
                  textRow("IndicationSlicingEnabled", "", "boolean, not set") + textRow("DeliveryAttemptTimeout", "", "uint32, not set")) +
           formOf(formValue, "SLPReg", textRow("interval", "", "uint32, not set") + textRow("retrytimes", "", "uint32, not set")) +
           formOf(formValue, "Security", security) +
           formOf(formValue, "ServerProfile", textRow("ServerProfilePollingInterval", "", "uint32, not set")) +
           "<br/>\n<a href=\"/QumoConfig/Main\">Back to QUMO Config Page</a>\n<br/>\n<br/>\n<hr/>\n</body>\n</html>";
}

TEST_F(SettingsPages, DynamicSettingsPageWhole)
{
    const Page p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c._displayDynamicSettingsPage(out, r, token, WXNString(""));
    });
    EXPECT_EQ("HTTP/1.1 200 OK", p.statusLine);
    EXPECT_EQ(dynamicPage(formValue, "120", "Chunked", true, ""), p.body);
    EXPECT_EQ("CIMOM|3|Displaying DynamicSettings options web page\n", serverLog->takeText());
}

TEST_F(SettingsPages, DynamicSettingsApplyEachTypeAndPersistWhatIsTicked)
{
    const std::string fileBefore = wxntest::readFile(settingsFile("QUMO"));
    const std::string nothing =
        "Nothing was changed: no value differs from the one in force and no setting was ticked to persist.";
    const std::string notNumber = "not a whole number from 0 to 4294967295";
    // What a browser sends for the QUMO form: every field, each boolean as
    // its choice, "Persist" boxes only when ticked; a field left out leaves
    // its setting as it is. The result names what was applied and each
    // refusal with its reason.
    struct Case {
        const char* form;  // after "Category=QUMO"
        std::string result;
        const char* timeout;  // the values afterwards
        const char* encoding;
        bool leaf;
    } cases[] = {
        {"&CimTransactionTimeout=120&HTTPTransferEncoding=Chunked&QumoConfigPageEnabled=on&AuthorizeLeafClass=on"
         "&MaxPulledEnumSessions=1000&WebTransactionTimeout=",
         nothing, "120", "Chunked", true},
        {"&CimTransactionTimeout=+%20300%09&HTTPTransferEncoding=NonChunked&QumoConfigPageEnabled=on"
         "&AuthorizeLeafClass=on&MaxPulledEnumSessions=1000",
         "Applied: CimTransactionTimeout, HTTPTransferEncoding.", "300", "NonChunked", true},
        {"&CimTransactionTimeout=30x&HTTPTransferEncoding=NonChunked&QumoConfigPageEnabled=on"
         "&MaxPulledEnumSessions=1000",
         "Refused: CimTransactionTimeout (\"30x\"): " + notNumber + ".", "300", "NonChunked", true},
        {"&CimTransactionTimeout=300&HTTPTransferEncoding=NonChunked&AuthorizeLeafClass=false"
         "&MaxPulledEnumSessions=1000",
         "Applied: AuthorizeLeafClass.", "300", "NonChunked", false},
        {"&CimTransactionTimeout=&HTTPTransferEncoding=NonChunked&QumoConfigPageEnabled=on&AuthorizeLeafClass=on"
         "&MaxPulledEnumSessions=1000",
         "Applied: AuthorizeLeafClass. Refused: CimTransactionTimeout (\"\"): " + notNumber + ".", "300",
         "NonChunked", true},
        {"&CimTransactionTimeout=-1&HTTPTransferEncoding=Sometimes&QumoConfigPageEnabled=&AuthorizeLeafClass=on"
         "&MaxPulledEnumSessions=4294967296",
         "Refused: CimTransactionTimeout (\"-1\"): " + notNumber + "; HTTPTransferEncoding (\"Sometimes\"): not "
         "one of Auto, Chunked, ConditionalChunked, NonChunked; MaxPulledEnumSessions (\"4294967296\"): " +
             notNumber + ".",
         "300", "NonChunked", true},
        {"&CimTransactionTimeout=4294967295&HTTPTransferEncoding=Auto&AuthorizeLeafClass=on"
         "&MaxPulledEnumSessions=1000",
         "Applied: CimTransactionTimeout, HTTPTransferEncoding.", "4294967295", "Auto", true},
    };
    for (const Case& c : cases) {
        const WXNString url = WXNString("/QumoConfig/ApplyDynamicSettings?SecurityToken=x&Category=QUMO") + c.form;
        const Page p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.applyDynamicSettings(out, r, token, url);
        });
        EXPECT_EQ(dynamicPage(formValue, c.timeout, c.encoding, c.leaf, c.result), p.body) << c.form;
        EXPECT_EQ("true", setting("QUMO", "QumoConfigPageEnabled")) << c.form;
    }
    // Nothing was ticked "Persist": the file is as it was.
    EXPECT_EQ(fileBefore, wxntest::readFile(settingsFile("QUMO")));

    // A ticked value is written whether or not it changed.
    const WXNString persist("/QumoConfig/ApplyDynamicSettings?Category=QUMO&CimTransactionTimeout=4294967295"
                            "&saveCimTransactionTimeout=on&HTTPTransferEncoding=Chunked&AuthorizeLeafClass=on"
                            "&saveAuthorizeLeafClass=on&MaxPulledEnumSessions=1000");
    Page p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, persist);
    });
    EXPECT_EQ(dynamicPage(formValue, "4294967295", "Chunked", true,
                          "Applied: HTTPTransferEncoding. Saved to QUMO_settings.xml: CimTransactionTimeout, "
                          "AuthorizeLeafClass."),
              p.body);
    std::string expected = fileBefore;
    const std::string was = "Name=\"CimTransactionTimeout\" Type=\"uint32\" Value=\"120\"";
    expected.replace(expected.find(was), was.size(), "Name=\"CimTransactionTimeout\" Type=\"uint32\" Value=\"4294967295\"");
    EXPECT_EQ(expected, wxntest::readFile(settingsFile("QUMO")));

    // A save that fails is said so, after the count of failed values.
    {
        iptest::Unreplaceable blocked(settingsFile("QUMO"));
        const WXNString failing("/QumoConfig/ApplyDynamicSettings?Category=QUMO&CimTransactionTimeout=12z"
                                "&HTTPTransferEncoding=Chunked&AuthorizeLeafClass=on&saveAuthorizeLeafClass=on"
                                "&MaxPulledEnumSessions=1000");
        p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.applyDynamicSettings(out, r, token, failing);
        });
    }
    EXPECT_EQ(dynamicPage(formValue, "4294967295", "Chunked", true,
                          "Refused: CimTransactionTimeout (\"12z\"): " + notNumber +
                              ". Not saved: QUMO_settings.xml could not be written."),
              p.body);

    // A category without a settings file, nothing ticked: nothing to write.
    const WXNString noFile("/QumoConfig/ApplyDynamicSettings?Category=Indication&IndicationSlicingEnabled="
                           "&DeliveryAttemptTimeout=");
    p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, noFile);
    });
    EXPECT_NE(std::string::npos, p.body.find("<h3> Indication_settings.xml: " + nothing + " </h3>\n")) << p.body;
    // The result stands once: above the forms, not beside its form's button.
    EXPECT_EQ(p.body.find(nothing), p.body.rfind(nothing)) << p.body;
    EXPECT_NE(std::string::npos, p.body.find("<input type=\"submit\" value=\"Apply\"/>"
                                             "</td></tr>\n</table>\n</form>\n<form method=\"POST\" "
                                             "action=\"/QumoConfig/ApplyDynamicSettings\">\n<input type=\"hidden\" "
                                             "name=\"SecurityToken\" value=\"" + formValue + "\"/>\n<input "
                                             "type=\"hidden\" name=\"Category\" value=\"SLPReg\"/>"));

    // A category the table does not hold changes nothing.
    const WXNString unknown("/QumoConfig/ApplyDynamicSettings?Category=%3Cb%3E&CimTransactionTimeout=5");
    p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, unknown);
    });
    std::string page = dynamicPage(formValue, "4294967295", "Chunked", true, "");
    page.insert(page.find("<form"), "<h3> &lt;b&gt;_settings.xml: Unknown settings category: nothing was applied. </h3>\n");
    EXPECT_EQ(page, p.body);
    EXPECT_EQ(expected, wxntest::readFile(settingsFile("QUMO")));

    // A ticked setting the file does not hold yet is added to it, as its
    // readers take it; one without a value is not, and says so.
    const WXNString fresh("/QumoConfig/ApplyDynamicSettings?Category=QUMO&CimTransactionTimeout=4294967295"
                          "&HTTPTransferEncoding=Chunked&AuthorizeLeafClass=on&MaxPulledEnumSessions=1000"
                          "&WebTransactionTimeout=45&saveWebTransactionTimeout=on"
                          "&DefaultPulledEnumOperationTimeout=&saveDefaultPulledEnumOperationTimeout=on");
    p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, fresh);
    });
    const std::string said = "Applied: WebTransactionTimeout. Refused: DefaultPulledEnumOperationTimeout: not "
                             "saved, it is not set (its default is in force). Saved to QUMO_settings.xml: "
                             "WebTransactionTimeout.";
    EXPECT_NE(std::string::npos, p.body.find("<h3> QUMO_settings.xml: " + said + " </h3>\n")) << p.body;
    EXPECT_NE(std::string::npos, p.body.find(textRow("WebTransactionTimeout", "45", "uint32"))) << p.body;
    const std::string file = wxntest::readFile(settingsFile("QUMO"));
    const size_t end = expected.rfind("</QumoSettings>");
    ASSERT_NE(std::string::npos, end) << expected;
    const size_t lineStart = expected.rfind('\n', expected.rfind("<QumoSetting ")) + 1;
    const std::string indent =
        expected.substr(lineStart, expected.find("<QumoSetting ", lineStart) - lineStart);
    EXPECT_EQ(expected.substr(0, end) + indent +
                  "<QumoSetting Name=\"WebTransactionTimeout\" Type=\"uint32\" Value=\"45\"/>\n" +
                  expected.substr(end),
              file);

    // A category that no file keeps saves nothing and says so.
    const WXNString noFileTicked("/QumoConfig/ApplyDynamicSettings?Category=Indication&IndicationSlicingEnabled="
                                 "&DeliveryAttemptTimeout=30&saveDeliveryAttemptTimeout=on");
    p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, noFileTicked);
    });
    EXPECT_NE(std::string::npos,
              p.body.find("<h3> Indication_settings.xml: Applied: DeliveryAttemptTimeout. Not saved: no "
                          "Indication_settings.xml keeps these settings. </h3>\n"))
        << p.body;
    EXPECT_EQ("30", setting("Indication", "DeliveryAttemptTimeout"));

    // A choice list not set is sent as its "(not set)": nothing changes.
    const WXNString unsetChoice("/QumoConfig/ApplyDynamicSettings?Category=Security&SSLClientAuthentication=");
    p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
        q.applyDynamicSettings(out, r, token, unsetChoice);
    });
    EXPECT_NE(std::string::npos, p.body.find("<h3> Security_settings.xml: " + nothing + " </h3>\n")) << p.body;
    EXPECT_EQ("", setting("Security", "SSLClientAuthentication"));
}

// ---- server settings -------------------------------------------------------------------

std::string serverPage(const std::string& field, const std::string& base, const std::string& cimomDir,
                       const std::string& message)
{
    return std::string("<html><head><title>QUMO Settings</title></head><body><font size=\"3\"><b>QUMO Settings</b>"
                       "</font><br /><br />") + Open + "ChangeSettings\">" + field +
           "Base Directory:  <input type=\"text\" name=\"BaseDir\" value=\"" + base +
           "\"><br /><br />Common Directory: <input type=\"text\" name=\"CommonDir\" value=\"common\"><br /><br />"
           "CIMOM Directory: <input type=\"text\" name=\"CimomDir\" value=\"" + cimomDir +
           "\"><br /><br /><br /><br /><input type=\"submit\"></form><br /><br />" + message +
           "<br /><a href=/QumoConfig/Main>Back to Main Page</a><br /><br /><hr></body></html>";
}

TEST_F(SettingsPages, ServerSettingsUnchangedOrNotSavedKeepTheServerAsItWas)
{
    const std::string baseDir = base->path();
    Page p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoSettings(out, r, token, WXNString(""));
    });
    EXPECT_EQ("HTTP/1.1 200 OK", p.statusLine);
    EXPECT_EQ(serverPage(field, baseDir, "logs&lt;1&gt;", ""), p.body);

    WXNString same(("/QumoConfig/ChangeSettings?SecurityToken=x&BaseDir=" + baseDir +
                    "&CommonDir=common&CimomDir=logs%3C1%3E").c_str());
    p = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.changeQumoSettings(out, r, token, same);
    });
    EXPECT_EQ(serverPage(field, baseDir, "logs&lt;1&gt;",
                         info("No QUMO Settings changed - use link below to return to main menu")),
              p.body);

    const std::string fileBefore = wxntest::readFile(settingsFile("QUMO"));
    WXNString changed(("/QumoConfig/ChangeSettings?SecurityToken=x&BaseDir=" + baseDir +
                       "&CommonDir=common&CimomDir=elsewhere").c_str());
    {
        iptest::Unreplaceable blocked(settingsFile("QUMO"));
        p = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
            c.changeQumoSettings(out, r, token, changed);
        });
    }
    // The error block; this process was not stopped, and the directory in
    // memory is the one it had.
    EXPECT_EQ(serverPage(field, baseDir, "logs&lt;1&gt;",
                         error("QUMO Settings Error: ",
                               "The settings could not be saved to QUMO_settings.xml; nothing was changed and the "
                               "server goes on running",
                               "-1")),
              p.body);
    EXPECT_EQ("logs<1>", setting("QUMO", "CimomDir"));
    EXPECT_EQ(fileBefore, wxntest::readFile(settingsFile("QUMO")));
}

// ---- the client IP filter ------------------------------------------------------------------

// The page with the switch in force checked.
std::string filterPage(const std::string& field, const std::string& message, bool on = false)
{
    auto radio = [](const char* value, const char* label, bool checked = false) {
        return std::string("<input type=\"radio\"  name=\"IPFilteringOperation\"  value=\"") + value + "\"" +
               (checked ? " checked" : "") + ">" + label;
    };
    return std::string("<html><head><title>Client IP Filtering</title></head><body><br /><br />") + Open +
           "IPFilter\">" + field + "<table border=\"0\" cellspacing=\"3\"><tr><td>QUMO IP Filtering Mode:</td><td>" +
           radio("FilteringEnabled", " Enabled", on) + radio("FilteringDisabled", " Disabled", !on) +
           "<br/></td></tr><br/><br/><tr><td>Trusted client's IP: </td><td><input type=\"text\" name=\"IPFilter\" "
           "value=\"\">" + radio("AddTrustedClient", " Add") + radio("DeleteTrustedClient", " Delete") +
           radio("ListTrustedClients", " List") +
           "<br/><br/></td></tr></table><br/><br/><input type=\"submit\" value=\"Execute\"></form><br/><br/>" +
           message + Back;
}

TEST_F(SettingsPages, IPFilterPageAndEachOperation)
{
    Page p = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoIPFiltering(out, r, token, WXNString(""));
    });
    EXPECT_EQ("HTTP/1.1 200 OK", p.statusLine);
    EXPECT_EQ(filterPage(field, ""), p.body);
    EXPECT_EQ("CIMOM|3|Displaying ip filtering web page\n", serverLog->takeText());

    const std::string header = "QUMO IPFilter Error: ";
    const std::string database = base->path() + "/IPFilterDatabase.xml";
    struct Case {
        const char* fields;
        std::string message;
    } cases[] = {
        {"IPFilter=127.0.0.1", error(header, "Check the parameters", "-1")},
        {"IPFilteringOperation=ListTrustedClients", info("QUMO IPFilter: List of trusted clients: <br/>")},
        {"IPFilteringOperation=addtrustedclient&IPFilter=127.0.0.1",
         info("QUMO IPFilter: Added trusted client's IP 127.0.0.1 to QUMO's IP Filter list")},
        {"IPFilteringOperation=AddTrustedClient&IPFilter=fe80::1",
         info("QUMO IPFilter: Added trusted client's IP fe80::1 to QUMO's IP Filter list")},
        {"IPFilteringOperation=AddTrustedClient&IPFilter=%3Cb%3E",
         error(header, "Invalid IP address: &lt;b&gt;", "-1")},
        {"IPFilteringOperation=ListTrustedClients",
         info("QUMO IPFilter: List of trusted clients: <br/>127.0.0.1<br/>FE80:0:0:0:0:0:0:1<br/>")},
        {"IPFilteringOperation=DeleteTrustedClient&IPFilter=fe80::1",
         info("QUMO IPFilter: Removed trusted client's IP fe80::1 to QUMO's IP Filter list")},
    };
    for (const Case& c : cases) {
        WXNString url = WXNString("/QumoConfig/IPFilter?SecurityToken=x&") + c.fields;
        p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.filterIP(out, r, token, url);
        });
        EXPECT_EQ(filterPage(field, c.message), p.body) << c.fields;
    }
    // This client (of no address: no connection) is not trusted: switching
    // filtering on asks first, then, confirmed, is made and says how to
    // undo it; off needs no question.
    const std::string undo = "set EnableIPFiltering and EnableLocalIPFiltering to false in " + settingsFile("QUMO") +
                             " and start the server again";
    const struct {
        const char* fields;
        std::string page;
        const char* stored;  // the setting after it: none at first
    } switches[] = {
        {"IPFilteringOperation=FilteringEnabled",
         "<html><head><title>Client IP Filtering</title></head><body><font size=\"3\"><b>Client IP Filtering:</b>"
         "</font><br /><br /><p><b>WARNING! If you proceed, this client () loses its access: it is not among the "
         "trusted clients, and its next connection is refused.</b></p><p>No page can undo it then for this client: "
         "to let clients in again, " + undo + ".</p><p>Apply this change?</p>" + Open + "IPFilter\">" + field +
             "<input type=\"hidden\" name=\"IPFilteringOperation\" value=\"FilteringEnabled\"><input "
             "type=\"hidden\" name=\"IPFilter\" value=\"\"><input type=\"hidden\" name=\"ConfirmLockOut\" "
             "value=\"Yes\"><input type=\"submit\" value=\"Yes\"></form><form method=\"GET\" "
             "action=\"/QumoConfig/IPFilteringPage\"><input type=\"submit\" value=\"No\"></form>" + Back,
         ""},
        {"IPFilteringOperation=FilteringEnabled&ConfirmLockOut=Yes",
         filterPage(field,
                    info("QUMO IPFilter: Enabled IP Filtering") + "<p><b>This client's next connection is refused: "
                                                                   "to let it in again, " + undo + ".</b></p>",
                    true),
         "true"},
        {"IPFilteringOperation=FilteringDisabled", filterPage(field, info("QUMO IPFilter: Disabled IP Filtering")),
         "false"},
    };
    for (const auto& c : switches) {
        WXNString url = WXNString("/QumoConfig/IPFilter?SecurityToken=x&") + c.fields;
        p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.filterIP(out, r, token, url);
        });
        EXPECT_EQ(c.page, p.body) << c.fields;
        EXPECT_EQ(c.stored, setting("QUMO", "EnableIPFiltering")) << c.fields;
    }
    const std::string file = wxntest::readFile(database);
    EXPECT_NE(std::string::npos, file.find("127.0.0.1")) << file;
    EXPECT_EQ(std::string::npos, file.find("FE80")) << file;

    // A switch that cannot be saved shows its failure and stays off.
    {
        iptest::Unreplaceable blocked(settingsFile("QUMO"));
        WXNString url("/QumoConfig/IPFilter?IPFilteringOperation=FilteringEnabled&ConfirmLockOut=Yes");
        p = write([&](const qumo::QumoConfig& q, MemoryOStream& out, WXNHTTPRequest& r) {
            q.filterIP(out, r, token, url);
        });
    }
    EXPECT_EQ(filterPage(field, error(header, "The new IP Filtering mode could not be saved", "-1")), p.body);
    EXPECT_EQ("false", setting("QUMO", "EnableIPFiltering"));
}

TEST_F(SettingsPages, IPv6TextsAreWrittenOut)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"fe80::1", "FE80:0:0:0:0:0:0:1"},
        {"::1", "0:0:0:0:0:0:0:1"},
        {"::", "0:0:0:0:0:0:0:0"},
        {"1::", "1:0:0:0:0:0:0:0"},
        {"a:b::c:d", "A:B:0:0:0:0:C:D"},
        {"::ffff:10.0.0.1", "0:0:0:0:0:FFFF:10.0.0.1"},
        {"fe80:0:0:0:0:0:0:1ab", "FE80:0:0:0:0:0:0:1AB"},
        {"10.1.2.3", "10.1.2.3"},
    };
    for (const auto& c : cases) {
        WXNString text(c.in);
        qumo::QumoConfig::getInstance()->NormalizeIPv6Address(text);
        EXPECT_EQ(c.out, str(text)) << c.in;
    }
}

}  // namespace
