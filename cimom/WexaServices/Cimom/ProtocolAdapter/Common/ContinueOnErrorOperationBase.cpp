#include "ContinueOnErrorOperationBase.h"

ContinueOnErrorOperationBase::ContinueOnErrorOperationBase() : continueOnError(false) {}

ContinueOnErrorOperationBase::~ContinueOnErrorOperationBase() {}

bool ContinueOnErrorOperationBase::getContinueOnError() const
{
    return continueOnError;
}

void ContinueOnErrorOperationBase::setContinueOnError(bool continueOnError)
{
    this->continueOnError = continueOnError;
}
