// RepositoryProvider: the provider plug-in of the repository class
// QUMO_Repository, one per process, built on the provider framework. It
// registers the class at construction and makes the one repository instance
// at start-up; the framework answers the requests from it.
//
// Created once (thread-safe) by getInstance and lives until the plug-in is
// unloaded. Adds no lock: the repository's store serialises its methods.
#ifndef REPOSITORY_PROVIDER_H
#define REPOSITORY_PROVIDER_H

#include <pthread.h>

#include "Provider.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class RepositoryProvider : public qumo::pf::Provider {
public:
    static RepositoryProvider* getInstance();
    using qumo::pf::Provider::getInstance;
    ~RepositoryProvider() override;

    // Carries the call's record, so the repository can tell the server's
    // own calls from clients' requests.
    WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) override;
    void endTransaction(WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    WXNString getProviderName() override;
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override;
    using qumo::pf::Provider::references;
    // Adds nothing.
    virtual void references(IInstanceCollector& results, const WXNString& nameSpace,
                            const WXNInstanceName& instanceName,
                            const WXNTransaction& transaction, const WXNString& resultClass,
                            const WXNString& role);

    void registerClasses(qumo::pf::InstanceManager& manager);

private:
    RepositoryProvider();
    static void _createInstance();
    void construct() {}
    void destruct() {}
    void init() {}
    void final() {}

    static RepositoryProvider* singleton_Instance;
    static pthread_once_t once;
};

#endif
