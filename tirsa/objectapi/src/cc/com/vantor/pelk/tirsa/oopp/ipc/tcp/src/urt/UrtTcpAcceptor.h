// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpAcceptor: a
// listening TCP flow under a plain head. open() binds and listens and
// records the bound port; accept() opens the listener first when needed,
// and fails once close() was asked until open() comes again. close() may
// come from another thread and ends a waiting accept(). The
// streams it hands out admit their peer by the peer endpoint's secret as
// it stood at their accept, before anything else is read from them.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPACCEPTOR_H

#include <memory>
#include <mutex>

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAcceptor.h"

class CI_FlowHead_U;
class CI_FlowTCP_U;

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpAcceptor : public TcpAcceptorImpl {
public:
    UrtTcpAcceptor(const TcpAddress& address, const PeerEndpointRef& peer);
    UrtTcpAcceptor(const UrtTcpAcceptor&) = delete;
    UrtTcpAcceptor& operator=(const UrtTcpAcceptor&) = delete;
    ~UrtTcpAcceptor() override;

    void open() override;
    void close() override;
    bool closed() const override;
    TcpStream accept() override;

private:
    void openListener();

    std::unique_ptr<CI_FlowHead_U> flow;
    CI_FlowTCP_U* listener;
    // Guards accepting and shut, and the listener's close against
    // accept's end.
    mutable std::mutex acceptLock;
    bool accepting = false;
    // A close was asked and no open since.
    bool shut = false;
    PeerEndpointRef peer;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
