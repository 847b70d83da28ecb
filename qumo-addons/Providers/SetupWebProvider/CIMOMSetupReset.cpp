// The reset-all and restart pages: confirmation form, a page that says
// nothing was done, and the act itself.
#include <ctime>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMWebPageTools.h"
#include "SetupWebForm.h"
#include "WXNEMLog.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"
#include "dv_si_shutdown.h"

namespace qumo {

namespace {

const uint32_t SETUP_EVENT = 17920;

enum Stage { CONFIRM, DECLINED, ACT };

// The page's fields and stage. A "Yes" acts only when it comes in a POST
// carrying the session's form token; otherwise the form asks again.
struct ConfirmPage {
    ConfirmPage(WXNHTTPRequest& request, const WXNString& url, const char* answerField)
    {
        const WXNString names[] = {answerField, "SecurityToken", "Language", ""};
        WXNValSlist<WXNString> fields;
        CIMOMWebPageTools::ParseParameters(url, names, fields, true);
        language = fields[2];
        defaultLanguage = language.isNull();
        session = webform::sessionToken(request);
        token = webform::antiForgeryValue(session);
        const WXNString& answer = fields[0];
        if (answer.isNull())
            stage = CONFIRM;
        else if (answer.compareTo("Yes", 0) != 0)
            stage = DECLINED;
        else
            stage = CIMOMSetup::_confirmedPost(request, url) ? ACT : CONFIRM;
    }

    void head(std::ostringstream& page, const WXNString& title) const
    {
        page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
             << "<html>\n"
             << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
             << "<head><title>" << title << "</title></head>\n"
             << "<body>\n";
    }

    void help(std::ostringstream& page) const
    {
        CIMOMSetup::DisplayHelpLink(page, language, CIMOMSetup::getStringTable(), defaultLanguage);
    }

    void radios(std::ostringstream& page, const CIMOMSetupHtmlHelper& helper, const char* name) const
    {
        page << "<input type=\"radio\" name=\"" << name << "\" value=\"Yes\">"
             << helper._tr("ENUM_LANG_YES", "Yes") << "\n"
             << "<input type=\"radio\" name=\"" << name << "\" value=\"No\" checked>"
             << helper._tr("ENUM_LANG_NO", "No") << "<br><br>\n";
    }

    void submit(std::ostringstream& page, const CIMOMSetupHtmlHelper& helper) const
    {
        page << "<div align=\"Center\"><input type=\"submit\" value=\""
             << helper._tr("ENUM_LANG_SUBMIT", "Submit") << "\"></div>\n";
    }

    Stage stage = CONFIRM;
    WXNString language;
    bool defaultLanguage = true;
    WXNString session;
    WXNString token;
};

const char* const RULE = "<hr width=\"100%\" size=\"2\"><br>\n";

}  // namespace

void CIMOMSetup::_logSetupEvent(WXNGenericHTTPOStream& ostr, const WXNString& sessionToken,
                                const char* action)
{
    WXNString address;
    WXNString port;
    ostr.getPeerAddressString(address, port);
    WXNString user;
    WXNString id;
    if (!CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(sessionToken, user, id))
        user = "";
    WXNEMLog::log(SETUP_EVENT, 1,
                  WXNString("'") + action + "' called by '" + user + "' from client '" + address + "'",
                  2, static_cast<uint32_t>(time(nullptr)));
}

WXNString CIMOMSetup::_restartOutcome(const WXNString& language)
{
    return webform::restartedBySupervisor()
               ? _tr(language, "ENUM_LANG_SERVER_SUPERVISED_RESTART",
                     "A supervisor starts the Management Server again: connect again once it has started.")
               : _tr(language, "ENUM_LANG_SERVER_NOT_SUPERVISED",
                     "No supervisor starts the Management Server again: it must be started again by hand.");
}

WXNString CIMOMSetup::_resetAll(WXNString language, CIMOMI18N& strTable, bool defaultLanguage,
                                const WXNString& digest)
{
    try {
        return _destroyDirectory(language, strTable, defaultLanguage, digest, false);
    } catch (...) {
        return defaultLanguage
                   ? WXNString("Could not reset the directory - internal error occurred.")
                   : strTable.getLanguageString(language, "ENUM_LANG_RESET_ALL_FAILURE");
    }
}

void CIMOMSetup::DisplayResetAllPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                     const WXNString& url, bool isPPP)
{
    const ConfirmPage p(request, url, "resetall");
    if (!CanUserAccess(ostr, request, url, isPPP, p.session, p.language))
        return;
    CIMOMSetupHtmlHelper helper(p.token, p.language);
    const WXNString title =
        helper._tr("ENUM_LANG_RESET_ALL_BUTTON", "Destroy Security and Domain Information");
    std::ostringstream page;
    p.head(page, title);
    switch (p.stage) {
    case CONFIRM: {
        const WXNString warning = helper._tr("ENUM_LANG_WARNING", "Warning");
        page << "<form method=\"POST\">\n" << title << "\n" << RULE;
        p.help(page);
        page << "<div align=\"Center\"><font color=\"red\"><b>" << warning
             << "</b></font></div>\n"
             << helper._tr("ENUM_LANG_RESET_ALL_VERIFY",
                           "Are you sure you want to destroy the Management Server Security and "
                           "Domain Information?")
             << "<br><br>\n";
        p.radios(page, helper, "resetall");
        // Nothing the server runs reads the deleted files: it goes on as it is.
        page << "<b>" << warning << ":</b> "
             << helper._tr("ENUM_LANG_RESET_ALL_SUPPORT_ONLY",
                           "This option should only be used by authorized support personnel.")
             << "  " << _accountFilesDeleted(p.language) << " "
             << helper._tr("ENUM_LANG_RESET_ALL_KEEPS",
                           "No domain information is destroyed, as no directory provider serves this "
                           "system; the accounts of the security manager in use stay as they are, and the "
                           "Management Server keeps running.")
             << "<br><br>\n";
        p.submit(page, helper);
        helper.hiddenFields(page);
        page << "</form>\n</body>\n</html>\n";
        break;
    }
    case DECLINED:
        page << "<form method=\"POST\" action=\"/qumosetup\">\n" << title << "\n" << RULE;
        p.help(page);
        page << helper._tr("ENUM_LANG_RESET_ALL_NOT_RESET",
                           "The Management Server Security and Domain Information were not "
                           "destroyed.")
             << "<br>\n</form>\n";
        _htmlFooter(page, p.language, p.token, "/qumosetup");
        break;
    case ACT:
        _answerByRedirect(p.session, url);
        p.help(page);
        page << helper._tr("ENUM_LANG_RESET_ALL_RESULTS",
                           "Status of Destroy Security and Domain Information")
             << ": <br><br>\n"
             << _resetAll(p.language, getStringTable(), p.defaultLanguage, p.session) << "<br><br>\n"
             << helper._tr("ENUM_LANG_RESET_ALL_RUNNING",
                           "The Management Server keeps running, with its accounts, settings and sessions as "
                           "they were.")
             << "\n";
        _htmlFooter(page, p.language, p.token, "/qumosetup");
        break;
    }
    _sendPage(ostr, request.getProtocol(), page.str(), p.stage == ACT);
}

