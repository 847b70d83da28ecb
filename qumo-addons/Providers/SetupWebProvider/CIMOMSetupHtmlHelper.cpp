#include "CIMOMSetupHtmlHelper.h"

#include "CIMOMI18N.h"
#include "CIMUtil.h"

namespace qumo {

CIMOMSetupHtmlHelper::CIMOMSetupHtmlHelper(const WXNString& securityToken,
                                           const WXNString& language, const WXNString& site)
    : _securityToken(securityToken), _language(language), _site(site)
{
}

WXNString CIMOMSetupHtmlHelper::_tr(const WXNString& key, const WXNString& english) const
{
    if (_language.isNull())
        return english;
    return CIMOMI18N::getInstance().getLanguageString(_language, key);
}

void CIMOMSetupHtmlHelper::hiddenFields(std::ostringstream& buffer) const
{
    buffer << "    <input type=\"hidden\" name=\"SecurityToken\" value=\""
           << CIMUtil::xmlEncode(_securityToken) << "\">\n"
           << "    <input type=\"hidden\" name=\"Language\" value=\""
           << CIMUtil::xmlEncode(_language) << "\">\n";
}

void CIMOMSetupHtmlHelper::postForm(std::ostringstream& buffer, const WXNString& action,
                                    const WXNString& submitLabel,
                                    const WXNString& submitAttributes) const
{
    buffer << "  <form method=\"POST\" action=\"" << action << "\">\n"
           << "    <input type=\"submit\" value=\"" << submitLabel << "\"";
    if (!submitAttributes.isNull())
        buffer << " " << submitAttributes;
    buffer << ">\n";
    hiddenFields(buffer);
    buffer << "  </form>\n";
}

void CIMOMSetupHtmlHelper::menuItem(std::ostringstream& buffer, const WXNString& action,
                                    const WXNString& description,
                                    const WXNString& submitLabel) const
{
    buffer << "  <hr>\n"
           << "  " << description << "<br><br>\n";
    postForm(buffer, action, submitLabel, WXNString());
}

void CIMOMSetupHtmlHelper::displayError(std::ostringstream& buffer, const WXNString& text) const
{
    buffer << "  <br><i>" << text << "</i><br>\n";
}

void CIMOMSetupHtmlHelper::displayMessage(std::ostringstream& buffer,
                                          const WXNString& text) const
{
    buffer << "  <br><i>" << text << "</i><br>\n";
}

void CIMOMSetupHtmlHelper::_trInput(std::ostringstream& buffer, const WXNString& label,
                                    const WXNString& name, const WXNString& value,
                                    uint32_t size, uint32_t maxLength) const
{
    buffer << "  <tr>\n"
           << "    <td align=\"right\" valign=\"top\">" << label << "</td>\n"
           << "    <td align=\"left\"><input type=\"text\" name=\"" << name << "\" value=\""
           << CIMUtil::xmlEncode(value) << "\"";
    if (size != 0)
        buffer << " size=\"" << size << "\"";
    if (maxLength != 0)
        buffer << " maxlength=\"" << maxLength << "\"";
    buffer << "></td>\n"
           << "  </tr>\n";
}

WXNString CIMOMSetupHtmlHelper::_wikiLink(const WXNString& text, const WXNString& url) const
{
    return _tr("ENUM_LANG_WIKI_START", "See Wikipedia for more information about ") +
           "<a href=\"" + url + "\" target=\"_blank\">" + text + "</a>" +
           _tr("ENUM_LANG_WIKI_END", ".");
}

void CIMOMSetupHtmlHelper::textArea(std::ostringstream& buffer, const WXNString& name,
                                    const WXNSecureBuffer& data) const
{
    const WXNString text(reinterpret_cast<const char*>(data.buffer()), data.size());
    buffer << "  <textarea name=\"" << name << "\" cols=\"65\" rows=\"22\">"
           << CIMUtil::xmlEncode(text) << "</textarea><br>\n";
}

}  // namespace qumo
