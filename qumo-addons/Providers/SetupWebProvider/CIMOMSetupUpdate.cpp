// The storage provider's settings pages: automatic server discovery and the
// update parameters, stored in its settings category for its next start.
#include "CIMOMSetup.h"

#include "CIMOMI18N.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupRequest.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"

namespace qumo {

namespace {

const char* const CATEGORY = "FarlightProviderV2";
const char* const SAVE_FAILED = "Unable to save update settings.";
const uint32_t MIN_UPDATE_VALUE = 60;
const uint32_t MAX_UPDATE_VALUE = 300;

typedef CIMOMSetupRequest Settings;

void logError(const char* source, const char* text, WexaTraceLog::Verbosity verbosity)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, verbosity, 0, WXNLog::CIMOMLOG);
}

void formStart(std::ostringstream& page, Settings& s, const char* action, const char* heading)
{
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>Setup</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\" action=\"" << action << "\">\n"
         << heading << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    s.helpLink(page);
}

// The start of a result or rejection page: heading, rule, help link and
// the result line up to its outcome word.
void resultStart(std::ostringstream& page, Settings& s, const WXNString& heading,
                 const WXNString& resultLine, bool success)
{
    page << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<body>\n"
         << heading << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    s.helpLink(page);
    page << resultLine << ": <em>"
         << (success ? s.text("ENUM_LANG_SUCCESS", "Success") : s.text("ENUM_LANG_FAILED", "Failed"));
}

void resultEnd(std::ostringstream& page, Settings& s, const WXNString& note)
{
    page << "<br><br>\n"
         << note << "\n"
         << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << s.text("ENUM_LANG_CONTINUE", "Continue") << "\"></div>\n";
    s.hidden(page);
    page << "</form>\n"
         << "<hr>\n"
         << "</body>\n"
         << "</html>\n";
}

WXNString restartNote(const Settings& s)
{
    return s.text("ENUM_LANG_MUST_RESTART_SERVER",
                  "Note: for these changes to become effective, you must restart the Management "
                  "Server.  Please use the button on the setup page for this purpose.");
}

// True when a settings file keeps the category: without one a save would
// keep the values in memory only, and they would be lost at the restart
// they are meant for.
bool categoryIsKept()
{
    return !QumoConfigManager::getInstance()->getSourceName(CATEGORY).isNull();
}

// Sets the values (name and value pairs) and saves the category; the
// reason when nothing was saved, else empty. Without a file nothing is set.
template <class Set>
WXNString storeSettings(const Settings& s, Set set)
{
    WXNString reason;
    if (!categoryIsKept())
        reason = s.text("ENUM_LANG_UPDATE_NO_SETTINGS_FILE",
                        "this installation keeps no FarlightProviderV2_settings.xml in its configuration "
                        "directory, so nothing was changed.");
    else if (!set(*QumoConfigManager::getInstance()) || !QumoConfigManager::getInstance()->save(CATEGORY))
        reason = s.text("ENUM_LANG_UPDATE_NOT_SAVED",
                        "FarlightProviderV2_settings.xml could not be written, so the change would not reach "
                        "the storage provider's next start.");
    if (!reason.isNull())
        logError("CIMOMSetup", SAVE_FAILED, WexaTraceLog::WEXA_DEBUG_HIGH);
    return reason;
}

// The page's end: the restart note after a change, the reason without one.
void outcomeEnd(std::ostringstream& page, Settings& s, const WXNString& reason)
{
    resultEnd(page, s, reason.isNull() ? restartNote(s) : s.text("ENUM_LANG_REASON", "Reason") + ": " + reason);
}

bool isDigits(const WXNString& value)
{
    for (size_t i = 0; i < value.length(); ++i)
        if (value[i] < '0' || value[i] > '9')
            return false;
    return true;
}

// A digit string's value within the update range, however many digits.
bool inUpdateRange(const WXNString& digits, uint32_t& value)
{
    size_t first = 0;
    while (first + 1 < digits.length() && digits[first] == '0')
        ++first;
    if (digits.length() - first > 3)
        return false;
    value = static_cast<uint32_t>(digits.substr(first).atoi());
    return value >= MIN_UPDATE_VALUE && value <= MAX_UPDATE_VALUE;
}

