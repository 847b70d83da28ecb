// Callback interface for the start and end of elements, driven by WXNSAX.
// The bool results are not read by the facade; a handler fails by throwing.
#ifndef WXN_SAX_ELEMENT_HANDLER_H
#define WXN_SAX_ELEMENT_HANDLER_H

#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNSAXElementHandler
{
public:
    virtual ~WXNSAXElementHandler() = 0;
    virtual bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes);
    virtual bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes);
};

#endif
