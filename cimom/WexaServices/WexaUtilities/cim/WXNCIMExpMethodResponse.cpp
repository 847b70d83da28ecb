#include "WXNCIMExpMethodResponse.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMSimpleExpRsp.h"
#include "WXNCIMStrings.h"

WXNCIMExpMethodResponse::WXNCIMExpMethodResponse(WXNSAX& sax, WXNCIMSimpleExpRsp& parent, const WXNString& name)
    : _methodName(name), _response(parent), _sax(sax)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMExpMethodResponse::~WXNCIMExpMethodResponse() {}

bool WXNCIMExpMethodResponse::processStartElement(const WXNString& elementName,
                                                  const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::IRETURNVALUE) || H::is(elementName, WXNCIMStrings::RETURNVALUE)) {
        // Always intrinsic: an export answer never derives a value from named instances.
        WXNString type = H::attribute(attributes, WXNCIMStrings::TYPE);
        _returnValuePtr = new WXNCIMReturnValue(_sax, *this, *this, true, type);
    } else if (H::is(elementName, WXNCIMStrings::CIMERROR)) {
        _errorPtr = new WXNCIMError(_sax, *this, *this);
    }
    return true;
}

bool WXNCIMExpMethodResponse::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::EXPMETHODRESPONSE))
        WXNCIMHandOver::giveBack(_sax, _response);
    return true;
}

bool WXNCIMExpMethodResponse::processBody(const WXNString&)
{
    return true;
}
