// The server object's provider web URLs (qumo::IQumoServer): a provider
// that registered a URL gets the whole HTTP exchange of a request for it,
// inside a provider transaction for the caller. The URL map belongs to the
// process-wide provider manager; nothing here keeps state or takes a lock,
// and several web requests may run in one provider at once. Included by
// IQumoServer.h.
#ifndef QUMO_SERVER_WEB_URLS_H
#define QUMO_SERVER_WEB_URLS_H

#include "IQumoServer.h"

#include "CIMOMException.h"
#include "CIMOMTransaction.h"
#include "IProvider.h"
#include "QumoConfigManager.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace qumo {
namespace serverrules {

// The provider record that owns the URL, or null (also without a manager).
inline WXNSmrPtr<WexaProviderInfo> providerForURL(const WXNString& url)
{
    WexaProviderPluginManager* m = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (m == nullptr)
        return WXNSmrPtr<WexaProviderInfo>();
    return m->locateProviderForURL(url);
}

inline void logWebTransaction(const WXNString& text)
{
    WXNLog::log("handleURL", text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace serverrules

inline bool IQumoServer::canHandleURL(const WXNString& url)
{
    return !serverrules::providerForURL(url).IsNull();
}

inline void IQumoServer::handleURL(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                   WXNHTTPRequest& request, WXNHTTPResponse& response,
                                   const SecurityToken& token, bool& persistConnection)
{
    const WXNString uri = request.getUri();
    WXNSmrPtr<WexaProviderInfo> info = serverrules::providerForURL(uri);
    if (info.IsNull())
        return;
    IProvider* provider = info->getProvider();
    if (provider == nullptr)
        throw CIMOMException("CIMOM",
                             "The provider needed to handle the request for '" + uri +
                                 "' could not be loaded by the CIMOM.",
                             1);
    int32_t timeout = -1;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr && !settings->getSint32("QUMO", "WebTransactionTimeout", timeout))
        timeout = -1;
    // The transaction ends when this scope is left, also by an exception.
    CIMOMTransaction transaction(*provider, token, provider->getProviderName(), uri, timeout);
    serverrules::logWebTransaction("Started transaction on web provider " + info->getName());
    provider->processHTTPRequest(istr, ostr, request, response, persistConnection,
                                 transaction.getTransaction());
    serverrules::logWebTransaction("ending transaction on web provider " + info->getName());
}

}  // namespace qumo

#endif
