// The world of the native-session tests: registrations of a native
// provider "NtProv" in root/a and root/b (and of another provider in
// root/a) in a provider registry of this process, a repository over it,
// and a native provider of the test that keeps instances and records
// every call with its transaction.
//
//   root/a  NT_Disk    key Id; Name, Size (uint32); method Resize (Size in,
//                      Done out, Note in)
//           NT_BigDisk below NT_Disk; Extra
//           NT_Pool    key Id
//           NT_Link    association: Pool (ref NT_Pool), Disk (ref NT_Disk)
//           NT_Alert   indication
//           NT_Foreign of the other provider
//   root/b  NT_Port    key Id
#ifndef TIRSA_TEST_NATIVESESSIONSUPPORT_H
#define TIRSA_TEST_NATIVESESSIONSUPPORT_H

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IWexaProvider.h"
#include "IWexaRepository.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaProviderPluginManager.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace nativetest {

std::string str(const WXNString& s);

// The classes the repository lists for a namespace, in this order; the
// names may repeat.
void setListing(const std::string& nameSpace, const std::vector<std::string>& classes);
void resetListing();
// How often the repository was asked for a namespace's classes.
unsigned listings();

WXNSmrPtr<IWexaRepository> repository();
WexaProviderPluginManager& registry();

// A server instance of the test classes from its path text and values
// ("Name=disk one", "Size=#5" for a uint32, "Pool=@<path>" for a
// reference).
WXNSmrPtr<IWexaObject> object(const std::string& path, const std::vector<std::string>& values);

class Provider : public IWexaProvider {
public:
    Provider();
    ~Provider() override;

    // Stored by the text of its name.
    void put(const WXNSmrPtr<IWexaObject>& instance);
    std::size_t count() const;
    bool has(const std::string& path) const;
    WXNSmrPtr<IWexaObject> stored(const std::string& path) const;

    // Each call: "<operation> <arguments>"; each provider transaction as
    // "start <method> <class> caller=<token name or -> own=<0|1>".
    std::vector<std::string> take();

    std::function<void()> onStartup;
    // Thrown by createInstance when set.
    std::string createFailure;
    // registerObserver answers false from this call on (0: never).
    int failRegistrationAt = 0;
    // Observers registered now, by "<name> <type>".
    std::map<std::string, int> observers() const;
    WXNSmrPtr<qumo::IProviderContext> context;

    void startup() override;
    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override;
    void endTransaction(WXNTransaction transaction) override;
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNString& className,
                                const WXNTransaction& transaction) override;
    void enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                            const WXNString& className, const WXNTransaction& transaction,
                            const PropertyList& propertyList) override;
    void getInstance(WXNObject& results, const WXNString& nameSpace, WXNInstanceName instanceName,
                     WXNTransaction transaction, const PropertyList& propertyList) override;
    WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                   WXNTransaction transaction) override;
    void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                        const WXNTransaction& transaction) override;
    void setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                     const WXNString& propertyName, const WXNValue& value,
                     const WXNTransaction& transaction) override;
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList inParameterList, WXNParameterList outParameterList,
                           WXNTransaction transaction) override;
    void associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                         const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                         const WXNString& assocClassName, const WXNString& resultClassName,
                         const WXNString& role, const WXNString& resultRole) override;
    void referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                        const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                        const WXNString& resultClassName, const WXNString& role) override;
    void references(IInstanceCollector& results, const WXNString& nameSpace,
                    const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                    const WXNString& resultClassName, const WXNString& role,
                    const PropertyList& propertyList) override;
    WXNValue registerObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                              WXNTransaction transaction) override;
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override;
    void setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& c) override { context = c; }
    WXNSmrPtr<qumo::IProviderContext> getProviderContext() const override { return context; }

private:
    void record(const std::string& line);
    std::vector<WXNSmrPtr<IWexaObject> > ofClass(const WXNString& className) const;

    mutable std::mutex lock;
    std::vector<std::string> calls;
    std::map<std::string, WXNSmrPtr<IWexaObject> > instances;
    std::map<std::string, int> registered;
    int registrations = 0;
};

// A bridge provider in native mode over the provider, started: its
// start-up made a native session for "NtProv" directly (returned), and
// opened its own object-layer session through the registry.
struct Bridge {
    Bridge(Provider& provider);
    ~Bridge();
    qumo::IProvider* bridge = nullptr;
    com::vantor::pelk::tirsa::api::SessionRef session;
};

}  // namespace nativetest

#endif
