// IWexaAssociatorNamesOperation: the view the operation handler has of an
// AssociatorNames request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ASSOCIATOR_NAMES_OPERATION_H
#define IWEXA_ASSOCIATOR_NAMES_OPERATION_H

#include "IWexaAssociators.h"
#include "IWexaMultiResponseOperation.h"

class IWexaInstanceName;

class IWexaAssociatorNamesOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaInstanceName> >,
      public virtual IWexaAssociators {
public:
    ~IWexaAssociatorNamesOperation() override {}
};

#endif
