#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <memory>

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"
#include "com/vantor/pelk/tirsa/oopp/req/CreateInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/DeleteInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetAssociatorsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetReferencesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"
#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/ResumeIndicationsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/TellAdministratorRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

const char* const PERSIST_PATH = "InstCache.db";

// Runs the acceptor's loop on the session's pool; the acceptor stays alive
// while it runs.
class AcceptorTask : public bexl::mt::Task {
public:
    explicit AcceptorTask(const req::RequestAcceptorRef& a)
        : bexl::mt::Task(a.get(), false, "RequestAcceptor", "Task"), acceptor(a)
    {
    }

private:
    req::RequestAcceptorRef acceptor;
};

// Tells a restarted host again, proxy after proxy, that indications are
// taken; each proxy logs what it could not tell.
class ResumeAgain : public bexl::mt::Runnable {
public:
    explicit ResumeAgain(std::vector<SessionProxyRef> proxies) : proxies(std::move(proxies)) {}
    void run() override
    {
        for (const SessionProxyRef& proxy : proxies)
            proxy->resumeIndications();
    }

private:
    const std::vector<SessionProxyRef> proxies;
};

// A port text: decimal digits only, 1 to 65535.
bool readPort(const std::string& text, int& port)
{
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

}  // namespace

const char* const OOPPSession::CLASS_NAME = "OOPPSession";
const char* const OOPPSession::SESSION_NAME_PREFIX = "com.vantor.pelk.tirsa.oopp.OOPPSession:";
const char* const OOPPSession::LOOPBACK_HOST = "127.0.0.1";

// ---- proxy registry

OOPPSession::SessionProxyManager::SessionProxyManager() : locker(true) {}

OOPPSession::SessionProxyManager::~SessionProxyManager() = default;

void OOPPSession::SessionProxyManager::add(const SessionProxyRef& proxy)
{
    ClassDefVector classes;
    proxy->getClassDefs(classes);
    Holder hold(locker.acquire());
    session_map[proxy->getConfigSessionId()] = proxy;
    for (const api::ClassDef* cd : classes)
        class_map[cd->getFqName()] = proxy;
}

void OOPPSession::SessionProxyManager::remove(const SessionProxyRef& proxy)
{
    ClassDefVector classes;
    proxy->getClassDefs(classes);
    Holder hold(locker.acquire());
    session_map.erase(proxy->getConfigSessionId());
    for (const api::ClassDef* cd : classes)
        class_map.erase(cd->getFqName());
}

SessionProxyRef OOPPSession::SessionProxyManager::getSession(const std::string& className) const
{
    Holder hold(locker.acquire());
    const auto found = class_map.find(className);
    return found != class_map.end() ? found->second : SessionProxyRef();
}

void OOPPSession::SessionProxyManager::getSessions(SessionProxyVector& proxies) const
{
    Holder hold(locker.acquire());
    for (const auto& entry : session_map)
        proxies.push_back(entry.second);
}

void OOPPSession::SessionProxyManager::close()
{
    // Released outside the lock: a proxy's last reference may go here.
    std::map<std::string, SessionProxyRef> sessions;
    std::map<std::string, SessionProxyRef> classes;
    {
        Holder hold(locker.acquire());
        sessions.swap(session_map);
        classes.swap(class_map);
    }
    for (auto& entry : sessions)
        entry.second.clear();
    for (auto& entry : classes)
        entry.second.clear();
}

// ---- life-cycle tasks

OOPPSession::OOPPSessionStartup::~OOPPSessionStartup() = default;

void OOPPSession::OOPPSessionStartup::run()
{
    session->startup();
}

std::string OOPPSession::OOPPSessionStartup::name() const
{
    return session->instanceName() + "::OOPPSessionStartup";
}

api::SessionRef OOPPSession::OOPPSessionStartup::getSession() const
{
    return api::SessionRef(session);
}

OOPPSession::OOPPSessionShutdown::~OOPPSessionShutdown() = default;

void OOPPSession::OOPPSessionShutdown::prepare()
{
    session->stopAccepting();
}

void OOPPSession::OOPPSessionShutdown::run()
{
    session->shutdown();
}

std::string OOPPSession::OOPPSessionShutdown::name() const
{
    return session->instanceName() + "::OOPPSessionShutdown";
}

api::SessionRef OOPPSession::OOPPSessionShutdown::getSession() const
{
    return api::SessionRef(session);
}

// ---- construction

