#include "IWexaInstance.h"

IWexaInstance::~IWexaInstance() {}

const WXNString IWexaInstance::getClassname() const
{
    return WXNString("");
}

size_t IWexaInstance::getNumberOfProperties() const
{
    return 0;
}

WXNSmrPtr<IWexaProperty> IWexaInstance::getPropertyAt(size_t) const
{
    return WXNSmrPtr<IWexaProperty>();
}

WXNSmrPtr<IWexaProperty> IWexaInstance::getPropertyByName(const WXNString&) const
{
    return WXNSmrPtr<IWexaProperty>();
}
