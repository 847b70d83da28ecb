// EndOfSequenceOperationBase: holds the EndOfSequence reply, false until the
// operation handler sets it, and the total count, not asked for and -1 at
// first. Not copyable; no locking (one request thread).
#ifndef END_OF_SEQUENCE_OPERATION_BASE_H
#define END_OF_SEQUENCE_OPERATION_BASE_H

#include "IEndOfSequence.h"

class EndOfSequenceOperationBase : public virtual IEndOfSequence {
public:
    EndOfSequenceOperationBase();
    ~EndOfSequenceOperationBase() override;

    bool getEndOfSequence() const override;
    void setEndOfSequence(bool endOfSequence) override;
    bool getTotalCountAsked() const override;
    void setTotalCountAsked(bool asked) override;
    int64_t getTotalCount() const override;
    void setTotalCount(int64_t count) override;

protected:
    bool endOfSequence;

private:
    bool totalCountAsked = false;
    int64_t totalCount = -1;

    EndOfSequenceOperationBase(const EndOfSequenceOperationBase&) = delete;
    EndOfSequenceOperationBase& operator=(const EndOfSequenceOperationBase&) = delete;
};

#endif