OOPPSession::OOPPSession(const std::string& sessionId, const bexl::io::Properties& settings)
    : AnyClassDefSession(SESSION_NAME_PREFIX + sessionId, sessionId, settings, PERSIST_PATH),
      parent(true),
      configId(sessionId),
      autoRestart(false),
      sleepTime(DEFAULT_SLEEP),
      retryCount(DEFAULT_RETRY),
      startupHandler(this),
      shutdownHandler(this),
      threads(new bexl::mt::ThreadPool(nullptr, POOL_THREADS, 1, 16, 1, 300, POOL_PENDING)),
      locker(true)
{
    parseConfig(settings);
    ipc::tcp::ConnectionSecretRef secret;
    if (!parent) {
        secret = ipc::tcp::ConnectionSecret::hostSecret();
        if (!secret)
            throw SoftwareException("missing start secret");
    }
    // Server side: each start of the host puts its new secret here.
    peer = ipc::tcp::PeerEndpointRef(new ipc::tcp::PeerEndpoint(LOOPBACK_HOST, 0, secret));
    // Before the listening end opens: it may serve before start.
    req::OoppXmlOps::initialize();

    // The acceptor holds this session from here on; the guard count keeps a
    // failure below from deleting the object being constructed.
    acquireRef();
    try {
        acceptor = req::RequestAcceptorRef(new req::RequestAcceptor(
            OOPPSessionRef(this),
            ipc::tcp::TcpMechanism::makeAcceptor(ipc::tcp::TcpAddress(LOOPBACK_HOST, 0), peer)));
        acceptor->open();
        portId = std::to_string(acceptor->getAddress().getPort());
        try {
            threads->add(new AcceptorTask(acceptor), true, true);
        } catch (const std::exception& e) {
            OOPP_LOG(ERROR, "failed start the acceptor thread for provider: " << escaped(providerId) << ": "
                                                                            << escaped(e.what()));
            throw;
        }
        if (parent) {
            oopp = provider::OOPPControllerImplRef(new provider::OOPPControllerImpl(
                parentId, portId, providerId, configId, configPath, prgDir, settings, peer));
            const provider::OOPPControllerImplRef controller = oopp;
            peer->setHostProbe([controller]() { return controller->hostState(); });
        }
    } catch (...) {
        if (!!acceptor) {
            try {
                acceptor->close();
            } catch (...) {
            }
            threads->shutdown(true);
        }
        req::OoppXmlOps::terminate();
        // The guard count stays: the object never becomes counted.
        throw;
    }
    releaseRef(std::nothrow);
}

OOPPSession::~OOPPSession()
{
    startupHandler.remove();
    shutdownHandler.remove();
    // The probe holds the controller, which holds the endpoint.
    if (!!peer)
        peer->setHostProbe(std::function<ipc::tcp::HostState()>());
    threads.reset();
    req::OoppXmlOps::terminate();
}

void OOPPSession::parseConfig(const bexl::io::Properties& settings)
{
    const conf::SessionConfig config(settings, configId);
    providerId = config.getProviderId();
    configPath = config.getOoppConfigPath();
    prgDir = config.getPrgDir();
    parent = !config.isOoppProcess();
    parentId = parent ? std::to_string(::getpid()) : config.getOoppProcessParentId();

    std::vector<std::string> candidates;
    config.getProviderIds(candidates);
    std::string list = " ";
    for (const std::string& candidate : candidates) {
        list += candidate + " ";
        const conf::SessionConfig other(settings, configId + api::MetaSession::getSessionIdDelimiter() + candidate);
        const bool selected =
            parent ? other.isOoppEnabled() && other.getOopProviderId() == providerId : !other.isOoppEnabled();
        if (selected)
            providers.push_back(candidate);
    }
    if (providers.empty()) {
        const std::string message = "oopp " + providerId + " is not enabled for any provider: [" + list + "]";
        OOPP_LOG(ERROR, escaped(message));
        throw SoftwareException(message);
    }
    if (parent) {
        const conf::SessionConfig own(settings, configId + api::MetaSession::getSessionIdDelimiter() + providerId);
        autoRestart = own.isAutoRestartEnabled();
        std::vector<std::string> oopIds;
        config.getOopProviderIds(oopIds);
        std::string list2 = " ";
        bool named = false;
        for (const std::string& id : oopIds) {
            list2 += id + " ";
            if (id == providerId) {
                named = true;
                break;
            }
        }
        if (!named) {
            const std::string message =
                "oopp " + providerId + " is not specified in the oopp provider list: [" + list2 + "]";
            OOPP_LOG(ERROR, escaped(message));
            throw SoftwareException(message);
        }
    } else {
        peerPortId = config.getOoppProcessPeerPortId();
    }
}

