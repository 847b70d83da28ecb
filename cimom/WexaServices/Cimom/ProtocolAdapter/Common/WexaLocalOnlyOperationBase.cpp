#include "WexaLocalOnlyOperationBase.h"

WexaLocalOnlyOperationBase::WexaLocalOnlyOperationBase() : localOnly(false) {}

WexaLocalOnlyOperationBase::~WexaLocalOnlyOperationBase() {}

bool WexaLocalOnlyOperationBase::getLocalOnly() const
{
    return localOnly;
}

void WexaLocalOnlyOperationBase::setLocalOnly(bool value)
{
    localOnly = value;
}
