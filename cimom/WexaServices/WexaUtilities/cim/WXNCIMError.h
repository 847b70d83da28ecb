// WXNCIMError: reads the ERROR element of a response: its status code and
// description. Child elements (error instances) are not read. One thread.
#ifndef WXN_CIM_ERROR_H
#define WXN_CIM_ERROR_H

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"

class WXNCIMError : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    WXNCIMError(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody);
    ~WXNCIMError() override;

    // -1 until the ERROR end tag has been read.
    int getCode() const { return _code; }
    WXNString getDescription() const { return _description; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMError(const WXNCIMError&);
    WXNCIMError& operator=(const WXNCIMError&);

    int _code;
    WXNString _description;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
};

#endif
