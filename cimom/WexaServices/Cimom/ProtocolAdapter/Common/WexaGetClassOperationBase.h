// WexaGetClassOperationBase: the abstract base of the operation objects of
// GetClass: the class asked for is the operation's class name; the class
// definition comes out. LocalOnly and IncludeQualifiers start true,
// IncludeClassOrigin false. The adapter's class supplies isValid and
// writeResponse; callHandler hands the operation to the handler's
// handleGetClass. Shared through WXNSmrPtr and never copied; no locking:
// inputs are set before process, results by the handler before writeResponse
// reads them.
#ifndef WEXA_GET_CLASS_OPERATION_BASE_H
#define WEXA_GET_CLASS_OPERATION_BASE_H

#include "IWexaClass.h"
#include "IWexaGetClassOperation.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaIncludeQualifiersOperationBase.h"
#include "WexaLocalOnlyOperationBase.h"
#include "WexaOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class WexaGetClassOperationBase : public IWexaGetClassOperation,
                                  public WexaOperationBase,
                                  public WexaLocalOnlyOperationBase,
                                  public WexaIncludeQualifiersOperationBase,
                                  public WexaPropertyListOperationBase,
                                  public WexaClassOriginatedOperationBase {
public:
    explicit WexaGetClassOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaGetClassOperationBase() override;

    void setClass(WXNSmrPtr<IWexaClass> value) override;

    virtual WXNSmrPtr<IWexaClass> getClass() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNSmrPtr<IWexaClass> cls;

private:
    WexaGetClassOperationBase(const WexaGetClassOperationBase&) = delete;
    WexaGetClassOperationBase& operator=(const WexaGetClassOperationBase&) = delete;
};

#endif
