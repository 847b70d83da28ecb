// The logging pages of the administration site: the three severity
// switches of the stored settings, the logging options page and its
// action, and the two log views.
#include "CIMOMDebug.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoConfigPageFrame.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

using adminpage::pageLog;
using webform::escape;

// The severity names the page offers, in its order, with their values.
const struct {
    const char* name;
    int value;
} Severities[] = {{"WEXA_NO_SEVERITY", -1}, {"WEXA_CRITICAL", 0},    {"WEXA_ERROR", 1},
                  {"WEXA_WARNING", 2},      {"WEXA_INFORMATION", 3}, {"WEXA_TRACE", 4}};

// The trace switches of the category "Log" and their labels.
const struct {
    const char* name;
    const char* label;
} Traces[] = {{"HTTPTraceInput", "Enable HTTP input trace"},
              {"HTTPTraceOutput", "Enable HTTP output trace"},
              {"TraceIndications", "Enable indications trace"}};

const char* const OptionsError = "QUMO Log Options Error: ";

// The header of a change that an exception stopped.
WXNString unchanged(const WXNString& logId, const WXNString& severity)
{
    return WXNString("Log file \"") + escape(logId) + "\" severity has NOT been changed to \"" + escape(severity) +
           "\". " + OptionsError;
}

void cimomLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log("CIMOM", text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The file of a log view: the directory setting made absolute, "/" and the
// name; empty when the directory is not set, so that no file at the root
// is ever shown.
WXNString logFile(const char* category, const char* key, const char* name)
{
    WXNString dir;
    QumoConfigManager::getInstance()->getString(category, key, dir);
    QumoConfigManager::cvtToAbsolutePath(dir);
    if (dir.isNull())
        return WXNString("");
    return dir + "/" + name;
}

}  // namespace

// ---- the stored severity ---------------------------------------------------------

void QumoConfig::SetLoggingParameters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                      WXNString const& severity, WXNString& token, WXNString const& backURL) const
{
    cimomLog("Set logging by parameters Debug web request...", WexaTraceLog::WEXA_INFORMATION);
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    WXNString result;
    if (!settings->setString("Log", "Severity", severity)) {
        result = "Unable to set the Severity in the Log configuration entry";
        cimomLog(result, WexaTraceLog::WEXA_ERROR);
    } else if (!settings->save("Log")) {
        result = "Error saving the Log_settings.xml configuration file";
        cimomLog(result, WexaTraceLog::WEXA_ERROR);
    } else {
        cimomLog(WXNString("Log severity successfully changed to ") + severity, WexaTraceLog::WEXA_TRACE);
        result = "Logging parameters have been changed.";
    }
    answerChange(out, request, token, result + "<BR><A href=\"" + backURL + "\">Back to Main Menu</A>",
                 &QumoConfig::displayLogLevel);
}

