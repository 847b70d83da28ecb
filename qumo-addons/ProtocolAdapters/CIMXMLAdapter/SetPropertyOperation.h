// cimxmlpa::SetPropertyOperation: the CIM-XML SetProperty: one property of one
// instance set to NewValue (null when absent). A value for a property that
// the class marks EmbeddedInstance or EmbeddedObject is parsed from its
// CIM-XML INSTANCE text into objects here; every other value goes on as the
// reader typed it. Success is an empty IMETHODRESPONSE.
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
    // NewValue's INSTANCE text parsed into objects; false when some text is
    // not parseable (or an array element is null or unassigned).
    bool embeddedValue(const WXNSmrPtr<IWexaValue>& value, WXNSmrPtr<IWexaValue>& converted);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