// ---- start

void OOPPSession::start()
{
    if (parent) {
        oopp->start();
        // Watched from its first start: a host that ends before it
        // registers (an earlier one still held what it needs) is started
        // again as one that ends later, and the wait goes on for the next.
        if (autoRestart)
            oopp->watch();
        for (unsigned polls = 0; polls < retryCount && !ooppRegistered.load(); ++polls) {
            // A host that is gone for good will not register.
            if (oopp->hostState() == ipc::tcp::HostState::Down && !oopp->willRestart())
                break;
            std::unique_lock<std::mutex> hold(registeredLock);
            registeredWake.wait_for(hold, std::chrono::milliseconds(seam::waitMs(sleepTime)),
                                    [this] { return ooppRegistered.load(); });
        }
        if (!ooppRegistered.load()) {
            oopp->stop(true);
            OOPP_LOG(ERROR, "oopp did not register back" << portId);
            throw SoftwareException("startup failure: oopp did not register back");
        }
    } else {
        int port = 0;
        if (!readPort(peerPortId, port))
            throw SoftwareException("invalid peer port");
        openConnector(port);
        OOPP_LOG(INFO, "accepting connections on port: " << portId);
        OOPP_LOG(INFO, "sending connection requests to port: " << port);
    }
    const IndicationDrainRef drain(new IndicationDrain(OOPPSessionRef(this)));
    {
        Holder hold(locker.acquire());
        ind_drain = drain;
    }
    drain->open();
    shutdownHandler.add();
    // A session opened after the start-up tasks ran does its part now.
    if (startupHandler.add())
        startup();
    OOPP_LOG(TRACE, "completed start");
}

void OOPPSession::openConnector(int port)
{
    peer->setPort(port);
    const req::RequestConnectorRef made(new req::RequestConnector(ipc::tcp::TcpMechanism::makeConnector(peer)));
    made->open();
    req::RequestConnectorRef old;
    {
        Holder hold(locker.acquire());
        old = connector;
        connector = made;
    }
    if (!!old)
        old->close();
}

// ---- registration

void OOPPSession::registerOopp(const std::string& id, const std::string& port)
{
    if (parent)
        return;
    runRequest(req::RequestRef(new req::RegisterOopp(OOPPSessionRef(this), id, port)));
}

void OOPPSession::tellAdministrator(const std::string& error)
{
    runRequest(req::RequestRef(new req::TellAdministrator(self(), error)), false);
}

void OOPPSession::ooppRegistration(const std::string& id, const std::string& port)
{
    if (!parent || id != providerId)
        return;
    int value = 0;
    if (!readPort(port, value)) {
        OOPP_LOG(WARNING, "ignored registration with invalid port: " << escaped(port));
        return;
    }
    bool restarted = false;
    {
        // One registration at a time: the endpoint's port and the connector
        // change together.
        Holder hold(locker.acquire());
        peerPortId = port;
        openConnector(value);
        oopp->hostRegistered();
        std::lock_guard<std::mutex> wake(registeredLock);
        restarted = ooppRegistered.exchange(true);
    }
    registeredWake.notify_all();
    OOPP_LOG(INFO, "accepting connections for provider " << escaped(providerId) << ", on port: " << portId);
    OOPP_LOG(INFO, "sending requests for provider " << escaped(providerId) << ", to port: " << port);
    if (restarted)
        resumeAgain();
}

void OOPPSession::resumeAgain()
{
    SessionProxyVector all;
    session_mgr.getSessions(all);
    SessionProxyVector resumed;
    for (const SessionProxyRef& proxy : all)
        if (proxy->indicationsResumed())
            resumed.push_back(proxy);
    if (resumed.empty() || shutDown.load())
        return;
    // Not on this thread: the host waits for its registration's answer.
    OOPP_LOG(INFO, "telling the restarted host of provider " << escaped(providerId) << " that indications are taken, for "
                                                             << resumed.size() << " sessions");
    try {
        std::unique_ptr<bexl::mt::Task> task(
            new bexl::mt::Task(new ResumeAgain(std::move(resumed)), true, "ResumeAgain", "Task"));
        if (threads->add(task.get(), true, false)) {
            task.release();
            return;
        }
        OOPP_LOG(WARNING, "could not tell the restarted host of provider " << escaped(providerId)
                                                                            << " that indications are taken: too busy");
    } catch (const std::exception& e) {
        OOPP_LOG(WARNING, "could not tell the restarted host of provider " << escaped(providerId)
                                                                            << " that indications are taken: " << e.what());
    }
}

