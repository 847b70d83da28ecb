// SOAPTestAdapter: a SOAP adapter for the end-to-end tests only, never
// installed. On the SOAP adapter base it adds the four WS-Management header
// parsers with one message context and answers every message they recognise
// (WS-Management, WS-Enumeration or CIM-binding headers) with the reply
// envelope made from the request; the parse's faults are the base's to send.
#ifndef SOAPTESTADAPTER_H
#define SOAPTESTADAPTER_H

#include "SOAPProtocolAdapter.h"

class SOAPTestAdapter : public SOAPProtocolAdapter {
public:
    explicit SOAPTestAdapter(IWexaOperationHandlerContext& context);

    using SOAPProtocolAdapter::canProcess;
    using SOAPProtocolAdapter::processOperation;

    void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                    WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    bool canProcess(const WXNHTTPRequest& request, const WXNSmrPtr<SOAPMessage>& message,
                    const WXNSmrPtr<qumo::ws::Contexts>& contexts) const override;
    void processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                          WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                          SecurityToken token, WXNSmrPtr<SOAPMessage>& message,
                          IWexaOperationHandlerContext& context, bool& persistConnection,
                          WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    // Not called: the base calls the form with the response.
    void processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                          WXNGenericHTTPOStream& ostr, SecurityToken token,
                          WXNSmrPtr<SOAPMessage>& message, IWexaOperationHandlerContext& context,
                          bool& persistConnection,
                          WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
};

#endif
