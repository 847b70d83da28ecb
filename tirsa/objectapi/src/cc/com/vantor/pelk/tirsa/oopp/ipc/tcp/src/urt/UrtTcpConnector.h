// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpConnector: opens a
// new TCP connection per connect(): one attempt at once, then one after
// each sleep of 2, 4, 8, 16, 32 and 64 seconds, before it gives up with
// every error it met. Each attempt dials the peer endpoint's address as it
// stands then and first sends the endpoint's secret of that moment; a host
// reported down ends the schedule at once, a sleep too when the endpoint
// is told of the change.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPCONNECTOR_H

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpConnector.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpConnector : public TcpConnectorImpl {
public:
    // Seconds: the value doubles after every failed attempt, and attempts
    // go on while it is at most LAST_SLEEP; the first retry sleeps 2.
    static const int FIRST_SLEEP = 1;
    static const int LAST_SLEEP = 64;

    explicit UrtTcpConnector(const PeerEndpointRef& peer);
    ~UrtTcpConnector() override;

    void open() override {}
    void close() override {}
    TcpStream connect() override;

private:
    PeerEndpointRef peer;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
