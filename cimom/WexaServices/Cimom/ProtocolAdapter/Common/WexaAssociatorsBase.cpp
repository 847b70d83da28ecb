#include "WexaAssociatorsBase.h"

WexaAssociatorsBase::WexaAssociatorsBase() {}
WexaAssociatorsBase::~WexaAssociatorsBase() {}

WXNSmrPtr<IWexaInstanceName> WexaAssociatorsBase::getSourceInstance() const
{
    return sourceInstance;
}

WXNString WexaAssociatorsBase::getResultClass() const
{
    return resultClass;
}
WXNString WexaAssociatorsBase::getAssociationClass() const
{
    return associationClass;
}
WXNString WexaAssociatorsBase::getRole() const
{
    return role;
}
WXNString WexaAssociatorsBase::getResultRole() const
{
    return resultRole;
}

void WexaAssociatorsBase::setSourceInstance(WXNSmrPtr<IWexaInstanceName> source)
{
    sourceInstance = source;
}

void WexaAssociatorsBase::setResultClass(const WXNString& value)
{
    resultClass = value;
}
void WexaAssociatorsBase::setAssociationClass(const WXNString& value)
{
    associationClass = value;
}
void WexaAssociatorsBase::setRole(const WXNString& value)
{
    role = value;
}
void WexaAssociatorsBase::setResultRole(const WXNString& value)
{
    resultRole = value;
}
