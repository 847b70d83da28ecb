// GetInstanceOperation: the WS-Transfer Get. Reads the instance named by
// the request's ResourceURI and selectors through the operation handler
// and answers with it, or with the part an XPath fragment selects.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_GET_INSTANCE_OPERATION_H
#define WSMAN_GET_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"
#include "WexaGetInstanceOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class GetInstanceOperation : public WexaGetInstanceOperationBase {
public:
    // A request that cannot be read leaves as a SOAP fault; one without a
    // class or key selectors is recorded as status 4.
    GetInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                         const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~GetInstanceOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetInstanceOperation(const GetInstanceOperation&) = delete;
    GetInstanceOperation& operator=(const GetInstanceOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
};

#endif