void automanageForm(Settings& s)
{
    WXNString current("Enable");
    if (!QumoConfigManager::getInstance()->getString(CATEGORY, "AutoManage", current)) {
        current = "Enable";
        CIMUtil::Log(CATEGORY, "The AutoManage setting is not set; the setup page shows its default, Enable.",
                     WexaTraceLog::WEXA_TRACE, WXNLog::CIMOMLOG);
    }
    std::ostringstream page;
    formStart(page, s, "/qumosetup/setAutomanage", "Automatic Server Discovery Settings");
    page << "<div align=\"Center\"><b>"
         << s.text("ENUM_LANG_AUTOMANAGE_SETTINGS", "Automatic Server Discovery") << "</b><br><br>\n";
    for (const char* value : {"Enable", "Disable"}) {
        page << "<input type=\"radio\" name=\"AutoManage\" value=\"" << value << "\""
             << (current.compareTo(value, 0) == 0 ? " checked" : "") << ">"
             << (value[0] == 'E' ? s.text("ENUM_LANG_ENABLE", "Enable")
                                 : s.text("ENUM_LANG_DISABLE", "Disable"))
             << "\n";
    }
    page << "<br><br>\n"
         << s.text("ENUM_LANG_SET_AUTOMANAGE_WARNING",
                   "If you choose \"Disable\", the attached servers will NOT be automatically "
                   "discovered at startup.")
         << "<br><br>\n"
         << "<input type=\"submit\" value=\"" << s.text("ENUM_LANG_APPLY_SETTINGS", "Apply Settings")
         << "\"></div>\n";
    s.hidden(page);
    page << "</form>\n"
         << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\"" << s.text("ENUM_LANG_BACK", "Back")
         << "\"></div>\n";
    s.hidden(page);
    page << "</form>\n"
         << "</body>\n"
         << "</html>\n";
    s.send(page.str());
}

void updateForm(Settings& s)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    uint32_t interval = 60;
    if (!config->getUint32(CATEGORY, "PollingInterval", interval)) {
        interval = 60;
        CIMUtil::Log(CATEGORY, "The PollingInterval setting is not set; the setup page shows its default, 60.",
                     WexaTraceLog::WEXA_TRACE, WXNLog::CIMOMLOG);
    }
    uint32_t timeout = 120;
    if (!config->getUint32(CATEGORY, "Timeout", timeout)) {
        timeout = 120;
        CIMUtil::Log(CATEGORY, "The Timeout setting is not set; the setup page shows its default, 120.",
                     WexaTraceLog::WEXA_TRACE, WXNLog::CIMOMLOG);
    }
    std::ostringstream page;
    formStart(page, s, "/qumosetup/changeUpdateParameters", "Storage System Update Parameters");
    page << "<div align=\"Center\"><b>"
         << s.text("ENUM_LANG_UPDATE_PARAM", "Storage System Information Update Parameters")
         << "</b></div>\n"
         << "<table align=\"Center\">\n"
         << "  <tr><td align=\"right\">" << s.text("ENUM_LANG_UPDATE_INTERVAL", "Update Interval")
         << ":</td><td><input type=\"text\" name=\"updateInterval\" value=\"" << interval
         << "\" size=\"20\" maxlength=\"64\"></td></tr>\n"
         << "  <tr><td align=\"right\">" << s.text("ENUM_LANG_COMM_TIMEOUT", "Communication Timeout")
         << ":</td><td><input type=\"text\" name=\"timeout\" value=\"" << timeout
         << "\" size=\"20\" maxlength=\"64\"></td></tr>\n"
         << "</table>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << s.text("ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\"></div>\n";
    s.hidden(page);
    page << "</form>\n";
    CIMOMSetup::_htmlFooter(page, s.language, s.formValue, "/qumosetup");
    s.send(page.str());
}

}  // namespace

