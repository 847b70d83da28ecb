// cimxmlpa::EnumerateQualifiersOperation: the CIM-XML EnumerateQualifiers:
// every qualifier definition the server knows, as QUALIFIER.DECLARATION
// elements. The call takes no parameters. The definitions belong to the
// provider manager's table.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; the handler sets the list before the reply
// is written.
#ifndef CIMXMLPA_ENUMERATE_QUALIFIERS_OPERATION_H
#define CIMXMLPA_ENUMERATE_QUALIFIERS_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateQualifiersOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class EnumerateQualifiersOperation : public WexaEnumerateQualifiersOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    EnumerateQualifiersOperation(IWexaOperationHandlerContext* context,
                                 WXNSmrPtr<WXNCIMMethodCall>& call,
                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~EnumerateQualifiersOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateQualifiersOperation(const EnumerateQualifiersOperation&) = delete;
    EnumerateQualifiersOperation& operator=(const EnumerateQualifiersOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
