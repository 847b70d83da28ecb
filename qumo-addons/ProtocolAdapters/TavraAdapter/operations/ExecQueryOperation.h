// tavra::ExecQueryOperation: the REST feed of one class's instances that
// match the "filter" parameter (with or without "per_page", always in one
// piece): the filter is translated to CQL and run as a DMTF ExecQuery.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler and its provider
// threads; the mapped request and the handler context are borrowed and
// outlive it.
// Thread-safety: the provider threads fill the result collection while the
// worker thread drains it; the collection does the locking.
#ifndef TAVRA_EXEC_QUERY_OPERATION_H
#define TAVRA_EXEC_QUERY_OPERATION_H

#include "ExecQueryOperationBase.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class ExecQueryOperation : public ExecQueryOperationBase {
public:
    // A filter that does not parse or translate is thrown as
    // tavra::TavraException: no operation is built.
    ExecQueryOperation(IWexaOperationHandlerContext* context,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                       const CimOverTavraHttpRequest& request);
    ~ExecQueryOperation() override;

    // Keeps 1, 2, 3, 4, 7, 14 and 16; every other status is recorded as 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    ExecQueryOperation(const ExecQueryOperation&) = delete;
    ExecQueryOperation& operator=(const ExecQueryOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
};

}  // namespace tavra

#endif
