#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"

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
