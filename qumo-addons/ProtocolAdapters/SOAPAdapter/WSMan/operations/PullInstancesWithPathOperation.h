// PullInstancesWithPathOperation: the WS-Enumeration Pull of an enumeration
// of objects (instances, associators, references); PullQueryInstancesOperation
// the Pull of a query's. The EnumerationContext names the handler's pulled
// enumeration and the form of the items: instances, instances each with its
// EPR in an Item, or EPRs only. Both are one operation over the two
// pulled-enumeration bases of the handler.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_PULL_INSTANCES_WITH_PATH_OPERATION_H
#define WSMAN_PULL_INSTANCES_WITH_PATH_OPERATION_H

#include "EnumerationOperationSupport.h"
#include "ISecurityToken.h"
#include "PullInstancesOperationBase.h"
#include "PullInstancesWithPathOperationBase.h"
#include "SOAPMessage.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

template <class Base>
class PulledObjectsOperation : public Base {
public:
    // A request that cannot be read (a WS-Enumeration part without
    // EnumerationContext) leaves as a SOAP fault.
    PulledObjectsOperation(IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~PulledObjectsOperation() override;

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
    PulledObjectsOperation(const PulledObjectsOperation&) = delete;
    PulledObjectsOperation& operator=(const PulledObjectsOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WSManUtil::RESPONSE_TYPE m_respType;
    WXNString m_enumContext;
    EnumerationOperationSupport::PullKept<WXNSmrPtr<IWexaObject> > m_kept;
};

extern template class PulledObjectsOperation<PullInstancesWithPathOperationBase>;
extern template class PulledObjectsOperation<PullInstancesOperationBase>;

typedef PulledObjectsOperation<PullInstancesWithPathOperationBase> PullInstancesWithPathOperation;
typedef PulledObjectsOperation<PullInstancesOperationBase> PullQueryInstancesOperation;

#endif
