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
