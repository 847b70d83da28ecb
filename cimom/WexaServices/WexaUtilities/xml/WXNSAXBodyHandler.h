// Callback interface for the character data of an element, driven by WXNSAX:
// each element's own text arrives once, just before its end. By default it
// arrives trimmed of blanks, tabs and line feeds at both ends, and not at all
// when nothing remains; a handler that must keep every character asks for
// the text as read instead.
#ifndef WXN_SAX_BODY_HANDLER_H
#define WXN_SAX_BODY_HANDLER_H

#include "WXNString.h"

class WXNSAXBodyHandler
{
public:
    virtual ~WXNSAXBodyHandler();
    virtual bool processBody(const WXNString& text);
    // True: processBody gets the element's text exactly as read, blanks
    // included, whenever the element has any text at all. Asked at each
    // element's end. The default keeps the trimmed form.
    virtual bool wantsUntrimmedText() const;
    // The same asked for one element by name, for handlers that keep the
    // text of some elements only. The default asks the form above.
    virtual bool wantsUntrimmedTextOf(const WXNString& elementName) const;
};

#endif
