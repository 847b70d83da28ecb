// WexaReferenceNamesOperationBase: the abstract base of the operation objects
// of ReferenceNames: the paths of the association objects that refer to a
// source object stream to the reader. The adapter's class supplies isValid
// and writeResponse; callHandler hands the operation to the handler's
// handleReferenceNames. Shared through WXNSmrPtr and never copied; the
// parameters are set before process and only read after.
#ifndef WEXA_REFERENCE_NAMES_OPERATION_BASE_H
#define WEXA_REFERENCE_NAMES_OPERATION_BASE_H

#include "IWexaInstanceName.h"
#include "IWexaReferenceNamesOperation.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaReferencesBase.h"

class WexaReferenceNamesOperationBase
    : public IWexaReferenceNamesOperation,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >,
      public WexaReferencesBase {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaReferenceNamesOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                    unsigned int bounds);
    ~WexaReferenceNamesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaReferenceNamesOperationBase(const WexaReferenceNamesOperationBase&) = delete;
    WexaReferenceNamesOperationBase& operator=(const WexaReferenceNamesOperationBase&) = delete;
};

#endif
