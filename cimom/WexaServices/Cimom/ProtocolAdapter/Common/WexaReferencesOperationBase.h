// WexaReferencesOperationBase: the abstract base of the operation objects of
// References: the association objects that refer to a source object stream to
// the reader as values. IncludeClassOrigin starts false. The adapter's class
// supplies isValid and writeResponse; callHandler hands the operation to the
// handler's handleReferences. Shared through WXNSmrPtr and never copied; the
// parameters are set before process and only read after.
#ifndef WEXA_REFERENCES_OPERATION_BASE_H
#define WEXA_REFERENCES_OPERATION_BASE_H

#include "IWexaReferencesOperation.h"
#include "IWexaValue.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaPropertyListOperationBase.h"
#include "WexaReferencesBase.h"

class WexaReferencesOperationBase : public IWexaReferencesOperation,
                                    public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaValue> >,
                                    public WexaPropertyListOperationBase,
                                    public WexaClassOriginatedOperationBase,
                                    public WexaReferencesBase {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaReferencesOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                unsigned int bounds);
    ~WexaReferencesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaReferencesOperationBase(const WexaReferencesOperationBase&) = delete;
    WexaReferencesOperationBase& operator=(const WexaReferencesOperationBase&) = delete;
};

#endif
