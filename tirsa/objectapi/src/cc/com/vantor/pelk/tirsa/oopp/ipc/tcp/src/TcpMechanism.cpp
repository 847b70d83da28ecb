#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

TcpConnector TcpMechanism::makeConnector(const TcpAddress& address, const ConnectionSecretRef& secret)
{
    return TcpConnector(address, bexl::mem::RcoRef<TcpConnectorImpl>(new urt::UrtTcpConnector(address, secret)));
}

TcpAcceptor TcpMechanism::makeAcceptor(const TcpAddress& address, const ConnectionSecretRef& secret)
{
    return TcpAcceptor(address, bexl::mem::RcoRef<TcpAcceptorImpl>(new urt::UrtTcpAcceptor(address, secret)));
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp
