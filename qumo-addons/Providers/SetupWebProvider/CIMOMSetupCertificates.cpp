// The certificate pages of both web sites: the option lists, the
// self-signed certificate, the signing request, the import of a signed
// certificate and of CA certificates, each action audited.
#include "CIMOMSetup.h"

#include <cctype>
#include <ctime>

#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMWebPageTools.h"
#include "CertificateInfo.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "SslSettings.h"
#include "UtilityException.h"
#include "WXNAuditLog.h"
#include "WXNEMLog.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNSSLKeyTool.h"
#include "WXNTokenizer.h"
#include "X509Subject.h"

namespace qumo {

namespace {

const char* const SERIAL_SOURCE = "CIMOMSetup::_setSerialNumber";
const int32_t INVALID_SERIAL = 16536;
// The site a certificate page is shown in: the administration site's
// pages lead back into it, the setup site's into the setup site.
struct Site {
    const char* path;  // the prefix of its certificate pages
    const char* main;  // its main page
};
const Site SETUP_SITE = {"/qumosetup", "/qumosetup"};
const Site ADMIN_SITE = {"/QumoConfig", "/QumoConfig/Main"};

const Site& siteOf(const WXNString& url)
{
    return url.beginsWith("/QumoConfig", 0) ? ADMIN_SITE : SETUP_SITE;
}

WXNString managePage(const WXNString& url)
{
    return WXNString(siteOf(url).path) + "/manageCertificates";
}
const char* const UNKNOWN_ERROR = "An unknown error has occurred. Please try again.";
// The pages' own refusals, whose texts say what to do.
const int32_t NO_PEM = 16528;
const int32_t NO_CA_FILE = 16529;
const char* const NO_PEM_TEXT =
    "The text holds no PEM certificate: paste the whole certificate, from the line "
    "-----BEGIN CERTIFICATE----- to the line -----END CERTIFICATE-----, and submit it again.";
const char* const NO_CA_FILE_TEXT =
    "No file for trusted CA certificates is configured: set SSLCAFile of the category Security "
    "to a file name in the certificate directory, then import the certificate again.";

// How one action page names its errors and its audit record.
struct Action {
    const char* titleKey;
    const char* title;
    const char* eventName;
    const char* successKey;
    const char* success;
    const char* failureKey;
    const char* failure;
    int32_t firstShown;  // codes firstShown..lastShown show the exception's text
    int32_t lastShown;
    const char* generatingKey;  // own text for 16530, or null
    const char* generating;
    const char* unknownKey;
    bool changes;  // keeps something: its answer is reached by a redirect
};

const Action SELF_SIGNED = {
    "ENUM_LANG_CERT_SELF_SIGNED_TITLE", "Self-Signed Certificate",
    "WXNSSLKeyTool.generateCertificate", "ENUM_LANG_CERT_SELF_SIGNED_AUDIT_SUCCESS",
    "A new self-signed certificate has been successfully generated",
    "ENUM_LANG_CERT_SELF_SIGNED_GENERATE_AUDIT_FAILURE",
    "A self-signed certificate could not be generated", 16532, 16536,
    "ENUM_LANG_CERT_SELF_SIGNED_ERROR_CANNOT_GENERATE",
    "Internal error. Failed to generate a self-signed certificate.",
    "ENUM_LANG_CERT_SELF_SIGNED_ERROR_UNKNOWN", true};
const Action CSR = {
    "ENUM_LANG_CERT_CSR_TITLE", "Certificate Signing Request", "WXNSSLKeyTool.generateCSR",
    "ENUM_LANG_CERT_CSR_GENERATE_AUDIT_SUCCESS",
    "A certificate signing request has been successfully generated",
    "ENUM_LANG_CERT_CSR_GENERATE_AUDIT_FAILURE",
    "A certificate signing request could not be generated", 16532, 16536,
    "ENUM_LANG_CERT_CSR_ERROR_CANNOT_GENERATE",
    "Internal error. Failed to generate a certificate signing request.",
    "ENUM_LANG_CERT_CSR_ERROR_UNKNOWN", false};
// Each page is headed as the button that opens it.
const Action SUBMIT = {
    "ENUM_LANG_CERT_CSR_IMPORT", "Import Signed Certificate", "WXNSSLKeyTool.importSignedCsr",
    "ENUM_LANG_CERT_CSR_IMPORT_AUDIT_SUCCESS", "A new certificate has been successfully imported",
    "ENUM_LANG_CERT_CSR_IMPORT_AUDIT_FAILURE", "A new certificate could not be imported", 16533,
    16535, nullptr, nullptr, "ENUM_LANG_CERT_CSR_ERROR_UNKNOWN", true};
const Action CA_IMPORT = {
    "ENUM_LANG_CA_IMPORT", "Import CA certificate file", "WXNSSLKeyTool.importCAfile",
    "ENUM_LANG_CERT_CSR_IMPORT_AUDIT_SUCCESS", "A new certificate has been successfully imported",
    "ENUM_LANG_CA_CERT_IMPORT_AUDIT_FAILURE", "CA certificate file could not be imported", 16533,
    16535, nullptr, nullptr, "ENUM_LANG_CA_CERT_IMPORT_ERROR_UNKNOWN", true};

enum Field { F_TOKEN, F_LANGUAGE, F_CN, F_C, F_ST, F_L, F_O, F_OU, F_E, F_SERIAL, F_CERTIFICATE };

// One certificate page's request: its fields, session and writer.
struct Page {
    Page(WXNGenericHTTPOStream& o, WXNHTTPRequest& r, const WXNString& u)
        : ostr(o), request(r), url(u)
    {
        static const WXNString names[] = {"SecurityToken", "Language", "CN", "C", "ST", "L",
                                          "O", "OU", "E", "Serial Number", "Certificate", ""};
        CIMOMWebPageTools::ParseParameters(url, names, fields, true);
        session = webform::sessionToken(request);
    }

