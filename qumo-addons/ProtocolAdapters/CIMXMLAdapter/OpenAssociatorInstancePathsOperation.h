// cimxmlpa::OpenAssociatorInstancePathsOperation: the CIM-XML OpenAssociatorInstancePaths: opens a
// pulled enumeration of the paths of the instances associated with a source instance and answers
// with the first batch as INSTANCEPATH elements, the EnumerationContext and EndOfSequence.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_OPEN_ASSOCIATOR_INSTANCE_PATHS_OPERATION_H
#define CIMXMLPA_OPEN_ASSOCIATOR_INSTANCE_PATHS_OPERATION_H

#include "OpenAssociatorInstancePathsOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler reaches the object only
// through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenAssociatorInstancePathsOperation : public OpenAssociatorInstancePathsOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    OpenAssociatorInstancePathsOperation(IWexaOperationHandlerContext* opHandlerContext,
                                         WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~OpenAssociatorInstancePathsOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenAssociatorInstancePathsOperation(const OpenAssociatorInstancePathsOperation&) = delete;
    OpenAssociatorInstancePathsOperation& operator=(const OpenAssociatorInstancePathsOperation&) =
        delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

#pragma GCC diagnostic pop

}  // namespace cimxmlpa

#endif
