// cimxmlpa::GetPropertyOperation: the CIM-XML GetProperty: the value of one property
// of one instance, written inside IRETURNVALUE (empty for a null value).
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_GET_PROPERTY_OPERATION_H
#define CIMXMLPA_GET_PROPERTY_OPERATION_H

#include "WexaGetPropertyOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class GetPropertyOperation : public WexaGetPropertyOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    GetPropertyOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~GetPropertyOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetPropertyOperation(const GetPropertyOperation&) = delete;
    GetPropertyOperation& operator=(const GetPropertyOperation&) = delete;

    void setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
