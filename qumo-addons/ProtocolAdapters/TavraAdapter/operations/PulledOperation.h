// tavra::PulledOperation: one page of a paged REST feed ("per_page" of at
// least 1). The first page opens a pulled enumeration of the handler
// (createEnumerationContext, by the subclass); every page pulls at most
// "per_page" objects with the caller's token from the enumeration that
// "enumctx" names, and the feed carries a next link with the same context
// until the enumeration ends. The operation itself never reaches the
// handler: its local open and pull operations do, on the worker thread.
//
// Ownership: built by the adapter for one request; the mapped request and
// the handler context are borrowed and outlive it. The enumeration lives
// in the handler's session manager between requests.
// Thread-safety: the request's worker thread only.
#ifndef TAVRA_PULLED_OPERATION_H
#define TAVRA_PULLED_OPERATION_H

#include "ISecurityToken.h"
#include "PullInstancesWithPathOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class PulledOperation : public PullInstancesWithPathOperationBase {
public:
    PulledOperation(IWexaOperationHandlerContext* context,
                    const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                    const CimOverTavraHttpRequest& request);
    ~PulledOperation() override;

    // Serves one page; an empty page is thrown as tavra::TavraException
    // ("Invalid Context") before anything is written.
    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

    // Opens the enumeration; returns its context, empty when the open
    // failed.
    virtual WXNString createEnumerationContext(
        IWexaOperationHandlerContext* context, const CimOverTavraHttpRequest& request,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    // The request names no enumeration yet (no or an empty "enumctx").
    virtual bool isOpenEnumeration(const CimOverTavraHttpRequest& request);
    virtual void streamInstances(WXNGenericHTTPOStream& ostr, const WXNString& context,
                                 int perPage) const;

private:
    PulledOperation(const PulledOperation&) = delete;
    PulledOperation& operator=(const PulledOperation&) = delete;

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
};

}  // namespace tavra

#endif
