// IWexaInvokeMethodOperation: the view the operation handler has of an
// extrinsic method call: method name, target path and input parameters in,
// output parameters and return value out. The method name is the
// operation name. No data.
#ifndef IWEXA_INVOKE_METHOD_OPERATION_H
#define IWEXA_INVOKE_METHOD_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaActualParameter;
class IWexaInstanceName;
class IWexaValue;

class IWexaInvokeMethodOperation : public virtual IWexaOperation {
public:
    virtual WXNString getMethodName() const = 0;
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >
    getInputParameters() const = 0;
    virtual void setOutputParameters(
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > outputParameters) = 0;
    virtual void setReturn(WXNSmrPtr<IWexaValue> returnValue) = 0;
    ~IWexaInvokeMethodOperation() override {}
};

#endif
