// cimxmlpa::ReferencesOperation: the CIM-XML References: the association
// objects that refer to a source object (instances, or classes for a class
// source) streamed as VALUE.OBJECTWITHPATH elements as the providers deliver
// them.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through the
// base's collection, which does the locking.
#ifndef CIMXMLPA_REFERENCES_OPERATION_H
#define CIMXMLPA_REFERENCES_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaReferencesOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class ReferencesOperation : public WexaReferencesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    ReferencesOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ReferencesOperation() override;

    // Codes the operation does not report become 1; NOT_FOUND becomes
    // INVALID_PARAMETER.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ReferencesOperation(const ReferencesOperation&) = delete;
    ReferencesOperation& operator=(const ReferencesOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
