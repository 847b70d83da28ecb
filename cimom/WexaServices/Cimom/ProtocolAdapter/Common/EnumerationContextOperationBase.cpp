#include "EnumerationContextOperationBase.h"

EnumerationContextOperationBase::EnumerationContextOperationBase() : enumerationContext("") {}

EnumerationContextOperationBase::~EnumerationContextOperationBase() {}

WXNString EnumerationContextOperationBase::getEnumerationContext() const
{
    return enumerationContext;
}

void EnumerationContextOperationBase::setEnumerationContext(const WXNString& enumerationContext)
{
    this->enumerationContext = enumerationContext;
}
