// IWexaReferenceNamesOperation: the view the operation handler has of a
// ReferenceNames request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_REFERENCE_NAMES_OPERATION_H
#define IWEXA_REFERENCE_NAMES_OPERATION_H

#include "IWexaMultiResponseOperation.h"
#include "IWexaReferences.h"

class IWexaInstanceName;

class IWexaReferenceNamesOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaInstanceName> >,
      public virtual IWexaReferences {
public:
    ~IWexaReferenceNamesOperation() override {}
};

#endif
