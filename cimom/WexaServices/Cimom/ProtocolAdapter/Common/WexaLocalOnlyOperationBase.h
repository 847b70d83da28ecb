// WexaLocalOnlyOperationBase: holds the LocalOnly parameter, false until set.
// Not copyable; no locking: set on the request thread before the operation
// runs, only read afterwards.
#ifndef WEXA_LOCAL_ONLY_OPERATION_BASE_H
#define WEXA_LOCAL_ONLY_OPERATION_BASE_H

#include "IWexaLocalOnlyOperation.h"

class WexaLocalOnlyOperationBase : public virtual IWexaLocalOnlyOperation {
public:
    WexaLocalOnlyOperationBase();
    ~WexaLocalOnlyOperationBase() override;

    bool getLocalOnly() const override;
    virtual void setLocalOnly(bool value);

protected:
    bool localOnly;

private:
    WexaLocalOnlyOperationBase(const WexaLocalOnlyOperationBase&) = delete;
    WexaLocalOnlyOperationBase& operator=(const WexaLocalOnlyOperationBase&) = delete;
};

#endif
