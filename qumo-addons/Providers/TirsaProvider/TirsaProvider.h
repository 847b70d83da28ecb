// TirsaProvider: the controlling provider native providers can be handed
// to. Until the object layer exists it is the least such provider: it
// serves the one native provider it was built for in the namespaces it was
// given, passing every operation on unchanged. Its instance identifier is
// the whole registered name ("TirsaProvider:" + native name).
//
// The native provider belongs to its own library and must outlive this
// object. Thread-safety is the native provider's.
#ifndef TIRSA_PROVIDER_H
#define TIRSA_PROVIDER_H

#include "IProvider.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class TirsaProvider : public qumo::IProvider {
public:
    TirsaProvider(const WXNString& instanceId, qumo::IProvider& native,
                  const WXNValSlist<WXNString>& nameSpaces);
    ~TirsaProvider() override;

    const WXNString& getInstanceId() const { return _instanceId; }
    const WXNValSlist<WXNString>& getNamespaces() const { return _nameSpaces; }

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
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, bool& handled,
                            WXNTransaction transaction) override;
    void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                            WXNHTTPRequest& request, WXNHTTPResponse& response, bool& handled,
                            WXNTransaction transaction) override;
    void startup() override;
    void postStartup() override;
    void postStartupIsComplete() override;
    void shutdown() override;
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

private:
    WXNString _instanceId;
    qumo::IProvider* _native;
    WXNValSlist<WXNString> _nameSpaces;
};

#endif
