#include "WexaIncludeQualifiersOperationBase.h"

WexaIncludeQualifiersOperationBase::WexaIncludeQualifiersOperationBase() : includeQualifiers(false)
{
}

WexaIncludeQualifiersOperationBase::~WexaIncludeQualifiersOperationBase() {}

bool WexaIncludeQualifiersOperationBase::getIncludeQualifiers() const
{
    return includeQualifiers;
}

void WexaIncludeQualifiersOperationBase::setIncludeQualifiers(bool value)
{
    includeQualifiers = value;
}
