// qumo::srvprof::ServerProfileProvider: the provider plug-in that describes
// the server itself in "interop" (object manager, system, namespaces,
// communication mechanisms, capabilities, registered profiles and software
// identities), built on the provider framework. Its construction registers
// every served class; start-up registers the SMI-S, Server and Profile
// Registration profiles and runs the initial pass; post-start-up starts the
// polling thread, which shutdown stops.
//
// One per process, created once (thread-safe) by getInstance and kept until
// the process ends. The provider manager drives start-up, post-start-up and
// shutdown one after the other; the framework answers client requests from
// the instance manager that the passes fill.
#ifndef QUMO_SRVPROF_SERVER_PROFILE_PROVIDER_H
#define QUMO_SRVPROF_SERVER_PROFILE_PROVIDER_H

#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "IManager.h"
#include "Provider.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace srvprof {

class SPPollHandler;

class ServerProfileProvider : public qumo::pf::Provider {
public:
    static ServerProfileProvider* getInstance();
    using qumo::pf::Provider::getInstance;
    ~ServerProfileProvider() override;

    // The provider has no transactions: an empty pointer.
    WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) override;
    void endTransaction(WXNTransaction transaction) override;
    // The registered profiles are listed only once a pass after every
    // provider's post-start-up has collected them all: before that a
    // request waits for it (a minute at most) and is then refused.
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNString& className,
                                const WXNTransaction& transaction) override;
    void enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                            const WXNString& className, const WXNTransaction& transaction,
                            const PropertyList& propertyList) override;
    using qumo::pf::Provider::enumerateInstances;
    void startup() override;
    void postStartup() override;
    void postStartupIsComplete() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    WXNString getProviderName() override;
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override;

    // The seven profiles of start-up, in order: SMI-S 1.2.0 to 1.6.0,
    // Server, Profile Registration (which references the Server profile).
    static void registerProfiles(qumo::profile::IManager& profileManager);

private:
    ServerProfileProvider();
    ServerProfileProvider(const ServerProfileProvider&) = delete;
    ServerProfileProvider& operator=(const ServerProfileProvider&) = delete;
    static void _createInstance();
    // Raises CIM_ERR_FAILED when the profiles of className are not all
    // known within the wait.
    void _awaitProfiles(const WXNString& className);

    static ServerProfileProvider* singleton_Instance;
    static pthread_once_t once;
    WXNSmrPtr<SPPollHandler> _spPollHandler;
    // Guards _spPollHandler and _profilesComplete, which the start-up
    // phases set while requests read them.
    std::mutex _pollerLock;
    std::condition_variable _profilesCollected;
    bool _profilesComplete = false;
};

}  // namespace srvprof
}  // namespace qumo

#endif
