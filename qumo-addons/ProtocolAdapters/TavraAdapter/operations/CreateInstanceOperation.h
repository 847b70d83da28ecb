// tavra::CreateInstanceOperation: the REST create (a POST of an Atom entry or a JSON document to
// "/types/<Class>/instances"): the body's instance, with the URI's keys added, goes to
// CreateInstance. Success answers 200 without body.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the mapped
// request and the handler context are borrowed and outlive it.
// Thread-safety: run and written on the request's worker thread.
#ifndef TAVRA_CREATE_INSTANCE_OPERATION_H
#define TAVRA_CREATE_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaCreateInstanceOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace tavra {

class CreateInstanceOperation : public WexaCreateInstanceOperationBase {
public:
    // A request error while the body is read leaves as TavraException.
    CreateInstanceOperation(IWexaOperationHandlerContext* context,
       const WXNSmrPtr<qumo::security::ISecurityToken>& token,
       const CimOverTavraHttpRequest& request);
    ~CreateInstanceOperation() override;

    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    CreateInstanceOperation(const CreateInstanceOperation&) = delete;
    CreateInstanceOperation& operator=(const CreateInstanceOperation&) = delete;

    void initialize(const CimOverTavraHttpRequest& request);

    const CimOverTavraHttpRequest& tavraCimRequest;
};

}  // namespace tavra

#endif
