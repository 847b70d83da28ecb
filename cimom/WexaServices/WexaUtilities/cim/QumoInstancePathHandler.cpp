#include "QumoInstancePathHandler.h"

#include "WXNCIMInstanceName.h"

namespace qumo {

QumoInstancePathHandler::QumoInstancePathHandler(WXNSAX& sax) : sax(&sax)
{
    sax.setBodyHandler(*this);
    sax.setStartElementHandler(*this);
    sax.setEndElementHandler(*this);
}

QumoInstancePathHandler::~QumoInstancePathHandler() {}

bool QumoInstancePathHandler::processStartElement(const WXNString& /*elementName*/,
                                                  const WXNXMLAttributeList& /*attributes*/)
{
    // The triggering element is only a wrapper; the reader takes what follows.
    instanceName = new WXNCIMInstanceName(*sax, *this, *this, WXNString());
    return true;
}

bool QumoInstancePathHandler::processEndElement(const WXNString& /*elementName*/,
                                                const WXNXMLAttributeList& /*attributes*/)
{
    return true;
}

WXNSmrPtr<IWexaInstanceName> QumoInstancePathHandler::getInstanceName() const
{
    return instanceName;
}

}  // namespace qumo
