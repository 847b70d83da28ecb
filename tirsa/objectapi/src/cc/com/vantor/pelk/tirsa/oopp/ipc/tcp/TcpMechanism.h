// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpMechanism: makes the TCP
// endpoints, each over a fresh implementation on the class library's
// flows. Nothing is opened here. Both ends carry the connection secret:
// the connector sends it first on every connection, the acceptor admits
// only connections that present it. Over a PeerEndpoint they take the
// secret (and the connector the address) anew for every connection; the
// forms with a plain secret keep that secret and address for good.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPMECHANISM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPMECHANISM_H

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAddress.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpConnector.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

class TcpMechanism {
public:
    typedef TcpAddress AddressType;
    typedef TcpStream StreamType;
    typedef TcpConnector ConnectorType;
    typedef TcpAcceptor AcceptorType;

    // Listens on address; admits each connection by peer->secret() as it
    // stands at that accept.
    static TcpAcceptor makeAcceptor(const TcpAddress& address, const PeerEndpointRef& peer);
    // Dials peer->address() with peer->secret() at every attempt, and gives
    // up at once when peer->hostState() is Down.
    static TcpConnector makeConnector(const PeerEndpointRef& peer);

    static TcpConnector makeConnector(const TcpAddress& address, const ConnectionSecretRef& secret);
    static TcpAcceptor makeAcceptor(const TcpAddress& address, const ConnectionSecretRef& secret);
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
