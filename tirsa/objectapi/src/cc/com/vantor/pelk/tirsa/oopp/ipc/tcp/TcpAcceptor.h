// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpAcceptor: the listening end
// on one TCP address. After open() getAddress() holds the port actually
// bound (an address with port 0 lets the system choose). accept() blocks
// for the next connection; close() from another thread ends a waiting
// accept() with an IpcException. Copies share the listening socket.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPACCEPTOR_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/Acceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAddress.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

class TcpAcceptorImpl : public virtual bexl::mem::RefCntObject {
public:
    explicit TcpAcceptorImpl(const TcpAddress& address) : addr(address) {}
    ~TcpAcceptorImpl() override = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool closed() const = 0;
    virtual TcpStream accept() = 0;

    TcpAddress getAddress() const { return addr; }

protected:
    TcpAddress addr;
};

class TcpAcceptor : public Acceptor<TcpAddress, TcpStream> {
public:
    TcpAcceptor() : Acceptor(TcpAddress()) {}
    TcpAcceptor(const TcpAddress& address, const bexl::mem::RcoRef<TcpAcceptorImpl>& implementation)
        : Acceptor(address), impl(implementation)
    {
    }
    TcpAcceptor(const TcpAcceptor& other) : bexl::mem::RefCntObject(), Acceptor(other), impl(other.impl) {}
    TcpAcceptor& operator=(const TcpAcceptor& other)
    {
        Acceptor::operator=(other);
        impl = other.impl;
        return *this;
    }
    ~TcpAcceptor() override = default;

    bool closed() const override { return impl->closed(); }
    void open() override
    {
        impl->open();
        addr = impl->getAddress();
    }
    void close() override { impl->close(); }
    TcpStream accept() { return impl->accept(); }

private:
    bexl::mem::RcoRef<TcpAcceptorImpl> impl;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
