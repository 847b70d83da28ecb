// cimxmlpa::ExecQueryOperation: the CIM-XML ExecQuery: a query text and its
// language in, every object the query selects streamed out as
// VALUE.OBJECTWITHPATH or VALUE.OBJECT as the handler delivers it. The
// language is checked by the operation handler, not here.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through the
// base's collection, which does the locking.
#ifndef CIMXMLPA_EXEC_QUERY_OPERATION_H
#define CIMXMLPA_EXEC_QUERY_OPERATION_H

#include "ExecQueryOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class ExecQueryOperation : public ExecQueryOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    ExecQueryOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ExecQueryOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    // The reply is written once the query has ended (see writeResponse).
    bool holdsResultsUntilEnd() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ExecQueryOperation(const ExecQueryOperation&) = delete;
    ExecQueryOperation& operator=(const ExecQueryOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
