// GetTypesOperation: the REST read of one type (a GET of "/types/<Class>",
// optionally with "hierarchy" and "PR_Create"): the class, read again with
// its own qualifiers and local properties, and on request its superclasses,
// nearest first, each rendered as one entry. The handler's GetClass serves
// as the check that the class exists.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread.
#ifndef GET_TYPES_OPERATION_H
#define GET_TYPES_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaGetClassOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class GetTypesOperation : public WexaGetClassOperationBase {
public:
    GetTypesOperation(IWexaOperationHandlerContext* context,
                      const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                      const CimOverTavraHttpRequest& request);
    ~GetTypesOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    GetTypesOperation(const GetTypesOperation&) = delete;
    GetTypesOperation& operator=(const GetTypesOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& request;
    IWexaOperationHandlerContext* context;
};

#endif
