// qumo::pf::Provider: the base of every provider plug-in written on the
// framework. It answers the server's provider operations from its embedded
// instance manager, keeps the handles the server gives a provider
// (repository, context, work area), the indication switch, the count of
// active subscriptions and the counter that numbers the indications it
// raises. Derived providers implement transactions, start-up, shutdown,
// version, name and audit logging.
//
// Owns its instance manager; shares the handles. No lock: request
// operations only read the registry, and a derived provider that changes it
// while requests run serialises those changes. The indication counter, the
// subscription count and the switch are atomic: the server sets them from
// its own threads while requests read them.
#ifndef QUMO_PF_PROVIDER_H
#define QUMO_PF_PROVIDER_H

#include <atomic>

#include "IProvider.h"
#include "InstanceManager.h"
#include "WXNAtomicInt.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace pf {

class Provider : public IProvider {
public:
    Provider();
    ~Provider() override;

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
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                   const WXNString& className) override;
    WXNObject getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                          WXNTransaction transaction) override;
    void getInstance(WXNObject& results, const WXNString& nameSpace,
                     WXNInstanceName instanceName, WXNTransaction transaction,
                     const PropertyList& propertyList) override;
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
    // Creates nothing: a null name.
    WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                   WXNTransaction transaction) override;
    void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                        const WXNTransaction& transaction) override;
    void modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                        const PropertyList& propertyList,
                        const WXNTransaction& transaction) override;
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                           WXNString methodName, WXNParameterList inParameterList,
                           WXNParameterList outParameterList,
                           WXNTransaction transaction) override;
    WXNValue registerObserver(WXNInstanceName instanceName,
                              WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                              WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName,
                                WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, bool& handled,
                            WXNTransaction transaction) override;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, WXNHTTPResponse& response, bool& handled,
                            WXNTransaction transaction) override;
    void postStartupIsComplete() override;
    void initialize(WXNSmrPtr<IWexaRepository> wexaRepository) override;
    void setWorkArea(const WXNString& workAreaPath) override;
    void debugDump(WXNuint32 level, std::ostream& os) override;
    WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() override;
    // Has no effect: the subscriber is the proxy made at construction.
    void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber) override;
    // CIM_ERR_ACCESS_DENIED unless the requestor of the calling thread may
    // read every indication class of the filter.
    WXNCIMStatus authorizeSubscription(const WXNInstanceName& instanceName,
                                       const ClassList& classes,
                                       const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus activateSubscription(const WXNInstanceName& instanceName,
                                      const ClassList& classes,
                                      const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus deactivateSubscription(const WXNInstanceName& instanceName,
                                        const ClassList& classes,
                                        const WXNSmrPtr<IQueryStatement>& query) override;
    WXNCIMStatus enableIndications() override;
    WXNCIMStatus disableIndications() override;
    void setProviderContext(const WXNSmrPtr<IProviderContext>& providerContext) override;
    WXNSmrPtr<IProviderContext> getProviderContext() const override;

    virtual void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                              const WXNInstanceName& instanceName,
                              const WXNString& methodName) = 0;
    virtual WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() const;
    virtual InstanceManager& getInstanceManager();
    virtual const InstanceManager& getInstanceManager() const;
    virtual bool hasActiveSubscribers(const WXNString& indicationClassName,
                                      const WXNObject& object) const;
    // "VANTOR:" + provider name + "." + a number that no run gives twice:
    // the server's (IProviderContext::nextIndicationNumber), or without a
    // context one that follows the clock.
    virtual WXNString getNextIndicationIdentifier();

    WXNSmrPtr<IWexaRepository> getWexaRepository() const { return _wexaRepository; }
    WXNString getWorkAreaPath() const { return _workAreaPath; }
    bool getIndicationsEnabled() const { return _indicationsEnabled; }

    // Settings "SMIServerProfileVersion" (default "1.1.0") and
    // "SMIProfileRegistrationVersion" (default "1.0.0") of category "QUMO",
    // read on every call.
    static WXNString getSMIServerProfileVersion();
    static WXNString getSMIProfileRegistrationVersion();

private:
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    WXNSmrPtr<IWexaRepository> _wexaRepository;
    InstanceManager _instanceManager;
    WXNString _workAreaPath;
    WXNSmrPtr<IWexaSubscriber> _subscriberInterface;
    WXNSmrPtr<IProviderContext> _providerContext;
    std::atomic<bool> _indicationsEnabled;
    std::atomic<int32_t> _subscriptionCount;
};

}  // namespace pf
}  // namespace qumo

#endif
