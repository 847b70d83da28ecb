#include "OperationTimeoutOperationBase.h"

OperationTimeoutOperationBase::OperationTimeoutOperationBase(WXNuint32 opTimeout)
    : operationTimeout(opTimeout)
{
}

OperationTimeoutOperationBase::~OperationTimeoutOperationBase() {}

WXNboolean OperationTimeoutOperationBase::isOperationTimeoutPresent() const
{
    return operationTimeout != TIMEOUT_ABSENT;
}

WXNuint32 OperationTimeoutOperationBase::getOperationTimeout() const
{
    return operationTimeout;
}

void OperationTimeoutOperationBase::setOperationTimeout(WXNuint32 operationTimeout)
{
    this->operationTimeout = operationTimeout;
}
