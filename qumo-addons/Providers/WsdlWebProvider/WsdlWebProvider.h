// WsdlWebProvider: the provider plug-in that serves no instances and
// answers web requests for the WSDL and XML Schema documents of the classes
// of the server's namespaces, built from the class metadata for every
// request, and for the fixed file "STSService.wsdl" of the installation's
// "providers" directory. Post-start-up registers the web URI "/" namespace
// of every namespace; each request is authenticated as a CIM request and
// the caller must be allowed to read the class as GetClass would.
//
// One per process, created once (thread-safe) by getInstance and kept until
// the process ends. It keeps no state between requests, so any number of
// HTTP workers may run requests in it at once.
#ifndef WSDL_WEB_PROVIDER_H
#define WSDL_WEB_PROVIDER_H

#include <pthread.h>

#include <sstream>
#include <string>
#include <vector>

#include "ISecurityToken.h"
#include "IWexaRepository.h"
#include "Provider.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

class WsdlWebProvider : public qumo::pf::Provider {
public:
    static WsdlWebProvider* getInstance();
    using qumo::pf::Provider::getInstance;
    ~WsdlWebProvider() override;

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override;
    void endTransaction(WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override;
    using qumo::pf::Provider::processHTTPRequest;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, bool& persistConnection,
                            WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    WXNString getProviderName() override;
    void debugDump(WXNuint32 level, std::ostream& out) override;
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override;
    using qumo::pf::Provider::setWorkArea;
    // Does nothing; the base's form that takes a constant text keeps the
    // work area.
    virtual void setWorkArea(WXNString& workAreaPath);

    WXNSmrPtr<IWexaRepository> getWexaRepository() { return WXNSmrPtr<IWexaRepository>(); }

private:
    WsdlWebProvider();
    WsdlWebProvider(const WsdlWebProvider&) = delete;
    WsdlWebProvider& operator=(const WsdlWebProvider&) = delete;
    static void _createInstance();

    static WsdlWebProvider* singleton_Instance;
    static pthread_once_t once;
};

namespace wsdlweb {

typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

// Whether the caller may read the class of the namespace; the server's
// requestor access check of a GetClass.
typedef bool (*ClassAccessCheck)(const WXNString& nameSpace, const WXNString& className,
                                 const TokenPtr& token);

// Answers one authenticated request with the whole document or an empty
// error answer, always with "Connection: close".
void process(WXNHTTPRequest& request, WXNGenericHTTPOStream& out, const TokenPtr& token,
             ClassAccessCheck mayRead);

}  // namespace wsdlweb

// The URL grammar: true for a path ending in ".wsdl" or ".xsd" (any case)
// with a "/"; the namespace (lower case, empty when none) between the first
// and the last "/", the class name (lower case) before the extension.
bool getUserInput(WXNString& cimNS, std::vector<WXNString>& classNames, const WXNString& uri);
// Whether the schema is asked for: ".xsd" at the end, or a path segment
// "xsd", in any case.
bool isXsdRequest(const WXNString& uri);
// The host text of the documents' addresses: the Host header when it is a
// host name, a dotted IPv4 or a bracketed IPv6 address, each with an
// optional decimal port; otherwise the connection's local address.
std::string documentHost(const WXNString* hostHeader, const WXNGenericHTTPOStream& out);
bool isValidHostHeader(const std::string& host);
// Appends the whole file; false when it cannot be opened or read.
bool outputFile(const WXNString& path, std::stringstream& out);
bool isWsdlUri(const WXNString& uri);
void tokenize(std::vector<WXNString>& pieces, const WXNString& source, const WXNString& separator);

#endif
