// IWexaAssociatorsOperation: the view the operation handler has of an Associators
// request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ASSOCIATORS_OPERATION_H
#define IWEXA_ASSOCIATORS_OPERATION_H

#include "IWexaAssociators.h"
#include "IWexaClassOriginatedOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaPropertyListOperation.h"

class IWexaValue;

class IWexaAssociatorsOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaValue> >,
      public virtual IWexaPropertyListOperation,
      public virtual IWexaAssociators,
      public virtual IWexaClassOriginatedOperation {
public:
    ~IWexaAssociatorsOperation() override {}
};

#endif
