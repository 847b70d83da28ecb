#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpAcceptor.h"

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "NX_SockAddr.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

namespace {
const int LISTEN_QUEUE = 5;
}

UrtTcpAcceptor::UrtTcpAcceptor(const TcpAddress& address)
    : TcpAcceptorImpl(address), flow(new CI_FlowHead_U()), listener(nullptr)
{
    listener = new CI_FlowTCP_U(CI_String(address.getHost().c_str()), address.getPort(), 1,
                                static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                                                      CI_FlowSocket_U::NO_DELAY),
                                LISTEN_QUEUE);
    listener->insertBelow(flow.get(), CI_Flow_U::NONE);
}

UrtTcpAcceptor::~UrtTcpAcceptor() = default;

void UrtTcpAcceptor::open()
{
    try {
        if (!listener->isOpen())
            listener->open();
        addr.setPort(listener->getLocalAddress().getPort());
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

void UrtTcpAcceptor::close()
{
    // A request the waiting accept() (or the next look at the state) acts
    // on: the flow may be polled by another thread right now.
    try {
        flow->forceClose();
        listener->isOpen();
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

bool UrtTcpAcceptor::closed() const
{
    return !listener->isOpen();
}

TcpStream UrtTcpAcceptor::accept()
{
    try {
        if (!listener->isOpen())
            listener->open();
        CI_FlowPhysical_U* connection = listener->awaitConnection();
        std::unique_ptr<CI_FlowHead_U> head(new CI_FlowHead_U());
        connection->insertBelow(head.get(), CI_Flow_U::NONE);
        connection->name(CI_String("UrtTcpAcceptor Client Accepted Flow"));
        return TcpStream(bexl::mem::RcoRef<TcpStreamImpl>(new UrtTcpStream(head.release())));
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