void CIMOMSetup::DisplayRestartCIMOMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP)
{
    const ConfirmPage p(request, url, "restart");
    if (!CanUserAccess(ostr, request, url, isPPP, p.session, p.language))
        return;
    CIMOMSetupHtmlHelper helper(p.token, p.language);
    const WXNString title = helper._tr("ENUM_LANG_RESTART_SERVER", "Restart Management Server");
    std::ostringstream page;
    p.head(page, title);
    switch (p.stage) {
    case CONFIRM:
        page << "<form method=\"POST\">\n" << title << "\n" << RULE;
        p.help(page);
        page << helper._tr("ENUM_LANG_PROMPT_RESTART_SERVER",
                           "Do you really want to restart the Management Server")
             << " ?<br><br>\n";
        // What follows the restart stands before the choice.
        page << helper._tr("ENUM_LANG_SERVER_WILL_STOP",
                           "If you choose \"Yes\", the Management Server will stop and the "
                           "connection will break.")
             << " " << _restartOutcome(p.language) << "<br><br>\n";
        p.radios(page, helper, "restart");
        p.submit(page, helper);
        helper.hiddenFields(page);
        page << "</form>\n</body>\n</html>\n";
        break;
    case DECLINED:
        page << "<form method=\"POST\" action=\"/qumosetup\">\n" << title << "\n" << RULE;
        p.help(page);
        page << helper._tr("ENUM_LANG_SERVER_NOT_RESTARTED", "The Management Server was not restarted.")
             << "<br><br>\n"
             << "<input type=\"submit\" value=\"" << helper._tr("ENUM_LANG_BACK", "Back") << "\">\n";
        helper.hiddenFields(page);
        page << "</form>\n</body>\n</html>\n";
        break;
    case ACT:
        p.help(page);
        page << "<div align=\"Center\">"
             << (webform::restartedBySupervisor()
                     ? helper._tr("ENUM_LANG_SERVER_AUTO_RESTART",
                                  "The Management Server has been stopped and will restart "
                                  "automatically. Please wait a moment before reconnecting. ")
                     : WXNString(webform::NotRestartedText))
             << "</div>\n" << RULE << "</body>\n</html>\n";
        break;
    }
    _sendPage(ostr, request.getProtocol(), page.str(), p.stage == ACT);
    if (p.stage != ACT)
        return;
    ostr.reset();
    _logSetupEvent(ostr, p.session, "Restart ManagementServer");
    WXNLog::log("CIMOMSetup", "Shut down CIMOM per setup page request", WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    webform::endServerAfterThisRequest(DV_SI_EXIT_RESTART);
}

}  // namespace qumo
