// cimxmlpa::ModifyInstanceOperation: the CIM-XML ModifyInstance: the modified instance
// and its PropertyList in; success is an empty IMETHODRESPONSE. The instance
// goes on typed from its class; a property the class lacks or a value that
// does not convert is refused with status 4 before any provider is called.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_MODIFY_INSTANCE_OPERATION_H
#define CIMXMLPA_MODIFY_INSTANCE_OPERATION_H

#include "WexaModifyInstanceOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class ModifyInstanceOperation : public WexaModifyInstanceOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    ModifyInstanceOperation(IWexaOperationHandlerContext* context,
        WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ModifyInstanceOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ModifyInstanceOperation(const ModifyInstanceOperation&) = delete;
    ModifyInstanceOperation& operator=(const ModifyInstanceOperation&) = delete;

    void setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
