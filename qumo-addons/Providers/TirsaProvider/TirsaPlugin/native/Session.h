// The native session: an object-layer provider session answered by a
// provider of the server's own model, the native provider that a bridge
// provider wraps. Its classes come from the server's class repository
// (those the provider registry gives the native provider), and every data
// operation ends as a call on the native provider inside a provider
// transaction. The object layer's own machinery (instance cache and its
// file, subscriptions, collectors) works on it as on any session;
// indication subscriptions it caches become observers of the native
// provider.
//
// Sessions are made only while a bridge provider's start-up runs: that
// provider and its native provider are kept for the session's life. Any
// thread may call a session; class look-ups and subscription changes run
// under the base session's recursive state lock.
#ifndef COM_VANTOR_PELK_TIRSA_NATIVE_SESSION_H
#define COM_VANTOR_PELK_TIRSA_NATIVE_SESSION_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "WXNSmrPtr.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "native/ClassCache.h"

class IWexaSubscriber;

namespace qumo {
class IProvider;
}
namespace qumo::provider::tirsa::manager {
class TirsaProvider;
}
namespace com::vantor::pelk::tirsa::api::ind {
class IndicationSubscription;
}

namespace com::vantor::pelk::tirsa::native {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.native"

// NAMESPACE_NAME "." id ":" id: the session's instance name.
std::string session_name(const std::string& sessionId);
// id ".InstCache.db", relative: the cache file lies in the working
// directory. The properties are not consulted.
std::string session_persist_path(const std::string& sessionId,
                                 const bexl::io::Properties& properties);

class SessionManager : public api::base::SessionManager {
public:
    SessionManager();

    // A new session; family 1 "no native provider for session <id>" when
    // no bridge start-up with a native provider is running.
    api::SessionRef getSession(const std::string& sessionId,
                               const bexl::io::Properties& configData) override;

protected:
    ~SessionManager() override;
};

namespace Indications {

// The observers' subscriber of each cached subscription object, keyed by
// the object's address; an entry keeps its subscription alive.
class Subscriptions {
public:
    typedef bexl::mem::RcoRef<api::ind::IndicationSubscription> SubscriptionRef;
    typedef std::pair<WXNSmrPtr<IWexaSubscriber>, SubscriptionRef> Entry;

    Subscriptions();
    ~Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    WXNSmrPtr<IWexaSubscriber> find(const api::ind::IndicationSubscription& subscription) const;
    // Makes the entry, with a new subscriber for the subscription's
    // session, when there is none.
    WXNSmrPtr<IWexaSubscriber> get(api::ind::IndicationSubscription& subscription);
    WXNSmrPtr<IWexaSubscriber> remove(const api::ind::IndicationSubscription& subscription);
    std::size_t size() const { return table.size(); }

private:
    std::map<const api::ind::IndicationSubscription*, Entry> table;
};

}  // namespace Indications

class Session : public api::base::AnyClassDefSession {
public:
    static const char* const CLASS_NAME;  // "Session"

    // Raises family 1 when no bridge start-up with a native provider runs.
    Session(const std::string& sessionId, const bexl::io::Properties& configData);

    // A copy of the served namespaces, in the provider argument's order.
    void getNamespaces(StringVector& namespaces) const override;
    using api::base::AnyClassDefSession::getClass;
    const api::ClassDef* findClass(const std::string& name) const override;
    // Without any namespace: each served one in order. The namespace
    // argument overrides one in the name. Loads the class cache once.
    const api::ClassDef* findClass(const std::string& name,
                                   const std::string& nameSpace) const override;
    // The flag is ignored.
    const api::ClassDef* findClass(const std::string& name, bool searchAll) const override;
    // The direct subclasses the class cache holds; family 6 for a class
    // it does not hold.
    const ClassDefVector getClassChildren(const api::ClassDef& classDef) const override;
    // Appends every class below, each after its own descendants.
    void getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const override;
    virtual void getClassChildren(ClassDefVector& children, const ClassCache::Node& node) const;
    // Null when the native provider does not have the instance.
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    // Family 6 with the name when the native provider does not have it.
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    using api::base::AnyClassDefSession::createInstance;
    // At the native provider; the provider's failure reaches the caller.
    api::InstanceRef createInstance(const std::string& name);
    void deleteInstance(const std::string& name) override;
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t sessionRefs) override;
    bool uncacheInstance(const api::InstanceRef& instance) override;

    // Whether a served namespace equals the name, ignoring case.
    bool isNamespaceLocal(const std::string& nameSpace) const;
    // Registers (cache) or withdraws the native provider's observers of
    // the instances the subscription's query watches.
    void cacheInstanceIndicationSubscription(api::ind::IndicationSubscription& subscription,
                                             bool cache);

    // What the intrinsic operations reach.
    qumo::provider::tirsa::manager::TirsaProvider& getControllingProvider() const
    {
        return *controllingProvider;
    }
    qumo::IProvider& getNativeProvider() const { return *nativeProvider; }
    ClassCache& getClassCache() const { return classCache; }
    const std::vector<std::string>& getNamespaceList() const { return *namespaces; }
    api::SessionRef self() const;
    const Indications::Subscriptions& getSubscriptions() const { return subscriptions; }

protected:
    ~Session() override;

    // None: the classes are the class cache's.
    void getClassDefs(ClassDefVector& classdefs) const override;
    void collectAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& roleName, const std::string& resultRoleName,
                            const api::PropertySet& constraints) const override;
    void collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                          const api::PropertySet& constraints) const override;
    void collectReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& roleName,
                           const api::PropertySet& constraints) const override;

private:
    qumo::provider::tirsa::manager::TirsaProvider* controllingProvider;
    qumo::IProvider* nativeProvider;
    mutable ClassCache classCache;
    const std::vector<std::string>* namespaces;
    Indications::Subscriptions subscriptions;
};

}  // namespace com::vantor::pelk::tirsa::native

#endif
