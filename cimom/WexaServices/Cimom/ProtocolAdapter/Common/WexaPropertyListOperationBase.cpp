#include "WexaPropertyListOperationBase.h"

WexaPropertyListOperationBase::WexaPropertyListOperationBase() {}

WexaPropertyListOperationBase::~WexaPropertyListOperationBase() {}

WXNSmrPtr<WXNValSlist<WXNString> > WexaPropertyListOperationBase::getPropertyList() const
{
    return propertyList;
}

void WexaPropertyListOperationBase::setPropertyList(WXNSmrPtr<WXNValSlist<WXNString> > value)
{
    propertyList = value;
}
