// tavra::InvokeMethodOperation: the REST method call (a POST of
// "/instances/<Class>/<keys>/action/<method>"): the body's instance element carries the input
// parameters; the return value and the output parameters are answered as an Atom entry or a JSON
// document.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread.
#ifndef TAVRA_INVOKE_METHOD_OPERATION_H
#define TAVRA_INVOKE_METHOD_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaInvokeMethodOperationBase.h"
#include "IWexaInstanceName.h"
#include "WXNString.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class InvokeMethodOperation : public WexaInvokeMethodOperationBase {
public:
    // A request error while the body is read leaves as TavraException.
    InvokeMethodOperation(IWexaOperationHandlerContext* context,
       const WXNSmrPtr<qumo::security::ISecurityToken>& token,
       const CimOverTavraHttpRequest& request);
    ~InvokeMethodOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    InvokeMethodOperation(const InvokeMethodOperation&) = delete;
    InvokeMethodOperation& operator=(const InvokeMethodOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
    WXNString methodName;
    WXNSmrPtr<IWexaInstanceName> instanceName;
};

}  // namespace tavra

#endif
