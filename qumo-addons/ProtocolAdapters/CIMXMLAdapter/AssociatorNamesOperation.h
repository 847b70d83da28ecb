// cimxmlpa::AssociatorNamesOperation: the CIM-XML AssociatorNames: the paths
// of the objects associated with a source object, streamed as OBJECTPATH
// elements as the providers deliver them.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through the
// base's collection, which does the locking.
#ifndef CIMXMLPA_ASSOCIATOR_NAMES_OPERATION_H
#define CIMXMLPA_ASSOCIATOR_NAMES_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaAssociatorNamesOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class AssociatorNamesOperation : public WexaAssociatorNamesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    AssociatorNamesOperation(IWexaOperationHandlerContext* context,
                             WXNSmrPtr<WXNCIMMethodCall>& call,
                             const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~AssociatorNamesOperation() override;

    // Codes the operation does not report become 1; NOT_FOUND becomes
    // INVALID_PARAMETER.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    AssociatorNamesOperation(const AssociatorNamesOperation&) = delete;
    AssociatorNamesOperation& operator=(const AssociatorNamesOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
