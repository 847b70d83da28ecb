// IWexaEnumerateClassesOperation: the view the operation handler has of an
// EnumerateClasses request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ENUMERATE_CLASSES_OPERATION_H
#define IWEXA_ENUMERATE_CLASSES_OPERATION_H

#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaIncludeQualifiersOperation.h"
#include "IWexaLocalOnlyOperation.h"
#include "IWexaMultiResponseOperation.h"

class IWexaClass;

class IWexaEnumerateClassesOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaClass> >,
      public virtual IWexaLocalOnlyOperation,
      public virtual IWexaDeeplyInheritedOperation,
      public virtual IWexaClassOriginatedOperation,
      public virtual IWexaIncludeQualifiersOperation {
public:
    ~IWexaEnumerateClassesOperation() override {}
};

#endif
