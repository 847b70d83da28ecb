// com::vantor::pelk::tirsa::oopp::SessionProxy: the object-layer session
// that stands in the server for a provider run by a provider host. It
// answers class and namespace questions from the provider's registration
// file (read on first use) and keeps its instance cache here; every
// instance operation, method call and association query goes to the
// protocol session of the host, stamped with this proxy's provider id
// through the calling thread's call context. After shutdown the protocol
// session is dropped: forwarded operations fail, local ones still work.
// Counted; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_SESSIONPROXY_H
#define COM_VANTOR_PELK_TIRSA_OOPP_SESSIONPROXY_H

#include <atomic>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"

namespace com::vantor::pelk::tirsa::api {
class ParameterSet;
}

namespace com::vantor::pelk::tirsa::oopp {

class OOPPSession;
class SessionProxy;
typedef bexl::mem::RcoRef<OOPPSession> OOPPSessionRef;
typedef bexl::mem::RcoRef<SessionProxy> SessionProxyRef;

class SessionProxy : public api::base::AnyClassDefSession {
public:
    static const char* const CLASS_NAME;  // "SessionProxy"
    // "com.vantor.pelk.tirsa.oopp.SessionProxy:" + session id
    static const char* const SESSION_NAME_PREFIX;

    // Files the provider id and the proxy in the calling thread's call
    // context for its life; removes the context at its end.
    class AutoContext {
    public:
        AutoContext(const std::string& providerId, const SessionProxyRef& proxy);
        AutoContext(const AutoContext&) = delete;
        AutoContext& operator=(const AutoContext&) = delete;
        ~AutoContext();
    };

    class SessionProxyStartup : public api::MetaSession::Startup {
    public:
        explicit SessionProxyStartup(SessionProxy* proxy) : session(proxy) {}
        ~SessionProxyStartup() override;
        void run() override;
        std::string name() const override;
        api::SessionRef getSession() const override;

    private:
        SessionProxy* session;
    };
    class SessionProxyShutdown : public api::MetaSession::Shutdown {
    public:
        explicit SessionProxyShutdown(SessionProxy* proxy) : session(proxy) {}
        ~SessionProxyShutdown() override;
        void run() override;
        std::string name() const override;
        api::SessionRef getSession() const override;

    private:
        SessionProxy* session;
    };

    // Reads the settings (nothing is loaded yet); the base's cache file
    // is "InstCache.db" in the working directory.
    SessionProxy(const std::string& sessionId, const bexl::io::Properties& settings,
                 const OOPPSessionRef& session);

    void getNamespaces(StringVector& namespaces) const override;
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const api::PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef,
                                    const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    // Null unless "oopp.transaction.enable"; see the rules in the source.
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override;
    // Loads the class definitions (a missing registration file fails) and
    // enters the start-up and shut-down handlers.
    void start() override;
    // The host's session of the provider ends its background work, and
    // what it raised has reached this process, before this returns; a
    // host that cannot be asked (not running, gone) is logged.
    void stopBackgroundWork() override;
    // The host's session of the provider is told that indications are taken
    // again and raises what it kept; a host that cannot be told is logged.
    // A host restarted after that is told again (OOPPSession).
    void resumeIndications() override;
    bool indicationsResumed() const { return resumed.load(); }
    // The registration file's class definitions, loaded on first use.
    void getClassDefs(ClassDefVector& classdefs) const override;

    // Post start-up: enters this proxy in its protocol session's registry.
    void startup();
    // Leaves the registry and drops the protocol session.
    void shutdown();
    void setProperties(const std::string& instanceName, const api::PropertySet& properties);
    api::Value invokeMethod(const api::ClassDef& classDef, const std::string& instanceName,
                            const std::string& methodName, api::ParameterSet& parameters);
    // Null after shutdown.
    OOPPSessionRef getOOPPSession() const;
    // Whether an association query about the instance belongs to this
    // provider: a class name without namespace, or one of the proxy's
    // namespaces with a class it knows.
    bool supported(const api::ConstInstanceRef& instance) const;

    // What the replies of the host brought; emptied at shutdown.
    ReceivedInstances& received() const { return receivedInstances; }

    const std::string& getProviderId() const { return providerId; }
    const std::string& getPrgFilePath() const { return prgFilePath; }
    bool supportsTransactions() const { return transactionSupport; }

protected:
    ~SessionProxy() override;

    void collectAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& roleName, const std::string& resultRoleName,
                            const api::PropertySet& constraints) const override;
    void collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                          const api::PropertySet& constraints) const override;
    // The host's replies are handed on as they are read, on the caller's
    // thread, with no lock held.
    bool collectionStreams() const override;
    void collectReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& roleName,
                           const api::PropertySet& constraints) const override;

private:
    void parseConfig(const std::string& sessionId, const bexl::io::Properties& settings);
    // The protocol session for a forwarded call; the null-reference error
    // after shutdown.
    OOPPSessionRef forward() const;
    SessionProxyRef self() const;
    // Asks the host through the protocol session, if any, in the
    // provider's context; a failure is logged as could not ask it what.
    void askHost(void (OOPPSession::*ask)(), const char* what);

    OOPPSessionRef oopp_session;
    std::string providerId;
    std::string prgFilePath;
    bool transactionSupport;
    mutable std::vector<const api::ClassDef*> cdefs;
    mutable std::vector<std::string> namespaces;
    mutable bexl::mt::CriticalSection cdefs_locker;
    mutable bexl::mt::CriticalSection ns_locker;
    // Guards oopp_session, which shutdown clears while calls may take it.
    mutable bexl::mt::CriticalSection session_locker;
    SessionProxyShutdown shutdownHandler;
    SessionProxyStartup startupHandler;
    mutable ReceivedInstances receivedInstances;
    std::atomic<bool> resumed{false};
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
