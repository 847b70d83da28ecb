// TirsaProvider: the bridge between the server's provider interface and
// object-layer sessions. Configured mode (no native provider in the
// argument) serves every operation through the one object-layer session
// its container opens at start-up, configured by "TirsaProvider.conf".
// Native mode passes nearly every call on to the native provider it was
// handed; it does not own that provider. Request operations run on the
// operation handler's threads at once; life-cycle operations on the
// provider manager's thread.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_TIRSAPROVIDER_H
#define QUMO_PROVIDER_TIRSA_MANAGER_TIRSAPROVIDER_H

#include <atomic>
#include <memory>

#include "IProvider.h"

class WexaProviderArgument;

namespace com::vantor::pelk::tirsa::oopp::provider {
class IHostLifeLog;
}
namespace com::vantor::pelk::tirsa::api {
class IAdministratorLog;
}

namespace qumo::provider::tirsa::manager {

class Container;
class Indication;

class TirsaProvider : public qumo::IProvider {
public:
    // Raises for a null argument or an empty instance identifier.
    explicit TirsaProvider(const WexaProviderArgument* argument);
    ~TirsaProvider() noexcept override;
    TirsaProvider(const TirsaProvider&) = delete;
    TirsaProvider& operator=(const TirsaProvider&) = delete;

    void setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                     const WXNString& propertyName, const WXNValue& value,
                     const WXNTransaction& transaction) override;
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNString& className,
                                const WXNTransaction& transaction) override;
    void referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                        const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                        const WXNString& resultClassName, const WXNString& role) override;
    void associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                         const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                         const WXNString& assocClassName, const WXNString& resultClassName,
                         const WXNString& role, const WXNString& resultRole) override;
    void enumerateClassNames(IStringCollector& results, const WXNString& nameSpace) override;
    void enumerateClasses(IClassCollector& results, const WXNString& nameSpace) override;
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override;
    WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) override;
    void endTransaction(WXNTransaction transaction) override;
    WXNObject getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                          WXNTransaction transaction) override;
    void getInstance(WXNObject& results, const WXNString& nameSpace, WXNInstanceName instanceName,
                     WXNTransaction transaction, const PropertyList& propertyList) override;
    WXNObjectList enumerateInstances(WXNString nameSpace, WXNString className,
                                     WXNTransaction transaction) override;
    void enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                            const WXNString& className, const WXNTransaction& transaction,
                            const PropertyList& propertyList) override;
    void references(IInstanceCollector& results, const WXNString& nameSpace,
                    const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                    const WXNString& resultClassName, const WXNString& role,
                    const PropertyList& propertyList) override;
    WXNObjectList references(WXNString nameSpace, WXNInstanceName instanceName,
                             WXNTransaction transaction, WXNString resultClassName,
                             WXNString role) override;
    WXNValueList associators(WXNString nameSpace, WXNInstanceName instanceName,
                             WXNTransaction transaction, WXNString assocClassName,
                             WXNString resultClassName, WXNString role,
                             WXNString resultRole) override;
    void associators(IValueCollector& results, const WXNString& nameSpace,
                     const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                     const WXNString& assocClassName, const WXNString& resultClassName,
                     const WXNString& role, const WXNString& resultRole,
                     const PropertyList& propertyList) override;
    WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                   WXNTransaction transaction) override;
    void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                        const WXNTransaction& transaction) override;
    void modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                        const PropertyList& propertyList,
                        const WXNTransaction& transaction) override;
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList inParameterList, WXNParameterList outParameterList,
                           WXNTransaction transaction) override;
    WXNValue registerObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                              WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override;
    using qumo::IProvider::processHTTPRequest;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, bool& handled,
                            WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void postStartupIsComplete() override;
    void shutdown() override;
    // Native mode: the native provider's. Configured mode: the session's
    // background work ends and what it raised reaches the server.
    void stopBackgroundWork() override;
    bool getVersion(WXNString& version) override;
    void initialize(WXNSmrPtr<IWexaRepository> wexaRepository) override;
    void setWorkArea(const WXNString& workAreaPath) override;
    WXNString getProviderName() override;
    void debugDump(WXNuint32 level, std::ostream& os) override;
    WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() override;
    void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber) override;
    WXNCIMStatus authorizeSubscription(const WXNInstanceName& instanceName,
                                       const ClassList& classes,
                                       const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus activateSubscription(const WXNInstanceName& instanceName, const ClassList& classes,
                                      const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus deactivateSubscription(const WXNInstanceName& instanceName,
                                        const ClassList& classes,
                                        const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus enableIndications() override;
    WXNCIMStatus disableIndications() override;
    void setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext) override;
    WXNSmrPtr<qumo::IProviderContext> getProviderContext() const override;


    // The native provider of native mode, null in configured mode.
    qumo::IProvider* getProvider2() const { return n_provider2; }
    Container& getContainer() { return *container; }
    const Container& getContainer() const { return *container; }
    // True once shutdown() has run: the provider manager is done with it.
    bool hasShutDown() const { return shutDown.load(); }

private:
    bool nativeMode() const { return n_provider2 != nullptr; }
    // Native mode's class test of the association operations.
    bool passAssociationOn(const WXNString& nameSpace, const WXNInstanceName& instanceName) const;
    WXNSmrPtr<IWexaTransaction> startServerTransaction(const WXNSmrPtr<WexaTransactionInfo>& info);
    void endServerTransaction(const WXNTransaction& transaction);
    // The indication manager of a started provider; raises before.
    Indication& indications() const;
    // Whether the caller of the current provider transaction may read
    // every class of the list that this provider serves.
    bool callerMayRead(const ClassList& classes) const;

    std::unique_ptr<Container> container;
    qumo::IProvider* n_provider2;
    std::atomic<bool> shutDown{false};
    // Where the out-of-process hosts' deaths and restarts reach the server
    // log, from start-up to shutdown; and what the object layer tells an
    // administrator, here and in the hosts.
    std::shared_ptr<com::vantor::pelk::tirsa::oopp::provider::IHostLifeLog> hostLifeLog;
    std::shared_ptr<com::vantor::pelk::tirsa::api::IAdministratorLog> administratorLog;
};

// The provider whose start-up is running, or null; taken under a lock.
TirsaProvider* getProviderCurrent();

}  // namespace qumo::provider::tirsa::manager

#endif
