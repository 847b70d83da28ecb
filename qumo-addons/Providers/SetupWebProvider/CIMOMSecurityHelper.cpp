#include "CIMOMSecurityHelper.h"

#include "IWexaValue.h"

bool CIMOMSecurityHelper::IsSecurityInitialized()
{
    return false;
}

bool CIMOMSecurityHelper::IsHTTPUIAccessDisabled()
{
    return false;
}

WXNSmrPtr<IWexaValue> CIMOMSecurityHelper::createGlobalUser(const WXNString&, const WXNString&)
{
    return WXNSmrPtr<IWexaValue>();
}
