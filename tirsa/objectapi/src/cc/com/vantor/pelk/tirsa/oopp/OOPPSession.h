// com::vantor::pelk::tirsa::oopp::OOPPSession: the protocol session, one end
// of the loopback connection pair between the server and one provider
// host. The role follows from the settings ("oopp.process"):
// - server side (parent), one per out-of-process provider id: listens on
//   127.0.0.1, has its controller start the host, waits for the host's
//   registration, then sends each operation of its proxy sessions to the
//   host's port as one request, and keeps the registry of those proxies by
//   session id and by class;
// - host side, provider id "oopp_parent": listens, sends to the server's
//   port, registers the host and carries the host's up-calls.
// Every connection in either direction carries the secret of the current
// start of the host (the shared PeerEndpoint). Each operation runs its
// request on the calling thread. Counted; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSION_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSION_H

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

namespace com::vantor::pelk::bexl::mt {
class ThreadPool;
}

namespace com::vantor::pelk::tirsa::api {
class ParameterSet;
}

namespace com::vantor::pelk::tirsa::oopp {

class IndicationDrain;
typedef bexl::mem::RcoRef<IndicationDrain> IndicationDrainRef;

namespace provider {
class OOPPControllerImpl;
typedef bexl::mem::RcoRef<OOPPControllerImpl> OOPPControllerImplRef;
}  // namespace provider

namespace ipc::tcp {
class PeerEndpoint;
typedef bexl::mem::RcoRef<PeerEndpoint> PeerEndpointRef;
}  // namespace ipc::tcp

namespace req {
class Request;
class RequestAcceptor;
typedef bexl::mem::RcoRef<Request> RequestRef;
typedef bexl::mem::RcoRef<RequestAcceptor> RequestAcceptorRef;
}  // namespace req

class OOPPSession : public api::base::AnyClassDefSession {
public:
    static const char* const CLASS_NAME;           // "OOPPSession"
    static const char* const SESSION_NAME_PREFIX;  // "com.vantor.pelk.tirsa.oopp.OOPPSession:"
    static const char* const LOOPBACK_HOST;        // "127.0.0.1"
    static constexpr unsigned DEFAULT_SLEEP = 4000;  // ms between registration polls
    static constexpr unsigned DEFAULT_RETRY = 30;    // registration polls
    static constexpr unsigned POOL_THREADS = 16;
    static constexpr unsigned POOL_PENDING = 1000;

    typedef std::vector<SessionProxyRef> SessionProxyVector;

    // The proxy registry: proxies by configuration session id and by the
    // fully qualified name of every class they serve. Own lock.
    class SessionProxyManager {
    public:
        SessionProxyManager();
        SessionProxyManager(const SessionProxyManager&) = delete;
        SessionProxyManager& operator=(const SessionProxyManager&) = delete;
        ~SessionProxyManager();

        void add(const SessionProxyRef& proxy);
        void remove(const SessionProxyRef& proxy);
        SessionProxyRef getSession(const std::string& className) const;
        void getSessions(SessionProxyVector& proxies) const;
        void close();

    private:
        std::map<std::string, SessionProxyRef> session_map;
        std::map<std::string, SessionProxyRef> class_map;
        mutable bexl::mt::CriticalSection locker;
    };

    class OOPPSessionStartup : public api::MetaSession::Startup {
    public:
        explicit OOPPSessionStartup(OOPPSession* owner) : session(owner) {}
        ~OOPPSessionStartup() override;
        void run() override;
        std::string name() const override;
        api::SessionRef getSession() const override;

    private:
        OOPPSession* session;
    };
    class OOPPSessionShutdown : public api::MetaSession::Shutdown {
    public:
        explicit OOPPSessionShutdown(OOPPSession* owner) : session(owner) {}
        ~OOPPSessionShutdown() override;
        // Serves the peer's requests taken and takes no more: serving one
        // takes the registry lock, which run holds.
        void prepare() override;
        void run() override;
        std::string name() const override;
        api::SessionRef getSession() const override;

    private:
        OOPPSession* session;
    };

