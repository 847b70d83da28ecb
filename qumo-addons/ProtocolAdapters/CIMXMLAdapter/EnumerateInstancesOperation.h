// cimxmlpa::EnumerateInstancesOperation: the CIM-XML EnumerateInstances: the instances of a
// class streamed as VALUE.NAMEDINSTANCE elements as the providers deliver
// them. With DeepInheritance false each instance is written with the
// properties of the requested class and its ancestors only.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler's threads;
// the handler context is borrowed and outlives it. Thread-safety: read, run
// and written on the request's thread; results and errors arrive through
// the base, which does the locking.
#ifndef CIMXMLPA_ENUMERATE_INSTANCES_OPERATION_H
#define CIMXMLPA_ENUMERATE_INSTANCES_OPERATION_H

#include "WexaEnumerateInstancesOperationBase.h"
#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNString.h"
#include "WXNValSlist.h"
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class EnumerateInstancesOperation : public WexaEnumerateInstancesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    EnumerateInstancesOperation(IWexaOperationHandlerContext* context,
        WXNSmrPtr<WXNCIMMethodCall>& call,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~EnumerateInstancesOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateInstancesOperation(const EnumerateInstancesOperation&) = delete;
    EnumerateInstancesOperation& operator=(const EnumerateInstancesOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& call);
    // The class whose properties an instance is written with; null when the
    // metadata or the requested ancestor cannot be found.
    WXNSmrPtr<IWexaClass> findOriginClass(const WXNSmrPtr<IWexaObject>& instance);
    // The property list for DeepInheritance false; null means all.
    WXNSmrPtr<WXNValSlist<WXNString> > buildDeepInheritancePropertyList(
        const WXNSmrPtr<IWexaObject>& instance, const WXNSmrPtr<IWexaClass>& originClass);
    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
