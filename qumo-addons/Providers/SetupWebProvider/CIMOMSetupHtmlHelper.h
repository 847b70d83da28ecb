// qumo::CIMOMSetupHtmlHelper: the widgets of one setup page (forms with
// the hidden session fields, menu items, messages, input rows, text
// areas). A page makes one on its stack; it holds the form token and the
// language of that page. Values from the request are escaped here; page
// texts (labels, descriptions, messages) are written as they stand.
#ifndef QUMO_CIMOM_SETUP_HTML_HELPER_H
#define QUMO_CIMOM_SETUP_HTML_HELPER_H

#include <cstdint>
#include <sstream>

#include "WXNSecureBuffer.h"
#include "WXNString.h"

namespace qumo {

class CIMOMSetupHtmlHelper {
public:
    // site: the path of the site whose pages the forms post to.
    CIMOMSetupHtmlHelper(const WXNString& securityToken, const WXNString& language,
                         const WXNString& site = "/qumosetup");

    WXNString _tr(const WXNString& key, const WXNString& english) const;
    void hiddenFields(std::ostringstream& buffer) const;
    void postForm(std::ostringstream& buffer, const WXNString& action,
                  const WXNString& submitLabel, const WXNString& submitAttributes) const;
    void menuItem(std::ostringstream& buffer, const WXNString& action,
                  const WXNString& description, const WXNString& submitLabel) const;
    void displayError(std::ostringstream& buffer, const WXNString& text) const;
    void displayMessage(std::ostringstream& buffer, const WXNString& text) const;
    // A size or maximum length of 0 writes no such attribute.
    void _trInput(std::ostringstream& buffer, const WXNString& label, const WXNString& name,
                  const WXNString& value, uint32_t size, uint32_t maxLength) const;
    WXNString _wikiLink(const WXNString& text, const WXNString& url) const;
    void textArea(std::ostringstream& buffer, const WXNString& name,
                  const WXNSecureBuffer& data) const;

    // The certificate pages' option lists, forms and views.
    void manageCertificatesPage(std::ostringstream& buffer) const;
    void qeManageCertificatesPage(std::ostringstream& buffer) const;
    void createCsrPage(std::ostringstream& buffer) const;
    void createCrtPage(std::ostringstream& buffer) const;
    void viewCsrPage(std::ostringstream& buffer, const WXNSecureBuffer& request) const;
    void viewCrtPage(std::ostringstream& buffer, const WXNSecureBuffer& certificate) const;
    void submitCertPage(std::ostringstream& buffer) const;
    void importCAfile(std::ostringstream& buffer) const;

private:
    CIMOMSetupHtmlHelper(const CIMOMSetupHtmlHelper&) = delete;
    CIMOMSetupHtmlHelper& operator=(const CIMOMSetupHtmlHelper&) = delete;

    // The signed-certificate steps; step 0 highlights none.
    void _csrText(std::ostringstream& buffer, unsigned int highlight) const;
    void _csrStep(std::ostringstream& buffer, const WXNString& text, bool highlight) const;
    void _optionBlock(std::ostringstream& buffer, const WXNString& heading,
                      const WXNString& description, const WXNString& action,
                      const WXNString& button) const;
    void _createForm(std::ostringstream& buffer, bool selfSigned) const;
    void _referenceLink(std::ostringstream& buffer, const char* textKey, const char* text,
                        const char* addressKey, const char* address) const;

    WXNString _securityToken;
    WXNString _language;
    WXNString _site;
};

}  // namespace qumo

#endif