    // sessionId: the settings instance id. Reads the settings, opens the
    // listening end and runs its accept loop; on the server side makes the
    // controller. Throws on failure.
    OOPPSession(const std::string& sessionId, const bexl::io::Properties& settings);

    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const api::PropertySet& properties) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef, const api::PropertySet& keys,
                                    const api::PropertySet& properties) override;
    void deleteInstance(const std::string& name) override;
    // Server side: starts the host and waits for its registration; both
    // sides: the sending side, the indication drain, the life-cycle tasks.
    void start() override;

    // The peer's instances go to the collector; the constraints are sent
    // adjusted for indication classes.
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

    api::Value invokeMethod(const api::ClassDef& classDef, const std::string& instanceName,
                            const std::string& methodName, api::ParameterSet& parameters);
    void setProperties(const std::string& instanceName, const api::PropertySet& properties);
    // The peer's outcome of the batch: delivered, or what it dropped.
    api::ind::HandOff::Settled sendIndications(const std::string& providerId,
                                               const api::Value::InstanceVector& indications);
    // Host side only: announces the host's provider id and port.
    void registerOopp(const std::string& providerId, const std::string& portId);
    // One error line for the peer's administrator (TellAdministrator);
    // fails as a request fails.
    void tellAdministrator(const std::string& error);
    // Server side only, for the own provider id: points the sending side at
    // the host's port (a restarted host's registration replaces it). A
    // restarted host is then told again, on the session's pool, that
    // indications are taken, for each proxy that told the host before it:
    // what its sessions stored and the host's end kept from the server is
    // raised without waiting for the server's next start.
    void ooppRegistration(const std::string& providerId, const std::string& peerPortId);
    // Post start-up: subscribes the drain to the sessions this one does not
    // stand for, each once: a host calls it before it registers too.
    void startup();
    // Takes no further requests from the peer and waits until those taken
    // have been answered; the rest of the session stands. Not under the
    // session registry's lock (the requests may need it). Never throws;
    // may come again.
    void stopAccepting();
    // Closes drain, connector and acceptor and (server side) stops the host
    // for good; never throws.
    void shutdown();

    void addSession(const SessionProxyRef& proxy);
    void removeSession(const SessionProxyRef& proxy);
    // The proxy serving the class of this fully qualified name, or null.
    SessionProxyRef getSession(const std::string& className) const;
    void getSessions(SessionProxyVector& proxies) const;
    std::string getPortId() const;

    IndicationDrainRef getIndicationDrain() const;
    // Null in the host.
    provider::OOPPControllerImplRef getController() const;
    ipc::tcp::PeerEndpointRef getPeerEndpoint() const;
    bool isParent() const { return parent; }

    const std::string& getProviderId() const { return providerId; }
    const std::string& getConfigId() const { return configId; }
    const std::vector<std::string>& getProviders() const { return providers; }
    bool isRegistered() const { return ooppRegistered.load(); }
    std::string getPeerPortId() const;
    // The sending side's current connector; null before it is known.
    req::RequestConnectorRef getRequestConnector() const;

    // Server side: asks the host (ShutdownOopp naming the provider of the
    // calling thread's context) to end the background work of that
    // provider's session; returns once the host answered, its indications
    // raised by then with this side. Fails as a request fails.
    void stopPeerBackgroundWork();
    // Server side: tells the host (ResumeIndications naming the provider of
    // the calling thread's context) that indications are taken again, so
    // that the provider's session raises what it kept; returns once the
    // host answered. Fails as a request fails.
    void resumePeerIndications();
    // The peer asked this side to stop (ShutdownOopp); what stops is the
    // owner's choice. waitShutdownRequest: true once asked, false after the
    // milliseconds.
    void shutdownRequested();
    bool waitShutdownRequest(unsigned milliseconds);

protected:
    ~OOPPSession() override;

    // None: the session defines no classes.
    void getClassDefs(ClassDefVector& classdefs) const override;

private:
    void parseConfig(const bexl::io::Properties& settings);
    // Stamps the request from the calling thread's call context (the
    // provider id too unless stampProvider is false) and runs it on the
    // current connector.
    void runRequest(const req::RequestRef& request, bool stampProvider = true) const;
    // Whether the class is one of the four indication classes or below one.
    bool isIndicationClass(const api::ClassDef& classDef) const;
    // A copy of the constraints, with assure-populated true for an
    // indication class.
    api::PropertySet adjusted(const api::ClassDef& classDef, const api::PropertySet& constraints) const;
    // Points the endpoint at the peer's port and replaces the connector.
    void openConnector(int port);
    void resumeAgain();
    OOPPSessionRef self() const { return OOPPSessionRef(const_cast<OOPPSession*>(this)); }

    bool parent;
    std::string configId;
    std::string configPath;
    std::string prgDir;
    std::string providerId;
    provider::OOPPControllerImplRef oopp;
    std::vector<std::string> providers;
    std::string parentId;
    req::RequestAcceptorRef acceptor;
    req::RequestConnectorRef connector;
    std::string portId;
    std::string peerPortId;
    std::atomic<bool> ooppRegistered{false};
    // The registration wait sleeps on registeredWake, which a registration
    // signals under registeredLock, so start ends as soon as the host is
    // known.
    std::mutex registeredLock;
    std::condition_variable registeredWake;
    bool autoRestart;
    unsigned sleepTime;
    unsigned retryCount;
    OOPPSessionStartup startupHandler;
    OOPPSessionShutdown shutdownHandler;
    std::unique_ptr<bexl::mt::ThreadPool> threads;
    SessionProxyManager session_mgr;
    IndicationDrainRef ind_drain;
    // The sessions the drain was subscribed to, by session id.
    std::set<std::string> drained;
    ipc::tcp::PeerEndpointRef peer;
    // Guards connector, peerPortId, ind_drain and drained.
    mutable bexl::mt::CriticalSection locker;
    // stopAsked is set under stopLock; waitShutdownRequest waits on stopWake.
    std::mutex stopLock;
    std::condition_variable stopWake;
    bool stopAsked = false;
    std::atomic<bool> shutDown{false};
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