void QumoConfig::displayLogLevel(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                 WXNString message) const
{
    // Reached without an outcome: the page the levels are set from.
    if (message.isNull()) {
        displayLoggingOptions(out, request, token, message);
        return;
    }
    WXNString page = WXNString("<HTML>") + message + "</HTML>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::_setLogAll(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString&) const
{
    SetLoggingParameters(out, request, "WEXA_TRACE", token, "/QumoConfig/Main");
}

void QumoConfig::_setLogErrorsOnly(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString&) const
{
    SetLoggingParameters(out, request, "WEXA_ERROR", token, "/QumoConfig/Main");
}

void QumoConfig::_setLogInfo(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                             WXNString&) const
{
    SetLoggingParameters(out, request, "WEXA_INFORMATION", token, "/QumoConfig/Main");
}

// ---- the logging options page ------------------------------------------------------

void QumoConfig::displayLoggingOptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString rMsg) const
{
    pageLog("Displaying logging options web page");
    WXNString page = adminpage::pageStart("Logging Options") + "<br/><br/>" +
                     adminpage::formStart("LogOptions", token);
    page += "<table border=\"0\" cellspacing=\"3\"><tr><td><h3>Log Level:</h3> </td></tr><tr><td>Log file: </td>"
            "<td><select name=\"LogID\"><option selected> CIMOMLOG<option> SECURITYLOG</select></td><td>"
            "Log Severity: </td><td><select name=\"LogSeverity\">";
    // The server log's severity is preselected, whichever log is meant.
    const int current = WXNLog::getSeverity(WXNLog::CIMOMLOG);
    for (const auto& s : Severities)
        page += WXNString("<option") + (s.value == current ? " selected" : "") + "> " + s.name;
    page += "</select></td></tr><tr><td colspan=\"4\"> &nbsp; </td></tr>"
            "<tr><td colspan=\"4\"><h3>Trace Settings:</h3></td></tr>";
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    for (const auto& t : Traces) {
        bool on = false;
        settings->getBool("Log", t.name, on);
        page += WXNString("<tr><td colspan=\"4\"><input type=\"checkbox\" name=\"") + t.name + "\"" +
                (on ? " checked=\"checked\"" : "") + "/> " + t.label + "</td></tr>";
    }
    page += WXNString("</table><br/><input type=\"submit\" value=\"Save Log Settings\"></form><br/><br/>") + rMsg +
            adminpage::backLink("Back to QUMO Config Page") + "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::setLogOptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString& url) const
{
    const WXNString names[] = {"LogOptions",      "LogID",            "LogSeverity",   "HTTPTraceInput",
                               "HTTPTraceOutput", "TraceIndications", "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = adminpage::fieldsOf(url, names);
    const WXNString& logId = f.at(1);
    const WXNString& severity = f.at(2);
    WXNString message;
    try {
        uint32_t log = 0;
        if (logId.equalsIgnoreCase("CIMOMLOG"))
            log = WXNLog::CIMOMLOG;
        else if (logId.equalsIgnoreCase("SECURITYLOG"))
            log = WXNLog::SECURITYLOG;
        const char* name = nullptr;
        for (const auto& s : Severities)
            if (severity.equalsIgnoreCase(s.name))
                name = s.name;
        if (log == 0) {
            getHTMLErrorMessage(OptionsError, "Check the Log File parameters", -1, message);
        } else if (name == nullptr) {
            getHTMLErrorMessage(OptionsError, "Check the Log Severity parameters", -1, message);
        } else {
            WXNLog::setSeverity(log, WXNString(name));
            QumoConfigManager* settings = QumoConfigManager::getInstance();
            bool traced = true;
            // Only a switch that changes is set, so that a post that changes
            // none writes no change.
            for (size_t i = 0; i < 3 && traced; ++i) {
                bool was = false;
                settings->getBool("Log", Traces[i].name, was);
                const bool on = f.at(3 + i) == "on";
                if (on != was)
                    traced = settings->setBool("Log", Traces[i].name, on);
            }
            if (!traced)
                getHTMLErrorMessage(OptionsError, "Failed to change trace settings", -1, message);
            else
                getHTMLMessage("Log settings applied successfully", message);
        }
    } catch (const WexaBaseException& e) {
        message = WXNString("");
        getHTMLErrorMessage(unchanged(logId, severity), e.getMessage(), e.getCode(), message);
    } catch (...) {
        message = WXNString("");
        getHTMLErrorMessage(unchanged(logId, severity), "Unknown error", message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayLoggingOptions);
}

// ---- the log views -----------------------------------------------------------------

void QumoConfig::_displayServerLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString&) const
{
    CIMOMDebug::GetCIMOMLogFile(out, request, logFile("Log", "LogDir", "cimomlog.txt"), token, "/QumoConfig/Main",
                                "Display QUMO Log File");
}

void QumoConfig::_displaySecurityLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString&) const
{
    CIMOMDebug::GetCIMOMLogFile(out, request, logFile("Security", "SecurityLogDirectory", "securitylog.txt"), token,
                                "/QumoConfig/Main", "Display Security Log File");
}

}  // namespace qumo
