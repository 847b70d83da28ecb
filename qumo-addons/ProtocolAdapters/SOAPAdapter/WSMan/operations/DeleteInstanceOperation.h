// DeleteInstanceOperation: the WS-Transfer Delete, and the WS-Eventing
// Unsubscribe served the same way: deletes the instance named by the
// request's ResourceURI and selectors and answers with an empty body.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_DELETE_INSTANCE_OPERATION_H
#define WSMAN_DELETE_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"
#include "WexaDeleteInstanceOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class DeleteInstanceOperation : public WexaDeleteInstanceOperationBase {
public:
    // A request that cannot be read leaves as a SOAP fault; one without a
    // class or key selectors is recorded as status 4.
    DeleteInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~DeleteInstanceOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the empty reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    DeleteInstanceOperation(const DeleteInstanceOperation&) = delete;
    DeleteInstanceOperation& operator=(const DeleteInstanceOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
};

#endif
