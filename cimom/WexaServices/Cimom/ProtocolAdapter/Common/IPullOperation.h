// IPullOperation: the parameters and replies of a Pull request, and the
// replies of an Open: EnumerationContext, EndOfSequence and MaxObjectCount.
// Only a virtual destructor of its own; every base is virtual.
#ifndef IPULL_OPERATION_H
#define IPULL_OPERATION_H

#include "IEndOfSequence.h"
#include "IEnumerationContext.h"
#include "IMaxObjectCount.h"

class IPullOperation : public virtual IEnumerationContext,
                       public virtual IEndOfSequence,
                       public virtual IMaxObjectCount {
public:
    ~IPullOperation() override {}
};

#endif
