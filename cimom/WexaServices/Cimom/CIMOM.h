// CIMOM: the server object, the one implementation of qumo::IQumoServer of
// which the process holds exactly one. Built once on the start-up thread
// (initialize), it owns the port configuration, the listener set, the
// indication managers, the profile manager, the provider context, the
// provider manager, the security manager plug-in, the operation handler and
// the operation handler context handed to every protocol adapter. It is
// never destroyed while the process runs.
//
// Thread-safety: the accessors only read fields set during construction.
// Request counting runs on the HTTP worker threads under the request lock;
// startup and postStartup run on the main thread under the object lock;
// shutdown runs on the shutdown registry's thread under the static shutdown
// lock. Locks are taken in this order: shutdown lock, request lock (only
// around the count), object lock, indication switch lock. A shutdown may
// come while the start-up steps run: it sets SHUTTING_DOWN, which no step
// undoes and at which each ends early, and waits for the object lock before
// it stops or frees anything.
#ifndef QUMO_CIMOM_H
#define QUMO_CIMOM_H

#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include "IQumoServer.h"
#include "PortData.h"
#include "WXNCriticalSection.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IIndicationManager;
class LibrariesAhead;
class IWexaOperationHandler;
class IWexaOperationHandlerContext;
class IWexaRepository;
class WexaProviderInfo;
class WexaProviderPluginManager;

namespace qumo {
class ProviderContext;
class QumoPortInfo;
class SMISIndicationManager;
namespace net {
class IWebServer;
}
namespace security {
class IAuthenticator;
class ISecurityManager;
}  // namespace security
}  // namespace qumo

class CIMOM : public qumo::IQumoServer {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderInfoList;

    // Builds the server object (switching to switchUser, null for none) and
    // makes it the one getInstance answers. Exceptions of the parts built
    // pass to the caller.
    static void initialize(const WXNString& switchUser);
    // The server object; CIMOMException "The CIMOM is shutting down." until
    // construction has ended.
    static CIMOM& getInstance();

    explicit CIMOM(const WXNString& switchUser);
    ~CIMOM() override;

    // States and request counting.
    void registerRequest() override;
    void deRegisterRequest() override;
    State getCurrentState() const override;
    bool isStarted() const override;
    void setLogRequests(bool logRequests) override;
    bool getLogRequests() const override;

    // Life cycle, called once each: startup and postStartup by the start-up
    // sequence, shutdown by the shutdown registry.
    void startup();
    void postStartup();
    void shutdown();

    void lock();
    void unlock();
    void requestLock();
    void requestUnLock();
    void shutdownLock();
    void shutdownUnlock();

    void enableIndications();
    void disableIndications();
    // Switches indications of every loaded provider; failures are logged.
    void indicationEnabler(bool enable);

    // Listeners for further port entries, after the interfaces are re-read.
    bool startWebServer(std::vector<qumo::PortData>& portDataList);
    void stopWebServer();

    // True for the credentials of the server's own internal requests sent
    // from one of this machine's addresses: "Digest response=\"" and then
    // exactly the internal or the system digest. Without the peer's address
    // no credential is taken as internal.
    bool isMatchForInternalOrSystemDigest(WXNString* credentials) const;
    bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                          const WXNString& peerAddress) const;

    // The provider transaction time-out in seconds: CimTransactionTimeout,
    // else the older TransactionTimeout (then stored as the former), else
    // 600.
    static int32_t configuredTransactionTimeout();

    // Accessors; each returns a new shared reference, possibly null.
    WXNSmrPtr<IWexaOperationHandler> getOperationHandler() const override;
    WXNSmrPtr<IWexaOperationHandlerContext> getOperationHandlerContext() const;
    void setOperationHandlerContext(const WXNSmrPtr<IWexaOperationHandlerContext>& context);
    WXNSmrPtr<IIndicationManager> getLegacyIndicationManager() const;
    WXNSmrPtr<IIndicationManager> getIndicationManager() const;
    WXNSmrPtr<qumo::SMISIndicationManager> getSmisIndicationManager() const;
    WXNSmrPtr<qumo::security::ISecurityManager> getSecurityManager() const;
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const;
    WXNSmrPtr<IWexaRepository> getRepository() const override;
    ProviderInfoList getAllProviders() const;
    // The port configuration and the listener set.
    WXNSmrPtr<qumo::QumoPortInfo> getPortInfo() const;
    WXNSmrPtr<qumo::net::IWebServer> getWebServer() const;

protected:
    // The parts a server object is made of, for a server assembled from
    // parts built elsewhere (tools and tests); the construction steps are
    // not run and no context handler is consulted.
    struct Parts {
        Parts();
        Parts(const Parts& other);
        ~Parts();
        WXNSmrPtr<qumo::ProviderContext> providerContext;
        WXNSmrPtr<WexaProviderPluginManager> providerPluginManager;
        WXNSmrPtr<IWexaOperationHandler> opHandler;
        WXNSmrPtr<qumo::QumoPortInfo> portInfo;
        WXNSmrPtr<IWexaOperationHandlerContext> operationHandlerContext;
        WXNString internalDigest;
        WXNSmrPtr<qumo::security::ISecurityManager> securityManager;
        WXNSmrPtr<IIndicationManager> indicationManager;
        WXNSmrPtr<qumo::net::IWebServer> webServer;
    };
    explicit CIMOM(const Parts& parts);
    // Makes server the object getInstance answers (null: none).
    static void setInstance(CIMOM* server);

private:
    CIMOM(const CIMOM&) = delete;
    CIMOM& operator=(const CIMOM&) = delete;

    void _construct(const WXNString& switchUser);
    void _constructServices(const WXNString& switchUser);
    // Prints text (when not null), stops the listeners and ends the process
    // with exit code 1.
    [[noreturn]] void _endStartup(const char* text);
    void _initializeTls();
    void _initializeProviders();
    // Moves to state unless the shutdown has begun; false when it has.
    bool _enterState(State state);
    bool _shuttingDown() const;
    // The parts of postStartup under the object lock; false when they
    // ended early for a shutdown.
    bool _postStartSteps();
    // seconds: the ShutdownTimeout, counted from the stop's beginning;
    // what is still under way past it is left running, and said. False
    // when something was left.
    bool _shutdownSteps(uint32_t seconds);

    bool logRequests;
    static CIMOM* _cimom;
    WXNCriticalSection _cimomLock;
    WXNCriticalSection _cimomRequestLock;
    WXNSemaphore _cimomRequestSemaphore;
    static WXNCriticalSection _cimomShutdownLock;
    WXNSmrPtr<qumo::ProviderContext> _providerContext;
    WXNSmrPtr<WexaProviderPluginManager> _providerPluginManager;
    WXNSmrPtr<IWexaOperationHandler> _opHandler;
    WXNSmrPtr<qumo::QumoPortInfo> _qumoPortInfo;
    int requestCount;
    std::atomic<State> currentState;
    WXNSmrPtr<IWexaOperationHandlerContext> _operationHandlerContext;
    WXNString _internalDigest;
    WXNSmrPtr<qumo::security::ISecurityManager> m_pSecurityManager;
    WXNCriticalSection _indicationActivationMutex;
    WXNSmrPtr<IIndicationManager> _indicationManager;
    WXNSmrPtr<qumo::net::IWebServer> _webServer;
    // The TLS layer's library loading ahead during the construction.
    std::unique_ptr<LibrariesAhead> _tlsAhead;
    static const int32_t _defaultCimTransactionTimeout = 600;
};

#endif
