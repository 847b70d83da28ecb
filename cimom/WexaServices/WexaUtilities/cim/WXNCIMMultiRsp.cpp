#include "WXNCIMMultiRsp.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMMessage.h"
#include "WXNCIMStrings.h"

WXNCIMMultiRsp::WXNCIMMultiRsp(WXNSAX& sax, WXNCIMMessage& message) : _sax(sax), _message(message)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMMultiRsp::~WXNCIMMultiRsp() {}

bool WXNCIMMultiRsp::processStartElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLERSP))
        _message.addSimpleResponse(WXNSmrPtr<WXNCIMSimpleRsp>(new WXNCIMSimpleRsp(_sax, *this)));
    return true;
}

bool WXNCIMMultiRsp::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::MULTIRSP))
        WXNCIMHandOver::giveBack(_sax, _message);
    return true;
}

bool WXNCIMMultiRsp::processBody(const WXNString&)
{
    return true;
}
