// SetupWebProvider: the provider plug-in that serves no CIM classes and
// answers the web requests the server routes to it by URL prefix: the
// administration pages and the management interface (qumo::QumoConfig),
// the storage-system setup site, and the support pages. Each request gets
// exactly one complete answer: a page family's, or "404 File Not Found"
// where none serves it, or "500 Internal Server Error" when a page fails
// before it wrote anything.
//
// One per process, created once by getInstance and kept until the process
// ends. It keeps no state between requests; any number of HTTP workers
// may run requests in it at once.
#ifndef SETUP_WEB_PROVIDER_H
#define SETUP_WEB_PROVIDER_H

#include <pthread.h>

#include "ISecurityToken.h"
#include "IWexaRepository.h"
#include "Provider.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNIStream;

class SetupWebProvider : public qumo::pf::Provider {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

    static SetupWebProvider* getInstance();
    using qumo::pf::Provider::getInstance;
    ~SetupWebProvider() override;

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override;
    void endTransaction(WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override;
    using qumo::pf::Provider::processHTTPRequest;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                            WXNHTTPResponse& response, bool& persistConnection,
                            WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    WXNString getProviderName() override;
    void debugDump(WXNuint32 level, std::ostream& out) override;
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override;

    WXNSmrPtr<IWexaRepository> getWexaRepository() { return WXNSmrPtr<IWexaRepository>(); }

    // The body of a POST: true when it was read whole; negativeLength
    // tells a missing length or a negative chunk size. Throws
    // WXNHTTPException (code 4) when the request's size budget runs out.
    static bool _readData(WXNGenericHTTPIStream& in, WXNHTTPRequest& request, WXNString& body,
                          bool& negativeLength);
    // One line without its CR, LF or CR LF.
    static WXNString _readLine(WXNIStream& in);
    // The target a page family reads its fields from: the decoded path,
    // then the raw query (undecoded) after its "?".
    static WXNString targetOf(const WXNHTTPRequest& request);

private:
    SetupWebProvider();
    SetupWebProvider(const SetupWebProvider&) = delete;
    SetupWebProvider& operator=(const SetupWebProvider&) = delete;
    static void _createInstance();

    void _processGET(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                     const TokenPtr& token, bool& persistConnection);
    void _processPOST(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                      const TokenPtr& token, bool& persistConnection);
    void _checkGETAccess(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                         WXNString& path, const TokenPtr& token);
    void _displayDefaultPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url);
    void _displayLanguageSelectionPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                       const WXNString& url);

    static SetupWebProvider* singleton_Instance;
    static pthread_once_t once;
};

#endif
