#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"

#include <chrono>
#include <utility>

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

PeerEndpoint::PeerEndpoint(const std::string& host, int port, const ConnectionSecretRef& secret)
    : dialled(host, port), current(secret)
{
}

PeerEndpoint::~PeerEndpoint() = default;

TcpAddress PeerEndpoint::address() const
{
    std::lock_guard<std::mutex> hold(lock);
    return dialled;
}

void PeerEndpoint::setPort(int port)
{
    std::lock_guard<std::mutex> hold(lock);
    dialled.setPort(port);
}

ConnectionSecretRef PeerEndpoint::secret() const
{
    std::lock_guard<std::mutex> hold(lock);
    return current;
}

void PeerEndpoint::setSecret(const ConnectionSecretRef& s)
{
    // The old secret is released outside the lock.
    ConnectionSecretRef old(s);
    std::lock_guard<std::mutex> hold(lock);
    std::swap(old, current);
}

void PeerEndpoint::setHostProbe(std::function<HostState()> p)
{
    std::lock_guard<std::mutex> hold(lock);
    std::swap(probe, p);
}

HostState PeerEndpoint::hostState() const
{
    std::function<HostState()> ask;
    {
        std::lock_guard<std::mutex> hold(lock);
        ask = probe;
    }
    return ask ? ask() : HostState::Up;
}

void PeerEndpoint::stateChanged()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        ++changeCount;
    }
    changed.notify_all();
}

uint64_t PeerEndpoint::changes() const
{
    std::lock_guard<std::mutex> hold(lock);
    return changeCount;
}

void PeerEndpoint::awaitChange(uint64_t seen, int64_t ms) const
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return changeCount != seen; });
}

void PeerEndpoint::setDownReason(const std::string& r)
{
    std::lock_guard<std::mutex> hold(lock);
    reason = r;
}

std::string PeerEndpoint::downReason() const
{
    std::lock_guard<std::mutex> hold(lock);
    return reason;
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp
