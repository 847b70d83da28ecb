#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpConnector.h"

#include <cstdint>
#include <memory>

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

namespace {

void refuseDownHost(const PeerEndpoint& peer)
{
    if (peer.hostState() != HostState::Down)
        return;
    const std::string reason = peer.downReason();
    throw IpcException(reason.empty() ? std::string("provider host is down") : "provider host is down: " + reason);
}

// One connection to the address, with the secret sent first. The flow
// of a failed attempt goes at once with its head.
TcpStream attempt(const TcpAddress& at, const ConnectionSecret& secret)
{
    std::unique_ptr<CI_FlowHead_U> head(CI_Flow_U::create<CI_FlowHead_U>());
    std::unique_ptr<CI_FlowTCP_U> tcp(CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String(at.getHost().c_str()), at.getPort(), 0, CI_FlowSocket_U::REUSE_ADDR, 5));
    if (!tcp->insertBelow(head.get(), CI_Flow_U::NONE))
        throw IpcException("no flow head for the connection");
    CI_FlowTCP_U* flow = tcp.release();  // the head owns it now
    flow->open();
    flow->name(CI_String("UrtTcpConnector Client Connected Flow"));
    head->write(secret.message(), ConnectionSecret::MESSAGE);
    return TcpStream(bexl::mem::RcoRef<TcpStreamImpl>(new UrtTcpStream(head.release())));
}

}  // namespace

UrtTcpConnector::UrtTcpConnector(const PeerEndpointRef& p) : TcpConnectorImpl(p->address()), peer(p) {}

UrtTcpConnector::~UrtTcpConnector() = default;

TcpStream UrtTcpConnector::connect()
{
    std::string errors;
    bool failed = false;
    for (int sleep = FIRST_SLEEP; sleep <= LAST_SLEEP;) {
        // Read before the look: a host going down meanwhile ends the sleep.
        const uint64_t seen = peer->changes();
        refuseDownHost(*peer);
        if (failed) {
            OOPP_LOG(WARNING, "retrying after sleeping for " << sleep << " seconds");
            peer->awaitChange(seen, seam::waitMs(std::int64_t(sleep) * 1000));
            refuseDownHost(*peer);
        }
        // Both are read anew: a restarted host listens elsewhere, with
        // another secret.
        const TcpAddress at = peer->address();
        const ConnectionSecretRef secret = peer->secret();
        if (!secret)
            throw IpcException("no connection secret");
        try {
            return attempt(at, *secret);
        } catch (const CI_Exception_& e) {
            const std::string text = flowError(e);
            failed = true;
            OOPP_LOG(TRACE, "connect failed: " << text);
            errors += text;
            errors += "; ";
            sleep *= 2;
        }
    }
    throw IpcException("connect failed despite all retries: " + errors);
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
