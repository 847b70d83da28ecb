// WexaEnumerateInstancesOperationBase: the abstract base of the operation
// objects of EnumerateInstances: the instances of a class stream to the
// reader. DeepInheritance starts true, IncludeClassOrigin false. The
// adapter's class supplies isValid and writeResponse; callHandler hands the
// operation to the handler's handleEnumerateInstances. Shared through
// WXNSmrPtr and never copied; the parameters are set before process and only
// read after.
#ifndef WEXA_ENUMERATE_INSTANCES_OPERATION_BASE_H
#define WEXA_ENUMERATE_INSTANCES_OPERATION_BASE_H

#include "IWexaEnumerateInstancesOperation.h"
#include "IWexaObject.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaDeeplyInheritedOperationBase.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class WexaEnumerateInstancesOperationBase
    : public IWexaEnumerateInstancesOperation,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >,
      public WexaPropertyListOperationBase,
      public WexaDeeplyInheritedOperationBase,
      public WexaClassOriginatedOperationBase {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaEnumerateInstancesOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                        unsigned int bounds);
    ~WexaEnumerateInstancesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaEnumerateInstancesOperationBase(const WexaEnumerateInstancesOperationBase&) = delete;
    WexaEnumerateInstancesOperationBase&
    operator=(const WexaEnumerateInstancesOperationBase&) = delete;
};

#endif
