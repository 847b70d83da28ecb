#include "WXNCIMSimpleRsp.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

WXNCIMSimpleRsp::WXNCIMSimpleRsp(WXNSAX& sax, WXNSAXElementHandler& parent) : _sax(sax), _elementHandler(parent)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMSimpleRsp::~WXNCIMSimpleRsp() {}

bool WXNCIMSimpleRsp::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::IMETHODRESPONSE)) {
        _methodResponse = new WXNCIMMethodResponse(_sax, *this, true, H::attribute(attributes, WXNCIMStrings::NAME));
    } else if (H::is(elementName, WXNCIMStrings::METHODRESPONSE)) {
        _methodResponse = new WXNCIMMethodResponse(_sax, *this, false, H::attribute(attributes, WXNCIMStrings::NAME));
        // Text inside an extrinsic response must not reach an outer handler.
        H::takeOver(_sax, *_methodResponse, *this);
    }
    return true;
}

bool WXNCIMSimpleRsp::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLERSP))
        WXNCIMHandOver::giveBack(_sax, _elementHandler);
    return true;
}

bool WXNCIMSimpleRsp::processBody(const WXNString&)
{
    return true;
}
