// cimxmlpa::GetClassOperation: the CIM-XML GetClass: one class definition,
// written as a CLASS element with the LocalOnly, IncludeQualifiers,
// IncludeClassOrigin and PropertyList options applied by the writer.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; the handler sets the class before the
// reply is written.
#ifndef CIMXMLPA_GET_CLASS_OPERATION_H
#define CIMXMLPA_GET_CLASS_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaGetClassOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class GetClassOperation : public WexaGetClassOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    GetClassOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                      const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~GetClassOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetClassOperation(const GetClassOperation&) = delete;
    GetClassOperation& operator=(const GetClassOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
