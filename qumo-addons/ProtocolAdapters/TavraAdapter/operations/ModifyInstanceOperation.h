// tavra::ModifyInstanceOperation: the REST update of one instance (a PUT of
// "/instances/<Class>/<keys>" with the new instance as body). An "If-Match" header other than "*"
// is checked against the entity tag of the instance as it is now, read before the update; a
// mismatch answers 412 with the current tag and the instance is left alone.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread.
#ifndef TAVRA_MODIFY_INSTANCE_OPERATION_H
#define TAVRA_MODIFY_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaModifyInstanceOperationBase.h"
#include "IWexaObject.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class ETagMatcher;

class ModifyInstanceOperation : public WexaModifyInstanceOperationBase {
public:
    // A request error while the body is read leaves as TavraException.
    ModifyInstanceOperation(IWexaOperationHandlerContext* context,
       const WXNSmrPtr<qumo::security::ISecurityToken>& token,
       const CimOverTavraHttpRequest& request);
    ~ModifyInstanceOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

    // Whether the "If-Match" precondition holds; reads the current
    // instance into current unless the header is absent or "*".
    bool isCleanUpdate(WXNSmrPtr<IWexaObject>& current, const CimOverTavraHttpRequest& request);

private:
    ModifyInstanceOperation(const ModifyInstanceOperation&) = delete;
    ModifyInstanceOperation& operator=(const ModifyInstanceOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
    WXNSmrPtr<ETagMatcher> etagMatcher;
    bool cleanUpdate;
    WXNSmrPtr<IWexaObject> curObj;
};

}  // namespace tavra

#endif
