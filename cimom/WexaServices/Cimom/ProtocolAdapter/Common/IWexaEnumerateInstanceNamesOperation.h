// IWexaEnumerateInstanceNamesOperation: the view the operation handler has of an
// EnumerateInstanceNames request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ENUMERATE_INSTANCE_NAMES_OPERATION_H
#define IWEXA_ENUMERATE_INSTANCE_NAMES_OPERATION_H

#include "IWexaMultiResponseOperation.h"

class IWexaInstanceName;

class IWexaEnumerateInstanceNamesOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaInstanceName> > {
public:
    ~IWexaEnumerateInstanceNamesOperation() override {}
};

#endif
