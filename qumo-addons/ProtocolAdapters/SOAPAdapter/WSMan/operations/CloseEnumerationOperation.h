// CloseEnumerationOperation: the WS-Enumeration Release. Closes the
// handler's pulled enumeration that the EnumerationContext names, of any
// kind, and answers with an empty body.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_CLOSE_ENUMERATION_OPERATION_H
#define WSMAN_CLOSE_ENUMERATION_OPERATION_H

#include "CloseEnumerationOperationBase.h"
#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class CloseEnumerationOperation : public CloseEnumerationOperationBase {
public:
    // A WS-Enumeration part without EnumerationContext leaves as a SOAP
    // fault.
    CloseEnumerationOperation(IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~CloseEnumerationOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Writes the empty reply, or throws its Receiver fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

protected:
    // The context of an enumeration its open already ended is answered
    // here, without the handler, which no longer knows it.
    void callHandler(const WXNSmrPtr<WexaOperationBase>& self) override;

private:
    CloseEnumerationOperation(const CloseEnumerationOperation&) = delete;
    CloseEnumerationOperation& operator=(const CloseEnumerationOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
};

#endif
