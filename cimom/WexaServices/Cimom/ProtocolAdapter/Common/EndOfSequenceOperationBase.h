// EndOfSequenceOperationBase: holds the EndOfSequence reply, false until the
// operation handler sets it. Not copyable; no locking (one request thread).
#ifndef END_OF_SEQUENCE_OPERATION_BASE_H
#define END_OF_SEQUENCE_OPERATION_BASE_H

#include "IEndOfSequence.h"

class EndOfSequenceOperationBase : public virtual IEndOfSequence {
public:
    EndOfSequenceOperationBase();
    ~EndOfSequenceOperationBase() override;

    bool getEndOfSequence() const override;
    void setEndOfSequence(bool endOfSequence) override;

protected:
    bool endOfSequence;

private:
    EndOfSequenceOperationBase(const EndOfSequenceOperationBase&) = delete;
    EndOfSequenceOperationBase& operator=(const EndOfSequenceOperationBase&) = delete;
};

#endif
