// IWexaGetClassOperation: the view the operation handler has of a GetClass
// request; the class asked for is the operation's class name. No data.
#ifndef IWEXA_GET_CLASS_OPERATION_H
#define IWEXA_GET_CLASS_OPERATION_H

#include "IWexaClassOriginatedOperation.h"
#include "IWexaIncludeQualifiersOperation.h"
#include "IWexaLocalOnlyOperation.h"
#include "IWexaOperation.h"
#include "IWexaPropertyListOperation.h"
#include "WXNSmrPtr.h"

class IWexaClass;

class IWexaGetClassOperation : public virtual IWexaOperation,
                               public virtual IWexaLocalOnlyOperation,
                               public virtual IWexaIncludeQualifiersOperation,
                               public virtual IWexaClassOriginatedOperation,
                               public virtual IWexaPropertyListOperation {
public:
    virtual void setClass(WXNSmrPtr<IWexaClass> cls) = 0;
    ~IWexaGetClassOperation() override {}
};

#endif
