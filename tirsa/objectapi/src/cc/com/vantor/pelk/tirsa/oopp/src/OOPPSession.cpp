#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"

#include <exception>

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

// Runs the acceptor's loop on the session's pool; the acceptor stays alive
// while it runs.
class AcceptorTask : public bexl::mt::Task {
public:
    explicit AcceptorTask(const bexl::mem::RcoRef<req::RequestAcceptor>& a)
        : bexl::mt::Task(a.get(), false, "RequestAcceptor", "Task"), acceptor(a)
    {
    }

private:
    bexl::mem::RcoRef<req::RequestAcceptor> acceptor;
};

}  // namespace

OOPPSession::OOPPSession(Side s, const std::string& id, int peer, const ipc::tcp::ConnectionSecretRef& sec)
    : side(s), providerId(id), secret(sec), peerPort(peer), locker(true)
{
    if (!secret)
        throw ipc::IpcException("no connection secret");
    if (peer != 0)
        connector = req::RequestConnectorRef(new req::RequestConnector(
            ipc::tcp::TcpMechanism::makeConnector(ipc::tcp::TcpAddress("127.0.0.1", peer), secret)));
}

OOPPSession::~OOPPSession() = default;

void OOPPSession::start()
{
    if (started.exchange(true))
        return;
    req::OoppXmlOps::initialize();
    bexl::mem::RcoRef<req::RequestAcceptor> a(new req::RequestAcceptor(
        OOPPSessionRef(this),
        ipc::tcp::TcpMechanism::makeAcceptor(ipc::tcp::TcpAddress("127.0.0.1", 0), secret)));
    a->open();
    port.store(a->getAddress().getPort());
    pool.reset(new bexl::mt::ThreadPool("OOPPSession ThreadPool", POOL_THREADS, 0, 0, 0, 0, POOL_PENDING));
    {
        Holder hold(locker.acquire());
        acceptor = a;
    }
    pool->add(new AcceptorTask(a), true, true);
}

void OOPPSession::shutdown()
{
    if (!started.load() || stopped.exchange(true))
        return;
    bexl::mem::RcoRef<req::RequestAcceptor> a;
    std::vector<SessionProxyRef> going;
    {
        Holder hold(locker.acquire());
        a = acceptor;
        acceptor.clear();
        going.swap(proxies);
    }
    if (!!a)
        a->close();
    if (pool) {
        pool->shutdown(true);
        pool.reset();
    }
    for (const SessionProxyRef& p : going)
        p->release();
    req::OoppXmlOps::terminate();
}

void OOPPSession::addSessionProxy(const SessionProxyRef& proxy)
{
    Holder hold(locker.acquire());
    proxies.push_back(proxy);
}

SessionProxyRef OOPPSession::getSession(const std::string& id) const
{
    Holder hold(locker.acquire());
    for (const SessionProxyRef& p : proxies)
        if (p->getConfigSessionId() == id)
            return p;
    for (const SessionProxyRef& p : proxies)
        if (p->findClass(id) != nullptr)
            return p;
    return SessionProxyRef();
}

req::RequestConnectorRef OOPPSession::getRequestConnector() const
{
    Holder hold(locker.acquire());
    if (!connector)
        throw ipc::IpcException("peer port not known");
    return connector;
}

void OOPPSession::ooppRegistration(const std::string& id, const std::string& portText)
{
    if (side != ServerSide || id != providerId)
        return;
    Holder hold(locker.acquire());
    if (registered.load())
        throw SoftwareException("provider already registered");
    int peer = 0;
    for (char c : portText) {
        if (c < '0' || c > '9' || peer > 65535) {
            peer = -1;
            break;
        }
        peer = peer * 10 + (c - '0');
    }
    if (peer <= 0 || peer > 65535)
        throw SoftwareException("invalid port in registration: " + portText);
    connector = req::RequestConnectorRef(new req::RequestConnector(
        ipc::tcp::TcpMechanism::makeConnector(ipc::tcp::TcpAddress("127.0.0.1", peer), secret)));
    peerPort.store(peer);
    registered.store(true);
    OOPP_LOG(INFO, "accepting connections for provider " << providerId << ", on port: " << port.load());
    OOPP_LOG(INFO, "sending requests for provider " << providerId << ", to port: " << peer);
}

void OOPPSession::repeat(const api::SessionRef& target, const api::Value::InstanceVector& inds)
{
    OOPP_LOG(TRACE, "repeating indications from provider [" << providerId << "]: " << inds.size());
    for (const api::InstanceRef& i : inds) {
        api::InstanceRef ind = i;
        if (dynamic_cast<api::Indication*>(ind.get()) == nullptr)
            ind = api::ind::getIndicationFactory(target)->copyIndication(api::ConstInstanceRef(i.get()));
        api::Indication* indication = dynamic_cast<api::Indication*>(ind.get());
        if (indication == nullptr)
            throw SoftwareException("could not make an indication of " + i->instanceName());
        api::ind::IndicationQueue::send(*indication);
    }
}

void OOPPSession::shutdownRequested()
{
    stopAsked.store(true);
}

bool OOPPSession::waitShutdownRequest(unsigned milliseconds)
{
    for (unsigned waited = 0; !stopAsked.load(); waited += 20) {
        if (waited >= milliseconds)
            return false;
        bexl::sys::System::sleep(20);
    }
    return true;
}

}  // namespace com::vantor::pelk::tirsa::oopp
