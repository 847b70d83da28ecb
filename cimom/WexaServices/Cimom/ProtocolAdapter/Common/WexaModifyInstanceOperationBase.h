// WexaModifyInstanceOperationBase: the abstract base of the operation objects
// of ModifyInstance: the modified instance, its path and the property list,
// all in; the outcome is the status alone. The adapter's class supplies
// isValid and writeResponse; callHandler hands the operation to the handler's
// handleModifyInstance. Shared through WXNSmrPtr and never copied; no
// locking: inputs are set before process, results by the handler before
// writeResponse reads them.
#ifndef WEXA_MODIFY_INSTANCE_OPERATION_BASE_H
#define WEXA_MODIFY_INSTANCE_OPERATION_BASE_H

#include "IWexaInstanceName.h"
#include "IWexaModifyInstanceOperation.h"
#include "IWexaObject.h"
#include "WexaOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class WexaModifyInstanceOperationBase : public IWexaModifyInstanceOperation,
                                        public WexaOperationBase,
                                        public WexaPropertyListOperationBase {
public:
    explicit WexaModifyInstanceOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaModifyInstanceOperationBase() override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    WXNSmrPtr<IWexaObject> getInstance() const override;

    virtual void setInstance(WXNSmrPtr<IWexaObject> value);
    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> value);

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaObject> instance;
    WXNSmrPtr<IWexaInstanceName> instanceName;

private:
    WexaModifyInstanceOperationBase(const WexaModifyInstanceOperationBase&) = delete;
    WexaModifyInstanceOperationBase& operator=(const WexaModifyInstanceOperationBase&) = delete;
};

#endif
