// ModifyInstanceOperation: the WS-Transfer Put. Changes the instance that
// the ResourceURI and selectors name to the values of the body, telling
// the provider only the writable non-key properties, and answers with an
// empty body.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_MODIFY_INSTANCE_OPERATION_H
#define WSMAN_MODIFY_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"
#include "WexaModifyInstanceOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class ModifyInstanceOperation : public WexaModifyInstanceOperationBase {
public:
    // A body that cannot be accepted leaves as a SOAP fault; a request
    // without key selectors is recorded as status 4.
    ModifyInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ModifyInstanceOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ModifyInstanceOperation(const ModifyInstanceOperation&) = delete;
    ModifyInstanceOperation& operator=(const ModifyInstanceOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
};

#endif
