#include "WXNSAXElementHandler.h"

WXNSAXElementHandler::~WXNSAXElementHandler() {}

bool WXNSAXElementHandler::processStartElement(const WXNString&, const WXNXMLAttributeList&)
{
    return false;
}

bool WXNSAXElementHandler::processEndElement(const WXNString&, const WXNXMLAttributeList&)
{
    return false;
}
