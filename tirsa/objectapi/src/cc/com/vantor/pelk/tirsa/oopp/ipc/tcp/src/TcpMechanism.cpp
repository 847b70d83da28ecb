#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"

#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

namespace {

const PeerEndpointRef& present(const PeerEndpointRef& peer)
{
    if (!peer)
        throw IpcException("no peer endpoint");
    return peer;
}

}  // namespace

TcpAcceptor TcpMechanism::makeAcceptor(const TcpAddress& address, const PeerEndpointRef& peer)
{
    return TcpAcceptor(address,
                       bexl::mem::RcoRef<TcpAcceptorImpl>(new urt::UrtTcpAcceptor(address, present(peer))));
}

TcpConnector TcpMechanism::makeConnector(const PeerEndpointRef& peer)
{
    const TcpAddress address = present(peer)->address();
    return TcpConnector(address, bexl::mem::RcoRef<TcpConnectorImpl>(new urt::UrtTcpConnector(peer)));
}

TcpConnector TcpMechanism::makeConnector(const TcpAddress& address, const ConnectionSecretRef& secret)
{
    return makeConnector(PeerEndpointRef(new PeerEndpoint(address.getHost(), address.getPort(), secret)));
}

TcpAcceptor TcpMechanism::makeAcceptor(const TcpAddress& address, const ConnectionSecretRef& secret)
{
    return makeAcceptor(address, PeerEndpointRef(new PeerEndpoint(address.getHost(), address.getPort(), secret)));
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp
