#include "WXNCIMMethodResponse.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleRsp.h"
#include "WXNCIMStrings.h"

WXNCIMMethodResponse::WXNCIMMethodResponse(WXNSAX& sax, WXNCIMSimpleRsp& parent, bool isIntrinsic,
                                           const WXNString& name)
    : _isIntrinsic(isIntrinsic), _methodName(name), _response(parent), _sax(sax)
{
    WXNCIMHandOver::takeOver(_sax, *this);
}

WXNCIMMethodResponse::~WXNCIMMethodResponse() {}

bool WXNCIMMethodResponse::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::IRETURNVALUE) || H::is(elementName, WXNCIMStrings::RETURNVALUE)) {
        WXNString type = H::attribute(attributes, WXNCIMStrings::TYPE);
        _returnValuePtr = new WXNCIMReturnValue(_sax, *this, *this, _isIntrinsic, type);
    } else if (H::is(elementName, WXNCIMStrings::CIMERROR)) {
        _errorPtr = new WXNCIMError(_sax, *this, *this);
    } else if (H::is(elementName, WXNCIMStrings::PARAMVALUE)) {
        WXNString name = H::attribute(attributes, WXNCIMStrings::NAME);
        WXNString type = H::attribute(attributes, WXNCIMStrings::TYPE);
        WXNString embedded = H::attribute(attributes, WXNCIMStrings::EMBEDDEDOBJECT);
        WXNSmrPtr<WXNCIMParamValue> param(
            new WXNCIMParamValue(_sax, *this, name, type, embedded, false, false));
        WXNSmrPtr<IWexaActualParameter> asParameter;
        CopySmrPtr(asParameter, param);
        if (_outParameters.IsNull())
            _outParameters = new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >();
        _outParameters->prepend(asParameter);
    }
    return true;
}

bool WXNCIMMethodResponse::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::IMETHODRESPONSE) ||
        WXNCIMHandOver::is(elementName, WXNCIMStrings::METHODRESPONSE))
        WXNCIMHandOver::giveBack(_sax, _response, _response);
    return true;
}

bool WXNCIMMethodResponse::processBody(const WXNString&)
{
    return true;
}
