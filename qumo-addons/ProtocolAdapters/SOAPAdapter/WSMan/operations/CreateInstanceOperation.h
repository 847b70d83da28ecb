// CreateInstanceOperation: the WS-Transfer Create. Turns the body into an
// instance of the class the ResourceURI names, lets the operation handler
// create it and answers with wxf:ResourceCreated holding its reference.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_CREATE_INSTANCE_OPERATION_H
#define WSMAN_CREATE_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"
#include "WexaCreateInstanceOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class CreateInstanceOperation : public WexaCreateInstanceOperationBase {
public:
    // A body that cannot be accepted leaves as a SOAP fault.
    CreateInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~CreateInstanceOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    CreateInstanceOperation(const CreateInstanceOperation&) = delete;
    CreateInstanceOperation& operator=(const CreateInstanceOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
};

#endif
