// cimxmlpa::GetInstanceOperation: the CIM-XML GetInstance: one instance by its path,
// written as an INSTANCE, with the PropertyList and IncludeClassOrigin of
// the request.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_GET_INSTANCE_OPERATION_H
#define CIMXMLPA_GET_INSTANCE_OPERATION_H

#include "WexaGetInstanceOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class GetInstanceOperation : public WexaGetInstanceOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    GetInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~GetInstanceOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetInstanceOperation(const GetInstanceOperation&) = delete;
    GetInstanceOperation& operator=(const GetInstanceOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
