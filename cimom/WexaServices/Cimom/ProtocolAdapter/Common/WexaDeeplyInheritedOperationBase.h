// WexaDeeplyInheritedOperationBase: holds the DeepInheritance parameter,
// false until set. Not copyable; no locking: set on the request thread before
// the operation runs, only read afterwards.
#ifndef WEXA_DEEPLY_INHERITED_OPERATION_BASE_H
#define WEXA_DEEPLY_INHERITED_OPERATION_BASE_H

#include "IWexaDeeplyInheritedOperation.h"

class WexaDeeplyInheritedOperationBase : public virtual IWexaDeeplyInheritedOperation {
public:
    WexaDeeplyInheritedOperationBase();
    ~WexaDeeplyInheritedOperationBase() override;

    bool getDeepInheritance() const override;
    virtual void setDeepInheritance(bool value);

protected:
    bool deepInheritance;

private:
    WexaDeeplyInheritedOperationBase(const WexaDeeplyInheritedOperationBase&) = delete;
    WexaDeeplyInheritedOperationBase& operator=(const WexaDeeplyInheritedOperationBase&) = delete;
};

#endif
