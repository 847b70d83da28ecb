#include "WXNCIMParser.h"

#include "WXNCIMMessage.h"
#include "WXNLog.h"

namespace {

// A process without a server log (a tool, a test) still gets its answer.
void logParseError(const WXNString& text)
{
    try {
        WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
    }
}

}  // namespace
#include "WXNSAX.h"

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
