// tavra::AssociatorsOperation: the REST relationship feed of one instance
// (a GET of "/instances/<Class>/<keys>/relationships/<Class>" without
// "per_page"): the instances associated with it whose class is the
// relationship name, as one Atom feed or JSON document.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler and its provider
// threads; the mapped request and the handler context are borrowed and
// outlive it.
// Thread-safety: the provider threads fill the result collection while the
// worker thread drains it; the collection does the locking.
#ifndef TAVRA_ASSOCIATORS_OPERATION_H
#define TAVRA_ASSOCIATORS_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaAssociatorsOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class AssociatorsOperation : public WexaAssociatorsOperationBase {
public:
    // A request without keys is recorded as status 4, never thrown.
    AssociatorsOperation(IWexaOperationHandlerContext* context,
                         const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                         const CimOverTavraHttpRequest& request);
    ~AssociatorsOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    AssociatorsOperation(const AssociatorsOperation&) = delete;
    AssociatorsOperation& operator=(const AssociatorsOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& request;
    WXNSmrPtr<qumo::security::ISecurityToken> token;
    IWexaOperationHandlerContext* context;
};

}  // namespace tavra

#endif
