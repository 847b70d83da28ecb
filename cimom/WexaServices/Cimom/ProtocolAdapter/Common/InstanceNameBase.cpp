#include "InstanceNameBase.h"

InstanceNameBase::InstanceNameBase() {}

InstanceNameBase::~InstanceNameBase() {}

WXNSmrPtr<IWexaInstanceName> InstanceNameBase::getInstanceName() const
{
    return instanceName;
}

void InstanceNameBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}
