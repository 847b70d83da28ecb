// PullOperationBase: gathers the EnumerationContext, EndOfSequence and
// MaxObjectCount mix-ins. They are virtual bases, built by the most-derived
// class: as a base of a larger object neither constructor does anything.
// Not copyable; no locking (one request thread).
#ifndef PULL_OPERATION_BASE_H
#define PULL_OPERATION_BASE_H

#include "EndOfSequenceOperationBase.h"
#include "EnumerationContextOperationBase.h"
#include "IPullOperation.h"
#include "MaxObjectCountOperationBase.h"
#include "WXNScalarTypes.h"

class PullOperationBase : public virtual IPullOperation,
                          public virtual EnumerationContextOperationBase,
                          public virtual EndOfSequenceOperationBase,
                          public virtual MaxObjectCountOperationBase {
public:
    PullOperationBase();
    explicit PullOperationBase(WXNuint32 maxObjCount);
    ~PullOperationBase() override;

private:
    PullOperationBase(const PullOperationBase&) = delete;
    PullOperationBase& operator=(const PullOperationBase&) = delete;
};

#endif
