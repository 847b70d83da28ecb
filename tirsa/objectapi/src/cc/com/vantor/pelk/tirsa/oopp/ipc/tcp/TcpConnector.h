// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpConnector: the connecting
// end towards one TCP address; each connect() opens a new connection.
// Copies share the implementation.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPCONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPCONNECTOR_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/Connector.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAddress.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

class TcpConnectorImpl : public virtual bexl::mem::RefCntObject {
public:
    explicit TcpConnectorImpl(const TcpAddress& address) : addr(address) {}
    ~TcpConnectorImpl() override = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual TcpStream connect() = 0;

protected:
    TcpAddress addr;
};

class TcpConnector : public Connector<TcpAddress, TcpStream> {
public:
    TcpConnector() : Connector(TcpAddress()) {}
    TcpConnector(const TcpAddress& address, const bexl::mem::RcoRef<TcpConnectorImpl>& implementation)
        : Connector(address), impl(implementation)
    {
    }
    TcpConnector(const TcpConnector& other) : bexl::mem::RefCntObject(), Connector(other), impl(other.impl) {}
    TcpConnector& operator=(const TcpConnector& other)
    {
        Connector::operator=(other);
        impl = other.impl;
        return *this;
    }
    ~TcpConnector() override = default;

    void open() override { impl->open(); }
    void close() override { impl->close(); }
    TcpStream connect() { return impl->connect(); }

private:
    bexl::mem::RcoRef<TcpConnectorImpl> impl;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
