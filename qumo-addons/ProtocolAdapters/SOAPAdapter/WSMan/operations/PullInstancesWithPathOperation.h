// PullInstancesWithPathOperation: the WS-Enumeration Pull of an enumeration
// of objects (instances, associators, references). The EnumerationContext
// names the handler's pulled enumeration and the form of the items:
// instances, instances each with its EPR in an Item, or EPRs only.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_PULL_INSTANCES_WITH_PATH_OPERATION_H
#define WSMAN_PULL_INSTANCES_WITH_PATH_OPERATION_H

#include "ISecurityToken.h"
#include "PullInstancesWithPathOperationBase.h"
#include "SOAPMessage.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class PullInstancesWithPathOperation : public PullInstancesWithPathOperationBase {
public:
    // A request that cannot be read (a WS-Enumeration part without
    // EnumerationContext) leaves as a SOAP fault.
    PullInstancesWithPathOperation(IWexaOperationHandlerContext* opHandlerContext,
        WXNSmrPtr<SOAPMessage>& requestMessage, const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~PullInstancesWithPathOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Streams the PullResponse item by item, or throws its SOAP fault while
    // nothing is written; a failure after that abandons the HTTP message.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

protected:
    // The context of an enumeration its open already ended is answered
    // here, without the handler, which no longer knows it.
    void callHandler(const WXNSmrPtr<WexaOperationBase>& self) override;

private:
    PullInstancesWithPathOperation(const PullInstancesWithPathOperation&) = delete;
    PullInstancesWithPathOperation& operator=(const PullInstancesWithPathOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WSManUtil::RESPONSE_TYPE m_respType;
    WXNString m_enumContext;
};

#endif
