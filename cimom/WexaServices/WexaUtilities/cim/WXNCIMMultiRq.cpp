#include "WXNCIMMultiRq.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMMessage.h"
#include "WXNCIMStrings.h"

WXNCIMMultiRq::WXNCIMMultiRq(WXNSAX& sax, WXNCIMMessage& message) : _sax(sax), _message(message)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMMultiRq::~WXNCIMMultiRq() {}

bool WXNCIMMultiRq::processStartElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLEREQ))
        _message.addSimpleRequest(WXNSmrPtr<WXNCIMSimpleRq>(new WXNCIMSimpleRq(_sax, *this)));
    return true;
}

bool WXNCIMMultiRq::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::MULTIREQ))
        WXNCIMHandOver::giveBack(_sax, _message);
    return true;
}

bool WXNCIMMultiRq::processBody(const WXNString&)
{
    return true;
}
