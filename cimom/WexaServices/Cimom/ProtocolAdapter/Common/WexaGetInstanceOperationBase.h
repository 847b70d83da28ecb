// WexaGetInstanceOperationBase: the abstract base of the operation objects of
// GetInstance: the requested instance path in, the instance that the handler
// found out. IncludeClassOrigin starts false. The adapter's class supplies
// isValid and writeResponse; callHandler hands the operation to the handler's
// handleGetInstance. Shared through WXNSmrPtr and never copied; no locking:
// inputs are set before process, results by the handler before writeResponse
// reads them.
#ifndef WEXA_GET_INSTANCE_OPERATION_BASE_H
#define WEXA_GET_INSTANCE_OPERATION_BASE_H

#include "IWexaGetInstanceOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class WexaGetInstanceOperationBase : public IWexaGetInstanceOperation,
                                     public WexaOperationBase,
                                     public WexaPropertyListOperationBase,
                                     public WexaClassOriginatedOperationBase {
public:
    explicit WexaGetInstanceOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaGetInstanceOperationBase() override;

    WXNSmrPtr<IWexaInstanceName> getName() const override;
    void setInstance(WXNSmrPtr<IWexaObject> value) override;

    virtual void setName(WXNSmrPtr<IWexaInstanceName> value);
    virtual WXNSmrPtr<IWexaObject> getInstance() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaObject> instance;
    WXNSmrPtr<IWexaInstanceName> instanceName;

private:
    WexaGetInstanceOperationBase(const WexaGetInstanceOperationBase&) = delete;
    WexaGetInstanceOperationBase& operator=(const WexaGetInstanceOperationBase&) = delete;
};

#endif
