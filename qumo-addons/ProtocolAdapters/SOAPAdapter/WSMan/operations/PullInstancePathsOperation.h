// PullInstancePathsOperation: the WS-Enumeration Pull of an enumeration of
// instance names (a context beginning with "I"); every item is an EPR.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_PULL_INSTANCE_PATHS_OPERATION_H
#define WSMAN_PULL_INSTANCE_PATHS_OPERATION_H

#include "EnumerationOperationSupport.h"
#include "ISecurityToken.h"
#include "PullInstancePathsOperationBase.h"
#include "SOAPMessage.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class PullInstancePathsOperation : public PullInstancePathsOperationBase {
public:
    // A request that cannot be read (a WS-Enumeration part without
    // EnumerationContext) leaves as a SOAP fault.
    PullInstancePathsOperation(IWexaOperationHandlerContext* opHandlerContext,
        WXNSmrPtr<SOAPMessage>& requestMessage, const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~PullInstancePathsOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Streams the PullResponse item by item, or throws its SOAP fault while
    // nothing is written; a failure after that abandons the HTTP message.
    // Asked for wsman:TotalItemsCountEstimate, the header holds the count
    // of the whole enumeration, nil when it is not known.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

protected:
    // What the adapter kept of the enumeration is answered first; the
    // handler gives the rest of the count, unless the sequence ended after
    // what was kept (an open that already ended too), which it no longer
    // knows.
    void callHandler(const WXNSmrPtr<WexaOperationBase>& self) override;

private:
    PullInstancePathsOperation(const PullInstancePathsOperation&) = delete;
    PullInstancePathsOperation& operator=(const PullInstancePathsOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WSManUtil::RESPONSE_TYPE m_respType;
    WXNString m_enumContext;
    EnumerationOperationSupport::PullKept<WXNSmrPtr<IWexaInstanceName> > m_kept;
};

#endif
