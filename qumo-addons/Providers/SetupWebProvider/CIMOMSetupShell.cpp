// The frame every setup page shares: head, foot, error and status pages,
// the help link, the one-response writer, and the storage-system queries
// this system cannot answer.
#include "CIMOMSetup.h"

#include <stdlib.h>

#include "CIMOMI18N.h"
#include "CIMUtil.h"
#include "IWexaObject.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace qumo {

namespace {

const char* const DOCTYPE =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
const char* const CONTENT_TYPE_META =
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
const char* const RULE = "<hr width=\"100%\" size=\"2\"><br>";

// Request values are escaped where they enter the page.
void hiddenField(std::ostream& out, const char* name, const WXNString& value)
{
    out << "<input type=\"hidden\" name=\"" << name << "\" value=\""
        << CIMUtil::xmlEncode(value) << "\">\n";
}

WXNString chosen(bool defaultLanguage, const WXNString& language, CIMOMI18N& table,
                 const char* key, const char* english)
{
    return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
}

}  // namespace

const WXNString CIMOMSetup::DEFAULT_NAMESPACE("root/vantor/qumo");
const WXNString CIMOMSetup::ipfilterDelim(",");
const WXNString CIMOMSetup::textBoxLocPrefix("LOCALBOX_");
const WXNString CIMOMSetup::textBoxDomPrefix("DOMAINBOX_");
std::atomic<int> CIMOMSetup::_loginFailureCount(0);

