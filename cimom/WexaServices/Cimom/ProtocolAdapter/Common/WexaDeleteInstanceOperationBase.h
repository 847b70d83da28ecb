// WexaDeleteInstanceOperationBase: the abstract base of the operation objects
// of DeleteInstance: the path of the instance to delete in; the outcome is
// the status alone. The adapter's class supplies isValid and writeResponse;
// callHandler hands the operation to the handler's handleDeleteInstance.
// Shared through WXNSmrPtr and never copied; no locking: inputs are set
// before process, results by the handler before writeResponse reads them.
#ifndef WEXA_DELETE_INSTANCE_OPERATION_BASE_H
#define WEXA_DELETE_INSTANCE_OPERATION_BASE_H

#include "IWexaDeleteInstanceOperation.h"
#include "IWexaInstanceName.h"
#include "WexaOperationBase.h"

class WexaDeleteInstanceOperationBase : public IWexaDeleteInstanceOperation,
                                        public WexaOperationBase {
public:
    explicit WexaDeleteInstanceOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaDeleteInstanceOperationBase() override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;

    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> value);

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaInstanceName> instanceName;

private:
    WexaDeleteInstanceOperationBase(const WexaDeleteInstanceOperationBase&) = delete;
    WexaDeleteInstanceOperationBase& operator=(const WexaDeleteInstanceOperationBase&) = delete;
};

#endif