// ---- outgoing operations

void OOPPSession::runRequest(const req::RequestRef& request, bool stampProvider) const
{
    const OOPPSessionContextRef context = OOPPSessionContext::instance();
    if (stampProvider)
        request->setProviderId(context->getProviderId());
    request->setSessionProxy(context->getSessionProxy());
    req::RequestConnectorRef current;
    {
        Holder hold(locker.acquire());
        current = connector;
    }
    // No sending side yet: the null-reference error.
    current.operator->();
    req::RequestRunner(request, current).run();
}

api::InstanceRef OOPPSession::findInstance(const std::string& name, const api::PropertySet& constraints) const
{
    return getInstance(name, constraints);
}

api::InstanceRef OOPPSession::getInstance(const std::string& name, const api::PropertySet& constraints) const
{
    const bexl::mem::RcoRef<req::GetInstance> r(new req::GetInstance(self(), name, constraints));
    runRequest(req::RequestRef(r.get()));
    return r->getInstance();
}

api::InstanceRef OOPPSession::createInstance(const std::string& name, const api::PropertySet& properties)
{
    const bexl::mem::RcoRef<req::CreateInstance> r(new req::CreateInstance(self(), name, properties));
    runRequest(req::RequestRef(r.get()));
    return r->getInstance();
}

api::InstanceRef OOPPSession::createInstance(const api::ClassDef& classDef, const api::PropertySet& keys,
                                             const api::PropertySet& properties)
{
    const bexl::mem::RcoRef<req::CreateInstance> r(new req::CreateInstance(self(), classDef, keys, properties));
    runRequest(req::RequestRef(r.get()));
    return r->getInstance();
}

void OOPPSession::deleteInstance(const std::string& name)
{
    runRequest(req::RequestRef(new req::DeleteInstance(self(), name)));
}

void OOPPSession::setProperties(const std::string& instanceName, const api::PropertySet& properties)
{
    runRequest(req::RequestRef(new req::SetProperties(self(), instanceName, properties)));
}

api::Value OOPPSession::invokeMethod(const api::ClassDef& classDef, const std::string& instanceName,
                                     const std::string& methodName, api::ParameterSet& parameters)
{
    if (isIndicationClass(classDef))
        return api::Value();
    const bexl::mem::RcoRef<req::InvokeMethod> r(
        new req::InvokeMethod(self(), instanceName, classDef, methodName, parameters));
    runRequest(req::RequestRef(r.get()));
    return r->getReturnValue();
}

void OOPPSession::collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                                   const api::PropertySet& constraints) const
{
    runRequest(req::RequestRef(new req::GetInstances(self(), instances, type, adjusted(type, constraints))));
}

void OOPPSession::collectAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                     const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                                     const std::string& roleName, const std::string& resultRoleName,
                                     const api::PropertySet& constraints) const
{
    runRequest(req::RequestRef(new req::GetAssociators(self(), instances, instance, assocClass, resultClass,
                                                       roleName, resultRoleName,
                                                       adjusted(assocClass, constraints))));
}

void OOPPSession::collectReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                    const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                                    const std::string& roleName, const api::PropertySet& constraints) const
{
    runRequest(req::RequestRef(new req::GetReferences(self(), instances, instance, remoteClass, resultClass,
                                                      roleName, adjusted(remoteClass, constraints))));
}

api::ind::HandOff::Settled OOPPSession::sendIndications(const std::string& id,
                                                        const api::Value::InstanceVector& indications)
{
    const bexl::mem::RcoRef<req::SendIndications> request(new req::SendIndications(self(), id, indications));
    runRequest(req::RequestRef(request.get()), false);
    return request->there();
}

bool OOPPSession::isIndicationClass(const api::ClassDef& classDef) const
{
    const api::ind::DefFactoryRef defs = api::ind::getDefFactory(api::ConstSessionRef(this));
    const std::string names[] = {
        defs->getCIM_IndicationSubscriptionClassDef().getName(),
        defs->getCIM_IndicationFilterClassDef().getName(),
        defs->getCIM_ListenerDestinationClassDef().getName(),
        defs->getCIM_IndicationClassDef().getName(),
    };
    for (const api::ClassDef* cd = &classDef; cd != nullptr; cd = cd->findSuperClass())
        for (const std::string& name : names)
            if (cd->getName() == name)
                return true;
    return false;
}

