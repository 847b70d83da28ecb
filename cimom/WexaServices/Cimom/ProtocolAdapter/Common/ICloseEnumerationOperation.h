// ICloseEnumerationOperation: the view the operation handler has of a
// CloseEnumeration request: the common operation data and the enumeration
// context to close. No results. Only a virtual destructor of its own; both
// bases are virtual.
#ifndef ICLOSE_ENUMERATION_OPERATION_H
#define ICLOSE_ENUMERATION_OPERATION_H

#include "IEnumerationContext.h"
#include "IWexaOperation.h"

class ICloseEnumerationOperation : public virtual IWexaOperation,
                                   public virtual IEnumerationContext {
public:
    ~ICloseEnumerationOperation() override {}
};

#endif
