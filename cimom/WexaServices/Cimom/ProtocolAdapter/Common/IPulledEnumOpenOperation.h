// IPulledEnumOpenOperation: what the operation handler sees of any pulled
// Open: the Open parameters and the Pull replies. Only a virtual destructor
// of its own; both bases are virtual.
#ifndef IPULLED_ENUM_OPEN_OPERATION_H
#define IPULLED_ENUM_OPEN_OPERATION_H

#include "IOpenOperation.h"
#include "IPullOperation.h"

class IPulledEnumOpenOperation : public virtual IPullOperation, public virtual IOpenOperation {
public:
    ~IPulledEnumOpenOperation() override {}
};

#endif
