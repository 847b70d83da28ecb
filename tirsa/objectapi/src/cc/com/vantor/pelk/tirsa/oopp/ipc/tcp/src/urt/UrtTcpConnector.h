// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpConnector: opens a
// new TCP connection per connect(), retrying after pauses of 1, 2, 4 ... 64
// seconds before it gives up with every error it met.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpConnector : public TcpConnectorImpl {
public:
    static const int FIRST_PAUSE = 1;  // seconds
    static const int LAST_PAUSE = 64;

    explicit UrtTcpConnector(const TcpAddress& address) : TcpConnectorImpl(address) {}
    ~UrtTcpConnector() override;

    void open() override {}
    void close() override {}
    TcpStream connect() override;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
