// cimxmlpa::CloseEnumerationOperation: the CIM-XML CloseEnumeration: ends an open pulled
// enumeration of the caller before its last batch. Its status is that of the exception the handler
// stores (a refusal of the session manager keeps its own code); the reply is an empty IRETURNVALUE
// or the ERROR element.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_CLOSE_ENUMERATION_OPERATION_H
#define CIMXMLPA_CLOSE_ENUMERATION_OPERATION_H

#include "CloseEnumerationOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class CloseEnumerationOperation : public CloseEnumerationOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    CloseEnumerationOperation(IWexaOperationHandlerContext* opHandlerContext,
                              WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~CloseEnumerationOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    CloseEnumerationOperation(const CloseEnumerationOperation&) = delete;
    CloseEnumerationOperation& operator=(const CloseEnumerationOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
