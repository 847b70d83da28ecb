#include "CIMOMDirectoryHelper.h"

#include "IWexaValue.h"

bool CIMOMDirectoryHelper::isInDomain()
{
    return false;
}

bool CIMOMDirectoryHelper::isPeerExsit()
{
    return false;
}

WXNSmrPtr<IWexaValue> CIMOMDirectoryHelper::destroyPeerDirectory(const WXNString&)
{
    return WXNSmrPtr<IWexaValue>();
}

WXNSmrPtr<IWexaValue> CIMOMDirectoryHelper::destroyLocalDirectory()
{
    return WXNSmrPtr<IWexaValue>();
}

WXNSmrPtr<IWexaValue> CIMOMDirectoryHelper::createDomain()
{
    return WXNSmrPtr<IWexaValue>();
}

int CIMOMDirectoryHelper::numberOfSystemsInDomain()
{
    return 0;
}

WXNSmrPtr<IWexaValue> CIMOMDirectoryHelper::destroyLocalDirectoryClientData()
{
    return WXNSmrPtr<IWexaValue>();
}

bool CIMOMDirectoryHelper::hasClientData()
{
    return false;
}

void CIMOMDirectoryHelper::accountFiles(const WXNString& common, WXNString& local, WXNString& global)
{
    local = common.isNull() ? WXNString("SecurityProvider/SecurityLocalAccounts.xml")
                            : common + "/Providers/SecurityProvider/SecurityLocalAccounts.xml";
    global = common.isNull() ? WXNString("PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml")
                             : common + "/Providers/PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml";
}
