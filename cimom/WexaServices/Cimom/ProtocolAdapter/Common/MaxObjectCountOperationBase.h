// MaxObjectCountOperationBase: holds MaxObjectCount, stored unchanged. Not
// copyable; no locking (one request thread).
#ifndef MAX_OBJECT_COUNT_OPERATION_BASE_H
#define MAX_OBJECT_COUNT_OPERATION_BASE_H

#include "IMaxObjectCount.h"
#include "WXNScalarTypes.h"

class MaxObjectCountOperationBase : public virtual IMaxObjectCount {
public:
    explicit MaxObjectCountOperationBase(WXNuint32 count = 0);
    ~MaxObjectCountOperationBase() override;

    WXNuint32 getMaxObjectCount() const override;
    virtual void setMaxObjectCount(WXNuint32 maxObjectCount);

protected:
    WXNuint32 maxObjectCount;

private:
    MaxObjectCountOperationBase(const MaxObjectCountOperationBase&) = delete;
    MaxObjectCountOperationBase& operator=(const MaxObjectCountOperationBase&) = delete;
};

#endif
