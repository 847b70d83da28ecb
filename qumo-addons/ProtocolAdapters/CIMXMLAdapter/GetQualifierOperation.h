// cimxmlpa::GetQualifierOperation: the CIM-XML GetQualifier: one qualifier
// definition by name, as a QUALIFIER.DECLARATION element. The definition
// belongs to the provider manager's table.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; the handler sets the definition before the
// reply is written.
#ifndef CIMXMLPA_GET_QUALIFIER_OPERATION_H
#define CIMXMLPA_GET_QUALIFIER_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaGetQualifierOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class GetQualifierOperation : public WexaGetQualifierOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    GetQualifierOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                          const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~GetQualifierOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetQualifierOperation(const GetQualifierOperation&) = delete;
    GetQualifierOperation& operator=(const GetQualifierOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
