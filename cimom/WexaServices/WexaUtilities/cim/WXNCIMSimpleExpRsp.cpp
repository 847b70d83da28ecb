#include "WXNCIMSimpleExpRsp.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

WXNCIMSimpleExpRsp::WXNCIMSimpleExpRsp(WXNSAX& sax, WXNSAXElementHandler& parent)
    : _sax(sax), _elementHandler(parent)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMSimpleExpRsp::~WXNCIMSimpleExpRsp() {}

bool WXNCIMSimpleExpRsp::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::EXPMETHODRESPONSE)) {
        if (!_methodResponse.IsNull())
            _replaced.append(_methodResponse);
        _methodResponse = new WXNCIMExpMethodResponse(_sax, *this, H::attribute(attributes, WXNCIMStrings::NAME));
        H::takeOver(_sax, *_methodResponse);
    }
    return true;
}

bool WXNCIMSimpleExpRsp::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::SIMPLEEXPRSP))
        WXNCIMHandOver::giveBack(_sax, _elementHandler);
    return true;
}

bool WXNCIMSimpleExpRsp::processBody(const WXNString&)
{
    return true;
}
