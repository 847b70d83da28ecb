#include "WexaDeeplyInheritedOperationBase.h"

WexaDeeplyInheritedOperationBase::WexaDeeplyInheritedOperationBase() : deepInheritance(false) {}

WexaDeeplyInheritedOperationBase::~WexaDeeplyInheritedOperationBase() {}

bool WexaDeeplyInheritedOperationBase::getDeepInheritance() const
{
    return deepInheritance;
}

void WexaDeeplyInheritedOperationBase::setDeepInheritance(bool value)
{
    deepInheritance = value;
}
