// cimxmlpa::CreateInstanceOperation: the CIM-XML CreateInstance: the new instance in,
// its path (an INSTANCENAME) out. The instance goes on typed from its class;
// a property the class lacks or a value that does not convert is refused
// with status 4 before any provider is called.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_CREATE_INSTANCE_OPERATION_H
#define CIMXMLPA_CREATE_INSTANCE_OPERATION_H

#include "WexaCreateInstanceOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class CreateInstanceOperation : public WexaCreateInstanceOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    CreateInstanceOperation(IWexaOperationHandlerContext* context,
        WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~CreateInstanceOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    CreateInstanceOperation(const CreateInstanceOperation&) = delete;
    CreateInstanceOperation& operator=(const CreateInstanceOperation&) = delete;

    void setRequestInstance(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
