// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpStream: a handle on one TCP
// connection. Copies share the connection (a counted reference to the
// implementation); closing through one closes it for all. A default handle
// has no connection and fails every operation with the null-reference
// error. TcpStreamImpl is the work behind it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPSTREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPSTREAM_H

#include <cstddef>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/Stream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

class TcpStreamImpl : public virtual bexl::mem::RefCntObject {
public:
    ~TcpStreamImpl() override = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool closed() const = 0;
    virtual std::size_t recv(char* buffer, std::size_t n) = 0;
    virtual std::size_t send(const char* bytes, std::size_t n) = 0;
    // Accepted connections: takes the peer's secret on first use and says
    // whether it was the right one (a wrong or late one closes the
    // connection). Connections this process opened are admitted.
    virtual bool admitted() { return true; }
    // Reads after this give up once the milliseconds have passed, counted
    // from now (IpcException); 0 lifts the limit.
    virtual void setReadDeadline(unsigned milliseconds) { (void)milliseconds; }
};

class TcpStream : public Stream {
public:
    TcpStream() = default;
    explicit TcpStream(const bexl::mem::RcoRef<TcpStreamImpl>& implementation) : impl(implementation) {}
    TcpStream(const TcpStream& other) : bexl::mem::RefCntObject(), Stream(), impl(other.impl) {}
    TcpStream& operator=(const TcpStream& other)
    {
        impl = other.impl;
        return *this;
    }
    ~TcpStream() override = default;

    void open() override { impl->open(); }
    void close() override { impl->close(); }
    bool closed() const override { return impl->closed(); }
    std::size_t recv(char* buffer, std::size_t n) override { return impl->recv(buffer, n); }
    std::size_t send(const char* bytes, std::size_t n) override { return impl->send(bytes, n); }
    bool admitted() { return impl->admitted(); }
    void setReadDeadline(unsigned milliseconds) { impl->setReadDeadline(milliseconds); }

private:
    bexl::mem::RcoRef<TcpStreamImpl> impl;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
