// cimxmlpa::PullInstancesOperation: the CIM-XML PullInstances: the next batch of an enumeration
// opened by OpenQueryInstances, as INSTANCE elements with every property and no path, then the
// EnumerationContext and EndOfSequence.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_PULL_INSTANCES_OPERATION_H
#define CIMXMLPA_PULL_INSTANCES_OPERATION_H

#include "PullInstancesOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class PullInstancesOperation : public PullInstancesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    PullInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
                           WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~PullInstancesOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    PullInstancesOperation(const PullInstancesOperation&) = delete;
    PullInstancesOperation& operator=(const PullInstancesOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
