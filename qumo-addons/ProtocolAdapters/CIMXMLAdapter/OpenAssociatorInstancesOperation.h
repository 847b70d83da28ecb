// cimxmlpa::OpenAssociatorInstancesOperation: the CIM-XML OpenAssociatorInstances: opens a pulled
// enumeration of the instances associated with a source instance and answers with the first batch
// as VALUE.INSTANCEWITHPATH elements, the EnumerationContext and EndOfSequence.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_OPEN_ASSOCIATOR_INSTANCES_OPERATION_H
#define CIMXMLPA_OPEN_ASSOCIATOR_INSTANCES_OPERATION_H

#include "OpenAssociatorInstancesOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "IWexaClass.h"
#include "IWexaObject.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler reaches the object only
// through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenAssociatorInstancesOperation : public OpenAssociatorInstancesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    OpenAssociatorInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
                                     WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                                     const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~OpenAssociatorInstancesOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenAssociatorInstancesOperation(const OpenAssociatorInstancesOperation&) = delete;
    OpenAssociatorInstancesOperation& operator=(const OpenAssociatorInstancesOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall);
    // The instance's own class in the request's namespace, for its
    // CLASSORIGIN attributes; null (logged) when there is no metadata.
    WXNSmrPtr<IWexaClass> findOriginClass(const WXNSmrPtr<IWexaObject>& instance);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

#pragma GCC diagnostic pop

}  // namespace cimxmlpa

#endif
