// com::vantor::pelk::tirsa::oopp::OOPPSession: one side of the connection
// pair between the server and one provider host. It listens on a loopback
// port of its own (its RequestAcceptor, run on its own pool) and sends its
// requests over one RequestConnector towards the peer's port; both ends
// carry the secret of the host's current start. The server side learns the
// peer's port from the host's registration, accepted once; the host side
// is given the server's port. Counted; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSION_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSION_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

namespace com::vantor::pelk::bexl::mt {
class ThreadPool;
}

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class ParameterSet;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp {

namespace req {
class RequestAcceptor;
}

class OOPPSession : public virtual bexl::mem::RefCntObject {
public:
    enum Side { ServerSide, HostSide };

    static constexpr unsigned POOL_THREADS = 16;
    static constexpr unsigned POOL_PENDING = 1000;

    // peerPort 0 on the server side: it comes with the registration.
    OOPPSession(Side side, const std::string& providerId, int peerPort,
                const ipc::tcp::ConnectionSecretRef& secret);
    OOPPSession(const OOPPSession&) = delete;
    OOPPSession& operator=(const OOPPSession&) = delete;

    // Starts the XML runtime, opens the acceptor on 127.0.0.1 port 0 and
    // runs it; getPort() then gives the bound port.
    void start();
    // Closes the acceptor and stops the XML runtime; once.
    void shutdown();

    Side getSide() const { return side; }
    const std::string& getProviderId() const { return providerId; }
    int getPort() const { return port.load(); }
    int getPeerPort() const { return peerPort.load(); }
    bool isRegistered() const { return registered.load(); }
    const ipc::tcp::ConnectionSecretRef& getSecret() const { return secret; }

    // The proxy of a session id or of one of its classes' fully qualified
    // names; empty when there is none.
    void addSessionProxy(const SessionProxyRef& proxy);
    SessionProxyRef getSession(const std::string& id) const;

    // The connector towards the peer's port; IpcException "peer port not
    // known" before the server side's registration.
    req::RequestConnectorRef getRequestConnector() const;

    // Host side: sends RegisterOopp; the server side sends nothing.
    void registerOopp(const std::string& id, const std::string& portText);
    // Server side, for the own provider id only: takes the host's port,
    // once per start; a later one fails with "provider already registered".
    void ooppRegistration(const std::string& id, const std::string& portText);
    void sendIndications(const std::string& id, const api::Value::InstanceVector& inds);
    // The peer's setProperties and invokeMethod of one of its instances,
    // with the calling thread's context.
    void setProperties(const std::string& instanceName, const api::PropertySet& properties);
    api::Value invokeMethod(const api::ClassDef& cls, const std::string& instanceName,
                            const std::string& method, api::ParameterSet& parameters);
    // Raises each indication again in this process through the session's
    // indication queue.
    void repeat(const api::SessionRef& target, const api::Value::InstanceVector& inds);

    // The peer asked this side to stop (ShutdownOopp); what stops is the
    // owner's choice. waitShutdownRequest: true once asked, false after
    // the milliseconds.
    void shutdownRequested();
    bool waitShutdownRequest(unsigned milliseconds);

protected:
    ~OOPPSession() override;

private:
    void runRequest(const req::RequestRef& request);

    const Side side;
    const std::string providerId;
    const ipc::tcp::ConnectionSecretRef secret;
    std::atomic<int> port{0};
    std::atomic<int> peerPort;
    std::atomic<bool> registered{false};
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> stopAsked{false};
    mutable bexl::mt::CriticalSection locker;
    req::RequestConnectorRef connector;
    std::vector<SessionProxyRef> proxies;
    bexl::mem::RcoRef<req::RequestAcceptor> acceptor;
    std::unique_ptr<bexl::mt::ThreadPool> pool;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
