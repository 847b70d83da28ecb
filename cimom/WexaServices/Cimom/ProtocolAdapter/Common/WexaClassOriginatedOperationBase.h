// WexaClassOriginatedOperationBase: holds the IncludeClassOrigin parameter,
// false until set. Not copyable; no locking: set on the request thread before
// the operation runs, only read afterwards.
#ifndef WEXA_CLASS_ORIGINATED_OPERATION_BASE_H
#define WEXA_CLASS_ORIGINATED_OPERATION_BASE_H

#include "IWexaClassOriginatedOperation.h"

class WexaClassOriginatedOperationBase : public virtual IWexaClassOriginatedOperation {
public:
    WexaClassOriginatedOperationBase();
    ~WexaClassOriginatedOperationBase() override;

    bool getClassOrigin() const override;
    virtual void setClassOrigin(bool value);

protected:
    bool classOrigin;

private:
    WexaClassOriginatedOperationBase(const WexaClassOriginatedOperationBase&) = delete;
    WexaClassOriginatedOperationBase& operator=(const WexaClassOriginatedOperationBase&) = delete;
};

#endif
