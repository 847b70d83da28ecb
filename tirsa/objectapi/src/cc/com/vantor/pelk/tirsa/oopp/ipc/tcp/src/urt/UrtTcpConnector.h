// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpConnector: opens a
// new TCP connection per connect(), retrying after pauses of 1, 2, 4 ... 64
// seconds before it gives up with every error it met. Every connection
// first carries the connection secret.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpConnector : public TcpConnectorImpl {
public:
    static const int FIRST_PAUSE = 1;  // seconds
    static const int LAST_PAUSE = 64;

    UrtTcpConnector(const TcpAddress& address, const ConnectionSecretRef& s)
        : TcpConnectorImpl(address), secret(s)
    {
    }
    ~UrtTcpConnector() override;

    void open() override {}
    void close() override {}
    TcpStream connect() override;

private:
    ConnectionSecretRef secret;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
