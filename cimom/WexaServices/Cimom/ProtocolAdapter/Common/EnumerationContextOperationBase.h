// EnumerationContextOperationBase: holds the enumeration context, empty
// until set. The getter returns a copy. Not copyable; no locking (one
// request thread).
#ifndef ENUMERATION_CONTEXT_OPERATION_BASE_H
#define ENUMERATION_CONTEXT_OPERATION_BASE_H

#include "IEnumerationContext.h"
#include "WXNString.h"

class EnumerationContextOperationBase : public virtual IEnumerationContext {
public:
    EnumerationContextOperationBase();
    ~EnumerationContextOperationBase() override;

    WXNString getEnumerationContext() const override;
    void setEnumerationContext(const WXNString& enumerationContext) override;

protected:
    WXNString enumerationContext;

private:
    EnumerationContextOperationBase(const EnumerationContextOperationBase&) = delete;
    EnumerationContextOperationBase& operator=(const EnumerationContextOperationBase&) = delete;
};

#endif
