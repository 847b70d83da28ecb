// The setup site's access check, logout, language selection and the
// secure-address script.
#include "CIMOMSetup.h"

#include "CIMOMI18N.h"
#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"

namespace qumo {

namespace {

const char* const LOGIN_PATH = "/qumosetup/login";

// The text as the contents of a double-quoted script string: quotes,
// backslashes, "<" and control characters become escape sequences.
std::string scriptString(const WXNString& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '<' || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void sendLoginPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request, const WXNString& url,
                   const WXNString& language)
{
    CIMOMWebPageTools::DisplayLoginPage(ostr, request, "", url, language,
                                        &CIMOMSetup::getStringTable(), language.isNull(),
                                        LOGIN_PATH, false, "");
}

}  // namespace

void CIMOMSetup::_writeSecureAddressScript(std::ostream& buffer, const WXNHTTPRequest& request,
                                           bool compact)
{
    const WXNString* hostField = request.getHost();
    WXNString host = hostField != nullptr ? *hostField : WXNString();
    const int colon = host.find(':');
    if (colon >= 0)
        host = host.left(static_cast<size_t>(colon));
    const std::string target = "\"https://" + scriptString(host) + ":" +
                               scriptString(CIMOMSetup::_securePortInForce()) + scriptString(request.getUri()) +
                               "\"";
    if (compact) {
        buffer << "<script language=\"Javascript\" type=\"text/javascript\">\n"
               << "\tif (top.frames.length > 0) { top.location.href = self.location; }\n"
               << "\tvar address = document.location.toString();\n"
               << "\tif (address.indexOf(\":\") == 4) {\n"
               << "\t\tvar secureUrl = " << target << ";\n"
               << "\t\tlocation.replace(secureUrl); location.href = secureUrl;\n"
               << "\t}\n"
               << "</script>\n";
        return;
    }
    buffer << "<script language=\"Javascript\" type=\"text/javascript\">\n"
           << "if (top.frames.length > 0)\n"
           << "{\n"
           << "  top.location.href = self.location;\n"
           << "}\n"
           << "var address = document.location.toString();\n"
           << "var colon = address.indexOf(\":\");\n"
           << "if (colon == 4)\n"
           << "{\n"
           << "  var secureUrl = " << target << ";\n"
           << "  location.replace(secureUrl);\n"
           << "  location.href = secureUrl;\n"
           << "}\n"
           << "</script>\n";
}

bool CIMOMSetup::CanUserAccess(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                               const WXNString& url, bool isPPP, const WXNString& securityToken,
                               const WXNString& language)
{
    WXNString address;
    WXNString port;
    ostr.getPeerAddressString(address, port);
    // Checked as on a system whose domain security is set up: without a
    // live session nobody gets past the login.
    WXNString token = securityToken;
    const bool granted = CIMOMWebPageTools::CheckSecTokenForAccess(token, address, isPPP, true);
    // Every page of the site, the session logged out or ended, leads to the
    // login form.
    if (!granted && url.beginsWith("/qumosetup", 0))
        sendLoginPage(ostr, request, url, language);
    return granted;
}

void CIMOMSetup::DisplayLogout(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                               const WXNString& url, bool isPPP)
{
    WXNString language;
    CIMOMWebPageTools::ParseParameters(url, "Language", language);
    const WXNString token = webform::sessionToken(request);
    if (!CanUserAccess(ostr, request, url, isPPP, token, language))
        return;
    CWebSessionManager::getInstance()->logout(token);
    webform::expireSessionCookie();
    sendLoginPage(ostr, request, url, language);
}

void CIMOMSetup::DisplayLanguageSelectionPage(WXNGenericHTTPOStream& ostr,
                                              WXNHTTPRequest& request, const WXNString&, bool)
{
    CIMOMI18N& table = getStringTable();
    WXNSmrPtr<WXNValSlist<WXNString> > languages = table.getSupportedLanguages();
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head></head>\n"
         << "<body>\n";
    _writeSecureAddressScript(page, request, true);
    page << "<form method=\"POST\" action=\"" << LOGIN_PATH << "\">\n"
         << "<div align=\"Center\"><b>&nbsp;&nbsp;LANGUAGE SELECTION&nbsp;&nbsp;</b></div>\n"
         << "<hr width=\"100%\" size=\"2\"><br><br>\n"
         << "<div align=\"Center\">Language</div>\n"
         << "<div align=\"Center\"><select id=\"Select0\" name=\"Language\">\n";
    for (uint64_t i = 0; i < languages->entries(); ++i) {
        page << "  <option value=\"" << i << "\"" << (i == 0 ? " selected" : "") << ">"
             << languages->at(i) << "</option>\n";
    }
    page << "</select></div>\n"
         << "<br><br>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\"Submit\"></div>\n"
         << "</form>\n";
    DisplayHelpLink(page, "", table, true);
    page << "</body>\n"
         << "</html>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