void CIMOMSetup::DisplaySetAutomanagePage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP)
{
    static const WXNString names[] = {"AutoManage", ""};
    Settings s(ostr, request, url, names);
    if (!s.access(isPPP))
        return;
    const WXNString& value = s.fields[0];
    if (value.isNull() || !s.mayChange()) {
        automanageForm(s);
        return;
    }
    _answerByRedirect(s.session, url);
    const WXNString reason =
        storeSettings(s, [&](QumoConfigManager& c) { return c.setString(CATEGORY, "AutoManage", value); });
    std::ostringstream page;
    resultStart(page, s,
                s.text("ENUM_LANG_SET_AUTOMANAGE_TITLE", "Setting Automatic Server Discovery"),
                s.text("ENUM_LANG_RESULT_AUTOMANAGE", "Result of setting automatic server discovery"),
                reason.isNull());
    page << " [";
    if (s.defaultLanguage)
        page << CIMUtil::xmlEncode(value);
    else if (value.compareTo("Enable", 0) == 0)
        page << s.text("ENUM_LANG_ENABLE", "Enable");
    else
        page << s.text("ENUM_LANG_DISABLE", "Disable");
    page << "] </em>\n";
    outcomeEnd(page, s, reason);
    s.send(page.str());
}

void CIMOMSetup::DisplayChangeUpdateParametersPage(WXNGenericHTTPOStream& ostr,
                                                   WXNHTTPRequest& request, const WXNString& url,
                                                   bool isPPP)
{
    static const WXNString names[] = {"updateInterval", "timeout", ""};
    Settings s(ostr, request, url, names);
    if (!s.access(isPPP))
        return;
    const WXNString& interval = s.fields[0];
    const WXNString& timeout = s.fields[1];
    if (interval.isNull() || timeout.isNull() || !s.mayChange()) {
        updateForm(s);
        return;
    }
    _answerByRedirect(s.session, url);
    uint32_t intervalValue = 0;
    uint32_t timeoutValue = 0;
    if (!isDigits(interval) || !isDigits(timeout) || !inUpdateRange(interval, intervalValue) ||
        !inUpdateRange(timeout, timeoutValue)) {
        DisplayInvalidUpdateParamsError(ostr, request, s.defaultLanguage, s.table, s.language,
                                        s.formValue);
        return;
    }
    const WXNString reason = storeSettings(s, [&](QumoConfigManager& c) {
        return c.setUint32(CATEGORY, "PollingInterval", intervalValue) &&
               c.setUint32(CATEGORY, "Timeout", timeoutValue);
    });
    std::ostringstream page;
    resultStart(page, s, s.text("ENUM_LANG_SET_UPDATE", "Setting Update Parameters"),
                s.text("ENUM_LANG_RESULT_CHANGE_UPDATE", "Result of changing update parameters"),
                reason.isNull());
    page << "</em>\n";
    outcomeEnd(page, s, reason);
    s.send(page.str());
}

void CIMOMSetup::DisplayInvalidUpdateParamsError(WXNGenericHTTPOStream& ostr,
                                                 WXNHTTPRequest& request, bool& defaultLanguage,
                                                 CIMOMI18N& table, WXNString& language,
                                                 WXNString& securityToken)
{
    auto text = [&](const char* key, const char* english) {
        return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
    };
    std::ostringstream page;
    page << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<body>\n"
         << text("ENUM_LANG_SET_UPDATE", "Setting Update Parameters") << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    DisplayHelpLink(page, language, table, defaultLanguage);
    page << text("ENUM_LANG_RESULT_CHANGE_UPDATE", "Result of changing update parameters")
         << ": <em>" << text("ENUM_LANG_FAILED", "Failed") << "</em>\n"
         << "<br><br>\n"
         << text("ENUM_LANG_UPDATE_INVALID_INPUT",
                 "INVALID INPUT: the update parameters must be valid integers greater than or "
                 "equal to 60 and less than or equal to 300.")
         << "\n<br><br>\n"
         << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << text("ENUM_LANG_CONTINUE", "Continue") << "\"></div>\n";
    CIMOMSetupHtmlHelper(securityToken, language).hiddenFields(page);
    page << "</form>\n"
         << "<hr>\n"
         << "</body>\n"
         << "</html>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
