// The bodies of the certificate pages: the option lists, the steps of the
// signed-certificate path, the request and certificate forms, the views of
// a new request or certificate and the two import forms.
#include "CIMOMSetupHtmlHelper.h"

#include "CIMUtil.h"
#include "QumoConfigSecurity.h"
#include "SetupWebForm.h"
#include "WXNNetUtil.h"
#include "WXNSSLKeyTool.h"

namespace qumo {

namespace {

const char* const WIKI_CSR = "https://en.wikipedia.org/wiki/Certificate_signing_request";
const char* const WIKI_X509 = "https://en.wikipedia.org/wiki/X.509";
const char* const WIKI_PKCS = "https://en.wikipedia.org/wiki/PKCS";
const char* const WIKI_PEM = "https://en.wikipedia.org/wiki/Privacy-Enhanced_Mail";

struct InputRow {
    const char* name;
    const char* labelKey;
    const char* label;
    uint32_t size;
    uint32_t maxLength;
};

const InputRow SUBJECT_ROWS[] = {
    {"CN", "ENUM_LANG_CERT_SUBJECT_CN", "Common Name <i>(semicolon separated list)</i>: ", 25,
     256},
    {"C", "ENUM_LANG_CERT_SUBJECT_C", "Country Name (2 letter code): ", 2, 2},
    {"ST", "ENUM_LANG_CERT_SUBJECT_ST", "State or Province Name: ", 25, 128},
    {"L", "ENUM_LANG_CERT_SUBJECT_L", "Locality Name: ", 25, 128},
    {"O", "ENUM_LANG_CERT_SUBJECT_O", "Organization Name: ", 25, 64},
    {"OU", "ENUM_LANG_CERT_SUBJECT_OU", "Organizational Unit Name: ", 25, 64},
    {"E", "ENUM_LANG_CERT_SUBJECT_EMAIL", "Email Address: ", 25, 255},
};

const char* const TABLE_START =
    "<table align=\"Center\" cellspacing=\"5\">\n  <tr><td colspan=\"2\" align=\"left\">\n";
const char* const TABLE_FIRST_ROW_END = "  </td></tr>\n";

WXNString localHostName()
{
    try {
        return WXNNetUtil::getLocalHostName();
    } catch (...) {
        // The form is still shown, with an empty common name.
        return WXNString();
    }
}

}  // namespace

void CIMOMSetupHtmlHelper::_referenceLink(std::ostringstream& buffer, const char* textKey,
                                          const char* text, const char* addressKey,
                                          const char* address) const
{
    buffer << _wikiLink(_tr(textKey, text), _tr(addressKey, address)) << "<br>\n";
}

void CIMOMSetupHtmlHelper::_csrStep(std::ostringstream& buffer, const WXNString& text,
                                    bool highlight) const
{
    buffer << "&nbsp;&nbsp;&nbsp ";
    if (highlight)
        buffer << "<font color=\"#8866EC\">" << text << "</font>";
    else
        buffer << text;
    buffer << "<br>\n";
}

void CIMOMSetupHtmlHelper::_csrText(std::ostringstream& buffer, unsigned int highlight) const
{
    static const struct {
        const char* key;
        const char* text;
    } steps[] = {
        {"ENUM_LANG_CERT_CSR_STEP_1", "1. Generate a Certificate Signing Request."},
        {"ENUM_LANG_CERT_CSR_STEP_2",
         "2. Export the PKCS#10 formatted Certificate Signing Request."},
        {"ENUM_LANG_CERT_CSR_STEP_3",
         "3. Get Certificate Signing Request signed by your Certificate Authority (CA)."},
        {"ENUM_LANG_CERT_CSR_STEP_4", "4. Import the signed certificate as PEM data."},
    };
    buffer << _tr("ENUM_LANG_CERT_CSR_TEXT", "<b>Option #1: Signed Certificate</b>")
           << "<br> <br>\n"
           << _tr("ENUM_LANG_CERT_CSR_DESCRIPTION",
                  "Sign a QUMO generated Certificate Signing Request (CSR).")
           << "<br>\n";
    unsigned int number = 1;
    for (const auto& step : steps)
        _csrStep(buffer, _tr(step.key, step.text), number++ == highlight);
}

void CIMOMSetupHtmlHelper::_optionBlock(std::ostringstream& buffer, const WXNString& heading,
                                        const WXNString& description, const WXNString& action,
                                        const WXNString& button) const
{
    buffer << "<hr>\n"
           << "<table width=\"700\" cellspacing=\"10\">\n"
           << "  <tr><td></td></tr>\n"
           << "  <tr><td>" << heading << "<br> <br>" << description << "<br></td></tr>\n"
           << "  <tr><td align=\"Center\">\n";
    postForm(buffer, action, button, WXNString());
    buffer << "  </td></tr>\n"
           << "</table>\n";
}

void CIMOMSetupHtmlHelper::manageCertificatesPage(std::ostringstream& buffer) const
{
    buffer << "<hr>\n"
           << "<table align=\"Center\" cellspacing=\"10\">\n"
           << "  <tr><td>\n";
    _csrText(buffer, 0);
    _referenceLink(buffer, "ENUM_LANG_CERT_CSR", "Certificate Signing Requests",
                   "ENUM_LANG_WIKI_CSR", WIKI_CSR);
    buffer << "  </td></tr>\n"
           << "  <tr><td align=\"Center\">\n";
    postForm(buffer, _site + "/generateCsr",
             _tr("ENUM_LANG_CERT_CSR_GENERATE", "Generate a Certificate Signing Request"),
             WXNString());
    postForm(buffer, _site + "/submitCertificate",
             _tr("ENUM_LANG_CERT_CSR_IMPORT", "Import Signed Certificate"), WXNString());
    buffer << "  </td></tr>\n"
           << "</table>\n";
    _optionBlock(buffer,
                 _tr("ENUM_LANG_CERT_SELF_SIGNED_HEADING",
                     "<b>Option #2: Self Signed Certificate</b>"),
                 _tr("ENUM_LANG_CERT_SELF_SIGNED_TEXT",
                     "Select this option to auto generate a self-signed certificate. A newly "
                     "generated self-signed certificate will replace the currently used one. "
                     "The certificate's Subject information will contain the defaults."),
                 _site + "/selfSignedCertificate",
                 _tr("ENUM_LANG_CERT_SELF_SIGNED_GENERATE", "Generate a Self-Signed Certificate"));
    _optionBlock(buffer, _tr("ENUM_LANG_CA_TEXT", "<b>Option #3: Import CA certificate file</b>"),
                 _tr("ENUM_LANG_CA_FILE_TEXT",
                     "Select this option to import the CA certificate file (as PEM data)."),
                 _site + "/importCAfile",
                 _tr("ENUM_LANG_CA_IMPORT", "Import CA certificate file"));
    // The administration site's menu leads here only: its store pages too,
    // where the configured security manager keeps a store.
    if (_site.compareTo("/QumoConfig", 0) == 0 && !webform::managerLacks("listCertificates"))
        qeManageCertificatesPage(buffer);
}

void CIMOMSetupHtmlHelper::qeManageCertificatesPage(std::ostringstream& buffer) const
{
    if (webform::managerLacks("listCertificates")) {
        buffer << "<hr>\n<p>" << securitypages::StoreMissing << "</p>\n";
        return;
    }
    static const struct {
        const char* headingKey;
        const char* heading;
        const char* descriptionKey;
        const char* description;
        const char* buttonKey;
        const char* button;
        const char* action;
    } options[] = {
        {"ENUM_LANG_CERT_ADD_TEXT", "<b>Option #4: Add Certificate to the Certificate Store</b>",
         "ENUM_LANG_CERT_ADD_CERT_TEXT",
         "Select this option to add a certificate to the certificate store database.",
         "ENUM_LANG_CERT_ADD_CERT_EXECUTE", "Add Certificate to the Certificate Store",
         "/QumoConfig/AddCertificatePage"},
        {"ENUM_LANG_CERT_REMOVE_TEXT",
         "<b>Option #5: Remove Certificate from the Certificate Store</b>",
         "ENUM_LANG_CERT_REMOVE_CERT_TEXT",
         "Select this option to remove a certificate from the certificate store database.",
         "ENUM_LANG_CERT_REMOVE_CERT_EXECUTE", "Remove Certificate from the Certificate Store",
         "/QumoConfig/RemoveCertificatePage"},
        {"ENUM_LANG_CERT_TRUSTED_TEXT", "<b>Option #6: Mark Certificate as Trusted/Untrusted</b>",
         "ENUM_LANG_CERT_TRUSTED_UNTRUSTED_TEXT",
         "Select this option to mark a certificate as trusted/untrusted in the cert store "
         "database.",
         "ENUM_LANG_CERT_TRUSTED_EXECUTE", "Mark Certificate as Trusted/Untrusted",
         "/QumoConfig/MarkCertificateTrustedPage"},
        {"ENUM_LANG_CERT_PURPOSE_TEXT", "<b>Option #7: Assign Purpose to Certificate</b>",
         "ENUM_LANG_CERT_ASSIGN_PURPOSE_CERT_TEXT",
         "Select this option to assign a purpose to a certificate in the cert store database.",
         "ENUM_LANG_CERT_PURPOSE_EXECUTE", "Assign Purpose to Certificate",
         "/QumoConfig/AssignCertificatePurposePage"},
    };
    for (const auto& o : options)
        _optionBlock(buffer, _tr(o.headingKey, o.heading), _tr(o.descriptionKey, o.description),
                     o.action, _tr(o.buttonKey, o.button));
}

void CIMOMSetupHtmlHelper::_createForm(std::ostringstream& buffer, bool selfSigned) const
{
    buffer << "<form method=\"POST\" action=\""
           << _site << (selfSigned ? "/selfSignedCertificate" : "/generateCsr") << "\""
           // The new key pair replaces the one in use for good: asked first.
           << (selfSigned ? " onsubmit=\"return confirm('Replace the certificate and the key in use by a new "
                            "self-signed certificate?')\""
                          : "")
           << ">\n"
           << TABLE_START;
    if (!selfSigned)
        _csrText(buffer, 1);
    _referenceLink(buffer, "ENUM_LANG_CERT_CSR_SUBJECT", "X.509 Subject fields",
                   "ENUM_LANG_WIKI_X509", WIKI_X509);
    buffer << TABLE_FIRST_ROW_END << "  <tr><td colspan=\"2\" align=\"Center\"></td></tr>\n";
    for (const InputRow& row : SUBJECT_ROWS)
        _trInput(buffer, _tr(row.labelKey, row.label), row.name,
                 row.name[0] == 'C' && row.name[1] == 'N' ? localHostName() : WXNString(),
                 row.size, row.maxLength);
    if (selfSigned)
        _trInput(buffer, _tr("ENUM_LANG_CERT_SERIAL_NUMBER", "Serial Number: "), "Serial Number",
                 "0", 25, 66);
    buffer << "  <tr><td colspan=\"2\" align=\"Center\"><input type=\"submit\" value=\""
           << (selfSigned ? _tr("ENUM_LANG_CERT_SELF_SIGNED_GENERATE",
                                "Generate a Self-Signed Certificate")
                          : _tr("ENUM_LANG_CERT_CSR_GENERATE",
                                "Generate a Certificate Signing Request"))
           << "\"></td></tr>\n"
           << "</table>\n";
    hiddenFields(buffer);
    buffer << "</form>\n";
}

void CIMOMSetupHtmlHelper::createCsrPage(std::ostringstream& buffer) const
{
    _createForm(buffer, false);
}

void CIMOMSetupHtmlHelper::createCrtPage(std::ostringstream& buffer) const
{
    _createForm(buffer, true);
}

void CIMOMSetupHtmlHelper::viewCsrPage(std::ostringstream& buffer,
                                       const WXNSecureBuffer& request) const
{
    buffer << TABLE_START;
    _csrText(buffer, 2);
    _referenceLink(buffer, "ENUM_LANG_CERT_PKCS10", "PKCS#10", "ENUM_LANG_WIKI_PKCS", WIKI_PKCS);
    buffer << TABLE_FIRST_ROW_END << "</table>\n";
    textArea(buffer, "CSR", request);
    // The session travels in its cookie; the form value stays out of
    // addresses, where history and referrers would keep it.
    buffer << "<a href=\"" << _site << "/submitCertificate?Language="
           << CIMUtil::xmlEncode(_language) << "\">"
           << _tr("ENUM_LANG_CERT_CSR_SUBMIT_LINK", "Continue submit the signed certificate")
           << "</a><br>\n";
}

void CIMOMSetupHtmlHelper::viewCrtPage(std::ostringstream& buffer,
                                       const WXNSecureBuffer& certificate) const
{
    buffer << TABLE_START;
    _referenceLink(buffer, "ENUM_LANG_CERT_X509", "X509", "ENUM_LANG_WIKI_X509", WIKI_X509);
    buffer << TABLE_FIRST_ROW_END << "</table>\n";
    textArea(buffer, "CRT", certificate);
}

void CIMOMSetupHtmlHelper::submitCertPage(std::ostringstream& buffer) const
{
    buffer << TABLE_START;
    _csrText(buffer, 4);
    _referenceLink(buffer, "ENUM_LANG_CERT_PEM_FORMAT", "PEM format", "ENUM_LANG_WIKI_PEM",
                   WIKI_PEM);
    buffer << TABLE_FIRST_ROW_END << "</table>\n"
           << "<form method=\"POST\" action=\"" << _site << "/submitCertificate\">\n";
    textArea(buffer, "Certificate", WXNSecureBuffer());
    hiddenFields(buffer);
    buffer << "<br>\n<input type=\"submit\" value=\""
           << _tr("ENUM_LANG_CERT_CSR_SUBMIT", "Submit the Certificate") << "\">\n"
           << "</form>\n";
}

void CIMOMSetupHtmlHelper::importCAfile(std::ostringstream& buffer) const
{
    buffer << TABLE_START;
    _referenceLink(buffer, "ENUM_LANG_CA_PEM_FORMAT", "PEM format", "ENUM_LANG_WIKI_PEM",
                   WIKI_PEM);
    buffer << TABLE_FIRST_ROW_END << "</table>\n"
           << "<form method=\"POST\" action=\"" << _site << "/importCAfile\">\n";
    textArea(buffer, "Certificate", WXNSSLKeyTool::instance()->getCA());
    hiddenFields(buffer);
    buffer << "<br>\n<input type=\"submit\" value=\""
           << _tr("ENUM_LANG_CA_SUBMIT", "Submit the Certificate") << "\">\n"
           << "</form>\n";
}

}  // namespace qumo
