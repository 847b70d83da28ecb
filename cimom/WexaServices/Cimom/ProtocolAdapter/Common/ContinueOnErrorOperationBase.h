// ContinueOnErrorOperationBase: holds the ContinueOnError flag, false until
// set. Not copyable; no locking (one request thread).
#ifndef CONTINUE_ON_ERROR_OPERATION_BASE_H
#define CONTINUE_ON_ERROR_OPERATION_BASE_H

#include "IContinueOnError.h"

class ContinueOnErrorOperationBase : public virtual IContinueOnError {
public:
    ContinueOnErrorOperationBase();
    ~ContinueOnErrorOperationBase() override;

    bool getContinueOnError() const override;
    virtual void setContinueOnError(bool continueOnError);

protected:
    bool continueOnError;

private:
    ContinueOnErrorOperationBase(const ContinueOnErrorOperationBase&) = delete;
    ContinueOnErrorOperationBase& operator=(const ContinueOnErrorOperationBase&) = delete;
};

#endif
