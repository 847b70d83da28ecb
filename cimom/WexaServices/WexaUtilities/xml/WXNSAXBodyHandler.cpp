#include "WXNSAXBodyHandler.h"

WXNSAXBodyHandler::~WXNSAXBodyHandler() {}

bool WXNSAXBodyHandler::processBody(const WXNString&)
{
    return false;
}

bool WXNSAXBodyHandler::wantsUntrimmedText() const
{
    return false;
}

bool WXNSAXBodyHandler::wantsUntrimmedTextOf(const WXNString&) const
{
    return wantsUntrimmedText();
}
