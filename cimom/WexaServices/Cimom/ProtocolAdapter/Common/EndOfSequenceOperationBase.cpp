#include "EndOfSequenceOperationBase.h"

EndOfSequenceOperationBase::EndOfSequenceOperationBase() : endOfSequence(false) {}

EndOfSequenceOperationBase::~EndOfSequenceOperationBase() {}

bool EndOfSequenceOperationBase::getEndOfSequence() const
{
    return endOfSequence;
}

void EndOfSequenceOperationBase::setEndOfSequence(bool endOfSequence)
{
    this->endOfSequence = endOfSequence;
}

bool EndOfSequenceOperationBase::getTotalCountAsked() const
{
    return totalCountAsked;
}

void EndOfSequenceOperationBase::setTotalCountAsked(bool asked)
{
    totalCountAsked = asked;
}

int64_t EndOfSequenceOperationBase::getTotalCount() const
{
    return totalCount;
}

void EndOfSequenceOperationBase::setTotalCount(int64_t count)
{
    totalCount = count;
}
