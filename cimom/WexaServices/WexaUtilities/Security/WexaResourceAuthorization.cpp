#include "WexaResourceAuthorization.h"

WexaResourceAuthorization::WexaResourceAuthorization(const WXNString& resourceName)
    : _resourceName(resourceName), _authorizedRoles(new WXNValSlist<WXNString>())
{
}

void WexaResourceAuthorization::addAuthorizedRole(const WXNString& role)
{
    _authorizedRoles->prepend(role);
}

bool WexaResourceAuthorization::canAccess(const WXNString& role) const
{
    return _authorizedRoles->contains(role);
}
