#include "WXNCIMParser.h"

#include "WXNCIMMessage.h"
#include "WXNCIMReadSupport.h"
#include "WXNLog.h"
#include "WXNSAX.h"

using WXNCIMReadSupport::logParseError;

WXNCIMParser::WXNCIMParser() {}

WXNCIMParser::~WXNCIMParser() {}

WXNSmrPtr<WXNCIMMessage> WXNCIMParser::parse(std::istream& in)
{
    WXNSAX sax(in);
    sax.setStartElementHandler(*this);
    sax.setBodyHandler(*this);
    try {
        sax.parse();
    } catch (const WXNXMLError& e) {
        logParseError(WXNString("Parse exception: ") + e.GetErrorMessage());
    }
    return WXNSmrPtr<WXNCIMMessage>();
}

bool WXNCIMParser::processElement(const WXNString&, const WXNXMLAttributeList&)
{
    return false;
}

bool WXNCIMParser::processBody(const WXNString&)
{
    return false;
}
