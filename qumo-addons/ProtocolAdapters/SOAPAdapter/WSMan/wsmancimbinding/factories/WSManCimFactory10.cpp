#include "WSManCimFactory10.h"

#include "WSManCimInfo10.h"

WSManCimFactory10::~WSManCimFactory10() {}

WXNSmrPtr<WSManCimInfo> WSManCimFactory10::createEmptyWSManCimInfo()
{
    return WXNSmrPtr<WSManCimInfo>(new WSManCimInfo10());
}
