#include "CIMOMSetupRequest.h"

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMWebPageTools.h"
#include "SetupWebForm.h"
#include "WXNHTTPRequest.h"

namespace qumo {

CIMOMSetupRequest::CIMOMSetupRequest(WXNGenericHTTPOStream& o, WXNHTTPRequest& r,
                                     const WXNString& u, const WXNString* names)
    : ostr(o), request(r), url(u), table(CIMOMSetup::getStringTable())
{
    CIMOMWebPageTools::ParseParameters(url, names, fields, true);
    CIMOMWebPageTools::ParseParameters(url, "Language", language);
    defaultLanguage = language.isNull();
    session = webform::sessionToken(request);
    formValue = webform::antiForgeryValue(session);
}

WXNString CIMOMSetupRequest::text(const char* key, const char* english) const
{
    return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
}

bool CIMOMSetupRequest::access(bool isPPP)
{
    return CIMOMSetup::CanUserAccess(ostr, request, url, isPPP, session, language);
}

bool CIMOMSetupRequest::mayChange() const
{
    return webform::isPost(request) && webform::checkAntiForgery(session, url);
}

void CIMOMSetupRequest::hidden(std::ostringstream& page) const
{
    CIMOMSetupHtmlHelper(formValue, language).hiddenFields(page);
}

void CIMOMSetupRequest::helpLink(std::ostream& page) const
{
    CIMOMSetup::DisplayHelpLink(page, language, table, defaultLanguage);
}

void CIMOMSetupRequest::send(const std::string& page) const
{
    CIMOMSetup::_sendPage(ostr, request.getProtocol(), page);
}

}  // namespace qumo
