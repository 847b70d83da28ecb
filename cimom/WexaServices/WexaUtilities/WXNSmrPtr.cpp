#include "WXNSmrPtr.h"

#include "WexaBaseException.h"

void WXNSmrPtrImpl::raise(const char* message)
{
    throw WexaBaseException("WXNSmrPtr", "WXNSmrPtr", "WXNSmrPtr", message, 0);
}

void WXNSmrPtrImpl::raiseNullPointer(const char* name)
{
    raise((WXNString(name) + " : Attempt to dereference a NULL pointer").data());
}
