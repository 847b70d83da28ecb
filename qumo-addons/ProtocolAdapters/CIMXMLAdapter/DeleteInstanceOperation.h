// cimxmlpa::DeleteInstanceOperation: the CIM-XML DeleteInstance: the path of the
// instance to delete in; success is an empty IMETHODRESPONSE.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_DELETE_INSTANCE_OPERATION_H
#define CIMXMLPA_DELETE_INSTANCE_OPERATION_H

#include "WexaDeleteInstanceOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class DeleteInstanceOperation : public WexaDeleteInstanceOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    DeleteInstanceOperation(IWexaOperationHandlerContext* context,
        WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~DeleteInstanceOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    DeleteInstanceOperation(const DeleteInstanceOperation&) = delete;
    DeleteInstanceOperation& operator=(const DeleteInstanceOperation&) = delete;

    void setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
