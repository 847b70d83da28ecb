// IWexaEnumerateClassNamesOperation: the view the operation handler has of an
// EnumerateClassNames request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ENUMERATE_CLASS_NAMES_OPERATION_H
#define IWEXA_ENUMERATE_CLASS_NAMES_OPERATION_H

#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "WXNString.h"

class IWexaEnumerateClassNamesOperation : public virtual IWexaMultiResponseOperation<WXNString>,
                                          public virtual IWexaDeeplyInheritedOperation {
public:
    ~IWexaEnumerateClassNamesOperation() override {}
};

#endif
