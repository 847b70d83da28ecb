// WexaCreateInstanceOperationBase: the abstract base of the operation objects
// of CreateInstance: the instance to create in, the path of the created
// instance out. The adapter's class supplies isValid and writeResponse;
// callHandler hands the operation to the handler's handleCreateInstance.
// Shared through WXNSmrPtr and never copied; no locking: inputs are set
// before process, results by the handler before writeResponse reads them.
#ifndef WEXA_CREATE_INSTANCE_OPERATION_BASE_H
#define WEXA_CREATE_INSTANCE_OPERATION_BASE_H

#include "IWexaCreateInstanceOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WexaOperationBase.h"

class WexaCreateInstanceOperationBase : public IWexaCreateInstanceOperation,
                                        public WexaOperationBase {
public:
    explicit WexaCreateInstanceOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaCreateInstanceOperationBase() override;

    WXNSmrPtr<IWexaObject> getInstance() const override;
    void setInstanceName(WXNSmrPtr<IWexaInstanceName> value) override;

    virtual void setInstance(WXNSmrPtr<IWexaObject> value);
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaObject> instance;
    WXNSmrPtr<IWexaInstanceName> instanceName;

private:
    WexaCreateInstanceOperationBase(const WexaCreateInstanceOperationBase&) = delete;
    WexaCreateInstanceOperationBase& operator=(const WexaCreateInstanceOperationBase&) = delete;
};

#endif
