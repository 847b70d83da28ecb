// IMaxObjectCount: the largest number of results an Open or Pull puts into
// its reply (0: none). No data; no locking (one request thread).
#ifndef IMAX_OBJECT_COUNT_H
#define IMAX_OBJECT_COUNT_H

#include "WXNScalarTypes.h"

class IMaxObjectCount {
public:
    virtual WXNuint32 getMaxObjectCount() const = 0;
    virtual ~IMaxObjectCount() {}
};

#endif
