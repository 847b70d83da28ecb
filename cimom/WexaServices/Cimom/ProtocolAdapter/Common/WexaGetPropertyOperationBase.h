// WexaGetPropertyOperationBase: the abstract base of the operation objects of
// GetProperty: an instance path and a property name in, the property value
// out. The adapter's class supplies isValid and writeResponse; callHandler
// hands the operation to the handler's handleGetProperty. Shared through
// WXNSmrPtr and never copied; no locking: inputs are set before process,
// results by the handler before writeResponse reads them.
#ifndef WEXA_GET_PROPERTY_OPERATION_BASE_H
#define WEXA_GET_PROPERTY_OPERATION_BASE_H

#include "IWexaGetPropertyOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "WexaOperationBase.h"

class WexaGetPropertyOperationBase : public IWexaGetPropertyOperation, public WexaOperationBase {
public:
    explicit WexaGetPropertyOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaGetPropertyOperationBase() override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    WXNString getPropertyName() const override;
    void setPropertyValue(WXNSmrPtr<IWexaValue> value) override;

    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> value);
    virtual void setPropertyName(const WXNString& value);
    virtual WXNSmrPtr<IWexaValue> getPropertyValue();

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaInstanceName> instanceName;
    WXNString propertyName;
    WXNSmrPtr<IWexaValue> propertyValue;

private:
    WexaGetPropertyOperationBase(const WexaGetPropertyOperationBase&) = delete;
    WexaGetPropertyOperationBase& operator=(const WexaGetPropertyOperationBase&) = delete;
};

#endif
