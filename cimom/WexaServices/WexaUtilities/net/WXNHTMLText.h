#ifndef WXN_HTML_TEXT_H
#define WXN_HTML_TEXT_H

#include <string>

#include "WXNString.h"

// Text for the server's HTML status pages, which show values that clients
// chose (keys, host names, filter texts).
class WXNHTMLText {
public:
    // The five characters with a meaning in HTML written as references, and
    // control characters as numeric references; everything else copied.
    static std::string escape(const WXNString& text);

private:
    WXNHTMLText() = delete;
};

#endif
