#include "CWexaProviderURLList.h"

#include "WXNReaderWriterLockGuard.h"
#include "WexaProviderInfo.h"

CWexaProviderURLList::CWexaProviderURLList() : _providerMap(hashKeyWXNString, 5) {}

CWexaProviderURLList::~CWexaProviderURLList() {}

void CWexaProviderURLList::addURL(const WXNString& url,
                                  const WXNSmrPtr<WexaProviderInfo>& provider)
{
    WXNString key = WXNString::toLowerCase(url);
    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_WRITER);
    _providerMap.insert(key, provider);
}

WXNSmrPtr<WexaProviderInfo> CWexaProviderURLList::findProvider(const WXNString& url) const
{
    WXNString path = url;
    int query = path.find("?", 0);
    if (query >= 0)
        path = path.left(query);
    path.toLower();

    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_READER);
    WXNSmrPtr<WexaProviderInfo> provider;
    if (_providerMap.find(path, provider))
        return provider;
    WXNValMapIterator<WXNString, WXNSmrPtr<WexaProviderInfo> > it(_providerMap);
    while (it()) {
        const WXNString key = it.key();
        if (key.length() != 0 && path.beginsWith(key.data()))
            return it.value();
    }
    return WXNSmrPtr<WexaProviderInfo>();
}
