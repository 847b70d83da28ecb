// The first-account page: a global administrator account and a
// single-system domain, requested from the storage system's security and
// directory services.
#include <cstring>

#include "CIMOMDirectoryHelper.h"
#include "CIMOMI18N.h"
#include "CIMOMSecurityHelper.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupStorage.h"
#include "CIMOMWebPageTools.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNSleep.h"

namespace qumo {

namespace {

enum Field { F_NEW_USER, F_NEW_PASSWORD, F_CONFIRM, F_USER, F_PASSWORD, F_TOKEN, F_LANGUAGE };

void readFields(const WXNString& url, WXNValSlist<WXNString>& fields)
{
    static const WXNString names[] = {"NewUsername", "NewPassword",   "ConfirmPassword", "Username",
                                      "Password",    "SecurityToken", "Language",        ""};
    CIMOMWebPageTools::ParseParameters(url, names, fields, true);
}

// A text given as English text and key; a looked-up label that ends in
// ":" in English gets its ":" back.
WXNString text(bool defaultLanguage, const WXNString& language, CIMOMI18N& table,
               const char* key, const char* english)
{
    if (defaultLanguage)
        return english;
    WXNString s = table.getLanguageString(language, key);
    const size_t n = strlen(english);
    if (n > 0 && english[n - 1] == ':')
        s += ":";
    return s;
}

// The "why" of the object a service answered with.
WXNString whyOf(const WXNSmrPtr<IWexaValue>& value)
{
    return setupstorage::propertyText(value->getObject(), "why");
}

const char* const RULE = "<hr width=\"100%\" size=\"2\">";

// What becomes of an account asked for here, said before the form and
// after it.
WXNString noAccount(bool defaultLanguage, const WXNString& language, CIMOMI18N& table)
{
    return text(defaultLanguage, language, table, "ENUM_LANG_ACCOUNT_NOT_CREATED",
                "No account is made here: this system keeps no domain accounts. Local accounts are added on the "
                "administration site (Add User).");
}

}  // namespace

WXNString CIMOMSetup::_createNewAccount(const WXNString& userName, const WXNString& password,
                                        const WXNString& confirmation, WXNString language,
                                        CIMOMI18N& strTable, bool defaultLanguage)
{
    if (password != confirmation)
        return text(defaultLanguage, language, strTable, "ENUM_LANG_PASSWORD_NOT_MATCH",
                    "Password does not match password confirmation.");
    WXNSmrPtr<IWexaValue> created = CIMOMSecurityHelper::createGlobalUser(userName, password);
    if (!created.IsNull())
        return whyOf(created);
    return noAccount(defaultLanguage, language, strTable);
}

WXNString CIMOMSetup::_createSingleSystemDomain(WXNString language, CIMOMI18N& strTable,
                                                bool defaultLanguage)
{
    WXNSmrPtr<IWexaValue> created = CIMOMDirectoryHelper::createDomain();
    if (!created.IsNull())
        return whyOf(created);
    return text(defaultLanguage, language, strTable, "ENUM_LANG_NO_DIRECTORY_PROVIDER",
                "Could not get directory provider.");
}

void CIMOMSetup::DisplaySecuritySettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                             const WXNString& url, bool isPPP)
{
    WXNValSlist<WXNString> f;
    readFields(url, f);
    const WXNString& language = f[F_LANGUAGE];
    const bool defaultLanguage = language.isNull();
    const WXNString session = webform::sessionToken(request);
    if (!CanUserAccess(ostr, request, url, isPPP, session, language))
        return;
    // Only a POST with the session's form token may request the account;
    // anything else shows the form.
    if (!f[F_NEW_USER].isNull() && !f[F_NEW_PASSWORD].isNull() && !f[F_CONFIRM].isNull() &&
        _confirmedPost(request, url)) {
        _answerByRedirect(session, url);
        ApplySecuritySettingsPage(ostr, request, url, isPPP);
        WXNSleep(5000);
        return;
    }
    CIMOMI18N& table = getStringTable();
    auto t = [&](const char* key, const char* english) {
        return text(defaultLanguage, language, table, key, english);
    };
    const WXNString token = webform::antiForgeryValue(session);
    CIMOMSetupHtmlHelper helper(token, language);
    const WXNString heading = t("ENUM_LANG_DOMAIN_SECURITY_CONFIG", "Domain Security Configuration");
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << heading << "</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\">\n"
         << heading << "\n"
         << RULE << "\n"
         << "<div align=\"Center\"><b>" << heading << "</b></div>\n";
    DisplayHelpLink(page, language, table, defaultLanguage);
    page << noAccount(defaultLanguage, language, table) << "<br>\n"
         << "<table align=\"Center\">\n"
         << "  <tr><td align=\"right\">" << t("ENUM_LANG_NEW_USERNAME", "New Username:")
         << "</td><td><input type=\"text\" name=\"NewUsername\" value=\"\" size=\"20\" "
            "maxlength=\"32\"></td></tr>\n"
         << "  <tr><td align=\"right\">" << t("ENUM_LANG_NEW_PASSWORD", "New Password:")
         << "</td><td><input type=\"password\" name=\"NewPassword\" value=\"\" size=\"20\" "
            "maxlength=\"15\"></td></tr>\n"
         << "  <tr><td align=\"right\">" << t("ENUM_LANG_CONFIRM_PASSWORD", "Confirm Password:")
         << "</td><td><input type=\"password\" name=\"ConfirmPassword\" value=\"\" size=\"20\" "
            "maxlength=\"15\"></td></tr>\n"
         << "</table>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << t("ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\"></div>\n";
    helper.hiddenFields(page);
    page << "</form>\n";
    _htmlFooter(page, language, token, "/qumosetup");
    _sendPage(ostr, request.getProtocol(), page.str());
}

void CIMOMSetup::ApplySecuritySettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                           const WXNString& url, bool isPPP)
{
    WXNValSlist<WXNString> f;
    readFields(url, f);
    const WXNString& language = f[F_LANGUAGE];
    const bool defaultLanguage = language.isNull();
    const WXNString session = webform::sessionToken(request);
    if (!CanUserAccess(ostr, request, url, isPPP, session, language))
        return;
    _logSetupEvent(ostr, session, "Apply Security Settings");
    CIMOMI18N& table = getStringTable();
    const WXNString account = _createNewAccount(f[F_NEW_USER], f[F_NEW_PASSWORD], f[F_CONFIRM],
                                                language, table, defaultLanguage);
    const bool makeDomain = !CIMOMDirectoryHelper::isInDomain();
    const WXNString domain =
        makeDomain ? _createSingleSystemDomain(language, table, defaultLanguage) : WXNString();
    auto t = [&](const char* key, const char* english) {
        return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
    };
    const WXNString token = webform::antiForgeryValue(session);
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << t("ENUM_LANG_ADD_USER", "Add User") << "</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << t("ENUM_LANG_SP_SECURITY_CONFIG", "Storage Processor Security Configuration") << "\n"
         << RULE << "<br>\n";
    DisplayHelpLink(page, language, table, defaultLanguage);
    page << t("ENUM_LANG_ACCOUNT_CREATION", "Result of account creation") << ": <b>" << account
         << "</b><p>\n";
    if (makeDomain)
        page << t("ENUM_LANG_DOMAIN_CREATION", "Result of domain creation") << ": <b>" << domain
             << "</b><p>\n";
    page << "</form>\n";
    _htmlFooter(page, language, token, "/qumosetup");
    // The request's thread waits after its answer: the page that shows it
    // comes on another connection.
    _sendPage(ostr, request.getProtocol(), page.str(), true);
}

}  // namespace qumo
