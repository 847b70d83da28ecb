#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpAcceptor.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "NX_SockAddr.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtFlows.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/src/urt/UrtTcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

namespace {

// Bursts of connections (many callers at once) wait in the kernel, not in
// SYN retries.
const int LISTEN_QUEUE = SOMAXCONN;

// One connection to the listener, dropped at once: a waiting accept() wakes
// and finds the close request.
void knock(const TcpAddress& at)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(at.getPort());
    if (::getaddrinfo(at.getHost().c_str(), port.c_str(), &hints, &found) != 0)
        return;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        const bool done = ::connect(s, a->ai_addr, a->ai_addrlen) == 0;
        ::close(s);
        if (done)
            break;
    }
    ::freeaddrinfo(found);
}

}  // namespace

UrtTcpAcceptor::UrtTcpAcceptor(const TcpAddress& address, const PeerEndpointRef& p)
    : TcpAcceptorImpl(address), flow(CI_Flow_U::create<CI_FlowHead_U>()), listener(nullptr), peer(p)
{
    listener = CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String(address.getHost().c_str()), address.getPort(), 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                              CI_FlowSocket_U::NO_DELAY),
        LISTEN_QUEUE);
    listener->insertBelow(flow.get(), CI_Flow_U::NONE);
}

UrtTcpAcceptor::~UrtTcpAcceptor() = default;

void UrtTcpAcceptor::open()
{
    {
        std::lock_guard<std::mutex> hold(acceptLock);
        shut = false;
    }
    openListener();
}

void UrtTcpAcceptor::openListener()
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
    // Only a close request may come from another thread: the thread in
    // accept() acts on it as it leaves, woken by a knock; without one it is
    // done here.
    try {
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(acceptLock);
            shut = true;
            flow->forceClose();
            wake = accepting;
            if (!wake)
                listener->isOpen();
        }
        if (wake)
            knock(addr);
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

bool UrtTcpAcceptor::closed() const
{
    // While a thread accepts, the listener is its own, and so is the close
    // asked meanwhile: it is carried out there, as that thread leaves.
    std::lock_guard<std::mutex> hold(acceptLock);
    if (accepting && listener->closeRequested())
        return true;
    return !listener->isOpen();
}

TcpStream UrtTcpAcceptor::accept()
{
    // A close asked while this thread takes a connection (its knock still
    // queued) is acted on here as it leaves: the listener would otherwise
    // stay open, and whoever connects next would wait unanswered. One asked
    // before this thread got here is final: opening the listener again
    // would wait for good on a listener no one closes. The listener is
    // opened under the same lock, so that a close asked just after cannot
    // be carried out by that opening's look and the listener reopened.
    struct Accepting {
        UrtTcpAcceptor& self;
        explicit Accepting(UrtTcpAcceptor& a) : self(a)
        {
            std::lock_guard<std::mutex> hold(self.acceptLock);
            if (self.shut)
                throw IpcException("the listener is closed");
            if (!self.listener->isOpen())
                self.openListener();
            self.accepting = true;
        }
        ~Accepting()
        {
            std::lock_guard<std::mutex> hold(self.acceptLock);
            self.accepting = false;
            try {
                self.listener->isOpen();
            } catch (const CI_Exception_&) {
            }
        }
    } mark(*this);
    try {
        CI_FlowPhysical_U* connection = listener->awaitConnection();
        std::unique_ptr<CI_FlowHead_U> head(CI_Flow_U::create<CI_FlowHead_U>());
        connection->insertBelow(head.get(), CI_Flow_U::NONE);
        connection->name(CI_String("UrtTcpAcceptor Client Accepted Flow"));
        return TcpStream(bexl::mem::RcoRef<TcpStreamImpl>(new UrtTcpStream(head.release(), peer->secret(), addr.getPort())));
    } catch (const CI_Exception_& e) {
        throw IpcException(flowError(e));
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt
