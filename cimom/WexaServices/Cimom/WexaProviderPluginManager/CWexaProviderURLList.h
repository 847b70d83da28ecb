// CWexaProviderURLList: the web URL prefixes providers registered, each
// routing to the provider record that registered it last. Keys are kept in
// lower case; a lookup cuts the URL at "?" and takes an exact key, else the
// first key in map order that begins the URL.
//
// Safe across threads: providers may register URLs from their post-start
// threads while request threads look URLs up (a reader/writer lock).
#ifndef CWEXA_PROVIDER_URL_LIST_H
#define CWEXA_PROVIDER_URL_LIST_H

#include "WXNReaderWriterLock.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WexaProviderInfo.h"

class CWexaProviderURLList {
public:
    CWexaProviderURLList();
    ~CWexaProviderURLList();

    void addURL(const WXNString& url, const WXNSmrPtr<WexaProviderInfo>& provider);
    // Null when no registered prefix begins the URL.
    WXNSmrPtr<WexaProviderInfo> findProvider(const WXNString& url) const;

private:
    CWexaProviderURLList(const CWexaProviderURLList&);
    CWexaProviderURLList& operator=(const CWexaProviderURLList&);

    WXNValMap<WXNString, WXNSmrPtr<WexaProviderInfo> > _providerMap;
    mutable WXNReaderWriterLock _lock;
};

#endif
