// OperationTimeoutOperationBase: holds the OperationTimeout; storing
// IOperationTimeout::TIMEOUT_ABSENT makes it absent again, there is no
// separate flag. Not copyable; no locking (one request thread).
#ifndef OPERATION_TIMEOUT_OPERATION_BASE_H
#define OPERATION_TIMEOUT_OPERATION_BASE_H

#include "IOperationTimeout.h"
#include "WXNScalarTypes.h"

class OperationTimeoutOperationBase : public virtual IOperationTimeout {
public:
    explicit OperationTimeoutOperationBase(WXNuint32 opTimeout = TIMEOUT_ABSENT);
    ~OperationTimeoutOperationBase() override;

    WXNboolean isOperationTimeoutPresent() const override;
    WXNuint32 getOperationTimeout() const override;
    virtual void setOperationTimeout(WXNuint32 operationTimeout);

protected:
    WXNuint32 operationTimeout;

private:
    OperationTimeoutOperationBase(const OperationTimeoutOperationBase&) = delete;
    OperationTimeoutOperationBase& operator=(const OperationTimeoutOperationBase&) = delete;
};

#endif
