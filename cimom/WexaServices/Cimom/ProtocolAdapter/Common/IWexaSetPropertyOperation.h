// IWexaSetPropertyOperation: the view the operation handler has of a
// SetProperty request: path, property name and new value, all in. No data.
#ifndef IWEXA_SET_PROPERTY_OPERATION_H
#define IWEXA_SET_PROPERTY_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaValue;

class IWexaSetPropertyOperation : public virtual IWexaOperation {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    virtual WXNString getPropertyName() const = 0;
    virtual WXNSmrPtr<IWexaValue> getPropertyValue() = 0;
    ~IWexaSetPropertyOperation() override {}
};

#endif
