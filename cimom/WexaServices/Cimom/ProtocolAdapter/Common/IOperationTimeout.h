// IOperationTimeout: the OperationTimeout of a pulled Open, in seconds (0:
// the enumeration never times out). The value with all 32 bits set marks a
// request that gave none. No data; no locking (one request thread).
#ifndef IOPERATION_TIMEOUT_H
#define IOPERATION_TIMEOUT_H

#include "WXNScalarTypes.h"

class IOperationTimeout {
public:
    static constexpr WXNuint32 TIMEOUT_ABSENT = 0xFFFFFFFFu;

    // False exactly when the stored value is TIMEOUT_ABSENT.
    virtual WXNboolean isOperationTimeoutPresent() const = 0;
    // The stored value, present or not.
    virtual WXNuint32 getOperationTimeout() const = 0;
    virtual ~IOperationTimeout() {}
};

#endif
