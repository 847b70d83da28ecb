// WexaEnumerateClassesOperationBase: the abstract base of the operation
// objects of EnumerateClasses: class definitions stream to the reader,
// without a bound. DeepInheritance starts false, LocalOnly and
// IncludeQualifiers true, IncludeClassOrigin false. The adapter's class
// supplies isValid and writeResponse; callHandler hands the operation to the
// handler's handleEnumerateClasses. Shared through WXNSmrPtr and never
// copied; the parameters are set before process and only read after.
#ifndef WEXA_ENUMERATE_CLASSES_OPERATION_BASE_H
#define WEXA_ENUMERATE_CLASSES_OPERATION_BASE_H

#include "IWexaClass.h"
#include "IWexaEnumerateClassesOperation.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaDeeplyInheritedOperationBase.h"
#include "WexaIncludeQualifiersOperationBase.h"
#include "WexaLocalOnlyOperationBase.h"
#include "WexaMultiResponseOperationBase.h"

class WexaEnumerateClassesOperationBase
    : public IWexaEnumerateClassesOperation,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaClass> >,
      public WexaDeeplyInheritedOperationBase,
      public WexaLocalOnlyOperationBase,
      public WexaIncludeQualifiersOperationBase,
      public WexaClassOriginatedOperationBase {
public:
    WexaEnumerateClassesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaEnumerateClassesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaEnumerateClassesOperationBase(const WexaEnumerateClassesOperationBase&) = delete;
    WexaEnumerateClassesOperationBase& operator=(const WexaEnumerateClassesOperationBase&) = delete;
};

#endif
