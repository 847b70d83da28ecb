#include "CIMOMWebPageTools.h"

#include <string>

#include "CWebSessionManager.h"
#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"

namespace qumo {

namespace {

WXNString text(CIMOMI18N* table, const WXNString& language, const char* key)
{
    const webform::SetupSite* site = webform::setupSite();
    if (table == nullptr || site == nullptr)
        return WXNString();
    return site->languageString(*table, language, key);
}

const char* const FieldEnd = "\" size=\"20\" maxlength=\"64\"></td></tr>";

WXNString row(const WXNString& label, const char* type, const char* name)
{
    return WXNString("<tr><td valign=\"Top\">") + label + "</td><td valign=\"Top\"><input type=\"" + type +
           "\" name=\"" + name + FieldEnd;
}

}  // namespace

void CIMOMWebPageTools::DisplayLoginPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                         const WXNString& title, const WXNString&, WXNString language,
                                         CIMOMI18N* table, bool defaultLanguage, WXNString formAction,
                                         bool changePassword, WXNString message)
{
    const bool english = defaultLanguage || table == nullptr;
    WXNString body(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><META HTTP-EQUIV=\"Pragma\" "
        "CONTENT=\"no-cache\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"><head>");
    body += "      <script language=\"Javascript\" type=\"text/javascript\">\n";
    body += "\t\t\tif(top.frames.length > 0) \t\t\t{ \t\t\t\ttop.location.href=self.location; \t\t\t}   </script>\n";
    if (english)
        body += "  <title>QUMO Administration Login Page</title>";
    else
        body += WXNString("  <title>") + text(table, language, "ENUM_LANG_LOGIN") + "</title>";
    body += WXNString("</head><body><form method=POST action=\"") + webform::escape(formAction) + "\">";
    body += title + "<hr width=\"100%\" size=\"2\"><br>";
    if (!message.isNull())
        body += WXNString("<div align=\"Center\"><b>") + webform::escape(message) + "</b> </div><br>";
    if (english) {
        body += "<div align=\"Center\"><b>Welcome to the QUMO Administration Web Server. ";
        if (changePassword)
            body += "<br>Your password has expired. Please reset your password.</b><br>";
        else
            body += WXNString("Please log in.</b><br>QUMO Version ") + webform::escape(webform::versionText()) + "<BR>";
    } else {
        body += WXNString("<div align=\"Center\"><b>") + text(table, language, "ENUM_LANG_LOGIN_CREDENTIALS") +
                ":</b><br>";
    }
    body += "</div><br><table cellpadding=\"2\" cellspacing=\"2\" border=\"0\" width=\"100%\" align=\"Center\">"
            "  <tbody>    <tr>      <td valign=\"Top\">";
    body += WXNString(english ? WXNString("Username:") : text(table, language, "ENUM_LANG_USERNAME") + ":") +
            "</td><td valign=\"Top\"><input type=\"text\" name=\"Username\" value=\"\"" +
            " size=\"20\" maxlength=\"64\"></td></tr>";
    WXNString passwordLabel;
    if (english)
        passwordLabel = changePassword ? "Current Password:" : "Password:";
    else
        passwordLabel = text(table, language, "ENUM_LANG_PASSWORD") + ":";
    body += row(passwordLabel, "password", "Password");
    if (changePassword) {
        body += row("New Password:", "password", "NewPassword");
        body += row("Confirm New Password:", "password", "ConfirmNewPassword");
    }
    body += WXNString("<input type=\"hidden\" name=\"Language\" value=\"") + webform::escape(language) +
            "\">  </tbody></table><br>";
    if (english)
        body += "<div align=\"Center\"><input type=\"submit\" value=\"Submit\"><br>";
    else
        body += WXNString("<div align=\"Center\"><input type=\"submit\" value=\"") +
                webform::escape(text(table, language, "ENUM_LANG_SUBMIT")) + "\"><br>";
    body += "</div></form></body></html>";

    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setHeaderField("Expires", "-1", false);
    response.setContentType("text/html");
    response.setContentLength(body.length());
    webform::writeHead(response, out);
    webform::writeBody(out, request, body);
}

bool CIMOMWebPageTools::ValidateUser(const WXNString& userName, const WXNString& password)
{
    try {
        WXNSmrPtr<security::ISecurityManager> manager = security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            return false;
        WXNSmrPtr<security::IAuthenticator> authenticator = manager->getAuthenticator();
        if (authenticator.IsNull())
            return false;
        return !authenticator->authenticate(userName, password, WXNString("")).IsNull();
    } catch (const security::SecurityException& e) {
        QumoSecurityHelper::log("QUMO", e.getMessage(), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
}

WXNuint32 CIMOMWebPageTools::ValidateUser(const WXNString& userName, const WXNString& password,
                                          const WXNString& scope,
                                          WXNHTTPAuthentication::AUTHENTICATION_METHOD method,
                                          const WXNString& securityDigest)
{
    WXNSmrPtr<WXNValSlist<unsigned int> > roles(new WXNValSlist<unsigned int>());
    return _validateUser(userName, password, scope, roles, method, securityDigest);
}

WXNuint32 CIMOMWebPageTools::ValidateUser(const WXNString& userName, const WXNString& password,
                                          const WXNString& scope, WXNSmrPtr<WXNValSlist<unsigned int> > roles,
                                          WXNHTTPAuthentication::AUTHENTICATION_METHOD method,
                                          const WXNString& securityDigest)
{
    return _validateUser(userName, password, scope, roles, method, securityDigest);
}

WXNuint32 CIMOMWebPageTools::_validateUser(const WXNString&, const WXNString&, const WXNString&,
                                           WXNSmrPtr<WXNValSlist<unsigned int> >,
                                           WXNHTTPAuthentication::AUTHENTICATION_METHOD, const WXNString&)
{
    return 0;
}

bool CIMOMWebPageTools::CheckSecTokenForAccess(WXNString& securityToken, const WXNString& hostName, bool isPPP,
                                               bool securityInitialized)
{
    if (!securityInitialized)
        return true;
    CWebSessionManager* sessions = CWebSessionManager::getInstance();
    WXNString userName;
    WXNString uniqueId;
    WXNString password;
    if (!sessions->getUserAuthenticationInfo(securityToken, userName, uniqueId, password))
        return false;
    // Another account's credentials never ride on this session.
    if (!webform::sessionFitsRequest(securityToken))
        return false;
    const WXNString next = sessions->validate(securityToken, hostName, webform::requestIsSecure());
    if (next.isNull() && !isPPP)
        return false;
    if (!isPPP && !ValidateUser(userName, password))
        return false;
    securityToken = next;
    webform::renewSessionCookie(next);
    return true;
}

WXNboolean CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(const WXNString& token, WXNString& userName,
                                                              WXNString& uniqueId)
{
    return CWebSessionManager::getInstance()->getUsernameAndUniqueId(token, userName, uniqueId);
}

WXNboolean CIMOMWebPageTools::IsOnlySecAdmin(WXNValSlist<unsigned int>& roles)
{
    return roles.entries() == 1 && roles.at(0) == 4;
}

bool CIMOMWebPageTools::IsMaster()
{
    return false;
}

WXNuint32 CIMOMWebPageTools::ParseParameters(const WXNString& target, const WXNString* names,
                                             WXNValSlist<WXNString>& values, bool fillMissing)
{
    const int q = target.find('?');
    const std::string fields =
        q < 0 ? std::string() : std::string(target.data() + q + 1, target.length() - static_cast<size_t>(q) - 1);
    for (const WXNString* name = names; name != nullptr && !name->isNull(); ++name) {
        bool found = false;
        size_t start = 0;
        while (q >= 0 && start < fields.size()) {
            size_t end = fields.find('&', start);
            if (end == std::string::npos)
                end = fields.size();
            if (end == start)
                break;
            const std::string item = fields.substr(start, end - start);
            const size_t eq = item.find('=');
            // Split first, decode after, so an encoded "&" or "=" stays in
            // its name or value.
            const WXNString key = webform::formDecode(item.substr(0, eq));
            if (key.compareTo(name->data(), 0) == 0) {
                values.append(eq == std::string::npos
                                  ? WXNString("")
                                  : webform::formDecode(item.substr(eq + 1)));
                found = true;
                break;
            }
            start = end + 1;
        }
        if (!found && fillMissing)
            values.append(WXNString(""));
    }
    return static_cast<WXNuint32>(values.entries());
}

WXNuint32 CIMOMWebPageTools::ParseParameters(const WXNString& target, const WXNString& name, WXNString& value)
{
    const WXNString names[] = {name, WXNString()};
    WXNValSlist<WXNString> values;
    ParseParameters(target, names, values, true);
    value = values.entries() > 0 ? values.at(0) : WXNString("");
    return value.isNull() ? 0 : 1;
}

}  // namespace qumo
