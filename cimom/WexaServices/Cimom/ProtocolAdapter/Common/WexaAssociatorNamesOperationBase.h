// WexaAssociatorNamesOperationBase: the abstract base of the operation
// objects of AssociatorNames: the paths of the objects associated with a
// source object stream to the reader. The adapter's class supplies isValid
// and writeResponse; callHandler hands the operation to the handler's
// handleAssociatorNames. Shared through WXNSmrPtr and never copied; the
// parameters are set before process and only read after.
#ifndef WEXA_ASSOCIATOR_NAMES_OPERATION_BASE_H
#define WEXA_ASSOCIATOR_NAMES_OPERATION_BASE_H

#include "IWexaAssociatorNamesOperation.h"
#include "IWexaInstanceName.h"
#include "WexaAssociatorsBase.h"
#include "WexaMultiResponseOperationBase.h"

class WexaAssociatorNamesOperationBase
    : public IWexaAssociatorNamesOperation,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >,
      public WexaAssociatorsBase {
public:
    // bounds: see WexaMultiResponseOperationBase; adapters pass 0.
    WexaAssociatorNamesOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                     unsigned int bounds);
    ~WexaAssociatorNamesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaAssociatorNamesOperationBase(const WexaAssociatorNamesOperationBase&) = delete;
    WexaAssociatorNamesOperationBase& operator=(const WexaAssociatorNamesOperationBase&) = delete;
};

#endif
