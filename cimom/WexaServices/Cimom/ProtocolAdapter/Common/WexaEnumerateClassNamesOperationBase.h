// WexaEnumerateClassNamesOperationBase: the abstract base of the operation
// objects of EnumerateClassNames: class names stream to the reader, without a
// bound. DeepInheritance starts false. The adapter's class supplies isValid
// and writeResponse; callHandler hands the operation to the handler's
// handleEnumerateClassNames. Shared through WXNSmrPtr and never copied; the
// parameters are set before process and only read after.
#ifndef WEXA_ENUMERATE_CLASS_NAMES_OPERATION_BASE_H
#define WEXA_ENUMERATE_CLASS_NAMES_OPERATION_BASE_H

#include "IWexaEnumerateClassNamesOperation.h"
#include "WXNString.h"
#include "WexaDeeplyInheritedOperationBase.h"
#include "WexaMultiResponseOperationBase.h"

class WexaEnumerateClassNamesOperationBase : public IWexaEnumerateClassNamesOperation,
                                             public WexaMultiResponseOperationBase<WXNString>,
                                             public WexaDeeplyInheritedOperationBase {
public:
    WexaEnumerateClassNamesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaEnumerateClassNamesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaEnumerateClassNamesOperationBase(const WexaEnumerateClassNamesOperationBase&) = delete;
    WexaEnumerateClassNamesOperationBase&
    operator=(const WexaEnumerateClassNamesOperationBase&) = delete;
};

#endif
