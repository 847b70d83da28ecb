// WexaAssociatorsOperationBase: the abstract base of the operation objects of
// Associators: the objects associated with a source object stream to the
// reader as values (an instance, or a class for a class source).
// IncludeClassOrigin starts false. The adapter's class supplies isValid and
// writeResponse; callHandler hands the operation to the handler's
// handleAssociators. Shared through WXNSmrPtr and never copied; the
// parameters are set before process and only read after.
#ifndef WEXA_ASSOCIATORS_OPERATION_BASE_H
#define WEXA_ASSOCIATORS_OPERATION_BASE_H

#include "IWexaAssociatorsOperation.h"
#include "IWexaValue.h"
#include "WexaAssociatorsBase.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class WexaAssociatorsOperationBase : public IWexaAssociatorsOperation,
                                     public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaValue> >,
                                     public WexaAssociatorsBase,
                                     public WexaPropertyListOperationBase,
                                     public WexaClassOriginatedOperationBase {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaAssociatorsOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                 unsigned int bounds);
    ~WexaAssociatorsOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaAssociatorsOperationBase(const WexaAssociatorsOperationBase&) = delete;
    WexaAssociatorsOperationBase& operator=(const WexaAssociatorsOperationBase&) = delete;
};

#endif
