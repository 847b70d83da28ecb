// WXNCIMParser: checks that a document is well-formed XML without building
// anything. The message constructors are the reading path; this is only a
// syntax check. One thread per parser.
#ifndef WXN_CIM_PARSER_H
#define WXN_CIM_PARSER_H

#include <istream>

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNCIMMessage;

class WXNCIMParser : public WXNSAXBodyHandler, public WXNSAXElementHandler
{
public:
    WXNCIMParser();
    ~WXNCIMParser() override;

    // Always null; a syntax error is logged, not thrown.
    WXNSmrPtr<WXNCIMMessage> parse(std::istream& in);

    bool processElement(const WXNString& elementName, const WXNXMLAttributeList& attributes);
    bool processBody(const WXNString& body) override;

private:
    WXNCIMParser(const WXNCIMParser&);
    WXNCIMParser& operator=(const WXNCIMParser&);
};

#endif
