// IWexaReferencesOperation: the view the operation handler has of a References
// request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_REFERENCES_OPERATION_H
#define IWEXA_REFERENCES_OPERATION_H

#include "IWexaClassOriginatedOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaPropertyListOperation.h"
#include "IWexaReferences.h"

class IWexaValue;

class IWexaReferencesOperation : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaValue> >,
                                 public virtual IWexaPropertyListOperation,
                                 public virtual IWexaReferences,
                                 public virtual IWexaClassOriginatedOperation {
public:
    ~IWexaReferencesOperation() override {}
};

#endif
