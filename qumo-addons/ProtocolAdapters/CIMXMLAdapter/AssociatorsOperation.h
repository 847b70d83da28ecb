// cimxmlpa::AssociatorsOperation: the CIM-XML Associators: the objects
// associated with a source object (instances, or classes for a class source)
// streamed as VALUE.OBJECTWITHPATH elements as the providers deliver them.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through the
// base's collection, which does the locking.
#ifndef CIMXMLPA_ASSOCIATORS_OPERATION_H
#define CIMXMLPA_ASSOCIATORS_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaAssociatorsOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class AssociatorsOperation : public WexaAssociatorsOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    AssociatorsOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                         const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~AssociatorsOperation() override;

    // Codes the operation does not report become 1; NOT_FOUND becomes
    // INVALID_PARAMETER.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    AssociatorsOperation(const AssociatorsOperation&) = delete;
    AssociatorsOperation& operator=(const AssociatorsOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
