// cimxmlpa::SetPropertyOperation: the CIM-XML SetProperty: one property of one
// instance set to NewValue (null when absent). A value for a property the
// class declares is typed from the declaration (INSTANCE text becomes objects
// for EmbeddedInstance and EmbeddedObject properties); one that does not
// convert is refused with status 4 before any provider is called. A value
// for a property the class does not declare goes on as the reader typed it.
// Success is an empty IMETHODRESPONSE.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_SET_PROPERTY_OPERATION_H
#define CIMXMLPA_SET_PROPERTY_OPERATION_H

#include "WexaSetPropertyOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "IWexaValue.h"
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class SetPropertyOperation : public WexaSetPropertyOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    SetPropertyOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~SetPropertyOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    SetPropertyOperation(const SetPropertyOperation&) = delete;
    SetPropertyOperation& operator=(const SetPropertyOperation&) = delete;

    void setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
