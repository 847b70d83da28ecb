#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

TcpConnector TcpMechanism::makeConnector(const TcpAddress& address)
{
    return TcpConnector(address, bexl::mem::RcoRef<TcpConnectorImpl>(new urt::UrtTcpConnector(address)));
}

TcpAcceptor TcpMechanism::makeAcceptor(const TcpAddress& address)
{
    return TcpAcceptor(address, bexl::mem::RcoRef<TcpAcceptorImpl>(new urt::UrtTcpAcceptor(address)));
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp
