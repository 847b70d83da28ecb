// cimxmlpa::PullInstancesWithPathOperation: the CIM-XML PullInstancesWithPath: the next batch of an
// enumeration opened by OpenEnumerateInstances, OpenReferenceInstances or
// OpenAssociatorInstances, as VALUE.INSTANCEWITHPATH elements written as the
// Open asked (the handler copies its options in), then the
// EnumerationContext and EndOfSequence. Run through process, the batch is
// written while the handler hands it over (StreamedBatch).
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_PULL_INSTANCES_WITH_PATH_OPERATION_H
#define CIMXMLPA_PULL_INSTANCES_WITH_PATH_OPERATION_H

#include "PullInstancesWithPathOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "PulledOperationSupport.h"
#include "StreamedBatch.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class PullInstancesWithPathOperation : public PullInstancesWithPathOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    PullInstancesWithPathOperation(IWexaOperationHandlerContext* opHandlerContext,
                                   WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                                   const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~PullInstancesWithPathOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;
    // Runs the request with its batch written as the handler hands it over.
    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self) override;
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > getResponse() override;

private:
    PullInstancesWithPathOperation(const PullInstancesWithPathOperation&) = delete;
    PullInstancesWithPathOperation& operator=(const PullInstancesWithPathOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall);
    // The class an instance is written against (see
    // PulledOperationSupport::findOriginClass); null when not found.
    WXNSmrPtr<IWexaClass> findOriginClass(const WXNSmrPtr<IWexaObject>& instance);
    // One result of the batch, with the options as they are at the first.
    void writeOne(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;

    StreamedBatch _batch;
    PulledOperationSupport::InstanceWithPathOptions _options;
};

}  // namespace cimxmlpa

#endif
