// WXNCIMMethodResponse: reads METHODRESPONSE or IMETHODRESPONSE: the return
// value, an ERROR and the output parameters (newest first). One thread.
#ifndef WXN_CIM_METHOD_RESPONSE_H
#define WXN_CIM_METHOD_RESPONSE_H

#include "IWexaActualParameter.h"
#include "WXNCIMError.h"
#include "WXNCIMReturnValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMSimpleRsp;

class WXNCIMMethodResponse : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > OutParameterListPtr;

    WXNCIMMethodResponse(WXNSAX& sax, WXNCIMSimpleRsp& parent, bool isIntrinsic, const WXNString& name);
    ~WXNCIMMethodResponse() override;

    bool isIntrinsic() const { return _isIntrinsic; }
    const WXNString& getMethodName() const { return _methodName; }
    WXNSmrPtr<WXNCIMReturnValue> getReturnValue() const { return _returnValuePtr; }
    WXNSmrPtr<WXNCIMError> getError() const { return _errorPtr; }
    // Reverse document order; null when there were none.
    OutParameterListPtr getOutParameters() const { return _outParameters; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMMethodResponse(const WXNCIMMethodResponse&);
    WXNCIMMethodResponse& operator=(const WXNCIMMethodResponse&);

    bool _isIntrinsic;
    WXNString _methodName;
    WXNSmrPtr<WXNCIMReturnValue> _returnValuePtr;
    WXNSmrPtr<WXNCIMError> _errorPtr;
    OutParameterListPtr _outParameters;
    WXNCIMSimpleRsp& _response;
    WXNSAX& _sax;
};

#endif
