// EnumerateClassesOperation: the REST type collection (a GET of "/types"):
// every class of the namespace the caller may see, subclasses included,
// each rendered as one entry in the order the handler delivers them. The
// handler's EnumerateClasses serves as the check of the namespace; the
// rendered classes come from a second, deep enumeration.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread; the
// result collections do their own locking.
#ifndef ENUMERATE_CLASSES_OPERATION_H
#define ENUMERATE_CLASSES_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateClassesOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class EnumerateClassesOperation : public WexaEnumerateClassesOperationBase {
public:
    EnumerateClassesOperation(IWexaOperationHandlerContext* context,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                              const CimOverTavraHttpRequest& request);
    ~EnumerateClassesOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateClassesOperation(const EnumerateClassesOperation&) = delete;
    EnumerateClassesOperation& operator=(const EnumerateClassesOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& request;
    IWexaOperationHandlerContext* context;
};

#endif