    const WXNString& language() const { return fields[F_LANGUAGE]; }
    WXNString text(const char* key, const char* english) const
    {
        return CIMOMSetup::_tr(language(), key, english);
    }
    // Only a form posted by this session runs an action.
    bool mayAct() const
    {
        return webform::isPost(request) && webform::checkAntiForgery(session, url);
    }
    bool subjectEmpty() const
    {
        for (int f = F_CN; f <= F_E; ++f)
            if (!fields[f].isNull())
                return false;
        return true;
    }
    WXNSmrPtr<X509Subject> subject() const
    {
        return WXNSmrPtr<X509Subject>(new X509Subject(
            CIMOMSetup::_parseCommonNameList(fields[F_CN]), fields[F_C], fields[F_ST],
            fields[F_L], fields[F_O], fields[F_OU], fields[F_E]));
    }
    WXNSecureBuffer certificate() const
    {
        const WXNString& pem = fields[F_CERTIFICATE];
        return WXNSecureBuffer(pem.data(), static_cast<uint32_t>(pem.length()));
    }
    void send(const WXNString& title, std::ostringstream& body, const WXNString& backLink)
    {
        CIMOMSetup::_writeHtmlPage(ostr, request.getProtocol(), language(),
                                   webform::antiForgeryValue(session), title, body, backLink);
    }

