// The privileged-user page: a further user of the storage-system agent,
// recorded in the event log and handed to the agent's configuration.
#include "CIMOMSetup.h"

#include <ctime>

#include "CIMOMI18N.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupRequest.h"
#include "CIMOMWebPageTools.h"
#include "SetupWebForm.h"
#include "WXNEMLog.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"

namespace qumo {

namespace {

const WXNString PRIVILEGED_FIELDS[] = {"NewUsername", ""};

struct Privileged : CIMOMSetupRequest {
    Privileged(WXNGenericHTTPOStream& o, WXNHTTPRequest& r, const WXNString& u)
        : CIMOMSetupRequest(o, r, u, PRIVILEGED_FIELDS), newUser(fields[0])
    {
    }

    WXNString newUser;
};

void writeForm(Privileged& p)
{
    const WXNString title = p.text("ENUM_LANG_USER_CONFIG", "Privileged User Configuration");
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << title << "</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\" action=\"/qumosetup/setprivilegeduser\">\n"
         << title << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    CIMOMSetup::DisplayHelpLink(page, p.language, p.table, p.defaultLanguage);
    page << "<div align=\"Center\"><b>" << title << "</b></div>\n"
         << "<div align=\"Center\">"
         << CIMOMSetup::_noAgentText(p.language, p.table, p.defaultLanguage) << "</div>\n"
         << "<table align=\"Center\">\n"
         << "  <tr><td align=\"right\">Username@Host</td><td><input type=\"text\" "
            "name=\"NewUsername\" value=\"\" size=\"20\" maxlength=\"64\"></td></tr>\n"
         << "</table>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << p.text("ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\"></div>\n";
    CIMOMSetupHtmlHelper(p.formValue, p.language).hiddenFields(page);
    page << "</form>\n";
    CIMOMSetup::_htmlFooter(page, p.language, p.formValue, "/qumosetup");
    CIMOMSetup::_sendPage(p.ostr, p.request.getProtocol(), page.str());
}

}  // namespace

void CIMOMSetup::DisplayPrivilegedUserPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                           const WXNString& url, bool isPPP)
{
    Privileged p(ostr, request, url);
    if (!p.newUser.isNull()) {
        ApplyPrivilegedUserPage(ostr, request, url, isPPP);
        return;
    }
    if (p.access(isPPP))
        writeForm(p);
}

void CIMOMSetup::ApplyPrivilegedUserPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP)
{
    Privileged p(ostr, request, url);
    if (p.newUser.isNull()) {
        DisplayPrivilegedUserPage(ostr, request, url, isPPP);
        return;
    }
    if (!p.access(isPPP))
        return;
    // Only a form posted by this session asks for the change.
    if (!webform::isPost(request) || !webform::checkAntiForgery(p.session, url)) {
        writeForm(p);
        return;
    }
    _answerByRedirect(p.session, url);
    WXNString address;
    WXNString port;
    ostr.getPeerAddressString(address, port);
    WXNString user;
    WXNString uniqueId;
    CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(p.session, user, uniqueId);
    WXNEMLog::log(17920, 1,
                  "'Apply Privileged User' called by '" + user + "' from client '" + address + "'",
                  2, static_cast<uint32_t>(time(nullptr)));
    const WXNString result = _setPrivilegedUser(p.newUser, p.language, p.table, p.defaultLanguage);
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << p.text("ENUM_LANG_ADD_PRIV_USER", "Add Privileged User")
         << "</title></head>\n"
         << "<body>\n";
    DisplayHelpLink(page, p.language, p.table, p.defaultLanguage);
    page << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << p.text("ENUM_LANG_USER_CONFIG", "Privileged User Configuration") << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n"
         << p.text("ENUM_LANG_RESULT_ADD_USER", "Result of adding privileged user") << ": <b>"
         << result << "</b><p>\n"
         << "<input type=\"submit\" value=\"" << p.text("ENUM_LANG_BACK", "Back") << "\">\n";
    CIMOMSetupHtmlHelper(p.formValue, p.language).hiddenFields(page);
    page << "</form>\n"
         << "</body>\n"
         << "</html>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
