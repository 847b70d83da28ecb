// cimxmlpa::EnumerateInstanceNamesOperation: the CIM-XML EnumerateInstanceNames: the paths of
// the instances of a class, streamed as INSTANCENAME elements as the
// providers deliver them.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_ENUMERATE_INSTANCE_NAMES_OPERATION_H
#define CIMXMLPA_ENUMERATE_INSTANCE_NAMES_OPERATION_H

#include "WexaEnumerateInstanceNamesOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class EnumerateInstanceNamesOperation : public WexaEnumerateInstanceNamesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    EnumerateInstanceNamesOperation(IWexaOperationHandlerContext* context,
        WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~EnumerateInstanceNamesOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateInstanceNamesOperation(const EnumerateInstanceNamesOperation&) = delete;
    EnumerateInstanceNamesOperation& operator=(const EnumerateInstanceNamesOperation&) = delete;

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
