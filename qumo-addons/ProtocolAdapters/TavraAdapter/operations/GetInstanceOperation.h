// tavra::GetInstanceOperation: the REST read of one instance (a GET of
// "/instances/<Class>/<keys>"), answered as an Atom entry or a JSON
// document, or with 304 when "If-None-Match" names the instance's current
// entity tag (or is "*").
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread.
#ifndef TAVRA_GET_INSTANCE_OPERATION_H
#define TAVRA_GET_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaGetInstanceOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class GetInstanceOperation : public WexaGetInstanceOperationBase {
public:
    // A request without class or keys is recorded as status 4, never thrown.
    GetInstanceOperation(IWexaOperationHandlerContext* context,
                         const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                         const CimOverTavraHttpRequest& request);
    ~GetInstanceOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetInstanceOperation(const GetInstanceOperation&) = delete;
    GetInstanceOperation& operator=(const GetInstanceOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);
    void writeError(WXNGenericHTTPOStream& ostr, int status);

    const CimOverTavraHttpRequest& request;
    WXNSmrPtr<qumo::security::ISecurityToken> token;
    IWexaOperationHandlerContext* context;
};

}  // namespace tavra

#endif
