// qumo::IQumoServer: the interface of the server object. The provider
// context keeps a reference to it and hands it out to providers, every
// HTTP listener asks it whether a new connection passes the IP filter, and
// the operation handler asks it which providers serve a class and whether
// the caller may reach a class, a method or an instance. The server object
// outlives every provider, listener and handler. Callable from any thread.
//
// The provider selection and the access checks have bodies here, over the
// process-wide provider manager and the security plug-in, so that every
// server object shares one set of rules; they keep no state of their own.
#ifndef QUMO_IQUMOSERVER_H
#define QUMO_IQUMOSERVER_H

#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "OperationHandler/IWexaOperationHandler.h"

class IWexaClass;
class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;
class IWexaInstanceName;
class IWexaOperation;
class IWexaRepository;
class WexaProviderInfo;

namespace qumo {

class IProvider;

class IQumoServer {
public:
    enum State {
        INITIALIZING = 0,
        STARTING = 1,
        POST_STARTING = 2,
        STARTED = 3,
        SHUTTING_DOWN = 4,
        SHUT_DOWN = 5
    };

    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;
    typedef WXNSmrPtr<security::ISecurityToken> SecurityToken;

    virtual ~IQumoServer() {}

    // Provider selection. Unknown namespaces and classes raise the provider
    // manager's CIMOMException (status 3 and 5). Lists are shared with the
    // manager: callers must not change them and must skip records without a
    // loaded provider.

    // The provider list of the instance's namespace and class as the
    // manager keeps it; null allowed, nothing tested.
    virtual ProviderList getProviders(const WXNSmrPtr<IWexaInstanceName>& instanceName);
    // One loaded provider: the second record when the class has several,
    // else the first; null when the class has no provider list. A chosen
    // record without a loaded provider raises status 1.
    virtual IProvider* _selectProvider(WXNString nameSpace, WXNString className);
    // The providers of a class, at least one of them loaded (else status 1);
    // null when the manager has no list for the class.
    virtual ProviderList _selectProviders(const WXNString& nameSpace, const WXNString& className);
    // For an association whose source is of className: the class's own
    // providers, combined with those of assocClass by "SelectProviderPolicy".
    virtual ProviderList _selectProviders(const WXNString& nameSpace, const WXNString& className,
                                          const WXNString& assocClass);
    // The namespace and class of the operation.
    virtual ProviderList _selectProviders(const WXNSmrPtr<IWexaOperation>& operation);

    // Requests in progress, counted in and out by the request handlers and
    // adapters; a server object that does not count ignores them.
    virtual void registerRequest() {}
    virtual void deRegisterRequest() {}
    // True only in STARTED.
    virtual bool isStarted() const { return getCurrentState() == STARTED; }
    // Whether adapters log each request.
    virtual void setLogRequests(bool logRequests) { (void)logRequests; }
    virtual bool getLogRequests() const { return false; }
    virtual bool canHandleURL(const WXNString& url);
    virtual void handleURL(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                           WXNHTTPRequest& request, WXNHTTPResponse& response,
                           const SecurityToken& token, bool& persistConnection);
    // The server's life-cycle state. A server object that does not track
    // its state counts as started.
    virtual State getCurrentState() const { return STARTED; }
    // ShutdownTimeout when the setting is absent, in seconds.
    static const uint32_t defaultShutdownTimeout = 300;
    // The seconds a stop takes at most: ShutdownTimeout (category "QUMO").
    static uint32_t configuredShutdownTimeout()
    {
        uint32_t seconds = defaultShutdownTimeout;
        QumoConfigManager::getInstance()->getUint32("QUMO", "ShutdownTimeout", seconds);
        return seconds;
    }

    // Access checks; true at once while the authentication switch of the
    // request kind (CIM or not) is off. Otherwise a null token, a missing
    // authenticator or a security exception refuses.

