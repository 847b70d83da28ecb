// com::vantor::pelk::tirsa::oopp::ipc::tcp::PeerEndpoint: what the two ends
// of one provider host's connections share and what changes while they
// live: the address a connector dials (the port moves when a restarted host
// registers), the secret of the host's current start, and a probe that
// tells whether the host is up, about to be restarted or down for good.
// Connectors read the address and the secret again at every attempt and
// acceptors read the secret at every accept, so a change reaches the next
// connection without new endpoints. Thread-safe; the probe is called
// without the endpoint's lock held.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_PEERENDPOINT_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_PEERENDPOINT_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAddress.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

enum class HostState { Up, RestartPending, Down };

class PeerEndpoint : public virtual bexl::mem::RefCntObject {
public:
    // secret may be null: acceptors then refuse every connection and
    // connectors fail at once.
    PeerEndpoint(const std::string& host, int port, const ConnectionSecretRef& secret);
    PeerEndpoint(const PeerEndpoint&) = delete;
    PeerEndpoint& operator=(const PeerEndpoint&) = delete;

    TcpAddress address() const;
    void setPort(int port);
    ConnectionSecretRef secret() const;
    void setSecret(const ConnectionSecretRef& s);
    // An empty probe (the default) reports Up.
    void setHostProbe(std::function<HostState()> probe);
    HostState hostState() const;
    // Wakes the connectors that sleep between attempts: what the probe
    // tells may have changed.
    void stateChanged();
    // How many times stateChanged was called.
    uint64_t changes() const;
    // Sleeps ms, or less once changes() has passed seen.
    void awaitChange(uint64_t seen, int64_t ms) const;
    // Why a host that is down is, when that is more than its stop; empty
    // otherwise.
    void setDownReason(const std::string& reason);
    std::string downReason() const;

protected:
    ~PeerEndpoint() override;

private:
    mutable std::mutex lock;
    TcpAddress dialled;
    ConnectionSecretRef current;
    std::function<HostState()> probe;
    std::string reason;
    mutable std::condition_variable changed;
    uint64_t changeCount = 0;
};

typedef bexl::mem::RcoRef<PeerEndpoint> PeerEndpointRef;

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
