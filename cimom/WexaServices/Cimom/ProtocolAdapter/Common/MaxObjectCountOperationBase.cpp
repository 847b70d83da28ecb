#include "MaxObjectCountOperationBase.h"

MaxObjectCountOperationBase::MaxObjectCountOperationBase(WXNuint32 count) : maxObjectCount(count) {}

MaxObjectCountOperationBase::~MaxObjectCountOperationBase() {}

WXNuint32 MaxObjectCountOperationBase::getMaxObjectCount() const
{
    return maxObjectCount;
}

void MaxObjectCountOperationBase::setMaxObjectCount(WXNuint32 maxObjectCount)
{
    this->maxObjectCount = maxObjectCount;
}
