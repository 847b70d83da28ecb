// IWexaProvider: a partial qumo::IProvider for providers written against the
// list forms. Its defaults turn every collector form into a call of the
// matching list form, compute associators from references, refuse
// setProperty, deleteInstance and modifyInstance as not supported, keep the
// creation and deletion subscription filters of the legacy indication
// model, and keep the provider context, the repository and the work area.
// A derived provider must override the destructor and deregisterObserver
// (it may call IWexaProvider::deregisterObserver for the default).
//
// Process-wide: the most recently constructed provider (getProvider; null
// once any provider was destroyed) and whether objects of the object model
// announce their creation and destruction (getIndicationsEnabled, true at
// first). Both are meant to be set during start-up; nothing here locks.
//
// SubscriberProxy is the legacy indication sink each provider makes for
// itself: it passes indications on to the provider's context.
#ifndef IWEXA_PROVIDER_H
#define IWEXA_PROVIDER_H

#include "IProvider.h"

class IWexaProvider : public qumo::IProvider {
public:
    // The latest provider constructed; null after any provider was
    // destroyed. The pointer does not own the provider.
    static WXNSmrPtr<IWexaProvider> getProvider();
    static bool getIndicationsEnabled();
    static void setIndicationsEnabled(bool enabled);

    // Throws the not-supported provider exception.
    void setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                     const WXNString& propertyName, const WXNValue& value,
                     const WXNTransaction& transaction) override;
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNString& className,
                                const WXNTransaction& transaction) override;
    void referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                        const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                        const WXNString& resultClassName, const WXNString& role) override;
    // Reference values give their path, embedded objects their object's
    // instance name; other values give nothing.
    void associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                         const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                         const WXNString& assocClassName, const WXNString& resultClassName,
                         const WXNString& role, const WXNString& resultRole) override;
    void enumerateClassNames(IStringCollector& results, const WXNString& nameSpace) override;
    void enumerateClasses(IClassCollector& results, const WXNString& nameSpace) override;
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                   const WXNString& className) override;
    WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) override;
    void endTransaction(WXNTransaction transaction) override;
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
    // The far ends of the references of instanceName, never the source
    // itself: an object value for each target getInstance returns (once per
    // object), a reference value holding the path for each it does not.
    // A non-empty resultClassName needs the repository (initialize).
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
    // Throws the not-supported provider exception.
    void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                        const WXNTransaction& transaction) override;
    // Throws the not-supported provider exception.
    void modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                        const PropertyList& propertyList,
                        const WXNTransaction& transaction) override;
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                           WXNString methodName, WXNParameterList inParameterList,
                           WXNParameterList outParameterList,
                           WXNTransaction transaction) override;
    // Creation and destruction go to the provider's own filters; any other
    // type is registered with the object that getInstance returns. The
    // answer is a boolean value.
    WXNValue registerObserver(WXNInstanceName instanceName,
                              WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                              WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName,
                                WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override = 0;
    using qumo::IProvider::processHTTPRequest;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, bool& handled,
                            WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void postStartupIsComplete() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    void initialize(WXNSmrPtr<IWexaRepository> wexaRepository) override;
    void setWorkArea(const WXNString& workAreaPath) override;
    // "WexaProvider" unless overridden.
    WXNString getProviderName() override;
    void debugDump(WXNuint32 level, std::ostream& os) override;
    // The provider's SubscriberProxy.
    WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() override;
    // Ignores the argument.
    void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber) override;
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
    void setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext) override;
    WXNSmrPtr<qumo::IProviderContext> getProviderContext() const override;
    ~IWexaProvider() override = 0;

protected:
    IWexaProvider();

    WXNSmrPtr<IWexaRepository> _wexaRepository;
    WXNString _workAreaPath;
    WXNSmrPtr<IWexaSubscriber> _subscriberInterface;
    WXNSmrPtr<IWexaSubscriptionFilter> _objectCreationFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _objectDeletionFilter;
    WXNSmrPtr<qumo::IProviderContext> _providerContext;

    static const char* _providerSecurityName;

private:
    IWexaProvider(const IWexaProvider&);
    IWexaProvider& operator=(const IWexaProvider&);
};

// Passes legacy indications on to the provider's context. Does not own the
// provider, which outlives it.
class SubscriberProxy : public IWexaSubscriber {
public:
    explicit SubscriberProxy(qumo::IProvider* parent);
    ~SubscriberProxy() override;

    // True in every case, also when the provider has no context.
    bool notify(WXNSmrPtr<IWexaIndication> indication) override;

private:
    SubscriberProxy(const SubscriberProxy&);
    SubscriberProxy& operator=(const SubscriberProxy&);

    qumo::IProvider* parent;
};

#endif
