// cimxmlpa::OpenEnumerateInstancesOperation: the CIM-XML OpenEnumerateInstances: opens a pulled
// enumeration of the instances of a class and answers with the first batch as
// VALUE.INSTANCEWITHPATH elements, the EnumerationContext and EndOfSequence.
// With DeepInheritance false each instance is written with the properties
// of the requested class and its ancestors only. Run through process, the
// first batch is written while the handler hands it over (StreamedBatch).
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; results and statuses arrive through the
// base, which does the locking.
#ifndef CIMXMLPA_OPEN_ENUMERATE_INSTANCES_OPERATION_H
#define CIMXMLPA_OPEN_ENUMERATE_INSTANCES_OPERATION_H

#include "OpenEnumerateInstancesOperationBase.h"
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

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler reaches the object only
// through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenEnumerateInstancesOperation : public OpenEnumerateInstancesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    OpenEnumerateInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
                                    WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                                    const WXNSmrPtr<qumo::security::ISecurityToken>& auth);
    ~OpenEnumerateInstancesOperation() override;

    // Statuses the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;
    // Runs the request with its batch written as the handler hands it over.
    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self) override;
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > getResponse() override;

private:
    OpenEnumerateInstancesOperation(const OpenEnumerateInstancesOperation&) = delete;
    OpenEnumerateInstancesOperation& operator=(const OpenEnumerateInstancesOperation&) = delete;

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

#pragma GCC diagnostic pop

}  // namespace cimxmlpa

#endif
