// WXNCIMExpMethodResponse: reads EXPMETHODRESPONSE: its return value or
// ERROR. Output parameters are not read. One thread.
#ifndef WXN_CIM_EXP_METHOD_RESPONSE_H
#define WXN_CIM_EXP_METHOD_RESPONSE_H

#include "IWexaActualParameter.h"
#include "WXNCIMError.h"
#include "WXNCIMReturnValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMSimpleExpRsp;

class WXNCIMExpMethodResponse : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > OutParameterListPtr;

    WXNCIMExpMethodResponse(WXNSAX& sax, WXNCIMSimpleExpRsp& parent, const WXNString& name);
    ~WXNCIMExpMethodResponse() override;

    const WXNString& getMethodName() const { return _methodName; }
    WXNSmrPtr<WXNCIMReturnValue> getReturnValue() const { return _returnValuePtr; }
    WXNSmrPtr<WXNCIMError> getError() const { return _errorPtr; }
    // Always null: an export response carries no output parameters here.
    OutParameterListPtr getOutParameters() const { return _outParameters; }

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMExpMethodResponse(const WXNCIMExpMethodResponse&);
    WXNCIMExpMethodResponse& operator=(const WXNCIMExpMethodResponse&);

    WXNString _methodName;
    WXNSmrPtr<WXNCIMReturnValue> _returnValuePtr;
    WXNSmrPtr<WXNCIMError> _errorPtr;
    OutParameterListPtr _outParameters;
    WXNCIMSimpleExpRsp& _response;
    WXNSAX& _sax;
};

#endif
