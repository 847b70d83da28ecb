#include "WexaReferencesBase.h"

WexaReferencesBase::WexaReferencesBase() {}
WexaReferencesBase::~WexaReferencesBase() {}

WXNSmrPtr<IWexaInstanceName> WexaReferencesBase::getSourceInstance() const
{
    return sourceInstance;
}

WXNString WexaReferencesBase::getResultClass() const
{
    return resultClass;
}
WXNString WexaReferencesBase::getRole() const
{
    return role;
}

void WexaReferencesBase::setSourceInstance(WXNSmrPtr<IWexaInstanceName> source)
{
    sourceInstance = source;
}

void WexaReferencesBase::setResultClass(const WXNString& value)
{
    resultClass = value;
}
void WexaReferencesBase::setRole(const WXNString& value)
{
    role = value;
}
