// tavra::GetServiceDocumentOperation: the service document
// ("/qumo/tavra/ServiceDocument"): one workspace per namespace the
// provider manager knows and one collection per class of it, each linking
// to the class's instance feed; only the namespaces and classes that the
// caller may enumerate are listed.
//
// Ownership: built by the adapter for one request; the mapped request and
// the handler context are borrowed and outlive it.
// Thread-safety: the request's worker thread only.
#ifndef TAVRA_GET_SERVICE_DOCUMENT_OPERATION_H
#define TAVRA_GET_SERVICE_DOCUMENT_OPERATION_H

#include <set>
#include <string>

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateInstancesOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class GetServiceDocumentOperation : public WexaEnumerateInstancesOperationBase {
public:
    GetServiceDocumentOperation(IWexaOperationHandlerContext* context,
                                const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                const CimOverTavraHttpRequest& request);
    ~GetServiceDocumentOperation() override;

    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetServiceDocumentOperation(const GetServiceDocumentOperation&) = delete;
    GetServiceDocumentOperation& operator=(const GetServiceDocumentOperation&) = delete;

    // The classes of the namespace that the caller may enumerate, as the
    // handler answers "/types"; false when it refuses the namespace.
    bool visibleClasses(const WXNString& nameSpace, std::set<std::string>& classes) const;

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
};

}  // namespace tavra

#endif
