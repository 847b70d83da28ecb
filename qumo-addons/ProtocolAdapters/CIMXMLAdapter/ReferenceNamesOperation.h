// cimxmlpa::ReferenceNamesOperation: the CIM-XML ReferenceNames: the paths of
// the association objects that refer to a source object, streamed as
// OBJECTPATH elements as the providers deliver them.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through the
// base's collection, which does the locking.
#ifndef CIMXMLPA_REFERENCE_NAMES_OPERATION_H
#define CIMXMLPA_REFERENCE_NAMES_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaReferenceNamesOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class ReferenceNamesOperation : public WexaReferenceNamesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    ReferenceNamesOperation(IWexaOperationHandlerContext* context,
                            WXNSmrPtr<WXNCIMMethodCall>& call,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ReferenceNamesOperation() override;

    // Codes the operation does not report become 1; NOT_FOUND becomes
    // INVALID_PARAMETER.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ReferenceNamesOperation(const ReferenceNamesOperation&) = delete;
    ReferenceNamesOperation& operator=(const ReferenceNamesOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
