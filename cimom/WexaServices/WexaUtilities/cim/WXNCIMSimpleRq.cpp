#include "WXNCIMSimpleRq.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

WXNCIMSimpleRq::WXNCIMSimpleRq(WXNSAX& sax, WXNSAXElementHandler& parent)
    : _sax(sax), _elementHandler(parent), isPartOfMultiRequest(false)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMSimpleRq::~WXNCIMSimpleRq() {}

bool WXNCIMSimpleRq::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    bool intrinsic = H::is(elementName, WXNCIMStrings::IMETHODCALL);
    if (intrinsic || H::is(elementName, WXNCIMStrings::METHODCALL)) {
        _methodCall = new WXNCIMMethodCall(_sax, this, intrinsic, H::attribute(attributes, WXNCIMStrings::NAME));
    }
    return true;
}

bool WXNCIMSimpleRq::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLEREQ))
        WXNCIMHandOver::giveBack(_sax, _elementHandler);
    return true;
}

bool WXNCIMSimpleRq::processBody(const WXNString&)
{
    return true;
}
