#include "CIMOMDirectoryHelper.h"

#include <sys/stat.h>

#include "IWexaValue.h"
#include "WXNPort.h"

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

std::vector<CIMOMDirectoryHelper::Removal> CIMOMDirectoryHelper::removeAccountFiles(const std::vector<WXNString>& files)
{
    std::vector<Removal> done;
    for (const WXNString& file : files) {
        struct stat status;
        if (::lstat(file.buffer(), &status) != 0) {
            done.push_back(Removal{file, false, 0});
            continue;
        }
        done.push_back(Removal{file, true, WXNPort::deleteFile(file.buffer())});
    }
    return done;
}
