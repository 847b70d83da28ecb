// WexaEnumerateInstanceNamesOperationBase: the abstract base of the operation
// objects of EnumerateInstanceNames: the instance paths of a class stream to
// the reader. The adapter's class supplies isValid and writeResponse;
// callHandler hands the operation to the handler's
// handleEnumerateInstanceNames. Shared through WXNSmrPtr and never copied;
// the parameters are set before process and only read after.
#ifndef WEXA_ENUMERATE_INSTANCE_NAMES_OPERATION_BASE_H
#define WEXA_ENUMERATE_INSTANCE_NAMES_OPERATION_BASE_H

#include "IWexaEnumerateInstanceNamesOperation.h"
#include "IWexaInstanceName.h"
#include "WexaMultiResponseOperationBase.h"

class WexaEnumerateInstanceNamesOperationBase
    : public IWexaEnumerateInstanceNamesOperation,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> > {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaEnumerateInstanceNamesOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                            unsigned int bounds);
    ~WexaEnumerateInstanceNamesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaEnumerateInstanceNamesOperationBase(const WexaEnumerateInstanceNamesOperationBase&) =
        delete;
    WexaEnumerateInstanceNamesOperationBase&
    operator=(const WexaEnumerateInstanceNamesOperationBase&) = delete;
};

#endif
