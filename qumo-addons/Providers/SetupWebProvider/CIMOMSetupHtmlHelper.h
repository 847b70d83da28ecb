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
    CIMOMSetupHtmlHelper(const WXNString& securityToken, const WXNString& language);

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

private:
    CIMOMSetupHtmlHelper(const CIMOMSetupHtmlHelper&) = delete;
    CIMOMSetupHtmlHelper& operator=(const CIMOMSetupHtmlHelper&) = delete;

    WXNString _securityToken;
    WXNString _language;
};

}  // namespace qumo

#endif
