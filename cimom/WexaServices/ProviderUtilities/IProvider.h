// qumo::IProvider: the contract between the object manager and every
// provider plug-in. The provider manager loads a provider, hands it the
// repository (initialize), asks its name, work area and version, sets the
// provider context, and drives start-up and shutdown; the operation handler
// calls its operations on several threads at once, one per call, each inside
// a provider transaction.
//
// The instance and association operations come in a list form (the older
// contract) and a collector form, which pushes each result into a
// qumo::ICollector; the object manager calls the collector forms. A property
// list names the properties the client asked for; null means all.
//
// The order of the operations is the binary layout plug-ins are built
// against: never reorder them.
#ifndef QUMO_IPROVIDER_H
#define QUMO_IPROVIDER_H

#include <ostream>

#include "ICollector.h"
#include "IProviderContext.h"
#include "IQueryStatement.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNCIMStatus.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTransactionInfo.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > WXNValueList;
typedef qumo::ICollector<WXNSmrPtr<IWexaInstanceName> > IInstanceNameCollector;
typedef qumo::ICollector<WXNString> IStringCollector;
typedef qumo::ICollector<WXNSmrPtr<IWexaClass> > IClassCollector;
typedef qumo::ICollector<WXNSmrPtr<IWexaObject> > IInstanceCollector;
typedef qumo::ICollector<WXNSmrPtr<IWexaValue> > IValueCollector;

namespace qumo {

class IProvider {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ClassList;

    virtual void setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                             const WXNString& propertyName, const WXNValue& value,
                             const WXNTransaction& transaction) = 0;
    virtual void enumerateInstanceNames(IInstanceNameCollector& results,
                                        const WXNString& nameSpace, const WXNString& className,
                                        const WXNTransaction& transaction) = 0;
    virtual void referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNInstanceName& instanceName,
                                const WXNTransaction& transaction,
                                const WXNString& resultClassName, const WXNString& role) = 0;
    virtual void associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                 const WXNInstanceName& instanceName,
                                 const WXNTransaction& transaction,
                                 const WXNString& assocClassName,
                                 const WXNString& resultClassName, const WXNString& role,
                                 const WXNString& resultRole) = 0;
    virtual void enumerateClassNames(IStringCollector& results, const WXNString& nameSpace) = 0;
    virtual void enumerateClasses(IClassCollector& results, const WXNString& nameSpace) = 0;
    virtual WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                           const WXNString& className) = 0;
    virtual WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) = 0;
    virtual void endTransaction(WXNTransaction transaction) = 0;
    virtual WXNObject getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                                  WXNTransaction transaction) = 0;
    virtual void getInstance(WXNObject& results, const WXNString& nameSpace,
                             WXNInstanceName instanceName, WXNTransaction transaction,
                             const PropertyList& propertyList) = 0;
    virtual WXNObjectList enumerateInstances(WXNString nameSpace, WXNString className,
                                             WXNTransaction transaction) = 0;
    virtual void enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                    const WXNString& className,
                                    const WXNTransaction& transaction,
                                    const PropertyList& propertyList) = 0;
    virtual void references(IInstanceCollector& results, const WXNString& nameSpace,
                            const WXNInstanceName& instanceName,
                            const WXNTransaction& transaction, const WXNString& resultClassName,
                            const WXNString& role, const PropertyList& propertyList) = 0;
    virtual WXNObjectList references(WXNString nameSpace, WXNInstanceName instanceName,
                                     WXNTransaction transaction, WXNString resultClassName,
                                     WXNString role) = 0;
    virtual WXNValueList associators(WXNString nameSpace, WXNInstanceName instanceName,
                                     WXNTransaction transaction, WXNString assocClassName,
                                     WXNString resultClassName, WXNString role,
                                     WXNString resultRole) = 0;
    virtual void associators(IValueCollector& results, const WXNString& nameSpace,
                             const WXNInstanceName& instanceName,
                             const WXNTransaction& transaction, const WXNString& assocClassName,
                             const WXNString& resultClassName, const WXNString& role,
                             const WXNString& resultRole, const PropertyList& propertyList) = 0;
    virtual WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                           WXNTransaction transaction) = 0;
    virtual void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                const WXNTransaction& transaction) = 0;
    virtual void modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                                const PropertyList& propertyList,
                                const WXNTransaction& transaction) = 0;
    virtual WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                                   WXNString methodName, WXNParameterList inParameterList,
                                   WXNParameterList outParameterList,
                                   WXNTransaction transaction) = 0;
    virtual WXNValue registerObserver(WXNInstanceName instanceName,
                                      WXNSmrPtr<IWexaSubscriber> subscriber,
                                      IWexaIndication::IndicationType indicationType,
                                      WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                      WXNTransaction transaction) = 0;
    virtual WXNValue deregisterObserver(WXNInstanceName instanceName,
                                        WXNSmrPtr<IWexaSubscriber> subscriber,
                                        IWexaIndication::IndicationType indicationType,
                                        WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                        WXNTransaction transaction) = 0;
    virtual void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                    WXNHTTPRequest& request, bool& handled,
                                    WXNTransaction transaction) = 0;
    // Does nothing and leaves handled alone.
    virtual void processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                    WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    bool& handled, WXNTransaction transaction);
    virtual void startup() = 0;
    virtual void postStartup() = 0;
    virtual void postStartupIsComplete() = 0;
    virtual void shutdown() = 0;
    virtual bool getVersion(WXNString& version) = 0;
    virtual void initialize(WXNSmrPtr<IWexaRepository> wexaRepository) = 0;
    virtual void setWorkArea(const WXNString& workAreaPath) = 0;
    virtual WXNString getProviderName() = 0;
    virtual void debugDump(WXNuint32 level, std::ostream& os) = 0;
    virtual WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() = 0;
    virtual void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber) = 0;
    virtual WXNCIMStatus authorizeSubscription(const WXNInstanceName& instanceName,
                                               const ClassList& classes,
                                               const WXNSmrPtr<IQueryStatement>& query) = 0;
    virtual WXNCIMStatus activateSubscription(const WXNInstanceName& instanceName,
                                              const ClassList& classes,
                                              const WXNSmrPtr<IQueryStatement>& query) = 0;
    virtual WXNCIMStatus deactivateSubscription(const WXNInstanceName& instanceName,
                                                const ClassList& classes,
                                                const WXNSmrPtr<IQueryStatement>& query) = 0;
    virtual WXNCIMStatus enableIndications() = 0;
    virtual WXNCIMStatus disableIndications() = 0;
    virtual void setProviderContext(const WXNSmrPtr<IProviderContext>& providerContext) = 0;
    virtual WXNSmrPtr<IProviderContext> getProviderContext() const = 0;
    virtual ~IProvider();
    // A stop: every request has ended and indications are still taken.
    // Ends the provider's own background work that raises indications
    // (timers, jobs): the step running finishes, what it raises included
    // and handed on, and no other begins; returns once that is done.
    // Called once, before disableIndications and shutdown, on a thread of
    // its own; does nothing by default.
    virtual void stopBackgroundWork();

protected:
    IProvider() {}

private:
    IProvider(const IProvider&);
    IProvider& operator=(const IProvider&);
};

}  // namespace qumo

#endif