void CIMOMSetup::_sendPage(WXNGenericHTTPOStream& ostr, const WXNString& protocol,
                           const std::string& untitled, bool closeConnection)
{
    const std::string page = webform::titled(untitled);
    if (webform::sentAsOutcome(ostr, page, closeConnection))
        return;
    WXNHTTPResponse response(protocol, "200", "OK");
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setContentLength(page.size());
    if (closeConnection && response.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1)
        response.setConnection("close");
    webform::writeHead(response, ostr);
    // The answer to HEAD is the head of the GET answer.
    const webform::RequestScope* scope = webform::RequestScope::current();
    if (scope == nullptr || scope->request().getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
        ostr.write(page.data(), static_cast<std::streamsize>(page.size()));
    ostr.flush();
}

void CIMOMSetup::_htmlHeader(std::ostringstream& buffer, const WXNString& /*language*/,
                             const WXNString& header)
{
    buffer << DOCTYPE << "\n"
           << "<html>\n"
           << CONTENT_TYPE_META << "\n"
           // Each page is titled with its own heading.
           << "<head><title>" << header << "</title></head>\n"
           << "<body>\n"
           << header << "\n"
           << RULE << "\n"
           << "<div align=\"Center\">\n"
           << "<b>" << header << "</b><br><br>\n";
}

void CIMOMSetup::_htmlFooter(std::ostringstream& buffer, const WXNString& language,
                             const WXNString& securityToken, const WXNString& backLink)
{
    buffer << "<br>\n"
           << "<form method=\"POST\" action=\""
           << (backLink.isNull() ? WXNString("/qumosetup") : backLink) << "\">\n"
           << "<div align=\"Center\"><input type=\"submit\" value=\""
           << _tr(language, "ENUM_LANG_BACK", "Back") << "\"></div>\n";
    hiddenField(buffer, "SecurityToken", securityToken);
    hiddenField(buffer, "Language", language);
    buffer << "</form>\n"
           << "</div>\n"
           << "</body>\n"
           << "</html>\n";
}

void CIMOMSetup::_writeHtmlPage(WXNGenericHTTPOStream& ostr, const WXNString& protocol,
                                const WXNString& language, const WXNString& securityToken,
                                const WXNString& header, std::ostringstream& body,
                                const WXNString& backLink)
{
    std::ostringstream page;
    _htmlHeader(page, language, header);
    page << body.str();
    _htmlFooter(page, language, securityToken, backLink);
    _sendPage(ostr, protocol, page.str());
}

void CIMOMSetup::_returnErrorString(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                    const WXNString& pageHeader, const WXNString& errorHeader,
                                    const WXNString& errorText, const WXNString& language,
                                    CIMOMI18N& table, bool defaultLanguage)
{
    std::ostringstream page;
    page << DOCTYPE << "\n"
         << "<html>\n"
         << CONTENT_TYPE_META << "\n"
         << "<head><title>" << pageHeader << "</title></head>\n"
         << "<body>\n"
         << pageHeader << "\n"
         << RULE << "\n";
    DisplayHelpLink(page, language, table, defaultLanguage);
    page << "<b>" << errorHeader << ":</b><br>\n"
         << errorText << "<br>\n"
         << "</body>\n"
         << "</html>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

WXNString CIMOMSetup::_buildStatusPage(const WXNString& title, const WXNString& status,
                                       const WXNString& returnPage,
                                       const WXNString& securityToken,
                                       const WXNString& language, CIMOMI18N& table,
                                       bool defaultLanguage)
{
    std::ostringstream page;
    page << DOCTYPE << "\n"
         << "<html>\n"
         << CONTENT_TYPE_META << "\n"
         << "<head><title>"
         << chosen(defaultLanguage, language, table, "ENUM_LANG_STATUS", "Status")
         << "</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\" action=\"" << returnPage << "\">\n"
         << title << "\n"
         << RULE << "\n"
         << status << "<br><br>\n"
         << "<input type=\"submit\" value=\""
         << chosen(defaultLanguage, language, table, "ENUM_LANG_BACK", "Back") << "\">\n";
    hiddenField(page, "SecurityToken", securityToken);
    hiddenField(page, "Language", language);
    page << "</form>\n"
         << "</body>\n"
         << "</html>\n";
    return WXNString(page.str().c_str());
}

void CIMOMSetup::DisplayHelpLink(std::ostream& buffer, const WXNString& language,
                                 CIMOMI18N& table, bool defaultLanguage)
{
    WXNString path("/Help/HelpSetupPage_");
    WXNString label("Help");
    WXNString suffix;
    if (!defaultLanguage && !language.isNull()) {
        const long index = strtol(language.buffer(), nullptr, 10);
        WXNSmrPtr<WXNValSlist<WXNString> > suffixes = table.getFileSuffixList();
        if (index >= 0 && static_cast<uint64_t>(index) < suffixes->entries())
            suffix = suffixes->at(static_cast<uint64_t>(index));
    }
    if (!suffix.isNull()) {
        path += suffix;
        const WXNString help = table.getLanguageString(language, "ENUM_LANG_HELP");
        if (!help.isNull())
            label = help;
    } else {
        path += "EN_US";
    }
    path += ".html";
    buffer << "<script language=\"Javascript\" type=\"text/javascript\">\n"
           << "function openwindowlink() {\n"
           << "  window.open(\"" << path << "\", \"Help\", \"scrollbars,resizable\");\n"
           << "}\n"
           << "</script>\n"
           << "<br>\n"
           << "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">" << label
           << "</a>&nbsp;&nbsp;&nbsp;<br><br></div>\n";
}

void CIMOMSetup::_incrementFailureCount()
{
    ++_loginFailureCount;
}

int CIMOMSetup::_getFailureCount()
{
    return _loginFailureCount.load();
}

bool CIMOMSetup::_getLocalObjects(WXNSmrPtr<IWexaObject>&, WXNSmrPtr<IWexaObject>&)
{
    return false;
}

bool CIMOMSetup::_getLocalAttachedServer(WXNSmrPtr<IWexaObject>&)
{
    return false;
}

bool CIMOMSetup::_createPSMRAIDGroup(WXNSmrPtr<IWexaObject>, bool*, WXNString&,
                                     const WXNString&, CIMOMI18N&, bool)
{
    return false;
}

bool CIMOMSetup::_createPSMLUN(WXNSmrPtr<IWexaObject>, const WXNString&, WXNString&,
                               const WXNString&, CIMOMI18N&, bool)
{
    return false;
}

bool CIMOMSetup::_doesPSMExist(WXNSmrPtr<IWexaObject>)
{
    return false;
}

bool CIMOMSetup::_getPSMRAIDGroup(WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>&)
{
    return false;
}

bool CIMOMSetup::_update(WXNSmrPtr<IWexaObject>&, WXNString&)
{
    return false;
}

WXNString CIMOMSetup::_setPrivilegedUser(const WXNString&, const WXNString& language, CIMOMI18N& table,
                                          bool defaultLanguage)
{
    return _noAgentText(language, table, defaultLanguage);
}

WXNString CIMOMSetup::_noAgentText(const WXNString& language, CIMOMI18N& table, bool defaultLanguage)
{
    return chosen(defaultLanguage, language, table, "ENUM_LANG_NO_AGENT",
                  "No privileged user is added here: this system runs no storage-system agent, so there is no "
                  "agent configuration file to add one to.");
}

bool CIMOMSetup::_getDisk(int, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>&)
{
    return false;
}

void CIMOMSetup::DisplaySetServicePasswordPage(WXNGenericHTTPOStream&, WXNHTTPRequest&,
                                               const WXNString&, bool)
{
}

void CIMOMSetup::ApplyServicePasswordPage(WXNGenericHTTPOStream&, WXNHTTPRequest&,
                                          const WXNString&, bool)
{
}

}  // namespace qumo
