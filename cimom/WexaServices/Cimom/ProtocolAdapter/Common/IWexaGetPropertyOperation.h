// IWexaGetPropertyOperation: the view the operation handler has of a
// GetProperty request: path and property name in, the value out. No data.
#ifndef IWEXA_GET_PROPERTY_OPERATION_H
#define IWEXA_GET_PROPERTY_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaValue;

class IWexaGetPropertyOperation : public virtual IWexaOperation {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    virtual WXNString getPropertyName() const = 0;
    virtual void setPropertyValue(WXNSmrPtr<IWexaValue> value) = 0;
    ~IWexaGetPropertyOperation() override {}
};

#endif
