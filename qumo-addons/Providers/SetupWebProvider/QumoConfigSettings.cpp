// The settings pages of the administration site: the dynamic settings,
// one form per category of the run-time table, and the server settings
// (the three installation directories), whose change ends the server.
#include <cstdint>
#include <sstream>
#include <string>

#include "CIMOMDebug.h"
#include "CWebSessionManager.h"
#include "DynamicSettings.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoConfigPageFrame.h"
#include "QumoSecurityHelper.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPUtil.h"
#include "WXNValMap.h"

namespace qumo {

namespace {

using webform::escape;

// The categories in the order the page shows them.
const char* const Categories[] = {"QUMO", "Indication", "SLPReg", "Security", "ServerProfile"};

// Settings edited as a choice list.
const struct {
    const char* category;
    const char* name;
    const char* choices[5];
} Choices[] = {{"QUMO", "HTTPTransferEncoding", {"Auto", "Chunked", "ConditionalChunked", "NonChunked", nullptr}},
               {"Security", "SSLClientAuthentication", {"None", "Optional", "Required", nullptr}}};

// Shown, never changed from the page: it would switch the pages off.
const char* const PageSwitch = "QumoConfigPageEnabled";

// The type names the page shows, by the manager's type numbers.
const char* const TypeNames[] = {"uint32", "sint32", "string", "boolean", "", "unknown"};

const char* const ServerDirs[] = {"BaseDir", "CommonDir", "CimomDir"};

const char* typeName(QumoConfigManager::ValueType type)
{
    const unsigned index = static_cast<unsigned>(type);
    return index < sizeof TypeNames / sizeof TypeNames[0] ? TypeNames[index] : "unknown";
}

WXNSmrPtr<WXNValSlist<WXNString> > settingsOf(const WXNString& category)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    DynamicSettings::getInstance()->getMap().find(category, names);
    return names;
}

WXNString quoted(const char* before, const WXNString& value, const char* after)
{
    return WXNString(before) + "\"" + value + "\"" + after;
}

// The choices of a setting edited as a list, or null.
const char* const* choicesOf(const WXNString& category, const WXNString& name)
{
    for (const auto& c : Choices)
        if (category == c.category && name == c.name)
            return c.choices;
    return nullptr;
}

// The control that edits one setting.
WXNString valueControl(const WXNString& category, const WXNString& name, QumoConfigManager::ValueType type,
                       const WXNString& value)
{
    if (const char* const* choices = choicesOf(category, name)) {
        WXNString control = quoted("<select name=", name, ">\n");
        // Not set: chosen as it is, so that an apply leaves it so.
        if (type == QumoConfigManager::UNKNOWN)
            control += "<option value=\"\" selected=\"selected\"> (not set) </option>\n";
        for (const char* const* choice = choices; *choice != nullptr; ++choice)
            control += quoted("<option value=", *choice, value == *choice ? " selected=\"selected\"> " : "> ") +
                       *choice + " </option>\n";
        return control + "</select>\n";
    }
    if (name == PageSwitch) {
        // Missing, it is on (its default): this page is being served.
        const bool on = value == "true" || value.isNull();
        return WXNString("<input type=\"checkbox\" ") + (on ? "checked=\"checked\"" : "") +
               " disabled=\"disabled\"/>\n" +
               quoted("<input type=\"hidden\" name=\"QumoConfigPageEnabled\" value=", on ? "on" : "", "/>\n");
    }
    if (type == QumoConfigManager::BOOL) {
        // A choice, never a check box: an unticked box is left out of the
        // post, which would read as a change to false.
        const bool on = value == "true";
        return quoted("<select name=", name, ">\n") +
               quoted("<option value=", "true", on ? " selected=\"selected\"> true </option>\n" : "> true </option>\n") +
               quoted("<option value=", "false", on ? "> false </option>\n" : " selected=\"selected\"> false </option>\n") +
               "</select>\n";
    }
    const bool set = type != QumoConfigManager::UNKNOWN;
    // A setting no file or earlier change gave a value: an empty box, which
    // changes nothing, and the kind it takes.
    const WXNString kind = set ? WXNString(typeName(type))
                               : WXNString(typeName(DynamicSettings::getInstance()->declaredType(category, name))) +
                                     ", not set";
    return quoted("<input type=", "text", "") + quoted(" name=", name, " ") + quoted("value=", escape(value), "") +
           " maxlength=\"1024\" size=\"64\"/> (" + kind + ")\n";
}

// The whole text read as a number within [low, high]; an unsigned setting
// takes no sign, so "-1" is refused rather than wrapped round.
bool readNumber(const WXNString& text, bool isSigned, int64_t& number)
{
    if (text.isNull() || (!isSigned && text.data()[0] == '-'))
        return false;
    std::istringstream in(std::string(text.data(), text.length()));
    in >> number;
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    return isSigned ? number >= INT32_MIN && number <= INT32_MAX : number >= 0 && number <= UINT32_MAX;
}

// Whether the post carries the field at all (an empty value counts).
bool posted(const WXNString& url, const WXNString& name)
{
    const WXNString names[] = {name, WXNString()};
    WXNValSlist<WXNString> values;
    return CIMOMWebPageTools::ParseParameters(url, names, values, false) == 1;
}

// The switches that let unauthenticated requests in when off.
bool isAuthenticationSwitch(const WXNString& category, const WXNString& name)
{
    return category == "Security" &&
           (name == "CIMRequest_AuthenticationEnabled" || name == "NonCIMRequest_AuthenticationEnabled");
}

// Switching authentication is a security event: it goes to the security
// log with the user who did it.
void logAuthenticationSwitch(const WXNString& token, const WXNString& name, bool on)
{
    WXNString user;
    WXNString id;
    CWebSessionManager::getInstance()->getUsernameAndUniqueId(token, user, id);
    const WXNString by = WXNString(" by user \"") + WXNHTTPUtil::forLog(user) + "\"";
    if (on)
        QumoSecurityHelper::log("QumoConfig", name + " turned on" + by, WexaTraceLog::WEXA_INFORMATION,
                                WexaTraceLog::WEXA_DEBUG_LOW);
    else
        QumoSecurityHelper::log("QumoConfig",
                                name + " turned off" + by + ": such requests are served without authentication",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

// Applies one submitted value as its type (the declared one while it is
// not set); the reason when it is refused, else empty.
WXNString applyOne(DynamicSettings& settings, const WXNString& category, const WXNString& name,
                   const WXNString& value)
{
    QumoConfigManager::ValueType type = settings.getPropertyType(category, name);
    if (type == QumoConfigManager::UNKNOWN)
        type = settings.declaredType(category, name);
    int64_t number = 0;
    bool applied = false;
    switch (type) {
        case QumoConfigManager::UINT:
            if (!readNumber(value, false, number))
                return "not a whole number from 0 to 4294967295";
            applied = settings.setUint32(category, name, static_cast<uint32_t>(number));
            break;
        case QumoConfigManager::SINT:
            if (!readNumber(value, true, number))
                return "not a whole number from -2147483648 to 2147483647";
            applied = settings.setSint32(category, name, static_cast<int32_t>(number));
            break;
        case QumoConfigManager::STRING:
            // A setting of a choice list takes only the list's words.
            if (const char* const* choices = choicesOf(category, name)) {
                WXNString words;
                bool listed = false;
                for (const char* const* choice = choices; *choice != nullptr; ++choice) {
                    listed = listed || value.equalsIgnoreCase(*choice);
                    words += WXNString(choice == choices ? "" : ", ") + *choice;
                }
                if (!listed)
                    return WXNString("not one of ") + words;
            }
            applied = settings.setString(category, name, value);
            break;
        case QumoConfigManager::BOOL:
            if (!(value == "true") && !(value == "false"))
                return "not true or false";
            applied = settings.setBool(category, name, value == "true");
            break;
        default:
            return "of a kind this page does not change";
    }
    return applied ? WXNString() : WXNString("the settings refused it");
}

// "a, b" of the names.
WXNString listOf(const WXNValSlist<WXNString>& names)
{
    WXNString text;
    for (size_t i = 0; i < names.entries(); ++i)
        text += (i == 0 ? WXNString() : WXNString(", ")) + escape(names.at(i));
    return text;
}

}  // namespace

// ---- dynamic settings ------------------------------------------------------------

namespace {

// The heading of an applied category: its file and the result text.
WXNString appliedHeading(const WXNValSlist<WXNString>& extra)
{
    return WXNString("<h3> ") + escape(extra.at(0)) + "_settings.xml: " + extra.at(1) + " </h3>\n";
}

}  // namespace

void QumoConfig::displayDynamicSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString, WXNString outcome) const
{
    adminpage::pageLog("Displaying DynamicSettings options web page");
    WXNString page("<html>\n<head>\n<title> Dynamic Settings </title>\n</head>\n<body>\n<h2> Dynamic Settings </h2>\n");
    page += outcome;
    const WXNString formToken = escape(webform::antiForgeryValue(token));
    DynamicSettings* settings = DynamicSettings::getInstance();
    for (const char* category : Categories) {
        page += "<form method=\"POST\" action=\"/QumoConfig/ApplyDynamicSettings\">\n";
        page += quoted("<input type=\"hidden\" name=\"SecurityToken\" value=", formToken, "/>\n");
        page += quoted("<input type=\"hidden\" name=\"Category\" value=", category, "/>\n");
        page += WXNString("<table cellspacing=\"10\">\n<tr><td colspan=\"3\"><font size=\"4\"><b> ") + category +
                "_settings.xml </b></font></td></tr>\n"
                "<tr><td><b>Persist</b></td><td><b>Name</b></td><td><b>Value</b></td></tr>\n";
        WXNSmrPtr<WXNValSlist<WXNString> > names = settingsOf(category);
        for (size_t i = 0; !names.IsNull() && i < names->entries(); ++i) {
            const WXNString& name = names->at(i);
            const QumoConfigManager::ValueType type = settings->getPropertyType(category, name);
            const WXNString control = valueControl(category, name, type, settings->getProperty(category, name));
            page += quoted("<tr>\n<td align=\"center\"><input type=\"checkbox\" name=", WXNString("save") + name,
                           "/></td>\n") +
                    "<td>" + name + "</td>\n<td>\n" + control + "</td>\n</tr>\n";
        }
        // The result stands once, above the forms.
        page += "<tr><td colspan=\"3\"><input type=\"submit\" value=\"Apply\"/></td></tr>\n</table>\n</form>\n";
    }
    page += "<br/>\n<a href=\"/QumoConfig/Main\">Back to QUMO Config Page</a>\n<br/>\n<br/>\n<hr/>\n</body>\n</html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::applyDynamicSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString url) const
{
    WXNString category;
    CIMOMWebPageTools::ParseParameters(url, "Category", category);
    WXNValSlist<WXNString> extra;
    extra.append(category);
    WXNSmrPtr<WXNValSlist<WXNString> > names = settingsOf(category);
    if (names.IsNull()) {
        extra.append("Unknown settings category: nothing was applied.");
        answerChange(out, request, token, appliedHeading(extra), &QumoConfig::_displayDynamicSettingsPage);
        return;
    }
    // The values, then the "Persist" boxes, each list ended by an empty name.
    const size_t count = names->entries();
    WXNStringArray valueNames(count + 1);
    WXNStringArray saveNames(count + 1);
    for (size_t i = 0; i < count; ++i) {
        valueNames[i] = names->at(i);
        saveNames[i] = WXNString("save") + names->at(i);
    }
    const WXNValSlist<WXNString> values = adminpage::fieldsOf(url, &valueNames[0]);
    const WXNValSlist<WXNString> saves = adminpage::fieldsOf(url, &saveNames[0]);

    DynamicSettings* settings = DynamicSettings::getInstance();
    WXNValMap<WXNString, bool> persist(hashKeyWXNString, 32);
    WXNValSlist<WXNString> applied;
    WXNValSlist<WXNString> persisted;
    WXNValSlist<WXNString> refusals;
    for (size_t i = 0; i < count; ++i) {
        const WXNString& name = names->at(i);
        WXNString value = values.at(i);
        value.trim(" \t\n");
        const bool set = settings->getPropertyType(category, name) != QumoConfigManager::UNKNOWN;
        if (set && value == "on" && settings->getPropertyType(category, name) == QumoConfigManager::BOOL)
            value = "true";
        // A setting the post leaves out stays as it is, and so does an empty
        // box of a setting without a value.
        const bool unchanged = name == PageSwitch || !posted(url, name) || (!set && value.isNull()) ||
                               (set && value == settings->getProperty(category, name));
        bool refused = false;
        if (!unchanged) {
            const WXNString reason = applyOne(*settings, category, name, value);
            refused = !reason.isNull();
            if (refused) {
                refusals.append(escape(name) + " (\"" + escape(value) + "\"): " + reason);
            } else {
                applied.append(name);
                if (isAuthenticationSwitch(category, name))
                    logAuthenticationSwitch(token, name, value == "true");
            }
        }
        if (saves.at(i) == "on" && !refused) {
            if (settings->getPropertyType(category, name) == QumoConfigManager::UNKNOWN)
                refusals.append(escape(name) + ": not saved, it is not set (its default is in force)");
            else {
                persist.insert(name, true);
                persisted.append(name);
            }
        }
    }
    WXNString result;
    if (applied.entries() > 0)
        result += WXNString("Applied: ") + listOf(applied) + ". ";
    if (refusals.entries() > 0) {
        result += "Refused: ";
        for (size_t i = 0; i < refusals.entries(); ++i)
            result += (i == 0 ? WXNString() : WXNString("; ")) + refusals.at(i);
        result += ". ";
    }
    if (persisted.entries() > 0) {
        // A category that no file keeps has nowhere to save to.
        const WXNString file = escape(category) + "_settings.xml";
        if (QumoConfigManager::getInstance()->getSourceName(category).isNull())
            result += WXNString("Not saved: no ") + file + " keeps these settings. ";
        else if (settings->save(category, &persist))
            result += WXNString("Saved to ") + file + ": " + listOf(persisted) + ". ";
        else
            result += WXNString("Not saved: ") + file + " could not be written. ";
    }
    if (result.isNull())
        result = "Nothing was changed: no value differs from the one in force and no setting was ticked to persist.";
    else
        result.trim(" ");
    extra.append(result);
    answerChange(out, request, token, appliedHeading(extra), &QumoConfig::_displayDynamicSettingsPage);
}

void QumoConfig::_displayDynamicSettingsPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                             WXNString message) const
{
    displayDynamicSettings(out, request, token, "/QumoConfig/DynamicSettings", message);
}

void QumoConfig::_applyDynamicSettingsForm(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString& url) const
{
    applyDynamicSettings(out, request, token, url);
}

// ---- server settings ---------------------------------------------------------------

void QumoConfig::displayQumoSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString rMsg) const
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    static const char* const Labels[] = {"Base Directory:  ", "Common Directory: ", "CIMOM Directory: "};
    WXNString page = adminpage::pageStart("QUMO Settings") + "<font size=\"3\"><b>QUMO Settings</b></font><br /><br />" +
                     adminpage::formStart("ChangeSettings", token);
    for (size_t i = 0; i < 3; ++i) {
        WXNString value;
        config->getString("QUMO", ServerDirs[i], value);
        page += WXNString(Labels[i]) + "<input type=\"text\" name=\"" + ServerDirs[i] + "\" value=\"" + escape(value) +
                "\"><br /><br />";
    }
    page += WXNString("<br /><br /><input type=\"submit\"></form><br /><br />") + rMsg +
            adminpage::backLink("Back to Main Page") + "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::changeQumoSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                    WXNString& url) const
{
    const WXNString names[] = {"BaseDir", "CommonDir", "CimomDir", "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = adminpage::fieldsOf(url, names);
    QumoConfigManager* config = QumoConfigManager::getInstance();
    WXNString before[3];
    bool changed = false;
    bool set = true;
    for (size_t i = 0; i < 3; ++i) {
        config->getString("QUMO", ServerDirs[i], before[i]);
        if (f.at(i) == before[i])
            continue;
        changed = true;
        set = config->setString("QUMO", ServerDirs[i], f.at(i)) && set;
    }
    WXNString message;
    if (!changed) {
        getHTMLMessage("No QUMO Settings changed - use link below to return to main menu", message);
        answerChange(out, request, token, message, &QumoConfig::displayQumoSettings);
        return;
    }
    if (set && config->save("QUMO")) {
        // The new directories take effect at the next start.
        CIMOMDebug::StopCIMOM(out, request, token);
        return;
    }
    // Not saved: the running server keeps the directories it started with.
    for (size_t i = 0; i < 3; ++i)
        if (!(f.at(i) == before[i]))
            config->setString("QUMO", ServerDirs[i], before[i]);
    getHTMLErrorMessage("QUMO Settings Error: ", "The settings could not be saved to QUMO_settings.xml; "
                        "nothing was changed and the server goes on running", -1, message);
    answerChange(out, request, token, message, &QumoConfig::displayQumoSettings);
}

void QumoConfig::_stopServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                             WXNString&) const
{
    CIMOMDebug::StopCIMOM(out, request, token);
}

void QumoConfig::_displayMainPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString) const
{
    displayQumoConfig(out, request, token);
}

}  // namespace qumo
