#include "WexaClassOriginatedOperationBase.h"

WexaClassOriginatedOperationBase::WexaClassOriginatedOperationBase() : classOrigin(false) {}

WexaClassOriginatedOperationBase::~WexaClassOriginatedOperationBase() {}

bool WexaClassOriginatedOperationBase::getClassOrigin() const
{
    return classOrigin;
}

void WexaClassOriginatedOperationBase::setClassOrigin(bool value)
{
    classOrigin = value;
}
