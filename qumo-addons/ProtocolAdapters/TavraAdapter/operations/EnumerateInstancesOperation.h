// tavra::EnumerateInstancesOperation: the REST feed of one class's
// instances (a GET of "/types/<Class>/instances" without "filter" and
// without "per_page") in one Atom feed or JSON document.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler and its provider
// threads; the mapped request and the handler context are borrowed and
// outlive it.
// Thread-safety: the provider threads fill the result collection while the
// worker thread drains it; the collection does the locking.
#ifndef TAVRA_ENUMERATE_INSTANCES_OPERATION_H
#define TAVRA_ENUMERATE_INSTANCES_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateInstancesOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class EnumerateInstancesOperation : public WexaEnumerateInstancesOperationBase {
public:
    // An empty class name is recorded as status 4, never thrown.
    EnumerateInstancesOperation(IWexaOperationHandlerContext* context,
                                const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                const CimOverTavraHttpRequest& request);
    ~EnumerateInstancesOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateInstancesOperation(const EnumerateInstancesOperation&) = delete;
    EnumerateInstancesOperation& operator=(const EnumerateInstancesOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
};

}  // namespace tavra

#endif
