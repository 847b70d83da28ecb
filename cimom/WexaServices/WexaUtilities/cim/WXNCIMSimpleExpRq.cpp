#include "WXNCIMSimpleExpRq.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

WXNCIMSimpleExpRq::WXNCIMSimpleExpRq(WXNSAX& sax, WXNSAXElementHandler& parent)
    : _sax(sax), _elementHandler(parent)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMSimpleExpRq::~WXNCIMSimpleExpRq() {}

bool WXNCIMSimpleExpRq::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    bool intrinsic = H::is(elementName, WXNCIMStrings::EXPMETHODCALL);
    if (intrinsic || H::is(elementName, WXNCIMStrings::METHODCALL)) {
        _methodCall = new WXNCIMMethodCall(_sax, this, intrinsic, H::attribute(attributes, WXNCIMStrings::NAME));
    }
    return true;
}

bool WXNCIMSimpleExpRq::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLEEXPREQ))
        WXNCIMHandOver::giveBack(_sax, _elementHandler);
    return true;
}

bool WXNCIMSimpleExpRq::processBody(const WXNString&)
{
    return true;
}
