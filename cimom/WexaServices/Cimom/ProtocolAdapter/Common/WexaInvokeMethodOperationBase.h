// WexaInvokeMethodOperationBase: the abstract base of the operation objects
// of an extrinsic method call: the target path and the input parameters in,
// the output parameters and the return value out. The method name is held as
// the operation name, which stays empty until the adapter stores it with
// setOperationName. The adapter's class supplies isValid and writeResponse;
// callHandler hands the operation to the handler's handleInvokeMethod. Shared
// through WXNSmrPtr and never copied; no locking: inputs are set before
// process, results by the handler before writeResponse reads them.
#ifndef WEXA_INVOKE_METHOD_OPERATION_BASE_H
#define WEXA_INVOKE_METHOD_OPERATION_BASE_H

#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaInvokeMethodOperation.h"
#include "IWexaValue.h"
#include "WXNValSlist.h"
#include "WexaOperationBase.h"

class WexaInvokeMethodOperationBase : public IWexaInvokeMethodOperation, public WexaOperationBase {
public:
    explicit WexaInvokeMethodOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaInvokeMethodOperationBase() override;

    WXNString getMethodName() const override;
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > getInputParameters() const override;
    void
    setOutputParameters(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > value) override;
    void setReturn(WXNSmrPtr<IWexaValue> value) override;

    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> value);
    virtual void
    setInputParameters(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > value);
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > getOutputParameters() const;
    virtual WXNSmrPtr<IWexaValue> getReturn() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaValue> _returnValue;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > _outputParms;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > _inputParms;
    WXNSmrPtr<IWexaInstanceName> _instanceName;

private:
    WexaInvokeMethodOperationBase(const WexaInvokeMethodOperationBase&) = delete;
    WexaInvokeMethodOperationBase& operator=(const WexaInvokeMethodOperationBase&) = delete;
};

#endif
