#include "QumoSharedStore.h"

#include "FileTransaction.h"

namespace qumo {

QumoSharedStore::QumoSharedStore() : _imp(nullptr) {}

QumoSharedStore::~QumoSharedStore()
{
    delete _imp;
}

bool QumoSharedStore::deleteFile(const WXNString&)
{
    return false;
}

long QumoSharedStore::getFile(const WXNString&, void**, unsigned long*)
{
    return -1;
}

void QumoSharedStore::releaseBuffer(void*) {}

bool QumoSharedStore::SetConfigManager(QumoConfigManager*, const WXNString&)
{
    return true;
}

bool QumoSharedStore::putFile(const WXNString&, const WXNString&, int)
{
    return false;
}

bool QumoSharedStore::GetPeerInformation(WXNString&, WXNString&, WXNString&, WXNString&,
                                         WXNString&)
{
    return false;
}

FileTransaction* QumoSharedStore::createSharedStoreTransaction(const WXNString& temporaryFile,
                                                               const WXNString& commitFile)
{
    return new FileTransaction(temporaryFile, commitFile);
}

void QumoSharedStore::createSSLSettingsFile() {}

QumoSharedStoreImp* QumoSharedStore::GetHandlerImp()
{
    if (_imp == nullptr)
        _imp = new QumoSharedStoreImp();
    return _imp;
}

}  // namespace qumo