    // authType "method" (any case) checks className "." opName, anything
    // else the class itself.
    virtual bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                                      const WXNString& className, const WXNString& opName,
                                      const SecurityToken& securityToken, bool bCIMRequest) const;
    virtual bool checkRequestorAccess(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                      const SecurityToken& securityToken,
                                      WXNSmrPtr<IWexaOperation>& operation,
                                      bool bCIMRequest) const;
    // The operation's class, or with "AuthorizeLeafClass" (default on)
    // every leaf class under it.
    virtual bool authorize(const WXNString& authType, const WXNSmrPtr<IWexaOperation>& operation,
                           bool bCIMRequest) const;

    // The IP-filter decision for a new connection. True at once unless
    // EnableIPFiltering or EnableLocalIPFiltering (category "QUMO") is on;
    // otherwise the security plug-in's authenticator decides, and without
    // one the answer is false. A security exception of the authenticator
    // is logged and answers false; other exceptions go to the caller.
    virtual bool checkRequestorFilterAccess(const WXNString& peerIP, const WXNString& localAddress,
                                            bool isPPP, bool isLoopback) const
    {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        bool ipFiltering = false;
        bool localIPFiltering = false;
        if (settings != nullptr) {
            settings->getBool("QUMO", "EnableIPFiltering", ipFiltering);
            settings->getBool("QUMO", "EnableLocalIPFiltering", localIPFiltering);
        }
        if (!ipFiltering && !localIPFiltering)
            return true;
        WXNSmrPtr<security::ISecurityManager> manager =
            security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            return false;
        WXNSmrPtr<security::IAuthenticator> authenticator = manager->getAuthenticator();
        if (authenticator.IsNull())
            return false;
        try {
            return authenticator->authorizeClient(peerIP, localAddress, isPPP, isLoopback);
        } catch (const security::SecurityException& e) {
            try {
                QumoSecurityHelper::log("IQumoServer::checkRequestorFilterAccess", e.getMessage(),
                                        WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH);
            } catch (...) {
            }
            return false;
        }
    }

    // True when the namespace has registered classes (any letter case).
    virtual bool isValidNameSpace(const WXNString& nameSpace) const;
    // True when the repository knows the class; its CIMOMException answers
    // false.
    virtual bool classExists(const WXNString& nameSpace, const WXNString& className) const;
    // The loaded provider registered under the name, or null; the namespace
    // is not used.
    virtual IProvider* findProvider(const WXNString& nameSpace, const WXNString& providerName) const;
    // The provider manager's class repository; null without a manager.
    virtual WXNSmrPtr<IWexaRepository> getRepository() const;
    // The server's operation handler; a server object without one answers
    // null.
    virtual WXNSmrPtr<IWexaOperationHandler> getOperationHandler() const
    {
        return WXNSmrPtr<IWexaOperationHandler>();
    }
    // The class definition from the repository; its exceptions pass on.
    virtual WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                           const WXNString& className) const;

    // Kept with the server object; no caller in the server uses them.
    ProviderList getProviders(const WXNString& nameSpace, const WXNString& className);
    // The first record of the instance's list; null for no list.
    IProvider* getProvider(const WXNSmrPtr<IWexaInstanceName>& instanceName);
    // The provider that has the instance: the only one of its class, or the
    // first loaded one whose GetInstance returns it; null otherwise.
    IProvider* _selectProviderFromInstanceName(const WXNString& nameSpace,
                                               const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               WXNSmrPtr<IWexaOperation>& operation);

    // The two strategies of authorize.
    bool _checkRequestorAccess(const WXNString& authType,
                               const WXNSmrPtr<IWexaOperation>& operation,
                               bool bCIMRequest) const;
    bool _checkRequestorAccessToConcreteClass(const WXNString& authType,
                                              const WXNSmrPtr<IWexaOperation>& operation,
                                              bool bCIMRequest) const;
    // The security plug-in's authenticator; null without one.
    WXNSmrPtr<security::IAuthenticator> getAuthenticator() const;
};

}  // namespace qumo

#include "QumoServerProviderSelection.h"
#include "QumoServerRequestorAccess.h"
#include "QumoServerWebURLs.h"

#endif
