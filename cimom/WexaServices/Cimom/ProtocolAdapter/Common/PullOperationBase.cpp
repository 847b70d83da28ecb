#include "PullOperationBase.h"

PullOperationBase::PullOperationBase()
    : EnumerationContextOperationBase(), EndOfSequenceOperationBase(),
      MaxObjectCountOperationBase(0)
{
}

// maxObjCount reaches the mix-in only when this class is the complete object.
PullOperationBase::PullOperationBase(WXNuint32 maxObjCount)
    : EnumerationContextOperationBase(), EndOfSequenceOperationBase(),
      MaxObjectCountOperationBase(maxObjCount)
{
}

PullOperationBase::~PullOperationBase() {}