    WXNGenericHTTPOStream& ostr;
    WXNHTTPRequest& request;
    const WXNString& url;
    WXNValSlist<WXNString> fields;
    WXNString session;
};

bool access(Page& p, bool isPPP)
{
    return CIMOMSetup::CanUserAccess(p.ostr, p.request, p.url, isPPP, p.session, p.language());
}

WXNString errorText(const Page& p, const Action& a, const WexaBaseException& e)
{
    const int32_t code = e.getCode();
    if ((code >= a.firstShown && code <= a.lastShown) || code == NO_PEM || code == NO_CA_FILE)
        return e.getMessage();
    if (code == 16530 && a.generatingKey != nullptr)
        return p.text(a.generatingKey, a.generating);
    // The tool's reason, which the log holds too, is the administrator's
    // next step.
    const WXNString why = e.getMessage();
    return why.isNull() ? p.text(a.unknownKey, UNKNOWN_ERROR)
                        : WXNString("The certificate could not be used: ") + why + ". Check it and try again.";
}

// Runs the action's step; the body shows its result or the error, and the
// outcome is audited. Key tool errors and a CA text the store refuses end
// as a failed action; the files stay as they were.
template <class Step>
void runAction(Page& p, const Action& a, CIMOMSetupHtmlHelper& helper, std::ostringstream& body,
               Step step)
{
    bool success = true;
    WXNString message = p.text(a.successKey, a.success);
    try {
        step();
    } catch (const UtilityException& e) {
        success = false;
        message = p.text(a.failureKey, a.failure);
        body.str("");
        helper.displayError(body, errorText(p, a, e));
    } catch (const WexaBaseException& e) {
        if (&a != &CA_IMPORT)
            throw;
        success = false;
        message = p.text(a.failureKey, a.failure);
        body.str("");
        helper.displayError(body, errorText(p, a, e));
    }
    CIMOMSetup::_auditLog(a.eventName, message, p.session, success, p.ostr);
}

// A text without a certificate block imports nothing: a failure.
void requirePem(const WXNString& text, const char* where)
{
    const int header = text.find("-----BEGIN CERTIFICATE-----");
    if (header < 0 || text.find("-----END CERTIFICATE-----", header) < 0)
        throw UtilityException(where, NO_PEM_TEXT, NO_PEM);
}

// Reads at most two hexadecimal characters at text[pos] as a byte: blanks
// in front are skipped, a sign counts as one of the two.
bool hexByte(const WXNString& text, size_t pos, unsigned char& byte)
{
    const size_t end = text.length();
    while (pos < end && isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    int width = 2;
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        --width;
    }
    unsigned value = 0;
    int digits = 0;
    for (; digits < width && pos < end && isxdigit(static_cast<unsigned char>(text[pos]));
         ++digits, ++pos) {
        const char c = text[pos];
        value = value * 16 + static_cast<unsigned>(isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : tolower(static_cast<unsigned char>(c)) -
                                                             'a' + 10);
    }
    if (digits == 0)
        return false;
    byte = static_cast<unsigned char>(negative ? 0u - value : value);
    return true;
}

}  // namespace

std::vector<WXNString> CIMOMSetup::_parseCommonNameList(const WXNString& commonNames)
{
    std::vector<WXNString> names;
    WXNTokenizer pieces(commonNames);
    for (WXNString piece = pieces(";"); !piece.isNull(); piece = pieces(";")) {
        piece.trim(" \t\n");
        names.push_back(piece);
    }
    return names;
}

void CIMOMSetup::_setSerialNumber(CertificateInfo& description, const WXNString& serialNumber)
{
    if (!serialNumber.beginsWith("0x", 0)) {
        description.setSerialNumber(static_cast<WXNuint32>(serialNumber.atoi()));
        return;
    }
    WXNString digits = serialNumber.length() > 2 ? serialNumber.substr(2) : WXNString();
    digits.toLower();
    if (digits.isNull())
        throw UtilityException(SERIAL_SOURCE, "Invalid serial number.", INVALID_SERIAL);
    if (digits.length() % 2 != 0)
        digits = "0" + digits;
    WXNBuffer bytes;
    for (size_t pos = 0; pos < digits.length(); pos += 2) {
        unsigned char byte = 0;
        if (!hexByte(digits, pos, byte))
            throw UtilityException(SERIAL_SOURCE, "Invalid serial number.", INVALID_SERIAL);
        bytes.append(&byte, 1);
    }
    description.setSerialNumber(bytes);
}

void CIMOMSetup::_auditLog(const WXNString& eventName, const WXNString& message,
                           const WXNString& securityToken, bool success,
                           WXNGenericHTTPOStream& ostr)
{
    WXNString user;
    WXNString uniqueId;
    CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(securityToken, user, uniqueId);
    WXNString address;
    WXNString port;
    ostr.getPeerAddressString(address, port);
    WXNString text = message + " by ";
    text += user.isNull() ? WXNString("<unknown>") : "'" + user + "'";
    if (!address.isNull())
        text += " (" + address + ")";
    text += ". Application Accessed: Management Server. Result: ";
    text += success ? "Success." : "Failure.";
    WXNEMLog::log(WXNAuditLog::getEventCode(eventName, success), 1, text, 2,
                  static_cast<uint32_t>(time(nullptr)));
    // The context handler may drop records; the security log keeps them.
    QumoSecurityHelper::log("CIMOMSetup", text, WexaTraceLog::WEXA_INFORMATION,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

bool CIMOMSetup::_canUserAccess(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                const WXNString& url, bool isPPP, WXNString& securityToken,
                                WXNString& language)
{
    CIMOMWebPageTools::ParseParameters(url, "Language", language);
    securityToken = webform::sessionToken(request);
    return CanUserAccess(ostr, request, url, isPPP, securityToken, language);
}

namespace {

// A list of options, with the main page of its site as the way back.
void optionsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request, const WXNString& url,
                 bool isPPP, void (CIMOMSetupHtmlHelper::*options)(std::ostringstream&) const,
                 const char* backLink)
{
    WXNString token;
    WXNString language;
    if (!CIMOMSetup::_canUserAccess(ostr, request, url, isPPP, token, language))
        return;
    const WXNString formValue = webform::antiForgeryValue(token);
    CIMOMSetupHtmlHelper helper(formValue, language, siteOf(url).path);
    std::ostringstream body;
    (helper.*options)(body);
    CIMOMSetup::_writeHtmlPage(ostr, request.getProtocol(), language, formValue,
                               CIMOMSetup::_tr(language, "ENUM_LANG_CERT_TITLE",
                                               "SSL Certificate Management"),
                               body, backLink);
}

}  // namespace

void CIMOMSetup::_manageCertificatesPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP)
{
    optionsPage(ostr, request, url, isPPP, &CIMOMSetupHtmlHelper::manageCertificatesPage,
                siteOf(url).main);
}

void CIMOMSetup::_qeManageCertificatesPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                           const WXNString& url, bool isPPP)
{
    optionsPage(ostr, request, url, isPPP, &CIMOMSetupHtmlHelper::qeManageCertificatesPage,
                "/QEQumoConfig/Main");
}

