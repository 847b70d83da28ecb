// WexaIncludeQualifiersOperationBase: holds the IncludeQualifiers parameter,
// false until set. Not copyable; no locking: set on the request thread before
// the operation runs, only read afterwards.
#ifndef WEXA_INCLUDE_QUALIFIERS_OPERATION_BASE_H
#define WEXA_INCLUDE_QUALIFIERS_OPERATION_BASE_H

#include "IWexaIncludeQualifiersOperation.h"

class WexaIncludeQualifiersOperationBase : public virtual IWexaIncludeQualifiersOperation {
public:
    WexaIncludeQualifiersOperationBase();
    ~WexaIncludeQualifiersOperationBase() override;

    bool getIncludeQualifiers() const override;
    virtual void setIncludeQualifiers(bool value);

protected:
    bool includeQualifiers;

private:
    WexaIncludeQualifiersOperationBase(const WexaIncludeQualifiersOperationBase&) = delete;
    WexaIncludeQualifiersOperationBase&
    operator=(const WexaIncludeQualifiersOperationBase&) = delete;
};

#endif
