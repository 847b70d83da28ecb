// Callback interface for the character data of an element, driven by WXNSAX:
// each element's own text arrives once, trimmed, just before its end.
#ifndef WXN_SAX_BODY_HANDLER_H
#define WXN_SAX_BODY_HANDLER_H

#include "WXNString.h"

class WXNSAXBodyHandler
{
public:
    virtual ~WXNSAXBodyHandler();
    virtual bool processBody(const WXNString& text);
};

#endif