namespace {

// An action page: its form while its input is missing or not posted by
// this session, else its action; then the page with the title and the
// certificate page as the way back.
template <class Form, class Step>
void actionPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request, const WXNString& url,
                bool isPPP, const Action& a, bool (*inputMissing)(const Page&), Form form,
                Step step)
{
    Page p(ostr, request, url);
    if (!access(p, isPPP))
        return;
    CIMOMSetupHtmlHelper helper(webform::antiForgeryValue(p.session), p.language(), siteOf(url).path);
    std::ostringstream body;
    if (inputMissing(p) || !p.mayAct()) {
        (helper.*form)(body);
    } else {
        // A signing request changes nothing: its view is the answer itself.
        if (a.changes)
            CIMOMSetup::_answerByRedirect(p.session, url);
        runAction(p, a, helper, body, [&] { step(p, helper, body); });
    }
    p.send(p.text(a.titleKey, a.title), body, managePage(url));
}

bool noSubject(const Page& p)
{
    return p.subjectEmpty();
}

bool noCertificate(const Page& p)
{
    return p.fields[F_CERTIFICATE].isNull();
}

bool noCertificateField(const Page& p)
{
    return !p.url.contains("Certificate", 0);
}

}  // namespace

void CIMOMSetup::_selfSignedCertPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                     const WXNString& url, bool isPPP)
{
    actionPage(ostr, request, url, isPPP, SELF_SIGNED, &noSubject,
               &CIMOMSetupHtmlHelper::createCrtPage,
               [](Page& p, CIMOMSetupHtmlHelper& helper, std::ostringstream& body) {
                   CertificateInfo description;
                   description.setSubjectName(p.subject());
                   // Read before any key work, so a bad number changes nothing.
                   _setSerialNumber(description, p.fields[F_SERIAL]);
                   WXNSSLKeyTool* tool = WXNSSLKeyTool::instance();
                   tool->generateCertificate(description, WXNString());
                   helper.viewCrtPage(body, tool->getCRT());
               });
}

void CIMOMSetup::_generateCsrPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                  const WXNString& url, bool isPPP)
{
    actionPage(ostr, request, url, isPPP, CSR, &noSubject, &CIMOMSetupHtmlHelper::createCsrPage,
               [](Page& p, CIMOMSetupHtmlHelper& helper, std::ostringstream& body) {
                   helper.viewCsrPage(body, WXNSSLKeyTool::instance()->generateCSR(p.subject()));
               });
}

void CIMOMSetup::_submitCertifcatePage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                       const WXNString& url, bool isPPP)
{
    actionPage(ostr, request, url, isPPP, SUBMIT, &noCertificate,
               &CIMOMSetupHtmlHelper::submitCertPage,
               [](Page& p, CIMOMSetupHtmlHelper& helper, std::ostringstream& body) {
                   requirePem(p.fields[F_CERTIFICATE], "CIMOMSetup::_submitCertifcatePage");
                   WXNSSLKeyTool::instance()->importSignedCsr(p.certificate());
                   helper.displayMessage(
                       body, p.text("ENUM_LANG_CERT_IMPORT_SUCCESS",
                                    "Your certificate has been successfully imported."));
               });
}

void CIMOMSetup::_importCAfile(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                               const WXNString& url, bool isPPP)
{
    actionPage(ostr, request, url, isPPP, CA_IMPORT, &noCertificateField,
               &CIMOMSetupHtmlHelper::importCAfile,
               [](Page& p, CIMOMSetupHtmlHelper& helper, std::ostringstream& body) {
                   requirePem(p.fields[F_CERTIFICATE], "CIMOMSetup::_importCAfile");
                   if (SslSettings().caStoreFile().isNull())
                       throw UtilityException("CIMOMSetup::_importCAfile", NO_CA_FILE_TEXT, NO_CA_FILE);
                   WXNSSLKeyTool::instance()->setCA(p.certificate());
                   helper.displayMessage(body, p.text("ENUM_LANG_CERT_IMPORT_SUCCESS",
                                                      "Your CA certificate file has been "
                                                      "successfully imported."));
               });
}

}  // namespace qumo
