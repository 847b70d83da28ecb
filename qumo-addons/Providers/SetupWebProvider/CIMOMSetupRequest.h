// qumo::CIMOMSetupRequest: what a setup page reads of its request: the
// fields it names, its language (empty: the English texts) and the web
// session of the request's cookie with that session's form value.
#ifndef QUMO_CIMOM_SETUP_REQUEST_H
#define QUMO_CIMOM_SETUP_REQUEST_H

#include <sstream>

#include "WXNString.h"
#include "WXNValSlist.h"

class CIMOMI18N;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

struct CIMOMSetupRequest {
    // names ends with an empty name; "Language" is read after them.
    CIMOMSetupRequest(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request, const WXNString& url,
                      const WXNString* names);

    // The English text, or the key's text in the chosen language.
    WXNString text(const char* key, const char* english) const;
    // The setup site's access check; false when it refused.
    bool access(bool isPPP);
    // Only a form that this session posted changes anything.
    bool mayChange() const;
    // The hidden "SecurityToken" and "Language" fields of a form.
    void hidden(std::ostringstream& page) const;
    void helpLink(std::ostream& page) const;
    void send(const std::string& page) const;

    WXNGenericHTTPOStream& ostr;
    WXNHTTPRequest& request;
    const WXNString& url;
    CIMOMI18N& table;
    WXNValSlist<WXNString> fields;
    WXNString language;
    bool defaultLanguage;
    WXNString session;
    WXNString formValue;
};

}  // namespace qumo

#endif