api::PropertySet OOPPSession::adjusted(const api::ClassDef& classDef, const api::PropertySet& constraints) const
{
    api::PropertySet copy(constraints);
    if (isIndicationClass(classDef))
        copy.insert(api::InstanceConstraints::getAssurePopulated()).getValue() =
            api::Value(true, api::Type::TYPE_BOOLEAN);
    return copy;
}

// ---- post start-up and shut-down

void OOPPSession::startup()
{
    OOPP_LOG(TRACE, "post startup called ");
    const api::MetaSession::SessionVectorRef sessions = api::MetaSession::getMetaSession().findSessions(
        "", api::MetaSession::Filter::None, api::MetaSession::Flag::None);
    const IndicationDrainRef drain = getIndicationDrain();
    if (sessions.get() == nullptr)
        return;
    for (const api::SessionRef& session : *sessions) {
        std::string instanceId;
        std::string provider;
        api::MetaSession::decomposeSessionId(session->getConfigSessionId(), instanceId, provider, true, true);
        bool own = false;
        for (const std::string& p : providers)
            own = own || p == provider;
        bool first = false;
        if (!own) {
            Holder hold(locker.acquire());
            first = drained.insert(session->getConfigSessionId()).second;
        }
        if (first)
            drain->subscribe(session);
        OOPP_LOG(TRACE, "post startup completed ");
    }
}

void OOPPSession::stopAccepting()
{
    try {
        acceptor->finish();
    } catch (const std::exception& e) {
        OOPP_LOG(WARNING, "exception while closing the acceptor of " << escaped(getConfigSessionId()) << ": "
                                                                      << escaped(e.what()));
    } catch (...) {
        OOPP_LOG(WARNING, "unknown exception closing the acceptor of " << escaped(getConfigSessionId()));
    }
}

void OOPPSession::shutdown()
{
    if (shutDown.exchange(true))
        return;
    OOPP_LOG(INFO, "shutting down: " << escaped(getConfigSessionId()) << " ...");
    session_mgr.close();
    try {
        const IndicationDrainRef drain = getIndicationDrain();
        if (!!drain)
            drain->close();
        const req::RequestConnectorRef c = getRequestConnector();
        if (!!c)
            c->close();
        acceptor->close();
        if (parent)
            oopp->stop(true);
    } catch (const std::exception& e) {
        OOPP_LOG(WARNING,
                 "exception while shutting down " << escaped(getConfigSessionId()) << ": " << escaped(e.what()));
    } catch (...) {
        OOPP_LOG(WARNING, "unknown exception shutting down: " << escaped(getConfigSessionId()));
    }
}

// ---- registry and accessors

void OOPPSession::addSession(const SessionProxyRef& proxy)
{
    session_mgr.add(proxy);
}

void OOPPSession::removeSession(const SessionProxyRef& proxy)
{
    session_mgr.remove(proxy);
}

SessionProxyRef OOPPSession::getSession(const std::string& className) const
{
    return session_mgr.getSession(className);
}

void OOPPSession::getSessions(SessionProxyVector& proxies) const
{
    session_mgr.getSessions(proxies);
}

std::string OOPPSession::getPortId() const
{
    return portId;
}

std::string OOPPSession::getPeerPortId() const
{
    Holder hold(locker.acquire());
    return peerPortId;
}

IndicationDrainRef OOPPSession::getIndicationDrain() const
{
    Holder hold(locker.acquire());
    return ind_drain;
}

provider::OOPPControllerImplRef OOPPSession::getController() const
{
    return oopp;
}

ipc::tcp::PeerEndpointRef OOPPSession::getPeerEndpoint() const
{
    return peer;
}

req::RequestConnectorRef OOPPSession::getRequestConnector() const
{
    Holder hold(locker.acquire());
    return connector;
}

void OOPPSession::getClassDefs(ClassDefVector&) const {}

void OOPPSession::stopPeerBackgroundWork()
{
    runRequest(req::RequestRef(new req::ShutdownOopp(self())));
}

void OOPPSession::resumePeerIndications()
{
    runRequest(req::RequestRef(new req::ResumeIndications(self())));
}

void OOPPSession::shutdownRequested()
{
    {
        std::lock_guard<std::mutex> hold(stopLock);
        stopAsked = true;
    }
    stopWake.notify_all();
}

bool OOPPSession::waitShutdownRequest(unsigned milliseconds)
{
    std::unique_lock<std::mutex> hold(stopLock);
    return stopWake.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return stopAsked; });
}

}  // namespace com::vantor::pelk::tirsa::oopp
