#include "WSEnumeration2004Factory.h"

#include "WSEnumeration2004Info.h"

WSEnumeration2004Factory::WSEnumeration2004Factory() {}

WSEnumeration2004Factory::~WSEnumeration2004Factory() {}

WXNSmrPtr<WSEnumerationInfo> WSEnumeration2004Factory::createEmptyEnumerationInfo()
{
    return WXNSmrPtr<WSEnumerationInfo>(new WSEnumeration2004Info());
}
