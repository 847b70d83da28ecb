// WexaSetPropertyOperationBase: the abstract base of the operation objects of
// SetProperty: an instance path, a property name and the new value, all in;
// the outcome is the status alone. The adapter's class supplies isValid and
// writeResponse; callHandler hands the operation to the handler's
// handleSetProperty. Shared through WXNSmrPtr and never copied; no locking:
// inputs are set before process, results by the handler before writeResponse
// reads them.
#ifndef WEXA_SET_PROPERTY_OPERATION_BASE_H
#define WEXA_SET_PROPERTY_OPERATION_BASE_H

#include "IWexaInstanceName.h"
#include "IWexaSetPropertyOperation.h"
#include "IWexaValue.h"
#include "WexaOperationBase.h"

class WexaSetPropertyOperationBase : public IWexaSetPropertyOperation, public WexaOperationBase {
public:
    explicit WexaSetPropertyOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaSetPropertyOperationBase() override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    WXNString getPropertyName() const override;
    WXNSmrPtr<IWexaValue> getPropertyValue() override;

    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> value);
    virtual void setPropertyName(const WXNString& value);
    virtual void setPropertyValue(WXNSmrPtr<IWexaValue> value);

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaInstanceName> instanceName;
    WXNString propertyName;
    WXNSmrPtr<IWexaValue> propertyValue;

private:
    WexaSetPropertyOperationBase(const WexaSetPropertyOperationBase&) = delete;
    WexaSetPropertyOperationBase& operator=(const WexaSetPropertyOperationBase&) = delete;
};

#endif
